#pragma once

// What an MP3 stream says about itself, through mpg123: sample rate, channel
// count, length and, as reader metadata, the bit rate, channel mode, MPEG
// version and constant-bit-rate flag. The MP3 tagger reads its stream
// properties with it; nothing is decoded.

#include <juce_audio_formats/juce_audio_formats.h>

struct mpg123_handle_struct;

namespace tracks
{
/** The format of the MP3 information reader: "tracks MP3 file (mpg123)",
    ".mp3"; it makes no writer. */
class MP3AudioFormatMPG123 : public juce::AudioFormat
{
public:
    MP3AudioFormatMPG123();

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    /** An information reader on the stream, or null when mpg123 finds no
        sample rate; then the stream is deleted only when
        deleteStreamIfOpeningFails is set. */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
};

/** A reader holding one mpg123 handle whose callbacks read the reader's
    stream. The library is initialised when the first one is made. */
class IMpg123MP3Reader : public juce::AudioFormatReader
{
public:
    explicit IMpg123MP3Reader (juce::InputStream* stream);
    ~IMpg123MP3Reader() override;

    /** True for result 0 and mpg123's negative status codes other than its
        general error (-1); false for -1 and positive codes. */
    static bool checkResult (const char* prefix, long result, mpg123_handle_struct* handle);

    /** Readers alive in the process. */
    static int liveReaders();

protected:
    mpg123_handle_struct* handle = nullptr;

    JUCE_DECLARE_NON_COPYABLE (IMpg123MP3Reader)
};

/** Opens the stream and publishes its sample rate, channels and length, and
    the metadata "bitrate" (kbit/s), "mode" ("Stereo", "Joint Stereo", "Dual
    Channel", "Single Channel"), "version" ("1.0", "2.0", "2.5") and
    "is_cbr" ("true" or "false"). A length the library cannot tell is 0 and
    sets no metadata; a length the stream's bytes cannot hold (a damaged
    Xing or Info header) is estimated from the stream's size instead. */
class Mpg123MP3InfoReader : public IMpg123MP3Reader
{
public:
    explicit Mpg123MP3InfoReader (juce::InputStream* stream);
    ~Mpg123MP3InfoReader() override;

    /** Decodes nothing: false. */
    bool readSamples (int* const*, int, int, juce::int64, int) override { return false; }

    /** The length counted frame by frame through the whole stream (which
        reads all of it): for a stream cut shorter than its Xing or Info
        header says. Also becomes lengthInSamples; 0 when it cannot be counted. */
    juce::int64 countLength();

private:
    bool open (bool ignoreInfoFrame);
};
} // namespace tracks
