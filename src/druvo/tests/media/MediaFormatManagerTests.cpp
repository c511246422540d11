// The media format manager: format order, memory or streaming, the shared
// reader cache and the load error codes.

#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_MP3AudioFormatMPG123.h>
#include <druvo/base/druvo_SettingIds.h>

#include "EngineTestSupport.h"
#include "MediaTestSupport.h"
#include "ScopedEngine.h"

#include <media/media_SeekableUMCAudioFormat.h>

#include <FaultyDisk.h>
#include <FinishWithin.h>
#include <TestSupport.h>

#include <AudioFiles.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using druvo::MediaFormatManager;
using druvo::test::CacheLimit;
using druvo::test::mediaFixture;
using druvo::test::testSignal;

namespace
{
/** A format of its own for ".wav" files that opens nothing but counts tries. */
struct CountingFormat : juce::AudioFormat
{
    CountingFormat() : juce::AudioFormat ("Counting", ".wav") {}
    juce::Array<int> getPossibleSampleRates() override { return { 44100 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 16 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteIfFails) override
    {
        ++tries;
        if (opens)
            return juce::WavAudioFormat().createReaderFor (in, deleteIfFails);
        if (deleteIfFails)
            delete in;
        return nullptr;
    }
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
    int tries = 0;
    bool opens = false;
};

/** An AAC file made by the AAC file writer (tests/support). */
bool writeAac (const juce::File& file, const juce::StringArray& options)
{
    juce::StringArray command { tandro::test::writeAacToolPath(), file.getFullPathName() };
    command.addArray (options);
    juce::ChildProcess writer;
    return writer.start (command) && writer.waitForProcessToFinish (60000) && writer.getExitCode() == 0;
}

struct Fixtures
{
    Fixtures()
    {
        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;
        juce::FlacAudioFormat flac;
        juce::OggVorbisAudioFormat ogg;
        EXPECT_TRUE (druvo::test::writeTestFile (wav, folder.getChildFile ("a.wav"), 2, 50000));
        EXPECT_TRUE (druvo::test::writeTestFile (aiff, folder.getChildFile ("a.aiff"), 2, 50000));
        EXPECT_TRUE (druvo::test::writeTestFile (flac, folder.getChildFile ("a.flac"), 2, 50000));
        EXPECT_TRUE (druvo::test::writeTestFile (ogg, folder.getChildFile ("a.ogg"), 2, 50000));
        EXPECT_TRUE (mediaFixture ("stereo44.mp3").copyFileTo (folder.getChildFile ("a.mp3")));
        EXPECT_TRUE (writeAac (folder.getChildFile ("a.m4a"), { "--seconds", "1.2", "--faststart" }));
        EXPECT_TRUE (druvo::test::writeTestFile (wav, folder.getChildFile ("empty.wav"), 2, 0));
    }
    juce::File get (const juce::String& name) const { return folder.getChildFile (name); }
    tandro::test::TempFolder folder;
};

bool waitForMemory (druvo::ExtendedAudioFormatReader& reader)
{
    return tandro::test::waitUntil ([&] { return reader.getLoadedRange().length >= 1.0; }, 20000);
}
} // namespace

TEST (MediaFormatManager, ListsTheNewestFormatFirstAndTriesItFirst)
{
    MediaFormatManager manager (nullptr);
    EXPECT_EQ (manager.getFormatNames(),
               juce::StringArray ({ "Seekable UMC file", "druvo MP3 file (mpg123)", "Ogg-Vorbis file", "FLAC file", "AIFF file", "WAV file" }));
    Fixtures files;
    CountingFormat counting;
    manager.registerFormat (&counting);
    manager.registerFormat (nullptr);
    EXPECT_EQ (manager.getFormatNames()[0], "Counting");
    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (files.get ("a.wav")));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (counting.tries, 1);
    EXPECT_EQ (reader->getFormatName(), "WAV file");
    std::unique_ptr<juce::AudioFormatReader> mp3 (manager.createReaderFor (files.get ("a.mp3")));
    EXPECT_EQ (counting.tries, 1); // not offered a ".mp3" file
    manager.unregisterFormat (&counting);
    EXPECT_EQ (manager.getFormatNames().size(), 6);
}

