#pragma once

// A reader that stands for another one: it copies the wrapped reader's format
// fields and leaves readSamples to the subclass.

#include <juce_audio_formats/juce_audio_formats.h>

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

/** The framework's read into the first two channels of a float buffer from
    destStart (a mono file is copied into both; integer samples are scaled by
    2^-31); the read's result. The buffer must hold two channels. */
inline bool readIntoFloats (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, int destStart,
                            juce::int64 readerStart, int count)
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
    return ok;
}
} // namespace druvo
