// Every format the decks play, read from a disk that fails in the middle of
// the file (EIO, ENXIO, ENODEV from a byte on) or whose file is cut short
// while it is read: streamed, the reader says the refused read (its block is
// not kept, the read is false) and its stream's record names the error, every
// read ends, and once the disk is back the same place reads again; decoded
// into memory, what the disk gave stays and where it stopped is told.

#include <druvo/media/druvo_CachedAudioReader.h>
#include <druvo/media/druvo_MP3AudioFormatMPG123.h>
#include <druvo/media/druvo_MediaFormatManager.h>

#include "MediaTestSupport.h"
#include "ScopedEngine.h"

#include <media/media_SeekableUMCAudioFormat.h>

#include <AudioFiles.h>
#include <FaultyDisk.h>
#include <FinishWithin.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <memory>

// The file's own names: the tests are compiled together with others.
namespace readerDiskFailure
{
using tandro::test::FaultyDisk;
using tandro::test::FaultyDiskStream;

constexpr double sineRate = 44100.0;
constexpr int sineSeconds = 20;
constexpr int sineFrames = sineSeconds * (int) sineRate;

/** A 440 Hz sine of 20 s, written as a 16-bit WAV. */
bool writeSine (const juce::File& file)
{
    juce::AudioBuffer<float> buffer (2, sineFrames);
    for (int i = 0; i < sineFrames; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / sineRate));
    return tandro::test::writeWav (file, buffer, sineRate);
}

/** The sine's file in the format, as the world writes it. Empty when the
    encoder is missing. */
juce::MemoryBlock trackBytes (const juce::String& extension)
{
    tandro::test::TempFolder folder;
    const auto wav = folder.getChildFile ("sine.wav");
    EXPECT_TRUE (writeSine (wav));
    const auto file = folder.getChildFile ("sine" + extension);
    const bool written = extension == ".wav" ? wav.copyFileTo (file) : druvo::test::encodeWav (wav, file);
    juce::MemoryBlock bytes;
    if (written)
        file.loadFileAsData (bytes);
    return bytes;
}

std::unique_ptr<juce::AudioFormat> formatFor (const juce::String& extension)
{
    if (extension == ".wav")
        return std::make_unique<juce::WavAudioFormat>();
    if (extension == ".aiff")
        return std::make_unique<juce::AiffAudioFormat>();
    if (extension == ".flac")
        return std::make_unique<juce::FlacAudioFormat>();
    if (extension == ".ogg")
        return std::make_unique<juce::OggVorbisAudioFormat>();
    if (extension == ".mp3")
        return std::make_unique<druvo::MP3AudioFormatMPG123>();
    return std::make_unique<media::SeekableUMCAudioFormat>();
}

struct Failure
{
    const char* name;
    int error; // every read from the middle of the file on refused with it
    bool cut;  // or the file cut short at its middle
};

const Failure diskFailures[] = { { "EIO", EIO, false }, { "ENXIO", ENXIO, false }, { "ENODEV", ENODEV, false }, { "cut short", 0, true } };
const char* const trackExtensions[] = { ".wav", ".aiff", ".flac", ".ogg", ".mp3", ".m4a" };

/** One format's file on a faulty disk. */
struct TrackOnDisk
{
    explicit TrackOnDisk (const juce::String& ext)
        : extension (ext), bytes (std::make_shared<const juce::MemoryBlock> (trackBytes (ext))), format (formatFor (ext))
    {
    }

    juce::AudioFormatReader* open() const
    {
        return bytes->getSize() > 0 ? format->createReaderFor (new FaultyDiskStream (*bytes, disk, health), true) : nullptr;
    }

    /** From its middle on, the file's disk fails or the file is gone. */
    void breakMiddle (const Failure& failure) const
    {
        const auto middle = (juce::int64) bytes->getSize() / 2;
        if (failure.cut)
            disk->cutTo (middle);
        else
            disk->failWith (failure.error, middle);
    }

    int expectedError (const Failure& failure) const { return failure.cut ? core::StreamHealth::endedEarly : failure.error; }

    juce::String extension;
    std::shared_ptr<const juce::MemoryBlock> bytes;
    std::unique_ptr<juce::AudioFormat> format;
    std::shared_ptr<FaultyDisk> disk = std::make_shared<FaultyDisk>();
    std::shared_ptr<core::StreamHealth> health = std::make_shared<core::StreamHealth>();
};

