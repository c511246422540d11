#include <media/media_SeekableUMCAudioFormat.h>
#include <media/media_SeekableUMCReader.h>

#include <TestSupport.h>
#include <AudioFiles.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

namespace tandro::test
{
const char* writeAacToolPath() noexcept;
}

namespace
{
// The AAC files of these tests, written once per run by the fixture writer.
class AacFiles
{
public:
    static const juce::File& get (const juce::String& name, const juce::StringArray& options = {})
    {
        static tandro::test::TempFolder folder;
        static std::map<juce::String, juce::File> made;
        const auto key = name + " " + options.joinIntoString (" ");
        if (auto at = made.find (key); at != made.end())
            return at->second;
        const auto file = folder.getChildFile (juce::String ((int) made.size()) + "-" + name);
        juce::StringArray command { tandro::test::writeAacToolPath(), file.getFullPathName() };
        command.addArray (options);
        juce::ChildProcess writer;
        EXPECT_TRUE (writer.start (command, juce::ChildProcess::wantStdErr)) << command.joinIntoString (" ");
        const auto errors = writer.readAllProcessOutput();
        EXPECT_EQ (writer.getExitCode(), 0u) << errors;
        return made.emplace (key, file).first->second;
    }
};

std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
{
    media::SeekableUMCAudioFormat format;
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (file.createInputStream().release(), true));
}

media::SeekableUMCReader& asUmc (juce::AudioFormatReader& reader)
{
    return dynamic_cast<media::SeekableUMCReader&> (reader);
}

juce::AudioBuffer<float> readRange (juce::AudioFormatReader& reader, juce::int64 start, int count)
{
    juce::AudioBuffer<float> buffer ((int) reader.numChannels, count);
    buffer.clear();
    EXPECT_TRUE (reader.read (&buffer, 0, count, start, true, true));
    return buffer;
}

juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
{
    return readRange (reader, 0, (int) reader.lengthInSamples);
}

int firstDifference (const juce::AudioBuffer<float>& a, int aStart, const juce::AudioBuffer<float>& b, int bStart, int count)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < count; ++i)
            if (a.getSample (c, aStart + i) != b.getSample (c, bStart + i))
                return i;
    return -1;
}

