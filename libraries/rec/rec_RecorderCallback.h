#pragma once

// The device callback through which the session's twelve recorded channels
// reach the recorder's back end, block by block, and which counts the frames
// recorded. Audio thread: audioDeviceIOCallbackWithContext (no lock, no
// allocation: it only copies into the back end's ring). The device
// notifications on the thread that starts and stops the device.

#include <rec/rec_RecorderThread.h>

namespace rec
{
class RecorderCallback : public juce::AudioIODeviceCallback
{
public:
    explicit RecorderCallback (RecorderThread& backEnd) : thread (backEnd) {}

    /** Every block goes to the back end; while it is not paused the frames count. */
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    /** Without a device, as audioDeviceStopped. */
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override { thread.audioDeviceStopped(); }

    juce::int64 getRecordedFrames() const noexcept { return recordedFrames.load(); }
    double getSampleRate() const noexcept { return sampleRate.load(); }
    /** recordedFrames / sampleRate, to the nearest second (halves to even). */
    int getRecordedSeconds() const noexcept;

private:
    RecorderThread& thread;
    std::atomic<juce::int64> recordedFrames { 0 };
    std::atomic<double> sampleRate { 44100.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderCallback)
};
} // namespace rec
