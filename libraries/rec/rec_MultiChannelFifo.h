#pragma once

// A ring of multi-channel audio between one writing thread (the audio
// thread) and one reading thread. Neither side locks, allocates or waits:
// the two positions are atomics, each written by its own side only. reset and
// setNumChannels only while neither side runs.

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdlib>
#include <memory>

namespace rec
{
class MultiChannelFifo
{
public:
    /** Room for `size` frames of `channels` channels, allocated here. */
    MultiChannelFifo (int channels, int size);

    /** Copies frames of the channels (a null pointer gives silence); false,
        with nothing written, when they do not fit. Writer's thread. */
    bool write (const float* const* channels, int givenChannels, int frames) noexcept;
    /** Moves frames into the destination (sized to channels x frames, kept
        allocated when it is large enough); false when fewer are ready. Reader's thread. */
    bool read (juce::AudioBuffer<float>& destination, int frames);

    /** Frames written and not yet read. Any thread. */
    int getReady() const noexcept;
    int getFreeSpace() const noexcept { return size - getReady(); }
    int getSize() const noexcept { return size; }
    int getNumChannels() const noexcept { return numChannels; }

    void reset() noexcept;
    void setNumChannels (int channels);

private:
    const int size;
    const int ringLength; // one frame more than it holds: full and empty differ
    // Plain memory, not an AudioBuffer: its "is clear" flag would be written
    // by one side and read by the other. Zeroed by the system, not by a
    // pass over it: a recorder's ring is megabytes that stay untouched, and
    // so out of the program's resident memory, until something is recorded.
    struct Free
    {
        void operator() (float* block) const noexcept { std::free (block); }
    };
    void allocateRing (int channels);

    int numChannels;
    std::unique_ptr<float[], Free> ring;
    float* channel (int c) noexcept { return ring.get() + (size_t) c * (size_t) ringLength; }
    std::atomic<int> writePosition { 0 }, readPosition { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiChannelFifo)
};
} // namespace rec
