// The mpg123 MP3 format. The fixtures in data/media were made once with
//   lame --quiet -t -b 128 --resample 44.1 stereo44.wav stereo44.mp3     (1 s, 44100 Hz stereo sines)
//   lame --quiet -t -m m -b 32 --resample 22.05 mono22.wav mono22.mp3  (0.5 s, 22050 Hz mono sine)
// (-t: no Xing/LAME header, so copies can be joined into longer streams).

#include <druvo/media/druvo_MP3AudioFormatMPG123.h>
#include <druvo/media/druvo_SampleBuffer.h>

#include <lunet/lunet_Library.h>

#include "MediaTestSupport.h"
#include "ScopedEngine.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <thread>

using druvo::test::decodeWithMpg123;
using druvo::test::mediaFixture;

namespace
{
std::unique_ptr<juce::AudioFormatReader> openMp3 (const juce::File& file)
{
    druvo::MP3AudioFormatMPG123 format;
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (new juce::FileInputStream (file), true));
}

std::vector<float> readFloats (juce::AudioFormatReader& reader, juce::int64 start, int count, int channel)
{
    juce::AudioBuffer<float> buffer ((int) reader.numChannels, count);
    buffer.clear();
    std::vector<int*> channels;
    for (int c = 0; c < (int) reader.numChannels; ++c)
        channels.push_back (reinterpret_cast<int*> (buffer.getWritePointer (c)));
    EXPECT_TRUE (reader.readSamples (channels.data(), (int) channels.size(), 0, start, count));
    return { buffer.getReadPointer (channel), buffer.getReadPointer (channel) + count };
}

// After a seek the decoder's filter state is rebuilt from the frames before
// the target, which may differ from a decode from the start by a rounding
// step; one frame off would differ by hundreds of steps on these sines.
constexpr float afterSeek = 4.0f / 32768.0f;

void expectSamplesFrom (const std::vector<float>& got, const std::vector<int16_t>& reference, int channels, int channel,
                        juce::int64 start, float tolerance = 0.0f)
{
    for (size_t i = 0; i < got.size(); ++i)
    {
        const auto index = (start + (juce::int64) i) * channels + channel;
        const float expected = index >= 0 && index < (juce::int64) reference.size() ? reference[(size_t) index] / 32768.0f : 0.0f;
        if (std::abs (got[i] - expected) > tolerance)
        {
            ADD_FAILURE() << "sample " << start + (juce::int64) i << " channel " << channel << ": " << got[i] << " != " << expected;
            return;
        }
    }
}
} // namespace

TEST (Mp3Format, StatesItsCapabilities)
{
    druvo::MP3AudioFormatMPG123 format;
    EXPECT_EQ (format.getFormatName(), "druvo MP3 file (mpg123)");
    EXPECT_EQ (format.getFileExtensions(), juce::StringArray (".mp3"));
    EXPECT_EQ (format.getPossibleSampleRates(), juce::Array<int> ({ 22050, 32000, 44100, 48000 }));
    EXPECT_EQ (format.getPossibleBitDepths(), juce::Array<int> (16));
    EXPECT_TRUE (format.canDoStereo());
    EXPECT_TRUE (format.canDoMono());
    EXPECT_TRUE (format.isCompressed());
    juce::MemoryOutputStream out;
    EXPECT_EQ (format.createWriterFor (&out, 44100.0, 2, 16, {}, 0), nullptr);
    EXPECT_TRUE (format.canHandleFile (juce::File ("/x/a.mp3")));
    EXPECT_FALSE (format.canHandleFile (juce::File ("/x/a.wav")));
}

