#include <rec/rec_RecorderCallback.h>

#include <cmath>

namespace rec
{
void RecorderCallback::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                         int numOutputs, int numSamples,
                                                         const juce::AudioIODeviceCallbackContext& context)
{
    // Every block is passed on, however many arrive within a millisecond
    // (a large device block reaches the recorder as several short ones).
    thread.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
    if (! thread.isPaused() && thread.isAccepting())
        recordedFrames.fetch_add (numSamples, std::memory_order_relaxed);
}

void RecorderCallback::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device == nullptr)
    {
        audioDeviceStopped();
        return;
    }
    thread.audioDeviceAboutToStart (device);
    sampleRate = thread.getSampleRate();
    recordedFrames = 0;
}

int RecorderCallback::getRecordedSeconds() const noexcept
{
    const double rate = sampleRate.load();
    return rate > 0.0 ? (int) std::nearbyint ((double) recordedFrames.load() / rate) : 0;
}
} // namespace rec
