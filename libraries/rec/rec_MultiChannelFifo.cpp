#include <rec/rec_MultiChannelFifo.h>

namespace rec
{
MultiChannelFifo::MultiChannelFifo (int channels, int s)
    : size (s), ringLength (s + 1), numChannels (channels), ring ((size_t) channels * (size_t) (s + 1), 0.0f)
{
}

int MultiChannelFifo::getReady() const noexcept
{
    const int w = writePosition.load (std::memory_order_acquire);
    const int r = readPosition.load (std::memory_order_acquire);
    return w >= r ? w - r : w + ringLength - r;
}

bool MultiChannelFifo::write (const float* const* channels, int givenChannels, int frames) noexcept
{
    if (frames <= 0)
        return true;
    if (frames > getFreeSpace())
        return false;

    const int start = writePosition.load (std::memory_order_relaxed);
    const int first = juce::jmin (frames, ringLength - start);
    for (int c = 0; c < numChannels; ++c)
    {
        const float* source = c < givenChannels ? channels[c] : nullptr;
        float* target = channel (c);
        if (source != nullptr)
        {
            juce::FloatVectorOperations::copy (target + start, source, first);
            juce::FloatVectorOperations::copy (target, source + first, frames - first);
        }
        else
        {
            juce::FloatVectorOperations::clear (target + start, first);
            juce::FloatVectorOperations::clear (target, frames - first);
        }
    }
    writePosition.store ((start + frames) % ringLength, std::memory_order_release);
    return true;
}

bool MultiChannelFifo::read (juce::AudioBuffer<float>& destination, int frames)
{
    if (frames <= 0 || getReady() < frames)
        return false;

    destination.setSize (numChannels, frames, false, false, true);
    const int start = readPosition.load (std::memory_order_relaxed);
    const int first = juce::jmin (frames, ringLength - start);
    for (int c = 0; c < numChannels; ++c)
    {
        float* target = destination.getWritePointer (c);
        juce::FloatVectorOperations::copy (target, channel (c) + start, first);
        juce::FloatVectorOperations::copy (target + first, channel (c), frames - first);
    }
    readPosition.store ((start + frames) % ringLength, std::memory_order_release);
    return true;
}

void MultiChannelFifo::reset() noexcept
{
    writePosition.store (0);
    readPosition.store (0);
}

void MultiChannelFifo::setNumChannels (int channels)
{
    numChannels = channels;
    ring.resize ((size_t) channels * (size_t) ringLength, 0.0f);
}
} // namespace rec
