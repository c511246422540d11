#pragma once

// Operations on whole buffers, run through the vector primitives.

#include <audio/audio_ChannelsBuffer.h>
#include <audio/audio_ProcessBuffer.h>

#include <lunet/lunet_Primitives.h>

namespace audio
{
/** An operation on a whole buffer. */
template <typename Buffer>
class BufferProcessor
{
public:
    virtual ~BufferProcessor() = default;
    virtual bool apply (Buffer& buffer) = 0;
};

/** Zero-fills every channel over the buffer's frames. */
template <typename Buffer>
class ClearBufferProcessor : public BufferProcessor<Buffer>
{
public:
    bool apply (Buffer& buffer) override
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            lunet::zeroFloat (buffer.getChannel (c), buffer.getNumFrames());
        return true;
    }
};

/** Copies frames (default: the target's frames) from a source view into each channel of the target. */
template <typename Buffer>
class CopyFromBufferProcessor : public BufferProcessor<Buffer>
{
public:
    explicit CopyFromBufferProcessor (const Buffer& sourceBuffer, int frameCount = -1) noexcept
        : source (sourceBuffer), frames (frameCount) {}

    bool apply (Buffer& buffer) override
    {
        const int n = frames < 0 ? buffer.getNumFrames() : frames;
        const int count = juce::jmin (buffer.getNumChannels(), source.getNumChannels());
        for (int c = 0; c < count; ++c)
            lunet::copyFloat (buffer.getChannel (c), source.getChannel (c), n);
        return true;
    }

private:
    const Buffer& source;
    const int frames;
};

/** Keeps every channel out of the denormal range over frames (default: the buffer's frames). */
template <typename Buffer>
class DenormalNoiseBufferProcessor : public BufferProcessor<Buffer>
{
public:
    explicit DenormalNoiseBufferProcessor (int frameCount = -1) noexcept : frames (frameCount) {}

    bool apply (Buffer& buffer) override
    {
        const int n = frames < 0 ? buffer.getNumFrames() : frames;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            lunet::addDenormalGuard (buffer.getChannel (c), 1, n);
        return true;
    }

private:
    const int frames;
};
}