// The tone's frequency from its rising zero crossings.
double frequencyOf (const juce::AudioBuffer<float>& buffer, int from, int count, double rate)
{
    const auto* x = buffer.getReadPointer (0);
    double first = -1, last = -1;
    int crossings = 0;
    for (int i = from + 1; i < from + count; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double at = i - 1 + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

TEST (SeekableUMCFormat, namesItsFileKindsAndHasNoWriter)
{
    media::SeekableUMCAudioFormat format;
    EXPECT_EQ (format.getFormatName(), "Seekable UMC file");
    const auto extensions = format.getFileExtensions();
    ASSERT_EQ (extensions.size(), 9);
    EXPECT_EQ (extensions[0], ".aac");
    EXPECT_EQ (extensions[1], ".m4a");
    EXPECT_EQ (extensions[2], ".mp4");
    for (int i = 3; i < 9; ++i)
        EXPECT_TRUE (extensions[i].isEmpty());
    EXPECT_EQ (format.getPossibleSampleRates(), (juce::Array<int> { 22050, 32000, 44100, 48000 }));
    EXPECT_EQ (format.getPossibleBitDepths(), juce::Array<int> { 16 });
    EXPECT_TRUE (format.isCompressed());
    EXPECT_TRUE (format.canHandleFile (juce::File ("/music/track")));
    EXPECT_TRUE (format.canHandleFile (juce::File ("/music/track.M4A")));
    EXPECT_FALSE (format.canHandleFile (juce::File ("/music/track.mp3")));
    juce::MemoryOutputStream out;
    EXPECT_EQ (format.createWriterFor (&out, 44100, 2, 16, {}, 0), nullptr);
}

TEST (SeekableUMCReader, tellsTheLengthWithoutPrimingAndPadding)
{
    struct Case
    {
        const char* name;
        juce::StringArray options;
    };
    const Case cases[] = {
        { "edit list, index last", {} },
        { "edit list, index first", { "--faststart" } },
        { "iTunSMPB tag instead of an edit list", { "--no-editlist", "--smpb" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto reader = openReader (AacFiles::get ("tone.m4a", c.options));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), "Seekable UMC file");
        EXPECT_EQ (reader->lengthInSamples, 441000);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_TRUE (reader->usesFloatingPointData);
        // 431 units of 1024 frames after the priming one: round(441000 / 432).
        EXPECT_EQ (asUmc (*reader).getPreferredBlockSize(), 1021);
        EXPECT_GE (asUmc (*reader).getBufferSize(), media::SeekableUMCReader::minimumBufferSize);
    }
}

TEST (SeekableUMCReader, playsTheToneFromItsFirstSampleToItsLast)
{
    // Without an edit list the priming is dropped by the tag's count: both
    // files give the same samples.
    auto withEditList = openReader (AacFiles::get ("tone.m4a"));
    auto withTag = openReader (AacFiles::get ("tone.m4a", { "--no-editlist", "--smpb" }));
    ASSERT_NE (withEditList, nullptr);
    ASSERT_NE (withTag, nullptr);
    const auto a = readAll (*withEditList);
    const auto b = readAll (*withTag);
    EXPECT_NEAR (frequencyOf (a, 1000, 44100, 44100.0), 440.0, 0.05);
    EXPECT_NEAR (a.getMagnitude (0, 1000, 44100), 0.5f, 0.03f); // -6 dBFS
    // The tone's first quarter period rises from 0, its last samples still sound.
    EXPECT_LT (std::abs (a.getSample (0, 0)), 0.05f);
    EXPECT_GT (a.getSample (0, 15), 0.3f);
    EXPECT_GT (a.getMagnitude (0, 440900, 100), 0.3f);
    EXPECT_EQ (firstDifference (a, 0, b, 0, 441000), -1);
}

TEST (SeekableUMCReader, aJumpGivesTheSamplesOfADecodeFromTheStart)
{
    for (const auto* name : { "tone.m4a", "tone.aac" })
    {
        SCOPED_TRACE (name);
        auto whole = openReader (AacFiles::get (name));
        auto jumping = openReader (AacFiles::get (name));
        ASSERT_NE (whole, nullptr);
        ASSERT_NE (jumping, nullptr);
        const auto all = readRange (*whole, 0, 400000);
        for (const juce::int64 at : { 220500, 1, 1023, 1024, 300001, 5000 })
        {
            SCOPED_TRACE (at);
            const auto part = readRange (*jumping, at, 8192);
            EXPECT_EQ (firstDifference (all, (int) at, part, 0, 8192), -1);
        }
    }
}

TEST (SeekableUMCReader, sequentialRequestsUseTheSurplusAndAnEarlierOneRepositions)
{
    auto reader = openReader (AacFiles::get ("tone.m4a"));
    ASSERT_NE (reader, nullptr);
    auto& umc = asUmc (*reader);
    const auto all = readRange (*openReader (AacFiles::get ("tone.m4a")), 0, 20000);

    // Requests of 1000 frames end inside AAC units of 1024: each takes the
    // surplus of the one before first.
    for (int at = 0; at < 20000; at += 1000)
    {
        const auto part = readRange (*reader, at, 1000);
        EXPECT_EQ (firstDifference (all, at, part, 0, 1000), -1) << at;
    }
    EXPECT_EQ (umc.getRepositionCount(), 0);

    const auto again = readRange (*reader, 3000, 1000);
    EXPECT_EQ (umc.getRepositionCount(), 1);
    EXPECT_EQ (firstDifference (all, 3000, again, 0, 1000), -1);
}

TEST (SeekableUMCReader, givesZerosBeforeTheStartAndPastTheEnd)
{
    auto reader = openReader (AacFiles::get ("tone.m4a"));
    ASSERT_NE (reader, nullptr);
    const auto end = readRange (*reader, reader->lengthInSamples - 100, 300);
    EXPECT_GT (end.getMagnitude (0, 0, 100), 0.3f);
    EXPECT_EQ (end.getMagnitude (100, 200), 0.0f);

    const auto all = readRange (*openReader (AacFiles::get ("tone.m4a")), 0, 200);
    const auto before = readRange (*reader, -100, 200);
    EXPECT_EQ (before.getMagnitude (0, 100), 0.0f);
    EXPECT_EQ (firstDifference (all, 0, before, 100, 100), -1);
}

TEST (SeekableUMCReader, readsMonoAndOtherRates)
{
    struct Case
    {
        const char* name;
        juce::StringArray options;
        double rate;
        unsigned int channels;
    };
    const Case cases[] = {
        { "mono.m4a", { "--channels", "1", "--seconds", "2" }, 44100.0, 1 },
        { "low.m4a", { "--rate", "22050", "--seconds", "2" }, 22050.0, 2 },
        { "48k.m4a", { "--rate", "48000", "--seconds", "2" }, 48000.0, 2 },
        { "mono.aac", { "--channels", "1", "--rate", "22050", "--seconds", "2" }, 22050.0, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto reader = openReader (AacFiles::get (c.name, c.options));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, c.rate);
        EXPECT_EQ (reader->numChannels, c.channels);
        if (juce::String (c.name).endsWith (".m4a"))
        {
            EXPECT_EQ (reader->lengthInSamples, (juce::int64) (2 * c.rate));
        }
        // An ADTS stream says nothing of its priming: its silent first unit stays.
        const auto tone = readRange (*reader, 0, (int) c.rate);
        EXPECT_NEAR (frequencyOf (tone, 2048, (int) c.rate - 2048, c.rate), 440.0, 0.1);
        // A mono file fills both channels a caller asks for.
        juce::AudioBuffer<float> stereo (2, 1000);
        reader->read (&stereo, 0, 1000, 5000, true, true);
        EXPECT_GT (stereo.getMagnitude (1, 0, 1000), 0.3f);
    }
}

TEST (SeekableUMCReader, refusesWhatHoldsNoPlayableAudio)
{
    tandro::test::TempFolder folder;
    const auto garbage = folder.getChildFile ("garbage.m4a");
    juce::MemoryBlock noise (20000);
    juce::Random random (7);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    garbage.replaceWithData (noise.getData(), noise.getSize());
    const auto empty = folder.getChildFile ("empty.m4a");
    empty.create();
    const auto wave = folder.getChildFile ("wave");
    {
        juce::AudioBuffer<float> silence (2, 4410);
        silence.clear();
        ASSERT_TRUE (tandro::test::writeWav (wave, silence, 44100.0));
    }

    for (const auto& file : { AacFiles::get ("video.mp4", { "--video-only", "--seconds", "1" }), garbage, empty, wave })
    {
        SCOPED_TRACE (file.getFileName());
        // The stream stays the caller's when asked.
        auto stream = file.createInputStream();
        media::SeekableUMCAudioFormat format;
        EXPECT_EQ (format.createReaderFor (stream.get(), false), nullptr);
        stream->setPosition (0);
        EXPECT_EQ (stream->getPosition(), 0);
        EXPECT_EQ (openReader (file), nullptr);
    }
}

TEST (SeekableUMCReader, aFileCutShortPlaysWhatDecodesThenZeros)
{
    const auto& whole = AacFiles::get ("tone.m4a", { "--faststart" });
    tandro::test::TempFolder folder;
    const auto cut = folder.getChildFile ("cut.m4a");
    juce::MemoryBlock data;
    whole.loadFileAsData (data);
    cut.replaceWithData (data.getData(), data.getSize() / 2);

    auto reader = openReader (cut);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 441000); // the index still says so
    const auto all = readAll (*reader);
    EXPECT_GT (all.getMagnitude (0, 100000, 1000), 0.3f);
    EXPECT_EQ (all.getMagnitude (300000, 141000), 0.0f);
    // A jump into the missing part is silence too.
    const auto late = readRange (*reader, 400000, 4096);
    EXPECT_EQ (late.getMagnitude (0, 4096), 0.0f);
    const auto early = readRange (*reader, 1000, 4096);
    EXPECT_GT (early.getMagnitude (0, 4096), 0.3f);
}

TEST (SeekableUMCReader, anIndexAtTheEndThatIsMissingGivesNoReader)
{
    const auto& whole = AacFiles::get ("tone.m4a");
    tandro::test::TempFolder folder;
    const auto cut = folder.getChildFile ("no-index.m4a");
    juce::MemoryBlock data;
    whole.loadFileAsData (data);
    cut.replaceWithData (data.getData(), data.getSize() * 3 / 4);
    EXPECT_EQ (openReader (cut), nullptr);
}
// The offset of a box's type in an MPEG-4 file's bytes, or -1.
int boxAt (const juce::MemoryBlock& data, const char* type)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    for (size_t i = 4; i + 4 <= data.getSize(); ++i)
        if (std::memcmp (bytes + i, type, 4) == 0)
            return (int) i;
    return -1;
}

