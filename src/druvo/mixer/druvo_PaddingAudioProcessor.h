#pragma once

// A switchable fixed gain: the full configured gain while enabled, unity
// while disabled (taking effect at the next block, ramped by the gain stage).

#include <druvo/mixer/druvo_GainStageAudioProcessor.h>

#include <atomic>

namespace druvo
{
class PaddingAudioProcessor : public GainStageAudioProcessor
{
public:
    /** With gainInDecibels the gain is given in dB (41.42 dB is about 117.8). */
    PaddingAudioProcessor (float gain, int numChannels, bool gainInDecibels);

    void setEnabled (bool shouldBeEnabled) noexcept { enabled.store (shouldBeEnabled, std::memory_order_relaxed); }
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    static float linearGain (float gain, bool gainInDecibels) noexcept;

private:
    std::atomic<bool> enabled { true };
};
} // namespace druvo
