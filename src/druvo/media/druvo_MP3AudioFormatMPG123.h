#pragma once

// MP3 files through the mpg123 library. The reader scans the whole stream
// when it opens, so its length is exact and every position can be reached
// by a sample-accurate seek; it delivers float samples.

#include <druvo/media/druvo_PreferredBlockSize.h>
#include <druvo/media/druvo_SampleBuffer.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/types.h>

struct mpg123_handle_struct;

namespace druvo
{
class MP3AudioFormatMPG123 : public juce::AudioFormat
{
public:
    MP3AudioFormatMPG123();

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    /** A reader on the stream, or null when mpg123 cannot open it; then the
        stream is deleted only when deleteStreamIfOpeningFails is set. */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
};

class Mpg123MP3Reader : public juce::AudioFormatReader, public PreferredBlockSize, public Int16FrameReader
{
public:
    /** Opens the stream (which the base reader owns); sampleRate stays 0 when
        the stream is not an MP3 stream mpg123 can decode. */
    explicit Mpg123MP3Reader (juce::InputStream* stream);
    ~Mpg123MP3Reader() override;

    /** Float samples; zeros before 0, after the end and where decoding fails.
        Always true. */
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** The decoder's 16-bit samples as they are, on the same terms as
        readSamples with numRows destinations. */
    void readInt16 (std::int16_t* const* rows, int numRows, juce::int64 start, int count) override;

    int getPreferredBlockSize() const noexcept override { return 4096; }

    /** mpg123's seek callback over a juce::InputStream: whence 0 from the start,
        1 from the current position, 2 from the end; -1 for any other whence. */
    static off_t streamSeek (void* handle, off_t offset, int whence);

    /** Readers alive in the process (the library is initialised while any is). */
    static int liveReaders();

private:
    bool ensureDecodeCapacity (int samples);
    /** Decodes wanted frames from position, handing each piece to deliver
        (frames done before it, the interleaved samples, channels, frames);
        the frames decoded. */
    template <typename Deliver>
    int decode (juce::int64 position, int wanted, Deliver&& deliver);
    void zeroDestinations (int* const* destChannels, int numDestChannels, int offset, int count) const;

    mpg123_handle_struct* handle = nullptr;
    juce::InputStream* stream = nullptr;
    int16_t* decodeBuffer = nullptr;
    int decodeCapacity = 0;
    float* channelTable[8] {};
    bool positionKnown = false;
    juce::int64 nextPosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mpg123MP3Reader)
};
} // namespace druvo
