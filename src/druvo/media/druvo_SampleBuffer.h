#pragma once

// Compact sample storage: decoded audio kept in memory as 16-bit samples
// (CachedAudioSampleBuffer) and peak data as 8-bit values
// (AudioPeakSampleBuffer), in channel rows that start on 32-byte boundaries
// for the vector primitives. Conversion to float happens only when samples
// are read. Buffers carry no lock: their users order writes before
// publishing how much is valid.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace druvo
{
class IBuffer
{
public:
    struct FillRequest
    {
        juce::int64 sourceStart = 0;
        bool leftWanted = true;
        bool rightWanted = true;
        std::int32_t destinationStart = 0;
        std::int32_t count = 0;
    };

    struct CopyRequest
    {
        std::int32_t sourceChannel = 0;
        std::int32_t sourceStart = 0;
        std::int32_t destinationChannel = 0;
        std::int32_t destinationStart = 0;
        std::int32_t count = 0;
    };

    virtual std::int32_t getNumChannels() const = 0;
    virtual std::int32_t getLength() const = 0;
    /** Decodes from a reader into the rows; the read's result. */
    virtual bool fillFromReader (juce::AudioFormatReader& reader, const FillRequest& request) = 0;
    /** Converts samples of a row into a float buffer's channel. */
    virtual void copyToFloat (const CopyRequest& request, juce::AudioBuffer<float>& destination) const = 0;
    virtual ~IBuffer() = default;
};

/** A reader whose samples are 16-bit at heart (a decoder with 16-bit output):
    it hands them over as they are, so that a 16-bit copy of the file costs no
    trip through float and no scan for numbers that cannot occur. */
class Int16FrameReader
{
public:
    /** count frames from start, source channel c into rows[c] (null rows are
        skipped, rows from the third on get zeros); a mono part goes to both
        rows, a stereo part for a single row (numRows 1) is its mid. Zeros
        before 0, after the end and where decoding fails. */
    virtual void readInt16 (std::int16_t* const* rows, int numRows, juce::int64 start, int count) = 0;

protected:
    ~Int16FrameReader() = default;
};

/** Rows of samples in one 32-byte-aligned block. A failed allocation leaves an
    empty (0 channels, 0 length) but valid buffer. Never resized by its own
    operations. */
template <typename Sample>
class AudioBuffer : public IBuffer
{
public:
    static constexpr int maxChannels = 32;

    AudioBuffer (std::int32_t numChannels, std::int32_t length);
    ~AudioBuffer() override;

    std::int32_t getNumChannels() const override { return channels; }
    std::int32_t getLength() const override { return length; }
    std::int32_t getStride() const noexcept { return stride; }
    std::int32_t getTotalBytes() const noexcept { return totalBytes; }

    Sample* getRow (int channel) noexcept { return rows[(std::size_t) channel]; }
    const Sample* getRow (int channel) const noexcept { return rows[(std::size_t) channel]; }

    /** The bytes between rows for a length: (length × 4 + 31) rounded down to a multiple of 32. */
    static std::int64_t strideFor (std::int32_t length) noexcept { return ((std::int64_t) length * 4 + 31) & ~(std::int64_t) 31; }

protected:
    std::int32_t channels = 0;
    std::int32_t length = 0;
    std::int32_t stride = 0;
    std::int32_t totalBytes = 0;
    void* data = nullptr;
    std::array<Sample*, maxChannels> rows {};

    JUCE_DECLARE_NON_COPYABLE (AudioBuffer)
};

class CachedAudioSampleBuffer : public AudioBuffer<std::int16_t>
{
public:
    /** A track's worth of rows asks the system for large pages, where it has
        them: the copy's first touch of its memory then costs a few faults
        instead of one per 4 KiB. */
    CachedAudioSampleBuffer (std::int32_t numChannels, std::int32_t lengthToUse);
    ~CachedAudioSampleBuffer() override;

    /** Float samples that are no finite number are stored as 0 and counted.
        A 16-bit reader's samples are stored as they are where the kernels in
        force would give the same (their float round trip is exact). */
    bool fillFromReader (juce::AudioFormatReader& reader, const FillRequest& request) override;
    /** Gives back the fill's scratch rows (kept between fills, so that a copy
        in many chunks asks for them once). */
    void releaseScratch() noexcept;
    void copyToFloat (const CopyRequest& request, juce::AudioBuffer<float>& destination) const override;

    /** Samples filled in that were no finite number, stored as 0 (any thread). */
    juce::int64 getNonFiniteSamples() const noexcept { return nonFiniteSamples.load (std::memory_order_relaxed); }

    /** Stores count frames of a float buffer (from its source offset) at the
        destination start; only rows the buffer has (at most two) are written. */
    void storeFloats (const juce::AudioBuffer<float>& source, std::int32_t destinationStart, std::int32_t count,
                      std::int32_t sourceOffset);
    /** Positions the source, pulls one block of count frames into a
        temporary stereo buffer and stores it at the destination start. */
    void storeFromSource (juce::PositionableAudioSource& source, std::int32_t destinationStart, std::int32_t count,
                          juce::int64 sourcePosition);

    /** One float as stored: above 1 → 32767, below −1 → −32768, else
        x × 32767 (x ≥ 0) or x × 32768 (x < 0), truncated toward zero. */
    static std::int16_t toSample (float x) noexcept;

private:
    bool ensureScratch (int count);

    std::atomic<juce::int64> nonFiniteSamples { 0 };
    std::int32_t* scratch[2] {};
    int scratchCapacity = 0;
};

class AudioPeakSampleBuffer : public AudioBuffer<std::uint8_t>
{
public:
    AudioPeakSampleBuffer (std::int32_t numChannels, std::int32_t lengthToUse) : AudioBuffer (numChannels, lengthToUse) {}

    /** Peak rows are written and read directly. */
    bool fillFromReader (juce::AudioFormatReader&, const FillRequest&) override { return false; }
    void copyToFloat (const CopyRequest&, juce::AudioBuffer<float>&) const override {}
};

extern template class AudioBuffer<std::int16_t>;
extern template class AudioBuffer<std::uint8_t>;
} // namespace druvo
