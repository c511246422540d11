#pragma once

// The seekable media format: AAC audio in ".aac", ".m4a" and ".mp4" files,
// and in files without an extension that turn out to be MPEG-4 or ADTS files.

#include <juce_audio_formats/juce_audio_formats.h>

namespace media
{
class SeekableUMCAudioFormat : public juce::AudioFormat
{
public:
    SeekableUMCAudioFormat();

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    /** A SeekableUMCReader, or null when it found no track to play (its
        sample rate is 0); then the stream is deleted only when
        deleteStreamIfOpeningFails is set. */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
};
} // namespace media
