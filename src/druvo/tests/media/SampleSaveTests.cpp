// Keeping a capture: the sample memory written as an audio file on the
// writing thread (the formats, a failing stream, a save beside the copy, the
// memory's new cache key, destruction mid-save).

#include "MediaTestSupport.h"
#include "ScopedBehaviour.h"
#include "ScopedEngine.h"

#include <druvo/druvo_Engine.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/media/druvo_SampleMemory.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace druvo;

namespace
{
bool waitForSave (const std::function<bool()>& done, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        tandro::test::runPendingMessages (1, 20);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

/** Takes the first bytes, then refuses every write (a full disk). */
class FillingStream : public juce::OutputStream
{
public:
    explicit FillingStream (size_t roomToUse) : room (roomToUse) {}
    void flush() override {}
    bool setPosition (juce::int64 p) override
    {
        position = p;
        return true;
    }
    juce::int64 getPosition() override { return position; }
    bool write (const void*, size_t bytes) override
    {
        if ((size_t) position + bytes > room)
            return false;
        position += (juce::int64) bytes;
        return true;
    }

private:
    size_t room;
    juce::int64 position = 0;
};

struct SaveFixture : ::testing::Test
{
    /** A tone of the length at 44100 Hz, filed as a deck's file is. */
    druvo::test::TestDeckReader* deck (juce::int64 frames, double hz = 440.0)
    {
        auto* reader = new druvo::test::TestDeckReader (new druvo::test::ToneReader (hz, frames));
        formats.rekeyReader (reader, folder.getChildFile ("track" + juce::String (++decks) + ".wav").getFullPathName());
        return reader;
    }

    /** Gives back the memory, then its track (after the messages the memory posted). */
    void letGo (ExtendedAudioFormatReader* memory, ExtendedAudioFormatReader* source)
    {
        formats.releaseReader (memory);
        tandro::test::runPendingMessages();
        formats.releaseReader (source);
    }

    struct Saved
    {
        bool started = false;
        bool called = false;
        juce::String error;
    };

    /** Saves the memory into the file and waits for the callback. */
    Saved save (ExtendedSampleMemoryReadWriter& memory, const juce::File& file, int channels = 2, int bits = 16)
    {
        auto result = std::make_shared<Saved>();
        result->started = memory.saveToStream (std::make_unique<juce::FileOutputStream> (file), file, 44100.0, channels, bits,
                                               [result] (const juce::String& error)
                                               {
                                                   result->called = true;
                                                   result->error = error;
                                               });
        if (result->started)
        {
            EXPECT_TRUE (waitForSave ([result] { return result->called; }));
        }
        return *result;
    }

    /** The frames of a file as the framework's formats read it. */
    static std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file)
    {
        juce::AudioFormatManager known;
        known.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (known.createReaderFor (file));
    }

    druvo::test::ScopedBehaviour behaviour;
    druvo::test::ScopedEngine engine;
    druvo::test::CacheLimit limit { 50 };
    MediaFormatManager& formats { engine->getMediaFormatManager() };
    tandro::test::TempFolder folder;
    int decks = 0;
};
} // namespace

TEST_F (SaveFixture, TheExtensionChoosesTheFormatAndOthersWriteNothing)
{
    auto* source = deck (3 * 44100);
    auto* memory = formats.createSampleMemory (source, 0, 44100, 0.0, 0);
    ASSERT_NE (memory, nullptr);
    const struct
    {
        const char* name;
        const char* format; // null: refused
    } cases[] = { { "a.wav", "WAV file" }, { "a.aif", "AIFF file" }, { "a.flac", "FLAC file" }, { "a.ogg", "Ogg-Vorbis file" },
                  { "a.WAV", "WAV file" }, { "a.mp3", nullptr }, { "a.txt", nullptr }, { "noextension", nullptr } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        const auto saved = save (*memory, file);
        EXPECT_EQ (saved.started, c.format != nullptr);
        if (c.format == nullptr)
        {
            EXPECT_FALSE (saved.called);
            EXPECT_EQ (file.getSize(), 0);
            continue;
        }
        EXPECT_TRUE (saved.error.isEmpty()) << saved.error;
        auto reader = open (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), c.format);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_NEAR ((double) reader->lengthInSamples, 44100.0, c.format == juce::String ("Ogg-Vorbis file") ? 2048.0 : 0.0);
    }
    letGo (memory, source);
}

TEST_F (SaveFixture, ASaveDuringTheCopyWritesWhatTheCopyMakesAndTheFileThenPlaysTheMemory)
{
    auto* source = deck (20 * 44100);
    auto* memory = formats.createSampleMemory (source, 44100, 15 * 44100, 0.0, 0);
    ASSERT_NE (memory, nullptr);
    const auto key = "SampleMemory_" + juce::String ((juce::int64) reinterpret_cast<std::intptr_t> (memory));
    ASSERT_EQ (formats.getCachedReader (key), memory);
    // Asked at once, while most of the range is not copied yet.
    const auto file = folder.getChildFile ("Hot_Intro.wav");
    const auto saved = save (*memory, file);
    ASSERT_TRUE (saved.started);
    EXPECT_TRUE (saved.error.isEmpty());
    EXPECT_TRUE (memory->getMemory().isComplete());

    auto reader = open (file);
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, memory->lengthInSamples);
    juce::AudioBuffer<float> written (2, (int) reader->lengthInSamples), held (2, (int) memory->lengthInSamples);
    reader->read (&written, 0, written.getNumSamples(), 0, true, true);
    memory->getMemory().read (&held, 0, held.getNumSamples(), 0, true, true);
    int differing = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < written.getNumSamples(); ++i)
            if (std::abs (written.getSample (c, i) - held.getSample (c, i)) > 1.5f / 32768.0f)
                ++differing;
    EXPECT_EQ (differing, 0);

    // The saved file is this memory now: opening it decodes nothing.
    EXPECT_EQ (formats.getCachedReader (key), nullptr);
    EXPECT_EQ (formats.getCachedReader (file.getFullPathName()), memory);
    int32_t error = 0;
    std::unique_ptr<MediaSource> opened (formats.createMediaSource (file.getFullPathName(), error));
    ASSERT_NE (opened, nullptr) << error;
    EXPECT_EQ (opened->getReader(), memory);
    opened = nullptr;
    letGo (memory, source);
    EXPECT_EQ (formats.getNumCachedReaders(), 0);
}