void putBigEndian32 (juce::MemoryBlock& data, int at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        data[(size_t) (at + i)] = (char) (value >> (24 - 8 * i));
}

TEST (SeekableUMCReader, aLengthNoFileOfItsSizeCanHoldIsBoundedByTheFile)
{
    // The media header claims 2^32 - 1 frames (27 hours) in 160 KB.
    const auto& whole = AacFiles::get ("tone.m4a", { "--faststart", "--no-editlist" });
    juce::MemoryBlock data;
    whole.loadFileAsData (data);
    const int mdhd = boxAt (data, "mdhd");
    ASSERT_GT (mdhd, 0);
    ASSERT_EQ (data[(size_t) mdhd + 4], 0) << "a version 0 header";
    putBigEndian32 (data, mdhd + 20, 0xFFFFFFFFu); // the duration, in frames of the 44.1 kHz time scale
    tandro::test::TempFolder folder;
    const auto claimed = folder.getChildFile ("claims-forever.m4a");
    claimed.replaceWithData (data.getData(), data.getSize());

    auto reader = openReader (claimed);
    ASSERT_NE (reader, nullptr);
    EXPECT_GT (reader->lengthInSamples, 0);
    EXPECT_LE (reader->lengthInSamples, (juce::int64) data.getSize() * 1024);
    EXPECT_LE (asUmc (*reader).getPreferredBlockSize(), media::SeekableUMCReader::largestPreferredBlockSize);
    const auto start = readRange (*reader, 0, 44100);
    EXPECT_GT (start.getMagnitude (0, 4096, 4096), 0.3f);
}

