#pragma once

// An effect over an effect DSP (xfx::Dsp) hosted by an audio::DspUnit. The
// DSP is not thread-safe, so parameter writes from the control side (and
// from the time options) go into atomic slots of the wrapper and reach the
// DSP at the start of the next block, on the audio thread. Switching on
// resumes the DSP before its first block; switching off suspends it after
// its last.

#include <fx/fx_UnitFx.h>

#include <xfx/xfx_Dsp.h>

#include <atomic>
#include <memory>
#include <vector>

namespace fx
{
class DspParametersWrapper : public ParametersWrapper
{
public:
    /** Reads the DSP's parameter list; the DSP must outlive the wrapper. */
    explicit DspParametersWrapper (xfx::Dsp& dsp);

    bool hasTimeParameters() const override;
    bool wantsPolling() const override { return false; }
    int getNumParameters() const override { return count; }
    void listParameters (std::vector<Parameter>& list) const override;
    bool getTimeRange (int index, double& minMs, double& maxMs) const override;
    void setFromTime (int index, double value, bool normalised) override;

    /** The value to play (DSP units); any thread. */
    void setValue (int index, float value) noexcept;
    float getValue (int index) const noexcept;

    float getMinimum (int index) const noexcept;
    float getMaximum (int index) const noexcept;
    bool isTime (int index) const noexcept;

    /** Hands the values changed since the last call to the DSP. Audio thread. */
    void applyPending() noexcept;

private:
    struct Slot
    {
        std::string name;
        int kind = 0;
        float minimum = 0.0f, maximum = 1.0f, defaultValue = 0.0f;
        std::atomic<float> value { 0.0f };
        std::atomic<bool> dirty { false };
    };

    bool valid (int index) const noexcept { return index >= 0 && index < count; }

    xfx::Dsp& dsp;
    int count = 0;
    std::unique_ptr<Slot[]> slots;
    std::atomic<bool> anyDirty { false };
};

class DspFx : public UnitFx
{
public:
    /** Takes the DSP (not null). */
    explicit DspFx (std::unique_ptr<xfx::Dsp> dsp);
    ~DspFx() override;

    int getNumParameters() const override { return static_cast<int> (infos.size()); }
    const TweakInfo& getParameterInfo (int index) const override;
    Tweak& getParameter (int index) override;
    void setParameter (int index, const Tweak& tweak) override;
    std::string getParameterText (int index, int channel) override;

    xfx::Dsp& getDsp() const noexcept { return dsp; }

protected:
    void processImpl (audio::ProcessContext& context) override;

private:
    DspFx (xfx::Dsp* owned, int);
    DspParametersWrapper& parameters() const noexcept;

    xfx::Dsp& dsp;
    std::vector<TweakInfo> infos;
};
}
