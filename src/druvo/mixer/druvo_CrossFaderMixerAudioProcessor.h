#pragma once

// The crossfader stage, also used as the headphone cue/master blend. With a
// thru pair: channels 0-1 thru, 2-3 side A (left gain), 4-5 side B (right
// gain); without: 0-1 the first source (left gain), 2-3 the second (right
// gain). The mix is written to channels 0-1; each gain ramps over the block
// from the value the previous block reached.

#include <druvo/base/druvo_DruvoAudioProcessor.h>

#include <atomic>

namespace druvo
{
class CrossFaderMixerAudioProcessor : public DruvoAudioProcessor
{
public:
    explicit CrossFaderMixerAudioProcessor (bool withThru);

    /** Each gain is taken only within 0..1 and when it differs; when neither
        changed nothing else happens, else the position is stored and a
        change message is sent. */
    void setGains (float left, float right, float position);
    void getGains (float& left, float& right) const noexcept;
    float getPosition() const noexcept { return position.load (std::memory_order_relaxed); }
    bool hasThru() const noexcept { return thru; }

    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** One block mixed with these gains instead of the stage's own (a
        plug-in's take-over); the ramps go on from where the last block ended. */
    void processBlockWithGains (juce::AudioBuffer<float>& buffer, float left, float right) noexcept;

private:
    std::atomic<float> leftGain { 1.0f }, rightGain { 1.0f }, position { 0.0f };
    float leftReached = 1.0f, rightReached = 1.0f; // audio thread
    int blockSize = 2048;
    double sampleRate = 44100.0;
    const bool thru;
};
} // namespace druvo