TEST (Mp3Format, OpensWithExactLengthAndDecodesLikeTheLibrary)
{
    struct Case { const char* name; double rate; unsigned channels; };
    const Case cases[] = { { "stereo44.mp3", 44100.0, 2 }, { "mono22.mp3", 22050.0, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = mediaFixture (c.name);
        auto reader = openMp3 (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), "druvo MP3 file (mpg123)");
        EXPECT_EQ (reader->sampleRate, c.rate);
        EXPECT_EQ (reader->numChannels, c.channels);
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_TRUE (reader->usesFloatingPointData);
        EXPECT_EQ (druvo::preferredBlockSizeOf (reader.get()), 4096);

        const auto reference = decodeWithMpg123 (file);
        ASSERT_FALSE (reference.empty());
        EXPECT_EQ (reader->lengthInSamples, (juce::int64) reference.size() / c.channels);

        // Sequential reads of odd sizes give the library's samples.
        for (juce::int64 start = 0; start < reader->lengthInSamples; start += 1000)
            for (unsigned ch = 0; ch < c.channels; ++ch)
                expectSamplesFrom (readFloats (*reader, start, 1000, (int) ch), reference, (int) c.channels, (int) ch, start);
    }
}

TEST (Mp3Format, SeeksAreSampleAccurate)
{
    const auto file = mediaFixture ("stereo44.mp3");
    const auto reference = decodeWithMpg123 (file);
    auto reader = openMp3 (file);
    ASSERT_NE (reader, nullptr);
    const auto length = reader->lengthInSamples;
    const juce::int64 starts[] = { 30000, 1, 1152, 1151, 0, 44000, length - 100, 20000, 577, length - 1 };
    for (auto start : starts)
    {
        SCOPED_TRACE (start);
        for (int ch = 0; ch < 2; ++ch)
            expectSamplesFrom (readFloats (*reader, start, 700, ch), reference, 2, ch, start, afterSeek);
    }
}

TEST (Mp3Format, PadsBeforeTheStartAndAfterTheEnd)
{
    const auto file = mediaFixture ("stereo44.mp3");
    const auto reference = decodeWithMpg123 (file);
    auto reader = openMp3 (file);
    ASSERT_NE (reader, nullptr);

    auto before = readFloats (*reader, -100, 400, 0);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (before[(size_t) i], 0.0f) << i;
    expectSamplesFrom (before, reference, 2, 0, -100);

    const auto length = reader->lengthInSamples;
    auto after = readFloats (*reader, length - 50, 300, 1);
    expectSamplesFrom (after, reference, 2, 1, length - 50);
    for (size_t i = 50; i < after.size(); ++i)
        ASSERT_EQ (after[i], 0.0f) << i;

    auto beyond = readFloats (*reader, length + 10000, 64, 0);
    for (auto v : beyond)
        ASSERT_EQ (v, 0.0f);
}

TEST (Mp3Format, OneDestinationOfAStereoFileGetsNothingBeyondIt)
{
    auto reader = openMp3 (mediaFixture ("stereo44.mp3"));
    ASSERT_NE (reader, nullptr);
    std::vector<float> one (2000, 7.0f);
    int* channels[] = { reinterpret_cast<int*> (one.data()) };
    EXPECT_TRUE (reader->readSamples (channels, 1, 500, 10000, 1000));
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ (one[(size_t) i], 7.0f);
    for (int i = 1500; i < 2000; ++i)
        ASSERT_EQ (one[(size_t) i], 7.0f);
}

TEST (Mp3Format, FollowsAFormatChangeWithoutWritingPastTheCallersChannels)
{
    // A mono stream followed by a stereo one: the second part brings two channels
    // while the caller gave one.
    druvo::test::TempFolder folder;
    const auto joined = druvo::test::fileIn (folder, "joined.mp3");
    {
        juce::MemoryBlock data;
        mediaFixture ("mono22.mp3").loadFileAsData (data);
        juce::MemoryBlock second;
        mediaFixture ("stereo44.mp3").loadFileAsData (second);
        data.append (second.getData(), second.getSize());
        ASSERT_TRUE (joined.replaceWithData (data.getData(), data.getSize()));
    }
    auto reader = openMp3 (joined);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 22050.0);
    EXPECT_EQ (reader->numChannels, 1u);
    const auto monoLength = (juce::int64) decodeWithMpg123 (mediaFixture ("mono22.mp3")).size();

    std::vector<float> data (4096 + 16, 5.0f);
    int* channels[] = { reinterpret_cast<int*> (data.data()) };
    bool changed = false;
    for (juce::int64 start = 0; start < reader->lengthInSamples && ! changed; start += 4096)
    {
        EXPECT_TRUE (reader->readSamples (channels, 1, 0, start, 4096));
        for (int i = 4096; i < 4096 + 16; ++i)
            ASSERT_EQ (data[(size_t) i], 5.0f);
        changed = reader->numChannels == 2;
    }
    EXPECT_TRUE (changed) << "mono part " << monoLength << ", length " << reader->lengthInSamples;
    EXPECT_EQ (reader->sampleRate, 44100.0);
}

