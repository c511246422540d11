#pragma once

// The level meter: for each of its channels a peak level with instant rise and
// exponential fall, a peak-hold marker and a clip indicator, measured in
// 256-sample chunks without changing the block. At most every 10 ms of
// processed audio the values go to a level-meter display, but only while the
// display's component is visible.
//
// Display hand-over: setListener (message thread) and the audio thread both
// take a small busy word before they touch the current display; the audio
// thread only tries it (a block that finds it taken skips the display), the
// message thread retries until it has it. So once setListener has returned,
// the display it replaced is never called again and may be deleted.

#include <druvo/base/druvo_DruvoAudioProcessor.h>

#include <druvo/base/druvo_VuMeterListener.h>

#include <atomic>
#include <vector>

namespace druvo
{
/** Counts processed audio time and fires once per period (a timer without a rate never fires). */
struct AudioPeriodTimer
{
    double sampleRate = 0.0;
    double periodMs = 10.0;
    double elapsedMs = 0.0;
    double lastFiredMs = 0.0;

    void setSampleRate (double rate) noexcept { sampleRate = rate; }
    void stop() noexcept { sampleRate = 0.0; }
    /** Advances by n samples; true when a period has passed since the last firing. */
    bool advance (int n) noexcept
    {
        if (sampleRate <= 0.0)
            return false;
        elapsedMs += (double) n / (sampleRate / 1000.0);
        if (elapsedMs - lastFiredMs >= periodMs)
        {
            lastFiredMs = elapsedMs;
            return true;
        }
        return false;
    }
};

class VuMeterAudioProcessor : public DruvoAudioProcessor
{
public:
    struct ChannelMeter
    {
        float level = 0.0f;
        float peak = 0.0f;
        int holdCounter = 0;
        bool clip = false;
        int clipCounter = 0;
    };

    /** Levels below this count as silence. */
    static constexpr float silenceFloor = 0.00001f;
    static constexpr int chunkSize = 256;

    VuMeterAudioProcessor (int numChannels, float halfLifeSeconds, float holdSeconds, float clipHoldSeconds);
    ~VuMeterAudioProcessor() override;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    /** Meters the first channels of the buffer; the buffer is not changed. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** Message thread: the display to tell from now on (null for none). */
    void setListener (VuMeterListener* display);
    VuMeterListener* getListener() const noexcept { return pendingDisplay.load (std::memory_order_acquire); }

    /** A channel's level; -1: the mean of all channels; other channels 0. */
    float getLevel (int channel) const noexcept;
    /** A channel's clip flag; -1: whether any channel clips. */
    bool isClipping (int channel) const noexcept;

    int getNumMeterChannels() const noexcept { return (int) meters.size(); }
    /** A copy of a channel's meter (for tests and panels). */
    ChannelMeter getChannelMeter (int channel) const noexcept;
    float getDecayPerSample() const noexcept { return decayPerSample; }
    int getHoldSamples() const noexcept { return holdSamples; }
    int getClipHoldSamples() const noexcept { return clipHoldSamples; }

private:
    struct AtomicMeter
    {
        std::atomic<float> level { 0.0f };
        std::atomic<bool> clip { false };
    };

    void updateChannel (ChannelMeter& meter, const float* samples, int n) noexcept;
    void tellDisplay (bool cleared) noexcept;

    const float halfLife, holdTime, clipHoldTime;
    double sampleRate = 0.0;
    float decayPerSample = 1.0f;
    int holdSamples = 0;
    int clipHoldSamples = 0;
    std::vector<ChannelMeter> meters;           // audio thread
    std::vector<AtomicMeter> published;         // read from the message thread
    std::vector<float> scratch;                 // one chunk of absolute values
    AudioPeriodTimer timer;

    std::atomic<VuMeterListener*> pendingDisplay { nullptr };
    VuMeterListener* currentDisplay = nullptr; // under the busy word
    std::atomic<int> busy { 0 };                         // 0 free, 1 audio thread, 2 message thread
};
} // namespace druvo
