#pragma once

// The mixer's channel filter: a low-pass section (a high shelf cutting above
// its corner) and a high-pass section (a low shelf cutting below it), one
// active at a time, crossfaded over 250 ms measured in whole blocks. Both
// sections filter every block, active or not, so their states stay warm.

#include <audio/audio_ChannelsBuffer.h>
#include <audio/audio_Unit.h>

#include <lunet/lunet_IIRFilter.h>
#include <lunet/lunet_IIRFilterDesc.h>

#include <array>
#include <memory>
#include <vector>

namespace audio
{
class BiFilterUnit : public BusUnit
{
public:
    enum SectionState { sectionOff = 0, sectionOn = 1, fadingIn = 2, fadingOut = 3 };
    enum Active { none = 0, lowPass = 1, highPass = 2 };
    static constexpr double fadeMs = 250.0;

    explicit BiFilterUnit (int channelCount);
    ~BiFilterUnit() override;

    void prepare (const ProcessSetup& setup) override;
    void process (ProcessContext& context) override;
    void release() override;

    /** 0 none, 1 the low-pass section, 2 the high-pass one. */
    void setActiveSection (int n) noexcept;
    int getActiveSection() const noexcept { return active; }

    void setLowPassFrequency (double hz) noexcept { setFrequency (sections[0], hz); }
    void setLowPassQ (double q) noexcept { setQ (sections[0], q); }
    void setLowPassGain (double linearGain) noexcept { setGain (sections[0], linearGain); }
    void setHighPassFrequency (double hz) noexcept { setFrequency (sections[1], hz); }
    void setHighPassQ (double q) noexcept { setQ (sections[1], q); }
    void setHighPassGain (double linearGain) noexcept { setGain (sections[1], linearGain); }
    void setMix (double m) noexcept { mix = m; }

    double getLowPassFrequency() const noexcept { return sections[0].baseFrequency; }
    double getLowPassQ() const noexcept { return sections[0].targetQ; }
    double getLowPassGain() const noexcept { return sections[0].targetGain; }
    double getHighPassFrequency() const noexcept { return sections[1].baseFrequency; }
    double getHighPassQ() const noexcept { return sections[1].targetQ; }
    double getHighPassGain() const noexcept { return sections[1].targetGain; }
    double getMix() const noexcept { return mix; }

    /** Section 0 low-pass, 1 high-pass. */
    int getSectionState (int section) const noexcept;
    int getSectionCounter (int section) const noexcept;
    const lunet::IIRShelfDesc& getSectionDescription (int section) const noexcept;

    /** The fade length in frames: trunc(sample rate x 0.25). */
    int getFadeFrames() const noexcept;

private:
    struct Section
    {
        Section (int kind, double multiplier, double base, double targetGain);

        lunet::IIRShelfDesc description;
        std::vector<std::unique_ptr<lunet::IIRFilter>> filters;
        double multiplier, baseFrequency, targetQ = 0.5, targetGain;
        int state = sectionOff;
        int counter = 0;
        double startQ = 0.5, startGain = 1.0;
        bool stale = true;
    };

    static void setFrequency (Section& s, double hz) noexcept;
    static void setQ (Section& s, double q) noexcept;
    static void setGain (Section& s, double g) noexcept;
    void update (Section& s, int frames) noexcept;

    std::array<Section, 2> sections;
    double sampleRate = 0.0, mix = 0.0;
    int active = none;
    bool modeChanged = true;
    ChannelsBuffer<float> dry, filtered;
};
}