TEST (MediaFormatManager, PlaysM4AFilesFromMemoryAndStreamedButNoVideo)
{
    druvo::test::ScopedEngine engine;
    MediaFormatManager manager (nullptr);
    tandro::test::TempFolder folder;
    const auto tone = folder.getChildFile ("tone.m4a");
    const auto video = folder.getChildFile ("video.mp4");
    ASSERT_TRUE (writeAac (tone, { "--seconds", "3" }));
    ASSERT_TRUE (writeAac (video, { "--video-only", "--seconds", "1" }));
    media::SeekableUMCAudioFormat format;
    EXPECT_TRUE (MediaFormatManager::isSupportedFormat (&format));

    std::unique_ptr<juce::AudioFormatReader> plain (manager.createReaderFor (tone));
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->getFormatName(), "Seekable UMC file");
    EXPECT_EQ (plain->lengthInSamples, 3 * 44100);
    juce::AudioBuffer<float> expected (2, 4000), got (2, 4000);
    plain->read (&expected, 0, 4000, 60000, true, true);
    for (const int limit : { 60, 0 })
    {
        SCOPED_TRACE (limit);
        const CacheLimit cache (limit);
        int32_t error = -1;
        auto* reader = manager.openReader (tone.getFullPathName(), error);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (error, druvo::noError);
        EXPECT_EQ (reader->isMemoryResident(), limit > 0);
        if (limit > 0)
        {
            ASSERT_TRUE (waitForMemory (*reader));
        }
        got.clear();
        int* dest[] = { reinterpret_cast<int*> (got.getWritePointer (0)), reinterpret_cast<int*> (got.getWritePointer (1)), nullptr };
        EXPECT_TRUE (reader->readSamples (dest, 2, 0, 60000, 4000));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4000; ++i)
                ASSERT_NEAR (got.getSample (c, i), expected.getSample (c, i), 1.0f / 32768.0f) << c << " " << i;
        manager.releaseReader (reader);
    }
    std::unique_ptr<druvo::ExtendedStreamedAudioFormatReader> preview (manager.createStreamedReader (tone));
    ASSERT_NE (preview, nullptr);
    EXPECT_EQ (preview->lengthInSamples, 3 * 44100);

    int32_t error = -1;
    EXPECT_EQ (manager.openReader (video.getFullPathName(), error), nullptr);
    EXPECT_EQ (error, druvo::unknownFormat);
}

TEST (MediaFormatManager, AWaveOrAiffFileCutShortReadsAsLongAsItIs)
{
    MediaFormatManager manager (nullptr);
    Fixtures files;
    // The fixtures hold 50000 stereo 16-bit frames each; 20000 are kept.
    for (const char* name : { "a.wav", "a.aiff" })
    {
        SCOPED_TRACE (name);
        const auto whole = files.get (name);
        const auto cut = files.get (juce::String ("cut-") + name);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (whole.loadFileAsData (bytes));
        const auto dataStart = (int64_t) bytes.getSize() - 50000 * 4;
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), (size_t) (dataStart + 20000 * 4 + 2)));
        std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (cut));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, 20000);
        std::unique_ptr<juce::AudioFormatReader> full (manager.createReaderFor (whole));
        ASSERT_NE (full, nullptr);
        EXPECT_EQ (full->lengthInSamples, 50000);
    }
}

TEST (MediaFormatManager, LooksReadersUpWhileFormatsAreRegistered)
{
    MediaFormatManager manager (nullptr);
    Fixtures files;
    std::atomic<bool> stop { false };
    std::atomic<int> opened { 0 };
    std::thread analysis ([&]
    {
        while (! stop.load())
            if (std::unique_ptr<juce::AudioFormatReader> r (manager.createReaderFor (files.get ("a.flac"))); r != nullptr)
                ++opened;
    });
    CountingFormat formats[8];
    for (int round = 0; round < 200; ++round)
        for (auto& f : formats)
        {
            manager.registerFormat (&f);
            manager.unregisterFormat (&f);
        }
    tandro::test::waitUntil ([&] { return opened.load() > 0; }, 20000);
    stop = true;
    analysis.join();
    EXPECT_GT (opened.load(), 0);
}

TEST (MediaFormatManager, ReadsTheCacheLimitSetting)
{
    const CacheLimit keep (0);
    druvo::test::EngineSettings settings;
    MediaFormatManager manager (&settings.manager);
    EXPECT_EQ (MediaFormatManager::getAudioCacheLimit(), 60);
    settings.setInt (druvo::SettingIds::audioCacheLimit, 25);
    tandro::test::runPendingMessages();
    EXPECT_EQ (MediaFormatManager::getAudioCacheLimit(), 25);
}