TEST (Mp3Format, RejectsOrSurvivesBrokenFiles)
{
    druvo::test::TempFolder folder;
    juce::MemoryBlock good;
    mediaFixture ("stereo44.mp3").loadFileAsData (good);

    juce::Random random (26);
    juce::MemoryBlock garbage (20000);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) random.nextInt (256);

    struct Case { const char* name; juce::MemoryBlock bytes; bool mayOpen; };
    std::vector<Case> cases;
    cases.push_back ({ "empty", {}, false });
    cases.push_back ({ "header only", juce::MemoryBlock (good.getData(), 4), false });
    cases.push_back ({ "garbage", garbage, true });
    cases.push_back ({ "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2), true });
    cases.push_back ({ "cut mid-frame", juce::MemoryBlock (good.getData(), 1000), true });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = druvo::test::fileIn (folder, juce::String (c.name).replace (" ", "_") + ".mp3");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        ASSERT_TRUE (file.create()); // an empty block deletes the file
        auto reader = openMp3 (file);
        if (! c.mayOpen)
        {
            EXPECT_EQ (reader, nullptr);
            continue;
        }
        if (reader == nullptr)
            continue;
        EXPECT_GE (reader->lengthInSamples, 0);
        // Whatever opened reads to its end and beyond without failing.
        for (juce::int64 start = -10; start < reader->lengthInSamples + 5000; start += 3000)
        {
            auto got = readFloats (*reader, start, 3000, 0);
            for (auto v : got)
                ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0f);
        }
    }
    EXPECT_EQ (druvo::Mpg123MP3Reader::liveReaders(), 0);
}

TEST (Mp3Format, ReadersOnSeveralThreadsShareTheLibrary)
{
    const auto file = mediaFixture ("mono22.mp3");
    std::vector<std::thread> threads;
    std::atomic<int> opened { 0 };
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&]
        {
            for (int i = 0; i < 10; ++i)
                if (auto reader = openMp3 (file); reader != nullptr && reader->lengthInSamples > 0)
                    ++opened;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (opened.load(), 40);
    EXPECT_EQ (druvo::Mpg123MP3Reader::liveReaders(), 0);
}

TEST (Mp3Format, AFailedOpenLeavesTheStreamToTheCallerWhenAsked)
{
    druvo::MP3AudioFormatMPG123 format;
    auto stream = std::make_unique<juce::MemoryInputStream> ("not an mp3 at all", 17, false);
    EXPECT_EQ (format.createReaderFor (stream.get(), false), nullptr);
    EXPECT_EQ (stream->getPosition() >= 0, true); // still ours, still usable
}

TEST (Mp3Format, StreamSeekFollowsWhence)
{
    juce::MemoryInputStream in ("0123456789", 10, false);
    struct Case { off_t offset; int whence; off_t result; };
    const Case cases[] = { { 4, SEEK_SET, 4 }, { 3, SEEK_CUR, 7 }, { -2, SEEK_END, 8 }, { 1, 99, -1 }, { 0, SEEK_SET, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.whence);
        EXPECT_EQ (druvo::Mpg123MP3Reader::streamSeek (&in, c.offset, c.whence), c.result);
    }
    EXPECT_EQ (druvo::Mpg123MP3Reader::streamSeek (nullptr, 0, SEEK_SET), -1);
}