TEST (SeekableUMCReader, aDamagedUnitIsSkippedAndTheRestPlays)
{
    const auto& whole = AacFiles::get ("tone.m4a", { "--faststart" });
    juce::MemoryBlock original;
    whole.loadFileAsData (original);
    const int mdat = boxAt (original, "mdat");
    ASSERT_GT (mdat, 0);
    // A third into the audio: some 3.3 s into the 10 s tone.
    const auto audioStart = (size_t) mdat + 4;
    const auto damageAt = audioStart + (original.getSize() - audioStart) / 3;
    juce::Random random (3);
    const struct
    {
        const char* name;
        size_t length;
        std::function<char (size_t)> byte;
    } cases[] = {
        { "ones", 64, [] (size_t) { return (char) 0xFF; } },
        { "zeros", 400, [] (size_t) { return (char) 0; } },
        { "noise", 600, [&random] (size_t) { return (char) random.nextInt (256); } },
        { "noise over several units", 3000, [&random] (size_t) { return (char) random.nextInt (256); } },
        { "a pattern", 300, [] (size_t i) { return (char) (i * 37 + 11); } },
    };
    tandro::test::TempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto data = original;
        for (size_t i = 0; i < c.length; ++i)
            data[damageAt + i] = c.byte (i);
        const auto damaged = folder.getChildFile (juce::String (c.name).replaceCharacter (' ', '-') + ".m4a");
        damaged.replaceWithData (data.getData(), data.getSize());
        auto reader = openReader (damaged);
        ASSERT_NE (reader, nullptr);
        const auto all = readAll (*reader);
        // Before the damage, and from a second after it to the end, the tone plays.
        EXPECT_GT (all.getMagnitude (0, 44100, 44100), 0.3f);
        for (int second = 5; second < 10; ++second)
            EXPECT_GT (all.getMagnitude (0, second * 44100, 22050), 0.3f) << "second " << second;
    }
}
TEST (SeekableUMCReader, anAdtsStreamsLengthIsItsUnitsNotTheBitRatesGuess)
{
    // The encoder's units: the priming one, then one per 1024 frames begun.
    const struct
    {
        const char* name;
        juce::StringArray options;
        juce::int64 frames;
    } cases[] = {
        { "tone.aac", {}, 441000 },
        { "mono.aac", { "--channels", "1", "--rate", "22050", "--seconds", "2" }, 44100 },
        { "48k.aac", { "--rate", "48000", "--seconds", "7" }, 336000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto reader = openReader (AacFiles::get (c.name, c.options));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, (c.frames + 1023) / 1024 * 1024 + 1024);
        // The whole tone plays from the first unit after the count.
        const auto all = readAll (*reader);
        EXPECT_GT (all.getMagnitude (0, 4096, 4096), 0.3f);
        EXPECT_GT (all.getMagnitude (0, (int) c.frames - 8192, 4096), 0.3f);
    }
}
TEST (SeekableUMCReader, playsAppleLosslessAsTheTracksListItSampleBySample)
{
    auto reader = openReader (AacFiles::get ("lossless.m4a", { "--alac", "--seconds", "3" }));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 3 * 44100);
    EXPECT_EQ (reader->numChannels, 2u);
    const auto all = readAll (*reader);
    // Lossless: the sine of the writer, to its 16 bits.
    const double peak = std::pow (10.0, -6.0 / 20.0);
    for (int i = 0; i < all.getNumSamples(); i += 101)
        ASSERT_NEAR (all.getSample (0, i), peak * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 44100.0), 2.0 / 32767.0) << i;
    // A jump lands on the same samples.
    const auto late = readRange (*reader, 100000, 4096);
    EXPECT_EQ (firstDifference (late, 0, all, 100000, 4096), -1);
}
} // namespace