TEST (MediaFormatManager, CountsTheTwoRowsDecksPlayAgainstTheCache)
{
    struct Case { juce::int64 samples; int channels; juce::int64 bytes; };
    // Two rows for any file: decks play the first two channels.
    const Case cases[] = { { 1000, 1, 4000 }, { 1000, 2, 4000 }, { 1000, 6, 4000 }, { 1000, 8, 4000 }, { 0, 2, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels);
        EXPECT_EQ (MediaFormatManager::bytesInAudioCache (c.samples, c.channels), c.bytes);
    }
    {
        const CacheLimit none (0);
        EXPECT_FALSE (MediaFormatManager::fitsInAudioCache (1, 2));
        EXPECT_TRUE (MediaFormatManager::fitsInAudioCache (0, 2));
    }
    const CacheLimit most (60);
    EXPECT_TRUE (MediaFormatManager::fitsInAudioCache (44100 * 60, 2));
    // Never more than the memory free now, nor beyond 4 GiB.
    EXPECT_FALSE (MediaFormatManager::fitsInAudioCache ((juce::int64) 1 << 31, 2));
}

TEST (MediaFormatManager, DecodesFittingFilesOfEveryFormatIntoOneSharedCopy)
{
    druvo::test::ScopedEngine engine;
    const CacheLimit most (60);
    MediaFormatManager manager (nullptr);
    Fixtures files;
    for (auto name : { "a.wav", "a.aiff", "a.flac", "a.ogg", "a.mp3" })
    {
        SCOPED_TRACE (name);
        const auto path = files.get (name).getFullPathName();
        int32_t error = -1;
        auto* first = manager.openReader (path, error);
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (error, 0);
        EXPECT_TRUE (first->isMemoryResident());
        EXPECT_NE (dynamic_cast<druvo::ExtendedCachedAudioFormatReader*> (first), nullptr);
        auto* second = manager.openReader (path, error);
        EXPECT_EQ (second, first);
        EXPECT_EQ (first->getReferenceCount(), 2);
        EXPECT_EQ (manager.getNumCachedReaders(), 1);
        ASSERT_TRUE (waitForMemory (*first));

        // The memory copy matches the file (16-bit steps; lossy formats loosely).
        std::unique_ptr<juce::AudioFormatReader> plain (manager.createReaderFor (files.get (name)));
        ASSERT_NE (plain, nullptr);
        juce::AudioBuffer<float> expected (2, 4000), got (2, 4000);
        plain->read (&expected, 0, 4000, 10000, true, true);
        int* dest[] = { reinterpret_cast<int*> (got.getWritePointer (0)), reinterpret_cast<int*> (got.getWritePointer (1)), nullptr };
        EXPECT_TRUE (first->readSamples (dest, 2, 0, 10000, 4000));
        const float tolerance = juce::String (name) == "a.ogg" || juce::String (name) == "a.mp3" ? 0.02f : 2.0f / 32768.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4000; ++i)
                ASSERT_NEAR (got.getSample (c, i), expected.getSample (c, i), tolerance) << c << " " << i;

        manager.releaseReader (second);
        EXPECT_EQ (manager.getNumCachedReaders(), 1);
        manager.releaseReader (first);
        EXPECT_EQ (manager.getNumCachedReaders(), 0);
    }
}

TEST (MediaFormatManager, StreamsWhatDoesNotFitAndNeverCachesIt)
{
    druvo::test::ScopedEngine engine;
    const CacheLimit none (0);
    MediaFormatManager manager (nullptr);
    Fixtures files;
    const auto path = files.get ("a.wav").getFullPathName();
    int32_t error = -1;
    auto* first = manager.openReader (path, error);
    auto* second = manager.openReader (path, error);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first, second);
    EXPECT_FALSE (first->isMemoryResident());
    EXPECT_EQ (first->getMemoryLength(), 0);
    EXPECT_EQ (first->getLoadedRange().length, 0.0);
    EXPECT_EQ (manager.getNumCachedReaders(), 0);
    juce::AudioBuffer<float> got (2, 100);
    int* dest[] = { reinterpret_cast<int*> (got.getWritePointer (0)), reinterpret_cast<int*> (got.getWritePointer (1)), nullptr };
    EXPECT_TRUE (first->readSamples (dest, 2, 0, 40000, 100));
    EXPECT_NEAR (got.getSample (1, 7), testSignal (40007, 1), 1.0f / 32768.0f);
    manager.releaseReader (first);
    manager.releaseReader (second);

    std::unique_ptr<druvo::ExtendedStreamedAudioFormatReader> preview (manager.createStreamedReader (files.get ("a.flac")));
    ASSERT_NE (preview, nullptr);
    EXPECT_EQ (preview->lengthInSamples, 50000);
}

