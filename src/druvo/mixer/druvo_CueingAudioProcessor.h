#pragma once

// The headphone cue send: while the cue is on, host channels 2 and 3 (the
// channel) are added into channels 0 and 1 (the monitor pair) at unity gain.

#include <druvo/base/druvo_DruvoAudioProcessor.h>

#include <atomic>

namespace druvo
{
class CueingAudioProcessor : public DruvoAudioProcessor
{
public:
    explicit CueingAudioProcessor (int numChannels);

    bool isCueOn() const noexcept { return cueOn.load (std::memory_order_relaxed); }
    /** A differing value is stored and announced. */
    void setCueOn (bool on);

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    std::atomic<bool> cueOn { false };
};
} // namespace druvo
