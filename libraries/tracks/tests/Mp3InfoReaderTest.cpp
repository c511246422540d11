// The mpg123 information reader of MP3 streams, on files lame encodes from a
// sine written here (tests that need lame skip without it).

#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_Mp3InfoReader.h>
#include <tracks/tracks_Mpg123Stream.h>
#include <tracks/tracks_TrackFileInfo.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <AudioFiles.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace tracks;

namespace
{
bool lameInstalled()
{
    juce::ChildProcess probe;
    return probe.start (juce::StringArray { "lame", "--version" }) && probe.waitForProcessToFinish (10000) && probe.getExitCode() == 0;
}

/** Seconds of a stereo sine at the rate, encoded by lame with the options. */
juce::File encode (const juce::File& folder, const char* name, double seconds, double rate, const juce::StringArray& options)
{
    const auto wav = folder.getChildFile (juce::String (name) + ".wav");
    const auto mp3 = folder.getChildFile (juce::String (name) + ".mp3");
    {
        const int frames = (int) (seconds * rate);
        juce::AudioBuffer<float> buffer (2, frames);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, 0.3f * std::sin ((float) i * (c == 0 ? 0.05f : 0.031f)));
        if (! tandro::test::writeWav (wav, buffer, rate))
            return {};
    }
    juce::StringArray command { "lame", "--quiet" };
    command.addArray (options);
    command.add (wav.getFullPathName());
    command.add (mp3.getFullPathName());
    juce::ChildProcess lame;
    if (! lame.start (command) || ! lame.waitForProcessToFinish (60000) || lame.getExitCode() != 0)
        return {};
    return mp3;
}

std::unique_ptr<juce::AudioFormatReader> openInfo (juce::InputStream* stream)
{
    MP3AudioFormatMPG123 format;
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (stream, true));
}

/** A stream that cannot seek and does not know its length, as a pipe. */
struct PipeStream : juce::InputStream
{
    explicit PipeStream (const juce::MemoryBlock& b) : bytes (b) {}
    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override { return at >= bytes.getSize(); }
    int read (void* destination, int wanted) override
    {
        const auto n = (int) juce::jmin ((size_t) wanted, bytes.getSize() - at);
        std::memcpy (destination, static_cast<const char*> (bytes.getData()) + at, (size_t) n);
        at += (size_t) n;
        return n;
    }
    juce::int64 getPosition() override { return (juce::int64) at; }
    bool setPosition (juce::int64 p) override { return p == (juce::int64) at; }
    juce::MemoryBlock bytes;
    size_t at = 0;
};

struct Mp3InfoReader : ::testing::Test
{
    void SetUp() override
    {
        if (! lameInstalled())
            GTEST_SKIP() << "lame is not installed (scripts/install-deps installs it)";
    }
    tandro::test::TempFolder folder;
};
} // namespace

