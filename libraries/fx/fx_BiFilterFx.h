#pragma once

// The mixer's channel filter: a low-pass and a high-pass section of a
// bi-filter unit, one active at a time, with their own cut-off, Q and gain
// and a wet/dry mix. Switching the effect on or off fades between the dry and
// the filtered signal over one block. The fade buffer is sized in prepare: a
// switching block longer than that, or of more than two channels, switches
// without the fade rather than allocate on the audio thread.

#include <fx/fx_UnitFx.h>
#include <fx/fx_ValueMappings.h>

#include <audio/audio_BiFilterUnit.h>

namespace fx
{
class BiFilterParametersWrapper : public ParametersWrapper
{
public:
    static constexpr int parameterCount = 8;

    bool hasTimeParameters() const override { return true; }
    bool wantsPolling() const override { return false; }
    int getNumParameters() const override { return parameterCount; }
    void listParameters (std::vector<Parameter>& list) const override;
    bool getTimeRange (int, double&, double&) const override { return false; }
    void setFromTime (int, double, bool) override {}

    const MelMapping lowCutoff { 80.0, 11000.0 };
    const MelMapping highCutoff { 80.0, 8000.0 };
    const DecibelMapping gain { -24.0, 48.0 };
    const LinearMapping q { 0.1, 24.9 };
};

class BiFilterFx : public UnitFx
{
public:
    enum Parameter { wetDry = 0, activeFilter, lowCutoff, lowQ, lowGain, highCutoff, highQ, highGain };
    enum FadeMode { noFade = -1, fadeIn = 0, fadeOut = 1 };
    static constexpr int fadeChannels = 2;

    /** Over a bi-filter unit (two channels in the mixer). */
    explicit BiFilterFx (std::unique_ptr<audio::BiFilterUnit> unit);

    int getNumParameters() const override { return BiFilterParametersWrapper::parameterCount; }
    const TweakInfo& getParameterInfo (int index) const override;
    Tweak& getParameter (int index) override;
    /** A value that is not finite is ignored. */
    void setParameter (int index, const Tweak& tweak) override;
    std::string getParameterText (int index, int channel) override;

    audio::BiFilterUnit& getFilterUnit() const noexcept { return filterUnit; }

    /** The section an "Active filter" value selects: 1 low-pass below 0.45,
        2 high-pass above 0.55, else 0. */
    static int sectionFor (double x) noexcept;

    /** Frames the fade buffer holds (0 before prepare). */
    int getFadeCapacity() const noexcept { return fade.getNumSamples(); }

protected:
    void prepareImpl (const audio::ProcessSetup& setup) override;
    void processImpl (audio::ProcessContext& context) override;

private:
    double unitValue (int index) const noexcept;
    void runFade (juce::AudioSampleBuffer& block, FadeMode mode) noexcept;

    audio::BiFilterUnit& filterUnit;
    const BiFilterParametersWrapper& mappings;
    juce::AudioSampleBuffer fade { 1, 1 };
};
}
