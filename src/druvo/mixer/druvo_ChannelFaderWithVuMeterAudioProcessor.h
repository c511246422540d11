#pragma once

// A channel fader with its level meter. Meter position 0 meters before the
// fader, 1 after it, 2 meters only (the fader is not applied). The fader
// level passes through the video plug-in hooks unless they are bypassed.

#include <druvo/mixer/druvo_GainStageAudioProcessor.h>
#include <druvo/mixer/druvo_VuMeterAudioProcessor.h>

#include <atomic>

namespace druvo
{
class ChannelFaderWithVuMeterAudioProcessor : public DruvoAudioProcessor
{
public:
    enum MeterPosition { preFader = 0, postFader = 1, meterOnly = 2 };

    ChannelFaderWithVuMeterAudioProcessor (int numChannels, int meterPosition);

    float getLevel (bool bypassHooks) const;
    /** Equal levels change nothing; a plug-in that takes the level over leaves
        it unchanged and only the change message goes out. */
    void setLevel (float level, bool bypassHooks);

    void setMeterPosition (int position) noexcept { meterPosition.store (position, std::memory_order_relaxed); }
    int getMeterPosition() const noexcept { return meterPosition.load (std::memory_order_relaxed); }

    void setMeterListener (VuMeterListener* display) { meter.setListener (display); }
    float getMeterLevel (int channel) const noexcept { return meter.getLevel (channel); }
    bool isMeterClipping (int channel) const noexcept { return meter.isClipping (channel); }

    VuMeterAudioProcessor& getMeter() noexcept { return meter; }
    VolumeStageAudioProcessor& getFader() noexcept { return fader; }

    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    VolumeStageAudioProcessor fader;
    VuMeterAudioProcessor meter;
    std::atomic<int> meterPosition;
};
} // namespace druvo