TEST_F (Mp3InfoReader, PublishesWhatTheStreamSays)
{
    const struct
    {
        const char* name;
        juce::StringArray options;
        double rate;
        int sampleRate, channels;
        const char *bitrate, *mode, *version, *constant;
    } cases[] = {
        { "cbr320", { "-b", "320", "-m", "j" }, 44100.0, 44100, 2, "320", "Joint Stereo", "1.0", "true" },
        { "vbr", { "-V", "2" }, 44100.0, 44100, 2, nullptr, nullptr, "1.0", "false" },
        { "stereo22", { "-b", "64", "-m", "s", "--resample", "22.05" }, 44100.0, 22050, 2, "64", "Stereo", "2.0", "true" },
        { "mono8", { "-b", "8", "-m", "m", "--resample", "8" }, 44100.0, 8000, 1, "8", "Single Channel", "2.5", "true" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = encode (folder.getFile(), c.name, 2.0, c.rate, c.options);
        ASSERT_TRUE (file.existsAsFile());
        const auto reader = openInfo (file.createInputStream().release());
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), "tracks MP3 file (mpg123)");
        EXPECT_EQ (reader->sampleRate, c.sampleRate);
        EXPECT_EQ ((int) reader->numChannels, c.channels);
        EXPECT_NEAR ((double) reader->lengthInSamples / reader->sampleRate, 2.0, 0.25);
        const auto& meta = reader->metadataValues;
        if (c.bitrate != nullptr)
        {
            EXPECT_EQ (meta["bitrate"], c.bitrate);
        }
        if (c.mode != nullptr)
        {
            EXPECT_EQ (meta["mode"], c.mode);
        }
        EXPECT_EQ (meta["version"], c.version);
        EXPECT_EQ (meta["is_cbr"], c.constant);
        int* none[2] = {};
        EXPECT_FALSE (reader->readSamples (none, 2, 0, 0, 16)) << "it decodes nothing";

        // The tagger's record: the constant rate as mpg123 tells it, a
        // variable one negated.
        registerFormatTaggers();
        const TrackFileInfo info (file, false);
        EXPECT_EQ (info.sampleRate, c.sampleRate);
        EXPECT_EQ (info.mpegVersion, c.version);
        EXPECT_NEAR (info.duration, 2000.0, 250.0);
        if (c.bitrate != nullptr)
        {
            EXPECT_EQ (info.bitRate, juce::String (c.bitrate).getIntValue());
        }
        else
        {
            EXPECT_LT (info.bitRate, 0);
        }
    }
}

TEST_F (Mp3InfoReader, ALengthTheHeaderCannotTellIsNoneAndNeverNegative)
{
    const auto file = encode (folder.getFile(), "plain", 2.0, 44100.0, { "-b", "128" });
    ASSERT_TRUE (file.existsAsFile());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));

    // Through a pipe the library cannot tell the length (it answers -1).
    const auto piped = openInfo (new PipeStream (bytes));
    ASSERT_NE (piped, nullptr);
    EXPECT_EQ (piped->sampleRate, 44100.0);
    EXPECT_GE (piped->lengthInSamples, 0);
    if (piped->lengthInSamples == 0)
    {
        EXPECT_FALSE (piped->metadataValues.containsKey ("is_cbr")) << "no length, no metadata";
    }
}

TEST_F (Mp3InfoReader, AHeaderClaimingDaysGetsTheLengthTheFileHolds)
{
    const auto file = encode (folder.getFile(), "claims", 3.0, 44100.0, { "-b", "128" });
    ASSERT_TRUE (file.existsAsFile());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // lame's "Info" header: identifier, flags, then the frame count.
    auto* b = static_cast<juce::uint8*> (bytes.getData());
    int at = -1;
    for (size_t i = 0; i + 12 < juce::jmin ((size_t) 4096, bytes.getSize()); ++i)
        if (std::memcmp (b + i, "Info", 4) == 0 || std::memcmp (b + i, "Xing", 4) == 0)
        {
            at = (int) i;
            break;
        }
    ASSERT_GE (at, 0) << "lame wrote no Info header";
    ASSERT_NE (b[at + 7] & 1, 0) << "the header holds a frame count";
    for (const juce::uint8 claim : { (juce::uint8) 0x7f, (juce::uint8) 0xff })
    {
        SCOPED_TRACE ((int) claim);
        b[at + 8] = claim; // 2^31 (or 2^32) frames, months of sound in 50 KB
        b[at + 9] = b[at + 10] = b[at + 11] = 0xff;
        const auto damaged = folder.getChildFile ("damaged.mp3");
        ASSERT_TRUE (damaged.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto reader = openInfo (damaged.createInputStream().release());
        ASSERT_NE (reader, nullptr);
        EXPECT_NEAR ((double) reader->lengthInSamples / 44100.0, 3.0, 0.2);
        registerFormatTaggers();
        const TrackFileInfo info (damaged, false);
        EXPECT_NEAR (info.duration, 3000.0, 200.0);
    }
}

TEST_F (Mp3InfoReader, AFileCutShortOfItsHeaderGetsTheLengthOfItsFrames)
{
    // Variable and constant bit rates, each header telling ten seconds.
    registerFormatTaggers();
    for (const auto& options : { juce::StringArray { "-V", "4" }, juce::StringArray { "-b", "128" } })
    {
        SCOPED_TRACE (options.joinIntoString (" "));
        const auto whole = encode (folder.getFile(), options[0] == "-V" ? "variable" : "constant", 10.0, 44100.0, options);
        ASSERT_TRUE (whole.existsAsFile());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (whole.loadFileAsData (bytes));
        const auto cut = folder.getChildFile ("cut.mp3");
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() * 4 / 10));
        EXPECT_NEAR (TrackFileInfo (whole, false).duration, 10000.0, 100.0);
        // Four tenths of the bytes: about four seconds (the bit rate varies), not ten.
        EXPECT_NEAR (TrackFileInfo (cut, false).duration, 4000.0, 600.0);
    }
}