/** The loudest sample of a read of the reader. */
float peakOf (juce::AudioFormatReader& reader, juce::int64 start, int count, bool* result = nullptr)
{
    juce::AudioBuffer<float> buffer (2, count);
    buffer.clear();
    const bool read = reader.read (&buffer, 0, count, start, true, true);
    if (result != nullptr)
        *result = read;
    return buffer.getMagnitude (0, count);
}

/** Runs the case for every format and failure kind, with the format's
    reader opened over a sound disk (a fresh health record each time). */
void forEveryFormatAndFailure (const std::function<void (TrackOnDisk&, const Failure&, juce::AudioFormatReader*)>& runCase)
{
    for (const auto* extension : trackExtensions)
    {
        TrackOnDisk track (extension);
        if (track.bytes->getSize() == 0)
        {
            ADD_FAILURE() << extension << ": the encoder wrote no file";
            continue;
        }
        for (const auto& failure : diskFailures)
        {
            SCOPED_TRACE (juce::String (extension) + " " + failure.name);
            track.disk->heal();
            track.health = std::make_shared<core::StreamHealth>();
            auto* formatReader = track.open();
            EXPECT_NE (formatReader, nullptr);
            if (formatReader != nullptr)
                runCase (track, failure, formatReader);
        }
    }
}

TEST (ReaderDiskFailure, AStreamedReaderOfEveryFormatSaysTheRefusedReadEndsItAndReadsAgainOnceTheDiskIsBack)
{
    druvo::test::ScopedEngine engine;
    forEveryFormatAndFailure ([] (TrackOnDisk& track, const Failure& failure, juce::AudioFormatReader* formatReader)
    {
        // As the program does: a reader opened anew after a refused read.
        auto reopen = [&track]() -> juce::AudioFormatReader* { return track.open(); };
        auto reader = std::make_unique<druvo::ExtendedStreamedAudioFormatReader> (formatReader, track.health, reopen);
        const auto length = reader->lengthInSamples;
        ASSERT_GT (length, (juce::int64) (sineSeconds - 1) * (juce::int64) sineRate);

        // The first quarter plays.
        bool read = false;
        EXPECT_GT (peakOf (*reader, length / 8, 4096, &read), 0.3f);
        EXPECT_TRUE (read);

        // The disk fails (or the file is cut) at the middle: a read past it
        // is refused and said, and every read through to the end ends.
        track.breakMiddle (failure);
        const auto late = length * 3 / 4;
        EXPECT_EQ (peakOf (*reader, late, 4096, &read), 0.0f);
        EXPECT_FALSE (read) << "the refused read was not said";
        EXPECT_EQ (track.health->getError(), track.expectedError (failure));
        EXPECT_EQ (track.health->getFirstError(), track.expectedError (failure));
        auto* r = reader.get();
        const auto done = tandro::test::finishWithin ([r, late, length]
        {
            juce::AudioBuffer<float> block (2, 8192);
            for (auto at = late; at < length; at += 8192)
                r->read (&block, 0, 8192, at, true, true);
            return true;
        }, std::chrono::seconds (60));
        ASSERT_TRUE (done.has_value()) << "a read past the failure never ended";

        // What was read before stays readable; once the disk is back the
        // same place reads again.
        track.disk->heal();
        EXPECT_GT (peakOf (*reader, late, 4096, &read), 0.3f);
        EXPECT_TRUE (read);
        EXPECT_EQ (track.health->getError(), 0);
    });
}

TEST (ReaderDiskFailure, AFileOfEveryFormatDecodedIntoMemoryKeepsWhatTheDiskGaveAndTellsWhereItStopped)
{
    druvo::test::ScopedEngine engine;
    forEveryFormatAndFailure ([] (TrackOnDisk& track, const Failure& failure, juce::AudioFormatReader* formatReader)
    {
        // The decoder has read the header (and an index at the file's end):
        // the disk gives out while the sound is decoded.
        track.breakMiddle (failure);
        druvo::CachedAudioReader reader (formatReader, track.health);
        ASSERT_TRUE (tandro::test::waitUntil ([&] { return reader.getSamplesLoaded() >= reader.lengthInSamples; }, 60000));

        const auto from = reader.getUnreadableFrom();
        EXPECT_GT (from, 0) << "the decode that met a refused read was not told";
        EXPECT_LT (from, reader.lengthInSamples * 3 / 4);
        EXPECT_EQ (track.health->getFirstError(), track.expectedError (failure));
        // What came before plays as it was decoded.
        EXPECT_GT (peakOf (reader, juce::jmax ((juce::int64) 0, from / 2 - 2048), 4096), 0.3f);
    });
}
} // namespace readerDiskFailure
