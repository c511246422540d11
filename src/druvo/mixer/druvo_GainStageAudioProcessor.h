#pragma once

// The gain stage: a linear factor on every channel, ramped over one block
// from the gain the previous block ended with, so that a change never jumps.
// A stage held at unity touches no sample.

#include <druvo/base/druvo_DruvoAudioProcessor.h>

#include <atomic>

namespace druvo
{
class GainStageAudioProcessor : public DruvoAudioProcessor
{
public:
    GainStageAudioProcessor (int numChannels, float maximumGain, float minimumGain);

    float getGain() const noexcept { return gain.load (std::memory_order_relaxed); }
    /** Stores a differing gain and sends a change message. */
    void setGain (float newGain);
    void getRange (float& minimum, float& maximum) const noexcept
    {
        minimum = minimumGain;
        maximum = maximumGain;
    }
    /** minimum + (maximum - minimum) * x, not clamped. */
    void setNormalizedGain (float x);
    float getNormalizedGain() const noexcept { return (getGain() - minimumGain) / (maximumGain - minimumGain); }
    void resetGain() { setGain (1.0f); }
    /** Makes the next block start at the present gain, without a ramp; call
        before the stage runs. */
    void settle() noexcept { previousGain = getGain(); }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    std::atomic<float> gain { 1.0f };
    float previousGain = 1.0f; // audio thread
    float minimumGain;
    float maximumGain;
};

/** A gain stage from 0 to 2 (1 = unity). */
class VolumeStageAudioProcessor : public DruvoAudioProcessor
{
public:
    explicit VolumeStageAudioProcessor (int numChannels);

    float getVolume() const noexcept { return stage.getGain(); }
    /** Sets a differing volume on the inner stage, then sends its own change message. */
    void setVolume (float volume);

    void prepareToPlay (double rate, int block) override { stage.prepareToPlay (rate, block); }
    void releaseResources() override { stage.releaseResources(); }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override { stage.processBlock (buffer, midi); }

    GainStageAudioProcessor& getStage() noexcept { return stage; }

private:
    GainStageAudioProcessor stage;
};

/** A volume stage that is either at unity or silent; muting fades over one block. */
class MutingAudioProcessor : public DruvoAudioProcessor
{
public:
    explicit MutingAudioProcessor (int numChannels);

    bool getMuteState() const noexcept { return volume.getVolume() == 0.0f; }
    /** Unmuting always restores unity. */
    void setMuted (bool muted);

    void prepareToPlay (double rate, int block) override { volume.prepareToPlay (rate, block); }
    void releaseResources() override { volume.releaseResources(); }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override { volume.processBlock (buffer, midi); }

    VolumeStageAudioProcessor& getVolumeStage() noexcept { return volume; }

private:
    VolumeStageAudioProcessor volume;
};
} // namespace druvo
