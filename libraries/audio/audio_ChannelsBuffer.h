#pragma once

// Owns the samples of several channels in one 32-byte aligned block, each
// channel's stride rounded up to 8 frames. Allocation happens only in
// allocate(), which units call in prepare().

#include <lunet/lunet_Primitives.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <limits>

namespace audio
{
template <typename Sample>
class ChannelsBuffer;

template <>
class ChannelsBuffer<float>
{
public:
    static constexpr int maxChannels = 32;

    ChannelsBuffer() = default;
    ~ChannelsBuffer() { free(); }

    /** Frees what it holds, then allocates channels x frames (when frames > 0).
        False when the block cannot be allocated (the buffer is then empty). */
    bool allocate (int channelCount, int frameCount)
    {
        free();
        if (frameCount <= 0 || channelCount <= 0)
            return true;
        if (channelCount > maxChannels)
            return false;

        // Rounded in 64 bits: a frame count near the int range must not wrap.
        const long long strideFrames = (static_cast<long long> (frameCount) + 7) & ~7LL;
        if (strideFrames * channelCount > std::numeric_limits<int>::max() / 4)
            return false;
        block = lunet::allocateFloat (static_cast<int> (strideFrames) * channelCount, 32);
        if (block == nullptr)
            return false;

        channels = channelCount;
        frames = frameCount;
        stride = static_cast<int> (strideFrames);
        for (int c = 0; c < channels; ++c)
            pointers[static_cast<std::size_t> (c)] = block + c * stride;
        return true;
    }

    void free()
    {
        lunet::freeAligned (block);
        block = nullptr;
        channels = frames = stride = 0;
        pointers.fill (nullptr);
    }

    int getNumChannels() const noexcept { return channels; }
    int getNumFrames() const noexcept { return frames; }
    int getStride() const noexcept { return stride; }
    bool isEmpty() const noexcept { return block == nullptr; }
    float* getChannel (int c) const noexcept { return pointers[static_cast<std::size_t> (c)]; }
    float* const* getChannels() const noexcept { return pointers.data(); }

private:
    int channels = 0, frames = 0, stride = 0;
    float* block = nullptr;
    std::array<float*, maxChannels> pointers {};

    ChannelsBuffer (const ChannelsBuffer&) = delete;
    ChannelsBuffer& operator= (const ChannelsBuffer&) = delete;
};
}
