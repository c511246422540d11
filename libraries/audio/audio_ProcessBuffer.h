#pragma once

// A non-owning view of up to 32 channel pointers that can be advanced through
// a block.

#include <audio/audio_ChannelsBuffer.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace audio
{
template <typename Sample>
class ProcessBuffer;

template <>
class ProcessBuffer<float>
{
public:
    static constexpr int maxChannels = 32;

    ProcessBuffer() = default;

    /** Views a block from a frame offset on. */
    void set (juce::AudioSampleBuffer& buffer, int offset = 0) noexcept
    {
        const int n = juce::jmin (buffer.getNumChannels(), maxChannels);
        offset = juce::jlimit (0, buffer.getNumSamples(), offset);
        channels = n;
        frames = buffer.getNumSamples() - offset;
        for (int c = 0; c < n; ++c)
            pointers[static_cast<std::size_t> (c)] = buffer.getWritePointer (c, offset);
    }

    /** Views an owned buffer. */
    void set (const ChannelsBuffer<float>& buffer, int offset = 0) noexcept
    {
        offset = juce::jlimit (0, buffer.getNumFrames(), offset);
        channels = buffer.getNumChannels();
        frames = buffer.getNumFrames() - offset;
        for (int c = 0; c < channels; ++c)
            pointers[static_cast<std::size_t> (c)] = buffer.getChannel (c) + offset;
    }

    /** Moves every pointer n frames on; nothing when fewer than n remain. */
    void advance (int n) noexcept
    {
        if (n < 0 || n > frames)
            return;
        for (int c = 0; c < channels; ++c)
            pointers[static_cast<std::size_t> (c)] += n;
        frames -= n;
    }

    int getNumChannels() const noexcept { return channels; }
    int getNumFrames() const noexcept { return frames; }
    float* getChannel (int c) const noexcept { return pointers[static_cast<std::size_t> (c)]; }
    float* const* getChannels() const noexcept { return pointers.data(); }

private:
    int channels = 0, frames = 0;
    std::array<float*, maxChannels> pointers {};
};
}
