#include <rec/rec_MultiChannelFifo.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace rec
{
MultiChannelFifo::MultiChannelFifo (int channels, int s) : size (s), ringLength (s + 1), numChannels (0)
{
    allocateRing (channels);
}

void MultiChannelFifo::allocateRing (int channels)
{
    // The channels kept keep their samples, new ones start silent.
    const auto floats = (size_t) std::max (channels, 0) * (size_t) ringLength;
    std::unique_ptr<float[], Free> grown (static_cast<float*> (std::calloc (std::max<size_t> (floats, 1), sizeof (float))));
    if (grown == nullptr)
        throw std::bad_alloc();
    if (ring != nullptr)
        std::memcpy (grown.get(), ring.get(), (size_t) std::min (channels, numChannels) * (size_t) ringLength * sizeof (float));
    ring = std::move (grown);
    numChannels = channels;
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
    if (channels != numChannels)
        allocateRing (channels);
}
} // namespace rec
