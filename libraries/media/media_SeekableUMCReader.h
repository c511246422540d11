#pragma once

// The reader of the seekable media format. It decodes the file's first audio
// track into 16-bit interleaved samples and delivers floats; decoded frames a
// request did not need serve the next request that continues where it ended,
// and any other request repositions by time.

#include <media/media_InputStreamDataReader.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace media
{
class SeekableUMCReader : public juce::AudioFormatReader
{
public:
    static constexpr const char* formatName = "Seekable UMC file";
    /** Samples every buffer holds at least. */
    static constexpr int minimumBufferSize = 131072;
    /** The longest block a file's index may ask readers to keep whole. */
    static constexpr int largestPreferredBlockSize = 1 << 16;

    /** Opens the stream, which the base reader owns; the sample rate stays 0
        when the stream holds no track this reader plays. */
    explicit SeekableUMCReader (juce::InputStream* stream);
    ~SeekableUMCReader() override;

    /** Float samples; zeros before 0, past the length and after the file's
        decodable end. False when a repositioning fails. */
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** Frames per compressed unit (the length over the track's unit count); 0
        when the file does not tell its unit count. */
    int getPreferredBlockSize() const noexcept { return preferredBlockSize; }
    /** Samples each buffer holds. */
    int getBufferSize() const noexcept { return bufferSize; }
    /** Repositionings by time so far (the first decode from the start is none). */
    juce::int64 getRepositionCount() const noexcept { return repositionCount; }

private:
    struct Decoder;

    bool open();
    bool allocateBuffers (int samples);
    void freeBuffers();
    bool reposition (juce::int64 target);
    bool readOrThrow (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples);
    int decodeNextUnit (juce::int64& position);
    void deliver (int* const* destChannels, int numDestChannels, int offset, const int16_t* source, int frames);

    std::unique_ptr<Decoder> decoder;
    InputStreamDataReader dataReader;
    int bufferSize = minimumBufferSize;
    int16_t* leftover = nullptr;
    juce::int64 leftoverPosition = 0;
    juce::int64 leftoverFrames = 0;
    float* work = nullptr;
    bool endOfStream = false;
    int16_t* output = nullptr;
    float* channelTable[8] {};
    bool pcm = false;
    juce::int64 nextExpectedPosition = 0;
    int preferredBlockSize = 0;
    juce::int64 repositionCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeekableUMCReader)
};
} // namespace media
