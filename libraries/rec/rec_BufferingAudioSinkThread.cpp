#include <rec/rec_BufferingAudioSinkThread.h>

namespace rec
{
void AudioSink::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const*, int, int numSamples,
                                                  const juce::AudioIODeviceCallbackContext&)
{
    write (inputs, numInputs, numSamples);
}

void AudioSink::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    prepare (device != nullptr ? device->getCurrentSampleRate() : 0.0);
}

void AudioSink::prepare (double)
{
    running = true;
}

//==============================================================================
BufferingAudioSinkThread::BufferingAudioSinkThread (const juce::String& name, int size, int fifoSize, int channels)
    : juce::Thread (name), fifo (channels, fifoSize), blockSize (size), readBlock (channels, size)
{
}

BufferingAudioSinkThread::~BufferingAudioSinkThread()
{
    accepting = false;
    stopThread (-1);
}

void BufferingAudioSinkThread::prepare (double rate)
{
    AudioSink::prepare (rate);
    triggered = false;
    readBlock.clear();
    fifo.reset();
}

void BufferingAudioSinkThread::selectChannels (const juce::BigInteger& channels)
{
    numSelected = 0;
    for (int c = channels.findNextSetBit (0); c >= 0 && numSelected < maxChannels; c = channels.findNextSetBit (c + 1))
        selection[(size_t) numSelected++] = c;
    fifo.setNumChannels (juce::jmax (1, numSelected));
    readBlock.setSize (juce::jmax (1, numSelected), blockSize);
}

void BufferingAudioSinkThread::write (const float* const* channels, int numChannels, int frames) noexcept
{
    if (! accepting.load() || numSelected == 0)
        return;

    std::array<const float*, maxChannels> picked {};
    for (int i = 0; i < numSelected; ++i)
        picked[(size_t) i] = selection[(size_t) i] < numChannels ? channels[selection[(size_t) i]] : nullptr;

    // No wake-up from here: signalling the thread takes a lock it may hold.
    // The thread looks at the ring often enough instead.
    if (! fifo.write (picked.data(), numSelected, frames))
        overflow();
}

void BufferingAudioSinkThread::run()
{
    while (! threadShouldExit())
    {
        if (fifo.getReady() >= blockSize && fifo.read (readBlock, blockSize))
            process (readBlock);
        else
            wait (pollMs);
    }
    // The tail: what arrived before the owner stopped letting blocks in.
    while (const int left = juce::jmin (fifo.getReady(), blockSize))
    {
        if (! fifo.read (readBlock, left))
            break;
        process (readBlock);
    }
}
} // namespace rec
