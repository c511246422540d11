#include <rec/rec_MultiChannelFifo.h>

namespace rec
{
MultiChannelFifo::MultiChannelFifo (int channels, int s) : size (s), ringLength (s + 1), buffer (channels, s + 1)
{
    buffer.clear();
}

int MultiChannelFifo::getReady() const noexcept
{
    const int w = writePosition.load (std::memory_order_acquire);
    const int r = readPosition.load (std::memory_order_acquire);
    return w >= r ? w - r : w + ringLength - r;
}

bool MultiChannelFifo::write (const float* const* channels, int numChannels, int frames) noexcept
{
    if (frames <= 0)
        return true;
    if (frames > getFreeSpace())
        return false;

    const int start = writePosition.load (std::memory_order_relaxed);
    const int first = juce::jmin (frames, ringLength - start);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* source = c < numChannels ? channels[c] : nullptr;
        float* ring = buffer.getWritePointer (c);
        if (source != nullptr)
        {
            juce::FloatVectorOperations::copy (ring + start, source, first);
            juce::FloatVectorOperations::copy (ring, source + first, frames - first);
        }
        else
        {
            juce::FloatVectorOperations::clear (ring + start, first);
            juce::FloatVectorOperations::clear (ring, frames - first);
        }
    }
    writePosition.store ((start + frames) % ringLength, std::memory_order_release);
    return true;
}

bool MultiChannelFifo::read (juce::AudioBuffer<float>& destination, int frames)
{
    if (frames <= 0 || getReady() < frames)
        return false;

    destination.setSize (buffer.getNumChannels(), frames, false, true, true);
    const int start = readPosition.load (std::memory_order_relaxed);
    const int first = juce::jmin (frames, ringLength - start);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        destination.copyFrom (c, 0, buffer, c, start, first);
        if (frames > first)
            destination.copyFrom (c, first, buffer, c, 0, frames - first);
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
    buffer.setSize (channels, ringLength, true, true, false);
}
} // namespace rec