TEST (Mp3Format, SeeksNearTheEndOfAnHourLongFile)
{
    // An hour of the mono fixture, copy after copy.
    druvo::test::TempFolder folder;
    const auto longFile = druvo::test::fileIn (folder, "hour.mp3");
    {
        juce::MemoryBlock one;
        mediaFixture ("mono22.mp3").loadFileAsData (one);
        juce::FileOutputStream out (longFile);
        ASSERT_TRUE (out.openedOk());
        for (int i = 0; i < 7300; ++i)
            out.write (one.getData(), one.getSize());
    }
    const auto reference = decodeWithMpg123 (longFile);
    auto reader = openMp3 (longFile);
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, (juce::int64) reference.size());
    ASSERT_GT (reader->lengthInSamples, (juce::int64) 3600 * 22050);
    const auto length = reader->lengthInSamples;
    const juce::int64 starts[] = { length - 5000, length / 2 + 3, length - 300000, 12345, length - 1152 * 3 - 7 };
    for (auto start : starts)
    {
        SCOPED_TRACE (start);
        expectSamplesFrom (readFloats (*reader, start, 2000, 0), reference, 1, 0, start, afterSeek);
    }
}

//==============================================================================
namespace
{
// A signal that keeps the encoder's bit reservoir busy: noise under a chirp,
// the same for every run.
bool writeBusySignal (const juce::File& file, double rate, int channels, int frames)
{
    juce::Random random (74);
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        const auto chirp = (float) std::sin (juce::MathConstants<double>::twoPi * (200.0 + 900.0 * t) * t);
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, 0.4f * chirp + 0.3f * (random.nextFloat() * 2.0f - 1.0f));
    }
    return tandro::test::writeWav (file, buffer, rate);
}

bool runLame (const juce::StringArray& options, const juce::File& in, const juce::File& out)
{
    juce::StringArray command { "lame", "--quiet" };
    command.addArray (options);
    command.add (in.getFullPathName());
    command.add (out.getFullPathName());
    juce::ChildProcess lame;
    return lame.start (command) && lame.waitForProcessToFinish (120000) && lame.getExitCode() == 0 && out.existsAsFile();
}

bool lameInstalled()
{
    juce::ChildProcess probe;
    return probe.start (juce::StringArray { "lame", "--version" }) && probe.waitForProcessToFinish (10000)
           && probe.getExitCode() == 0;
}

// Reads of 100 ms at places that are no frame boundary, each after a seek.
void expectReadsEqualTheSequentialDecode (const std::function<bool (int**, juce::int64, int)>& read, int channels,
                                          juce::int64 length, const std::vector<int16_t>& reference)
{
    const juce::int64 starts[] = { length / 3 + 17, 1152 * 9 + 5, length / 2 + 1000, length - 20000, length / 5 + 577 };
    const int count = 4410;
    for (auto start : starts)
    {
        SCOPED_TRACE ("from " + std::to_string (start));
        juce::AudioBuffer<float> buffer (2, count);
        buffer.clear();
        int* dest[] = { reinterpret_cast<int*> (buffer.getWritePointer (0)), reinterpret_cast<int*> (buffer.getWritePointer (1)) };
        ASSERT_TRUE (read (dest, start, count));
        for (int c = 0; c < channels; ++c)
            expectSamplesFrom ({ buffer.getReadPointer (c), buffer.getReadPointer (c) + count }, reference, channels, c, start, afterSeek);
    }
}
} // namespace

