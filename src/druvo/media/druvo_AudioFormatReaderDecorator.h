#pragma once

// A reader that stands for another one: it copies the wrapped reader's format
// fields and leaves readSamples to the subclass.

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cmath>

namespace druvo
{
template <typename Reader>
class AudioFormatReaderDecorator : public juce::AudioFormatReader
{
public:
    AudioFormatReaderDecorator (Reader* wrapped, bool owns)
        : juce::AudioFormatReader (nullptr, juce::String()), ownsReader (owns), reader (wrapped)
    {
        if (reader != nullptr)
        {
            sampleRate = reader->sampleRate;
            bitsPerSample = reader->bitsPerSample;
            lengthInSamples = reader->lengthInSamples;
            numChannels = reader->numChannels;
            usesFloatingPointData = reader->usesFloatingPointData;
        }
    }

    ~AudioFormatReaderDecorator() override
    {
        if (ownsReader)
            delete reader;
    }

    Reader* getWrappedReader() const noexcept { return reader; }

protected:
    bool ownsReader;
    Reader* reader;

    JUCE_DECLARE_NON_COPYABLE (AudioFormatReaderDecorator)
};

/** Replaces every sample that is not a finite number (NaN, infinity) by 0;
    answers how many were. One such sample in a float file would otherwise
    leave a deck's filters at NaN for the rest of the set. */
inline int zeroNonFiniteSamples (float* samples, int count) noexcept
{
    int replaced = 0;
    for (int i = 0; i < count; ++i)
        if (! std::isfinite (samples[i]))
        {
            samples[i] = 0.0f;
            ++replaced;
        }
    return replaced;
}

/** The framework's read into the first two channels of a float buffer from
    destStart (a mono file is copied into both; integer samples are scaled by
    2^-31, float samples that are no finite number become 0 and are added to
    nonFinite when given); the read's result. The buffer must hold two channels. */
inline bool readIntoFloats (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, int destStart,
                            juce::int64 readerStart, int count, std::atomic<juce::int64>* nonFinite = nullptr)
{
    if (count <= 0)
        return true;
    int* channels[2] = { reinterpret_cast<int*> (buffer.getWritePointer (0, destStart)),
                         reinterpret_cast<int*> (buffer.getWritePointer (1, destStart)) };
    const bool ok = reader.read (channels, 2, readerStart, count, true);
    if (! reader.usesFloatingPointData)
        for (auto* channel : channels)
            juce::FloatVectorOperations::convertFixedToFloat (reinterpret_cast<float*> (channel), channel,
                                                              1.0f / (float) 0x7fffffff, count);
    else
    {
        int replaced = 0;
        for (auto* channel : channels)
            replaced += zeroNonFiniteSamples (reinterpret_cast<float*> (channel), count);
        if (replaced > 0 && nonFinite != nullptr)
            nonFinite->fetch_add (replaced, std::memory_order_relaxed);
    }
    return ok;
}
} // namespace druvo
