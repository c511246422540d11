#pragma once

// The mixer channel's three-band equaliser with kills: a low shelf at 200 Hz,
// a peaking band at 2000 Hz and a high shelf at 5000 Hz, run in cascade by an
// equalizer bank. Controls arrive on the message thread as gains and kill
// flags with a needs-update flag per band; the audio thread designs the band
// at the start of its next block. A kill, and any gain at or below 0.1, is
// applied as 0.1 (-20 dB).

#include <druvo/mixer/druvo_EqualizerAudioProcessor.h>

#include <atomic>

namespace druvo
{
class EQAudioProcessor : public DruvoAudioProcessor
{
public:
    enum Band { low = 0, mid = 1, high = 2 };

    /** The low control's range: 0..0.5 maps onto minimum..centre, 0.5..1 onto centre..maximum. */
    struct ControlRange
    {
        float minimum, maximum, centre;
    };
    static constexpr ControlRange lowControlRange { 0.0f, 1.4f, 1.0f };

    static constexpr double lowFrequency = 200.0;
    static constexpr double midFrequency = 2000.0;
    static constexpr double highFrequency = 5000.0;
    static constexpr double bandQ = (double) 0.9999f;
    static constexpr double killGain = 0.1;

    explicit EQAudioProcessor (int numChannels);

    void setLowGain (float control);
    void setMidGain (float control);
    void setHighGain (float control);
    void setLowKill (bool on);
    void setMidKill (bool on);
    void setHighKill (bool on);

    float getGain (int band) const noexcept;
    bool getKill (int band) const noexcept;
    /** The band's gain read back as a 0..1 control. */
    float getControl (int band) const noexcept;

    static float lowControlToGain (float control) noexcept;
    static float lowGainToControl (float gain) noexcept;

    /** The band's description as the audio thread last designed it. */
    const lunet::IIRFilterDesc& getDescription (int band) const noexcept;
    EqualizerAudioProcessor& getFilterEngine() noexcept { return engine; }

    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override { engine.releaseResources(); }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    void setBandGain (int band, float gain);
    void setBandKill (int band, bool on);
    void updateBand (int band) noexcept;
    void updateMarkedBands() noexcept;

    lunet::IIRShelfDesc lowDesc;
    lunet::IIRPeakingDesc midDesc;
    lunet::IIRShelfDesc highDesc;
    EqualizerAudioProcessor engine;
    std::atomic<float> gains[3] { { 1.0f }, { 1.0f }, { 1.0f } };
    std::atomic<bool> kills[3] { { false }, { false }, { false } };
    std::atomic<bool> needsUpdate[3] { { false }, { false }, { false } };
};
} // namespace druvo