TEST (MediaFormatManager, GivesALoadCodeForEveryFailure)
{
    druvo::test::ScopedEngine engine;
    MediaFormatManager manager (nullptr);
    Fixtures files;
    const auto garbage = files.get ("garbage.wav");
    garbage.replaceWithText ("this is not audio at all, just words in a file that says it is a wave");
    CountingFormat other;
    other.opens = true;
    const auto otherFile = files.get ("other.wav");
    files.get ("a.wav").copyFileTo (otherFile);

    struct Case { const char* name; juce::String path; int limit; bool registerOther; int32_t code; };
    const Case cases[] = {
        { "empty path", "", 60, false, druvo::invalidFile },
        { "missing file", files.get ("missing.wav").getFullPathName(), 60, false, druvo::fileNotFound },
        { "a folder", files.folder.getFile().getFullPathName(), 60, false, druvo::fileNotFound },
        { "unknown format", garbage.getFullPathName(), 60, false, druvo::unknownFormat },
        { "zero length", files.get ("empty.wav").getFullPathName(), 60, false, druvo::invalidFile },
        { "zero length streamed", files.get ("empty.wav").getFullPathName(), 0, false, druvo::invalidFile },
        { "too big for an unsupported format", otherFile.getFullPathName(), 0, true, druvo::fileTooBig },
        { "fits, any format", otherFile.getFullPathName(), 60, true, druvo::noError },
        // Opened without waiting, and refused: no regular file.
        { "a FIFO", files.get ("pipe.wav").getFullPathName(), 60, false, druvo::invalidFile },
        { "a device", "/dev/zero", 60, false, druvo::invalidFile },
        { "a kernel entry", "/proc/self/mem", 60, false, druvo::invalidFile },
    };
    ASSERT_EQ (::mkfifo (files.get ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const CacheLimit limit (c.limit);
        if (c.registerOther)
            manager.registerFormat (&other);
        int32_t error = -1;
        auto* reader = manager.openReader (c.path, error);
        EXPECT_EQ (error, c.code);
        EXPECT_EQ (reader != nullptr, c.code == druvo::noError);
        manager.releaseReader (reader);
        if (c.registerOther)
            manager.unregisterFormat (&other);
    }
    EXPECT_EQ (manager.getNumCachedReaders(), 0);
}

TEST (MediaFormatManager, AReadOnlyFileNoFormatOpensIsRestricted)
{
    MediaFormatManager manager (nullptr);
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("locked.wav");
    file.replaceWithText ("not audio");
    file.setReadOnly (true);
    if (file.hasWriteAccess())
        GTEST_SKIP() << "this user may write any file";
    int32_t error = -1;
    EXPECT_EQ (manager.openReader (file.getFullPathName(), error), nullptr);
    EXPECT_EQ (error, druvo::accessRestricted);
    file.setReadOnly (false);
}

TEST (MediaFormatManager, NamesEveryLoadCode)
{
    const juce::String texts[] = { "No Error", "File too big to be loaded into memory", "Unknown Format", "Invalid File",
                                   "File access is restricted, try relocating the track first", "Unspecified Error",
                                   "File not found", "Check your audio settings" };
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ (druvo::sampleLoadErrorText (code), texts[code]) << code;
    EXPECT_EQ (druvo::sampleLoadErrorText (8), "Unspecified Error");
    EXPECT_EQ (druvo::sampleLoadErrorText (-1), "Unspecified Error");
}

TEST (MediaFormatManager, BrokenFilesOfEveryFormatGiveACodeOrDecodeThenSilence)
{
    druvo::test::ScopedEngine engine;
    const CacheLimit most (60);
    MediaFormatManager manager (nullptr);
    Fixtures files;
    juce::Random random (2626);
    for (auto name : { "a.wav", "a.aiff", "a.flac", "a.ogg", "a.mp3", "a.m4a" })
    {
        juce::MemoryBlock good;
        files.get (name).loadFileAsData (good);
        const auto extension = files.get (name).getFileExtension();
        juce::MemoryBlock garbage (8000);
        for (size_t i = 0; i < garbage.getSize(); ++i)
            garbage[i] = (char) random.nextInt (256);
        struct Cut { const char* what; juce::MemoryBlock bytes; };
        const Cut cuts[] = { { "empty", {} },
                             { "header only", juce::MemoryBlock (good.getData(), juce::jmin ((size_t) 60, good.getSize())) },
                             { "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 3) },
                             { "garbage", garbage } };
        for (const auto& cut : cuts)
            for (int limit : { 60, 0 })
            {
                SCOPED_TRACE (juce::String (name) + " " + cut.what + " limit " + juce::String (limit));
                const CacheLimit l (limit);
                const auto file = files.get (juce::String ("cut_") + cut.what + juce::String (limit) + extension);
                ASSERT_TRUE (file.replaceWithData (cut.bytes.getData(), cut.bytes.getSize()));
                ASSERT_TRUE (file.create()); // an empty block deletes the file
                int32_t error = -1;
                auto* reader = manager.openReader (file.getFullPathName(), error);
                if (reader == nullptr)
                {
                    EXPECT_TRUE (error == druvo::unknownFormat || error == druvo::invalidFile) << error;
                    continue;
                }
                EXPECT_EQ (error, 0);
                if (reader->isMemoryResident())
                {
                    ASSERT_TRUE (waitForMemory (*reader));
                }
                juce::AudioBuffer<float> got (2, 5000);
                int* dest[] = { reinterpret_cast<int*> (got.getWritePointer (0)), reinterpret_cast<int*> (got.getWritePointer (1)), nullptr };
                for (juce::int64 start = -100; start < reader->lengthInSamples + 6000; start += 5000)
                {
                    reader->readSamples (dest, 2, 0, start, 5000);
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < 5000; ++i)
                            ASSERT_TRUE (std::isfinite (got.getSample (c, i)));
                }
                manager.releaseReader (reader);
            }
    }
    EXPECT_EQ (manager.getNumCachedReaders(), 0);
}

TEST (MediaFormatManager, AWaveFileOfSampleSizesNoReaderDecodesIsUnknown)
{
    druvo::test::ScopedEngine engine;
    MediaFormatManager manager (nullptr);
    Fixtures files;
    juce::MemoryBlock wave;
    files.get ("a.wav").loadFileAsData (wave);
    const auto* bytes = static_cast<const char*> (wave.getData());
    const char tag[] = "fmt ";
    const auto fmt = std::search (bytes, bytes + wave.getSize(), tag, tag + 4) - bytes;
    ASSERT_LT ((size_t) fmt + 24, wave.getSize());
    wave[(size_t) fmt + 22] = 18; // bits per sample
    const auto odd = files.get ("odd.wav");
    odd.replaceWithData (wave.getData(), wave.getSize());
    int32_t error = -1;
    EXPECT_EQ (manager.openReader (odd.getFullPathName(), error), nullptr);
    EXPECT_EQ (error, druvo::unknownFormat);
}

TEST (MediaFormatManager, AFileThatVanishesWhileStreamingReadsOnWithoutCrashing)
{
    druvo::test::ScopedEngine engine;
    const CacheLimit none (0);
    MediaFormatManager manager (nullptr);
    Fixtures files;
    const auto file = files.get ("gone.flac");
    ASSERT_TRUE (files.get ("a.flac").copyFileTo (file));
    int32_t error = -1;
    auto* reader = manager.openReader (file.getFullPathName(), error);
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> got (2, 1000);
    int* dest[] = { reinterpret_cast<int*> (got.getWritePointer (0)), reinterpret_cast<int*> (got.getWritePointer (1)), nullptr };
    EXPECT_TRUE (reader->readSamples (dest, 2, 0, 0, 1000));
    // Deleted and replaced by something shorter while open.
    ASSERT_TRUE (file.deleteFile());
    file.replaceWithText ("x");
    for (juce::int64 start = 0; start < reader->lengthInSamples; start += 7000)
        reader->readSamples (dest, 2, 0, start, 1000);
    manager.releaseReader (reader);
}

TEST (MediaFormatManager, MultichannelAndMonoFilesGiveTheTwoChannelsDecksPlay)
{
    // Decks play the first two channels: the memory copy and the streamed
    // reader report and keep two (WAVE_FORMAT_EXTENSIBLE files of 4, 6 and 8
    // channels), and a mono file's one channel comes out on both sides.
    druvo::test::ScopedEngine engine;
    MediaFormatManager manager (nullptr);
    tandro::test::TempFolder folder;
    juce::WavAudioFormat wav;
    for (const int channels : { 1, 2, 4, 6, 8 })
    {
        const auto file = folder.getChildFile (juce::String (channels) + ".wav");
        ASSERT_TRUE (druvo::test::writeTestFile (wav, file, channels, 50000));
        for (const int limit : { 0, 60 })
        {
            SCOPED_TRACE (juce::String (channels) + " channels, " + (limit == 0 ? "streamed" : "in memory"));
            const CacheLimit cache (limit);
            int32_t error = -1;
            auto* reader = manager.openReader (file.getFullPathName(), error);
            ASSERT_NE (reader, nullptr);
            ASSERT_EQ (reader->isMemoryResident(), limit > 0);
            EXPECT_EQ ((int) reader->numChannels, juce::jmin (2, channels));
            if (limit > 0)
            {
                ASSERT_TRUE (waitForMemory (*reader));
                const auto& memory = dynamic_cast<druvo::ExtendedCachedAudioFormatReader&> (*reader).getCachedReader();
                EXPECT_EQ ((int) memory.numChannels, juce::jmin (2, channels));
            }
            juce::AudioBuffer<float> got (2, 300);
            got.clear();
            int* dest[] = { reinterpret_cast<int*> (got.getWritePointer (0)), reinterpret_cast<int*> (got.getWritePointer (1)) };
            EXPECT_TRUE (reader->readSamples (dest, 2, 0, 30000, 300));
            for (int side = 0; side < 2; ++side)
                for (int i = 0; i < 300; i += 37)
                    EXPECT_NEAR (got.getSample (side, i), testSignal (30000 + i, channels == 1 ? 0 : side), 1.0f / 32768.0f)
                        << "side " << side << " frame " << i;
            manager.releaseReader (reader);
        }
    }
}

TEST (MediaFormatManager, SamplesThatAreNoNumberPlayAsZeroAndAreCounted)
{
    // A 32-bit float file with NaN and infinities: both readers give 0 there,
    // the samples around them as they are, and count what they replaced.
    druvo::test::ScopedEngine engine;
    MediaFormatManager manager (nullptr);
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("float.wav");
    const int frames = 40000;
    {
        juce::AudioBuffer<float> buffer (2, frames);
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.25f + 0.001f * (float) c);
        buffer.setSample (0, 30010, std::numeric_limits<float>::quiet_NaN());
        buffer.setSample (1, 30020, std::numeric_limits<float>::infinity());
        buffer.setSample (0, 30030, -std::numeric_limits<float>::infinity());
        ASSERT_TRUE (tandro::test::writeWav (file, buffer, 44100.0, 32));
    }
    for (const int limit : { 0, 60 })
    {
        SCOPED_TRACE (limit == 0 ? "streamed" : "in memory");
        const CacheLimit cache (limit);
        int32_t error = -1;
        auto* reader = manager.openReader (file.getFullPathName(), error);
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->isMemoryResident(), limit > 0);
        if (limit > 0)
        {
            ASSERT_TRUE (waitForMemory (*reader));
        }
        juce::AudioBuffer<float> got (2, 100);
        int* dest[] = { reinterpret_cast<int*> (got.getWritePointer (0)), reinterpret_cast<int*> (got.getWritePointer (1)) };
        EXPECT_TRUE (reader->readSamples (dest, 2, 0, 30000, 100));
        const float tolerance = limit > 0 ? 2.0f / 32768.0f : 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 100; ++i)
            {
                const bool bad = (c == 0 && (i == 10 || i == 30)) || (c == 1 && i == 20);
                ASSERT_NEAR (got.getSample (c, i), bad ? 0.0f : 0.25f + 0.001f * (float) c, tolerance) << c << " " << i;
            }
        EXPECT_EQ (reader->getNonFiniteSamples(), 3);
        manager.releaseReader (reader);
    }
}