TEST (Mp3Format, ReadsAfterASeekEqualASequentialDecode)
{
    if (! lameInstalled())
        GTEST_SKIP() << "lame is not installed (scripts/install-deps installs it)";
    druvo::test::ScopedEngine engine;
    druvo::MediaFormatManager manager (nullptr);
    druvo::test::TempFolder folder;

    struct Case
    {
        const char* name;
        juce::StringArray lame;
        double rate;
        int channels;
        int seconds;
        int copies; // an hour is copies of a short stream, joined
    };
    const Case cases[] = {
        { "CBR with an Info tag", { "-b", "128" }, 44100.0, 2, 4, 1 },
        { "VBR with a Xing table", { "-V", "6" }, 44100.0, 2, 4, 1 },
        { "VBR with no header", { "-V", "6", "-t" }, 44100.0, 2, 4, 1 },
        { "mono 22.05 kHz", { "-V", "7", "-m", "m", "--resample", "22.05" }, 22050.0, 1, 4, 1 },
        { "48 kHz", { "-V", "4", "--resample", "48" }, 48000.0, 2, 4, 1 },
        { "an hour of VBR at a low bit rate, no header", { "-V", "9", "-t", "-m", "m", "--resample", "22.05" }, 22050.0, 1, 10, 360 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto wav = folder.getChildFile ("signal.wav");
        const auto part = folder.getChildFile ("part.mp3");
        const auto file = folder.getChildFile ("file.mp3");
        ASSERT_TRUE (writeBusySignal (wav, c.rate, c.channels, (int) c.rate * c.seconds));
        ASSERT_TRUE (runLame (c.lame, wav, part));
        {
            juce::MemoryBlock one;
            ASSERT_TRUE (part.loadFileAsData (one));
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            for (int i = 0; i < c.copies; ++i)
                out.write (one.getData(), one.getSize());
        }
        const auto reference = decodeWithMpg123 (file);

        // The format's reader.
        auto plain = openMp3 (file);
        ASSERT_NE (plain, nullptr);
        ASSERT_EQ ((int) plain->numChannels, c.channels);
        const auto length = plain->lengthInSamples;
        ASSERT_EQ (length * c.channels, (juce::int64) reference.size());
        {
            SCOPED_TRACE ("format reader");
            expectReadsEqualTheSequentialDecode ([&] (int** dest, juce::int64 start, int count)
                                                 { return plain->readSamples (dest, c.channels, 0, start, count); },
                                                 c.channels, length, reference);
        }

        // The streamed reader, and the memory copy (not of the hour: a copy
        // that big is refused by the cache limit anyway).
        for (const int limit : { 0, 60 })
        {
            if (limit > 0 && c.copies > 1)
                continue;
            SCOPED_TRACE (limit == 0 ? "streamed reader" : "memory copy");
            const druvo::test::CacheLimit cache (limit);
            int32_t error = -1;
            auto* shared = manager.openReader (file.getFullPathName(), error);
            ASSERT_NE (shared, nullptr);
            ASSERT_EQ (shared->isMemoryResident(), limit > 0);
            if (limit > 0)
            {
                ASSERT_TRUE (tandro::test::waitUntil ([&] { return shared->getLoadedRange().length >= 1.0; }, 60000));
            }
            expectReadsEqualTheSequentialDecode ([&] (int** dest, juce::int64 start, int count)
                                                 { return shared->readSamples (dest, 2, 0, start, count); },
                                                 c.channels, length, reference);
            manager.releaseReader (shared);
        }
    }
}

namespace
{
/** The same decoder seen only as a float reader, so that a fill takes the
    float route (read as floats, then stored as 16 bits). It keeps the channel
    count the file opened with, as the copy's rows do: the framework's read
    would otherwise copy a first channel over the second for a whole request
    in which a stream turned mono. */
class FloatOnlyReader : public juce::AudioFormatReader
{
public:
    explicit FloatOnlyReader (std::unique_ptr<juce::AudioFormatReader> wrapped)
        : juce::AudioFormatReader (nullptr, "Float only"), reader (std::move (wrapped))
    {
        sampleRate = reader->sampleRate;
        lengthInSamples = reader->lengthInSamples;
        numChannels = reader->numChannels;
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int count) override
    {
        return reader->readSamples (dest, numDest, offset, start, count);
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
};
} // namespace

TEST (Mp3Format, ItsSixteenBitCopyHoldsWhatTheFloatRouteGives)
{
    druvo::test::TempFolder folder;
    juce::MemoryBlock stereo, mono;
    mediaFixture ("stereo44.mp3").loadFileAsData (stereo);
    mediaFixture ("mono22.mp3").loadFileAsData (mono);
    const auto write = [&] (const char* name, std::initializer_list<juce::MemoryBlock> parts)
    {
        juce::MemoryBlock data;
        for (const auto& part : parts)
            data.append (part.getData(), part.getSize());
        const auto file = druvo::test::fileIn (folder, name);
        EXPECT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
        return file;
    };
    // A stream whose channel count changes on the way is compared only for
    // its start, and only where the routes differ: from the change on, the
    // float route's framework read copies a first channel over the second for
    // the whole request, where the 16-bit route keeps what the decoder gives.
    struct Case
    {
        juce::File file;
        bool changesChannels;
    };
    const Case files[] = {
        { write ("stereo.mp3", { stereo, stereo, stereo }), false },
        { write ("mono.mp3", { mono, mono }), false },
        { write ("mono then stereo.mp3", { mono, stereo }), true },
        { write ("stereo then mono.mp3", { stereo, mono }), true },
        { write ("cut mid-frame.mp3", { stereo, juce::MemoryBlock (stereo.getData(), 5000) }), false },
    };

    struct Fill
    {
        juce::int64 sourceStart;
        bool left, right;
        std::int32_t destinationStart, count;
    };
    const Fill fills[] = {
        { 0, true, true, 0, 65536 },      // a whole chunk, straight on
        { 65536, true, true, 65536, 30000 },
        { -300, true, true, 0, 5000 },    // zeros before the file
        { 100000, true, true, 3, 40000 }, // past the end
        { 7000, true, false, 10, 9000 },  // one channel
        { 7000, false, true, 10, 9000 },
        { 4095, true, true, 1, 4097 },    // across the pieces the decoder is asked for
    };

    const auto acceleratedBefore = lunet::Library::acceleratedInForce();
    for (const bool generic : { false, true })
    {
        SCOPED_TRACE (generic ? "generic kernels" : "accelerated kernels");
        if (generic)
            lunet::Library::useGenericKernels();
        else
            lunet::Library::initDispatchTable (lunet::Library::kernelsAccelerated);
        for (const auto& [file, changesChannels] : files)
        {
            SCOPED_TRACE (file.getFileName());
            if (changesChannels && generic)
                continue; // both readers on the float route, compared above for what differs
            auto direct = openMp3 (file);
            auto other = openMp3 (file);
            ASSERT_NE (direct, nullptr);
            ASSERT_NE (other, nullptr);
            ASSERT_NE (dynamic_cast<druvo::Int16FrameReader*> (direct.get()), nullptr);
            FloatOnlyReader floatRoute (std::move (other));
            const auto length = (std::int32_t) direct->lengthInSamples + 100000;
            druvo::CachedAudioSampleBuffer sixteen (2, length), expected (2, length);
            for (const auto& f : fills)
            {
                SCOPED_TRACE (f.sourceStart);
                const druvo::IBuffer::FillRequest request { f.sourceStart, f.left, f.right, f.destinationStart, f.count };
                // Nothing outside the request is written.
                for (auto* buffer : { &sixteen, &expected })
                    for (int row = 0; row < 2; ++row)
                        std::fill (buffer->getRow (row), buffer->getRow (row) + length, (std::int16_t) 12345);
                EXPECT_TRUE (sixteen.fillFromReader (*direct, request));
                EXPECT_TRUE (expected.fillFromReader (floatRoute, request));
                for (int row = 0; row < 2; ++row)
                    for (std::int32_t i = 0; i < length; ++i)
                    {
                        const bool inside = i >= f.destinationStart && i < f.destinationStart + f.count;
                        if (! inside)
                        {
                            ASSERT_EQ (sixteen.getRow (row)[i], 12345) << "row " << row << " frame " << i;
                        }
                        else if (! changesChannels)
                        {
                            ASSERT_EQ (sixteen.getRow (row)[i], expected.getRow (row)[i]) << "row " << row << " frame " << i;
                        }
                    }
                if (changesChannels)
                    break; // the first fill, up to the change, compared below
            }
            for (int row = 0; changesChannels && row < 2; ++row)
                for (std::int32_t i = 0; i < 8000; ++i)
                    ASSERT_EQ (sixteen.getRow (row)[i], expected.getRow (row)[i]) << "row " << row << " frame " << i;
        }
    }
    if (acceleratedBefore)
        lunet::Library::initDispatchTable (lunet::Library::kernelsAccelerated);
}