TEST_F (SaveFixture, AStreamThatRefusesBytesEndsTheSaveWithTheErrorAndKeepsTheKey)
{
    auto* source = deck (3 * 44100);
    auto* memory = formats.createSampleMemory (source, 0, 2 * 44100, 0.0, 0);
    ASSERT_NE (memory, nullptr);
    for (const size_t room : { (size_t) 0, (size_t) 1000, (size_t) 200000 })
    {
        SCOPED_TRACE ((int) room);
        auto result = std::make_shared<std::pair<bool, juce::String>>();
        ASSERT_TRUE (memory->saveToStream (std::make_unique<FillingStream> (room), juce::File ("/nowhere/full.wav"), 44100.0, 2, 16,
                                           [result] (const juce::String& e) { *result = { true, e }; }));
        ASSERT_TRUE (waitForSave ([result] { return result->first; }));
        EXPECT_EQ (result->second, "Error while writing.");
        EXPECT_EQ (memory->getMemory().getWriteError(), "Error while writing.");
    }
    EXPECT_EQ (formats.getCachedReader ("/nowhere/full.wav"), nullptr);
    EXPECT_EQ (memory->getReferenceCount(), 1);
    letGo (memory, source);
}

TEST_F (SaveFixture, TheSaveHoldsTheMemoryWhenThePadLetsItGo)
{
    auto* source = deck (12 * 44100);
    auto* memory = formats.createSampleMemory (source, 0, 10 * 44100, 0.0, 0);
    ASSERT_NE (memory, nullptr);
    const auto file = folder.getChildFile ("kept.wav");
    auto called = std::make_shared<bool> (false);
    ASSERT_TRUE (memory->saveToStream (std::make_unique<juce::FileOutputStream> (file), file, 44100.0, 2, 16,
                                       [called] (const juce::String&) { *called = true; }));
    EXPECT_EQ (memory->getReferenceCount(), 2);
    formats.releaseReader (memory); // the pad unloads
    ASSERT_TRUE (waitForSave ([called] { return *called; }));
    tandro::test::runPendingMessages();
    // Filed under the file, the memory stays in the cache for a later load;
    // the last holder gone, the file is complete.
    auto reader = open (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 10 * 44100);
    EXPECT_EQ (formats.getCachedReader (file.getFullPathName()), nullptr);
    tandro::test::runPendingMessages();
    formats.releaseReader (source);
    EXPECT_EQ (formats.getNumCachedReaders(), 0);
}

TEST_F (SaveFixture, AMemoryDeletedDuringItsSaveStopsCleanlyWithoutItsCallback)
{
    auto* source = deck (30 * 44100);
    for (int round = 0; round < 10; ++round)
    {
        auto memory = std::make_unique<SampleMemoryReadWriterFromReader> (source, 0, 30 * 44100, 44100.0, round % 2 == 0 ? 0 : 2,
                                                                         &formats);
        const auto file = folder.getChildFile ("gone" + juce::String (round) + ".wav");
        auto called = std::make_shared<bool> (false);
        ASSERT_TRUE (memory->writeToStream (std::make_unique<juce::FileOutputStream> (file), file, 44100.0, 2, 16,
                                            [called] (SampleMemoryReadWriter&, const juce::String&) { *called = true; }));
        EXPECT_FALSE (memory->writeToStream (std::make_unique<juce::FileOutputStream> (file), file, 44100.0, 2, 16, {}));
        std::this_thread::sleep_for (std::chrono::milliseconds (round));
        memory = nullptr;
        tandro::test::runPendingMessages();
        EXPECT_FALSE (*called);
    }
    EXPECT_EQ (source->getReferenceCount(), 1);
    formats.releaseReader (source);
}

TEST (SampleMemorySave, WithoutAnEngineNothingIsSaved)
{
    ASSERT_EQ (Engine::current(), nullptr);
    MediaFormatManager formats (nullptr);
    druvo::test::CacheLimit limit (50);
    auto* source = new druvo::test::TestDeckReader (new druvo::test::ToneReader (440.0, 44100));
    formats.rekeyReader (source, "/music/a.wav");
    auto* memory = formats.createSampleMemory (source, 0, 44100, 0.0, 0);
    ASSERT_NE (memory, nullptr);
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("a.wav");
    EXPECT_FALSE (memory->saveToStream (std::make_unique<juce::FileOutputStream> (file), file, 44100.0, 2, 16, {}));
    EXPECT_EQ (memory->getReferenceCount(), 1);
    formats.releaseReader (memory);
    formats.releaseReader (source);
}