TEST (Mp3InfoReaderStreams, AStreamThatIsNoMp3GivesNoReaderAndStaysTheCallers)
{
    MP3AudioFormatMPG123 format;
    EXPECT_EQ (format.getFormatName(), "tracks MP3 file (mpg123)");
    EXPECT_TRUE (format.getFileExtensions().contains (".mp3"));
    EXPECT_EQ (format.createWriterFor (nullptr, 44100.0, 2, 16, {}, 0), nullptr);

    const struct { const char* name; juce::MemoryBlock bytes; } cases[] = {
        { "text", juce::MemoryBlock ("not an mp3 at all, only words", 29) },
        { "empty", juce::MemoryBlock() },
        { "zeros", juce::MemoryBlock (20000, true) },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        auto stream = std::make_unique<juce::MemoryInputStream> (c.bytes, false);
        EXPECT_EQ (format.createReaderFor (stream.get(), false), nullptr);
        EXPECT_TRUE (stream->setPosition (0)) << "still the caller's, still usable";
        EXPECT_EQ (format.createReaderFor (new juce::MemoryInputStream (c.bytes, false), true), nullptr);
    }
    EXPECT_EQ (IMpg123MP3Reader::liveReaders(), 0);
}

TEST_F (Mp3InfoReader, TwoLiveReadersShareTheLibrary)
{
    const auto file = encode (folder.getFile(), "two", 1.0, 44100.0, { "-b", "128" });
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_EQ (IMpg123MP3Reader::liveReaders(), 0);
    auto first = openInfo (file.createInputStream().release());
    auto second = openInfo (file.createInputStream().release());
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (IMpg123MP3Reader::liveReaders(), 2);
    first.reset();
    second.reset();
    EXPECT_EQ (IMpg123MP3Reader::liveReaders(), 0);
    EXPECT_NE (openInfo (file.createInputStream().release()), nullptr) << "the library stays initialised";
}

TEST (Mp3InfoReaderStreams, TheSeekCallbackRefusesWhatTheStreamCannotDo)
{
    juce::MemoryInputStream in ("0123456789", 10, false);
    const struct { off_t offset; int whence; off_t result; } cases[] = {
        { 4, SEEK_SET, 4 }, { 3, SEEK_CUR, 7 }, { -2, SEEK_END, 8 }, { 1, 99, -1 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (mpg123StreamSeek (&in, c.offset, c.whence), c.result);
    }
    PipeStream pipe (juce::MemoryBlock ("abc", 3));
    EXPECT_EQ (mpg123StreamSeek (&pipe, 0, SEEK_END), -1) << "no end to seek from";
    EXPECT_EQ (mpg123StreamSeek (&pipe, 2, SEEK_SET), -1);
    EXPECT_EQ (mpg123StreamSeek (nullptr, 0, SEEK_SET), -1);
}
