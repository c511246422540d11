#pragma once

// Where recorded audio arrives. AudioSink is the device-callback face;
// BufferingAudioSinkThread puts each block of the selected channels into a
// ring on the audio thread (no lock, no allocation, no wait) and hands it out
// in fixed blocks on its own thread, which calls process.
//
// Threads: the device callbacks on the audio thread; selectChannels, prepare
// and start/stop on the message thread while no block is being written
// (the owner lets blocks in only between setAccepting (true) and (false));
// process and overflow as their comments say.

#include <rec/rec_MultiChannelFifo.h>

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>

namespace rec
{
class AudioSink : public juce::AudioIODeviceCallback
{
public:
    /** Hands the input channels to write, without copying. */
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    /** prepare with the device's rate. */
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override { running = false; }
    void audioDeviceError (const juce::String&) override {}

    virtual void prepare (double sampleRate);
    /** One device block of the recorded channels (audio thread). */
    virtual void write (const float* const* channels, int numChannels, int frames) noexcept = 0;

    bool isRunning() const noexcept { return running.load(); }

protected:
    std::atomic<bool> running { false };
};

class BufferingAudioSinkThread : public juce::Thread, public AudioSink
{
public:
    static constexpr int maxChannels = 12;
    /** How often the thread looks for a whole block (a block lasts about 370 ms). */
    static constexpr int pollMs = 40;

    BufferingAudioSinkThread (const juce::String& threadName, int blockSize, int fifoSize, int numChannels);
    ~BufferingAudioSinkThread() override;

    /** running, not triggered, the ring emptied. */
    void prepare (double sampleRate) override;
    /** Copies the selected channels into the ring; a block that does not fit
        is counted by overflow and lost. */
    void write (const float* const* channels, int numChannels, int frames) noexcept override;

    /** The channel numbers recorded, in order (at most twelve). */
    void selectChannels (const juce::BigInteger& channels);
    int getNumSelectedChannels() const noexcept { return numSelected; }
    /** Whether write takes blocks. */
    void setAccepting (bool shouldAccept) noexcept { accepting = shouldAccept; }
    bool isAccepting() const noexcept { return accepting.load(); }

    /** Reads whole blocks while the thread runs; once asked to exit it
        writes what is left in the ring (the last, shorter block) and ends. */
    void run() override;

    /** One block of the selected channels (this thread). */
    virtual void process (juce::AudioBuffer<float>& block) = 0;
    /** A device block the ring had no room for (audio thread). */
    virtual void overflow() noexcept = 0;

    MultiChannelFifo& getFifo() noexcept { return fifo; }
    int getBlockSize() const noexcept { return blockSize; }
    bool isTriggered() const noexcept { return triggered.load(); }

protected:
    MultiChannelFifo fifo;
    std::atomic<bool> triggered { false };

private:
    const int blockSize;
    std::array<int, maxChannels> selection {};
    int numSelected = 0;
    std::atomic<bool> accepting { false };
    juce::AudioBuffer<float> readBlock;
};
} // namespace rec