TEST (MediaFormatManager, AStreamedFileOfEveryFormatCutShortEndsItsReadsAndSaysSo)
{
    druvo::test::ScopedEngine engine;
    const CacheLimit streamed (0);
    MediaFormatManager manager (nullptr);
    Fixtures files;
    // Files long enough that the decoders read them as they go (a short Ogg
    // or M4A file is taken in whole at its opening).
    juce::OggVorbisAudioFormat ogg;
    ASSERT_TRUE (druvo::test::writeTestFile (ogg, files.get ("long.ogg"), 2, 20 * 44100));
    ASSERT_TRUE (writeAac (files.get ("long.m4a"), { "--seconds", "20" }));
    juce::WavAudioFormat wav;
    ASSERT_TRUE (druvo::test::writeTestFile (wav, files.get ("long.wav"), 2, 20 * 44100));
    juce::ChildProcess lame;
    ASSERT_TRUE (lame.start (juce::StringArray { "lame", "--quiet", files.get ("long.wav").getFullPathName(), files.get ("long.mp3").getFullPathName() })
                 && lame.waitForProcessToFinish (120000) && lame.getExitCode() == 0);
    for (auto name : { "a.wav", "a.aiff", "a.flac", "long.ogg", "a.mp3", "long.mp3", "long.m4a" })
    {
        SCOPED_TRACE (name);
        const auto file = files.get (juce::String ("live_") + name);
        ASSERT_TRUE (files.get (name).copyFileTo (file));
        int32_t error = -1;
        auto* reader = manager.openReader (file.getFullPathName(), error);
        ASSERT_NE (reader, nullptr);
        auto* streamedReader = dynamic_cast<druvo::ExtendedStreamedAudioFormatReader*> (reader);
        ASSERT_NE (streamedReader, nullptr);
        const auto health = streamedReader->getStreamHealth();
        ASSERT_NE (health, nullptr);

        // Another program (a disk giving way) leaves a third of the file; the
        // reads through to the claimed end end, none asks for ever.
        ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) (file.getSize() / 3)), 0);
        const auto length = reader->lengthInSamples;
        const auto done = tandro::test::finishWithin ([reader, length]
        {
            juce::AudioBuffer<float> block (2, 4096);
            for (juce::int64 at = 0; at < length; at += 4096)
                reader->read (&block, 0, (int) juce::jmin ((juce::int64) 4096, length - at), at, true, true);
            return true;
        }, std::chrono::seconds (30));
        ASSERT_TRUE (done.has_value()) << "a read of the cut file never ended";
        EXPECT_GE (health->getFailures(), 1u);
        EXPECT_EQ (health->getFirstError(), core::StreamHealth::endedEarly);
        // The reader opened anew after the refused read, over the cut file,
        // still says that it ended early where the file held sound.
        juce::AudioBuffer<float> late (2, 4096);
        EXPECT_FALSE (reader->read (&late, 0, 4096, length * 3 / 4, true, true));
        EXPECT_FALSE (reader->read (&late, 0, 4096, length * 3 / 4 + 8192, true, true));
        EXPECT_EQ (health->getError(), core::StreamHealth::endedEarly);
        manager.releaseReader (reader);
    }
}

TEST (MediaFormatManager, TellsADiskThatGivesAFileSlowlyFromOneThatGivesItAtOnce)
{
    struct Case
    {
        const char* what;
        int megabytes;
        int msPerRead;
        bool slow;
    };
    // The 4 KB reads of a file's first megabyte at 1 ms each take a quarter
    // of a second; a file of a few kilobytes at 20 ms a read, 60 ms or more.
    const Case cases[] = { { "a long file given at once", 30, 0, false },
                           { "a short file given at once", 0, 0, false },
                           { "a long file at 1 ms a read", 30, 1, true },
                           { "a short file at 20 ms a read", 0, 20, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock bytes ((size_t) (c.megabytes > 0 ? c.megabytes << 20 : 12000), true);
        auto disk = std::make_shared<tandro::test::FaultyDisk>();
        disk->delayEachRead (c.msPerRead);
        tandro::test::FaultyDiskStream in (bytes, disk);
        EXPECT_EQ (MediaFormatManager::readsSlowly (in), c.slow);
        // Only the file's first megabyte is read, and no more once it is slow.
        EXPECT_LE (disk->getReads(), 256);
    }
}
