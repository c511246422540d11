// The sample memory: a range of a deck's reader copied into memory in
// chunks, read from memory below what is copied and from the track above it,
// transposed on request; its filing in the reader cache, the audio cache
// refusal, and its life beside the deck's reader.

#include "MediaTestSupport.h"
#include "ScopedBehaviour.h"
#include "ScopedEngine.h"

#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_SampleMemory.h>

#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace druvo;

namespace
{
/** Frame f of channel 0 is its index modulo 65536 (exact in 16 bits), channel 1 its negation. */
class IndexReader : public juce::AudioFormatReader
{
public:
    IndexReader (juce::int64 length, double rate) : juce::AudioFormatReader (nullptr, "Index")
    {
        sampleRate = rate;
        bitsPerSample = 32;
        lengthInSamples = length;
        numChannels = 2;
        usesFloatingPointData = true;
    }

    static float value (juce::int64 f, int channel) noexcept
    {
        const auto v = (float) ((double) (f & 0xffff) - 32768.0) / 32768.0f;
        return channel == 0 ? v : -v;
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int n) override
    {
        reads.fetch_add (1);
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
            {
                auto* out = reinterpret_cast<float*> (dest[c]) + offset;
                for (int i = 0; i < n; ++i)
                {
                    const auto f = start + i;
                    out[i] = f < 0 || f >= lengthInSamples ? 0.0f : value (f, c);
                }
            }
        return true;
    }

    std::atomic<int> reads { 0 };
};

/** Shifts nothing, and counts what it was asked. */
class CountingShifter : public PitchShifter
{
public:
    explicit CountingShifter (std::vector<int>* blocksSeen) : blocks (blocksSeen) {}
    int getFramesNeeded (int outputFrames) override { return outputFrames; }
    int getMaxFramesNeeded() const override { return 8192; }
    void reset() override {}
    void process (const juce::AudioSourceChannelInfo& in, const juce::AudioSourceChannelInfo& out) override
    {
        blocks->push_back (out.numSamples);
        for (int c = 0; c < 2; ++c)
            out.buffer->copyFrom (c, out.startSample, *in.buffer, c, in.startSample, out.numSamples);
    }

private:
    std::vector<int>* blocks;
};

/** Reads count frames from start into a stereo buffer; the read's answer. */
bool readInto (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& out, juce::int64 start, int count)
{
    out.setSize (2, count);
    out.clear();
    int* channels[2] { reinterpret_cast<int*> (out.getWritePointer (0)), reinterpret_cast<int*> (out.getWritePointer (1)) };
    return reader.readSamples (channels, 2, 0, start, count);
}

/** The first frame where the buffer differs from the source frames (from sourceStart) by more than one step; -1 when none. */
int firstMismatch (const juce::AudioBuffer<float>& b, juce::int64 sourceStart)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            if (std::abs (b.getSample (c, i) - IndexReader::value (sourceStart + i, c)) > 1.5f / 32768.0f)
                return i;
    return -1;
}

bool waitUntil (const std::function<bool()>& done, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        tandro::test::runPendingMessages (1, 50);
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}

/** No engine runs: the memory's chunks are copied by the test's hand. */
struct ManualCopy : ::testing::Test
{
    ManualCopy()
    {
        behaviour->showMemoryWarning = [this] (const juce::String& t, const juce::String& m) { warnings.add (t + "|" + m); };
    }

    /** Filed in the manager's cache under a path, as a deck's decoded file is. */
    druvo::test::TestDeckReader* deckReader (juce::int64 length, double rate, bool resident = true)
    {
        indexReader = new IndexReader (length, rate);
        auto* reader = new druvo::test::TestDeckReader (indexReader, resident);
        formats.rekeyReader (reader, "/music/track" + juce::String (++tracks) + ".wav");
        return reader;
    }

    druvo::test::ScopedBehaviour behaviour;
    druvo::test::CacheLimit limit { 50 };
    MediaFormatManager formats { nullptr };
    IndexReader* indexReader = nullptr;
    int tracks = 0;
    juce::StringArray warnings;
};
} // namespace

TEST_F (ManualCopy, TwoSecondsAt48kWithRateZeroBecome88200FramesAt44100FiledAsASampleMemory)
{
    ASSERT_EQ (Engine::current(), nullptr);
    auto* deck = deckReader (10 * 48000, 48000.0);
    auto* memory = formats.createSampleMemory (deck, 48000, 96000, 0.0, 0);
    ASSERT_NE (memory, nullptr);
    EXPECT_EQ (memory->lengthInSamples, 88200);
    EXPECT_EQ (memory->sampleRate, 44100.0);
    EXPECT_TRUE (memory->isMemoryResident());
    EXPECT_EQ (memory->getReferenceCount(), 1);
    EXPECT_EQ (memory->getMemory().getFormatName(), "SampleMemoryReadWriter");
    EXPECT_EQ (memory->getMemory().getMemoryStart(), 44100);
    EXPECT_EQ (formats.getNumCachedReaders(), 2);
    EXPECT_EQ (formats.getCachedReader ("SampleMemory_" + juce::String ((juce::int64) reinterpret_cast<std::intptr_t> (memory))), memory);
    EXPECT_EQ (deck->getReferenceCount(), 2); // the copy holds the deck's reader

    // A memory asked at a rate above the reader's keeps that rate; 0 on a slow reader keeps the reader's.
    auto* slow = deckReader (44100, 22050.0);
    auto* same = formats.createSampleMemory (slow, 0, 22050, 0.0, 0);
    ASSERT_NE (same, nullptr);
    EXPECT_EQ (same->sampleRate, 22050.0);
    EXPECT_EQ (same->lengthInSamples, 22050);

    formats.releaseReader (memory);
    formats.releaseReader (same);
    EXPECT_EQ (formats.getNumCachedReaders(), 2);
    EXPECT_EQ (deck->getReferenceCount(), 1); // given back with the memory
    formats.releaseReader (deck);
    formats.releaseReader (slow);
    EXPECT_EQ (formats.getNumCachedReaders(), 0);
    EXPECT_TRUE (warnings.isEmpty());
}

TEST_F (ManualCopy, ARangeThatDoesNotFitTheAudioCacheWarnsAndMakesNothing)
{
    auto* deck = deckReader (44100, 44100.0);
    druvo::test::CacheLimit none (0);
    EXPECT_EQ (formats.createSampleMemory (deck, 0, 44100, 0.0, 0), nullptr);
    EXPECT_EQ (warnings, juce::StringArray ({ "Not enough available memory|You should increase your audio cache setting value in general preferences." }));
    EXPECT_EQ (formats.getNumCachedReaders(), 1);
    EXPECT_EQ (deck->getReferenceCount(), 1);
    formats.releaseReader (deck);
}

TEST_F (ManualCopy, BadRangesMakeNothing)
{
    auto* deck = deckReader (44100, 44100.0);
    EXPECT_EQ (formats.createSampleMemory (nullptr, 0, 100, 0.0, 0), nullptr);
    EXPECT_EQ (formats.createSampleMemory (deck, 0, 0, 0.0, 0), nullptr);
    EXPECT_EQ (formats.createSampleMemory (deck, 0, -5, 0.0, 0), nullptr);
    EXPECT_EQ (formats.getNumCachedReaders(), 1);
    EXPECT_EQ (deck->getReferenceCount(), 1);
    formats.releaseReader (deck);
}

TEST_F (ManualCopy, CopiedPartsReadWithoutTheSourceUncopiedPartsFromIt)
{
    auto* deck = deckReader (200000, 44100.0);
    auto* handle = formats.createSampleMemory (deck, 1000, 150000, 0.0, 0);
    ASSERT_NE (handle, nullptr);
    auto& memory = handle->getMemory();
    juce::AudioBuffer<float> out;

    // Nothing copied yet: the read comes from the track, at once.
    EXPECT_TRUE (readInto (*handle, out, 100, 3000));
    EXPECT_EQ (firstMismatch (out, 1100), -1);
    EXPECT_GT (memory.getDirectFrames(), 0);

    // One chunk copied: reads inside it leave the track alone.
    ASSERT_TRUE (memory.loadNextChunk());
    EXPECT_EQ (memory.getSamplesLoaded(), SampleMemoryReadWriterFromReader::chunkFrames);
    EXPECT_EQ (memory.getLastChunkFrames(), SampleMemoryReadWriterFromReader::chunkFrames);
    const auto reads = indexReader->reads.load();
    const auto direct = memory.getDirectFrames();
    EXPECT_TRUE (readInto (*handle, out, 500, 4000));
    EXPECT_EQ (firstMismatch (out, 1500), -1);
    EXPECT_EQ (indexReader->reads.load(), reads);
    EXPECT_EQ (memory.getDirectFrames(), direct);

    // A read across the copied edge: memory, then the track.
    EXPECT_TRUE (readInto (*handle, out, 65000, 2000));
    EXPECT_EQ (firstMismatch (out, 66000), -1);
    EXPECT_EQ (memory.getDirectFrames(), direct + 1464);

    while (memory.loadNextChunk()) {}
    EXPECT_TRUE (memory.isComplete());
    EXPECT_TRUE (memory.holdsSource());
    tandro::test::runPendingMessages();
    EXPECT_FALSE (memory.holdsSource()); // given back on the message thread
    EXPECT_EQ (deck->getReferenceCount(), 1);

    // The whole range, from memory; before the start zeros, past the end zeros.
    EXPECT_TRUE (readInto (*handle, out, 0, 150000));
    EXPECT_EQ (firstMismatch (out, 1000), -1);
    EXPECT_TRUE (readInto (*handle, out, -10, 20));
    EXPECT_EQ (out.getSample (0, 9), 0.0f);
    EXPECT_EQ (out.getSample (0, 10), IndexReader::value (1000, 0));
    EXPECT_TRUE (readInto (*handle, out, 149990, 20));
    EXPECT_NEAR (out.getSample (1, 9), IndexReader::value (150999, 1), 1.5f / 32768.0f);
    EXPECT_EQ (out.getSample (1, 10), 0.0f);

    formats.releaseReader (handle);
    formats.releaseReader (deck);
    EXPECT_EQ (formats.getNumCachedReaders(), 0);
}

TEST_F (ManualCopy, ReadsAreRealtimeSafeFromMemoryAndFromTheTrack)
{
    std::vector<int> blocks;
    formats.setPitchShifterFactory ([&] (int, double, int) -> std::unique_ptr<PitchShifter> { return std::make_unique<CountingShifter> (&blocks); });
    for (const int semitones : { 0, 5 })
    {
        auto* deck = deckReader (200000, 44100.0);
        auto* handle = formats.createSampleMemory (deck, 0, 200000, 0.0, semitones);
        ASSERT_NE (handle, nullptr);
        ASSERT_TRUE (handle->getMemory().loadNextChunk());
        blocks.reserve (1024);
        juce::AudioBuffer<float> out (2, 4096);
        int* channels[2] { reinterpret_cast<int*> (out.getWritePointer (0)), reinterpret_cast<int*> (out.getWritePointer (1)) };
        {
            tandro::test::ScopedRealtimeCheck check;
            for (juce::int64 start = 0; start < 150000; start += 4096)
                handle->readSamples (channels, 2, 0, start, 4096);
            EXPECT_TRUE (check.realtimeSafe()) << semitones << ": " << check.summary();
        }
        EXPECT_GT (handle->getMemory().getDirectFrames(), 80000) << semitones;
        formats.releaseReader (handle);
        formats.releaseReader (deck);
    }
}

TEST (SampleMemoryLife, AMemoryThatOutlivesItsManagerGivesTheTrackBackWithoutIt)
{
    druvo::test::CacheLimit limit (50);
    auto formats = std::make_unique<MediaFormatManager> (nullptr);
    auto* deck = new druvo::test::TestDeckReader (new IndexReader (100000, 44100.0));
    formats->rekeyReader (deck, "/music/kept.wav");
    auto* handle = formats->createSampleMemory (deck, 0, 100000, 0.0, 0);
    ASSERT_NE (handle, nullptr);
    EXPECT_EQ (deck->getReferenceCount(), 2);
    formats.reset(); // the engine's end, with a memory track still holding the memory
    ASSERT_TRUE (handle->releaseReference());
    delete handle;
    EXPECT_EQ (deck->getReferenceCount(), 1);
    delete deck;
}

TEST_F (ManualCopy, ARangePastTheTracksEndHoldsZerosThere)
{
    auto* deck = deckReader (44100, 44100.0);
    auto* handle = formats.createSampleMemory (deck, 22050, 44100, 0.0, 0);
    ASSERT_NE (handle, nullptr);
    while (handle->getMemory().loadNextChunk()) {}
    juce::AudioBuffer<float> out;
    EXPECT_TRUE (readInto (*handle, out, 0, 44100));
    for (int i = 0; i < 22050; i += 97)
        ASSERT_NEAR (out.getSample (0, i), IndexReader::value (22050 + i, 0), 1.5f / 32768.0f) << i;
    EXPECT_EQ (out.findMinMax (0, 22050, 22050), juce::Range<float> (0.0f, 0.0f));
    EXPECT_EQ (out.findMinMax (1, 22050, 22050), juce::Range<float> (0.0f, 0.0f));
    formats.releaseReader (handle);
    formats.releaseReader (deck);
    EXPECT_EQ (formats.getNumCachedReaders(), 0);
}

TEST_F (ManualCopy, AStreamedTrackIsNotReadWhereNothingIsCopiedYet)
{
    // Reading a streamed file there would read the disk on the playing thread.
    auto* deck = deckReader (100000, 44100.0, false);
    auto* handle = formats.createSampleMemory (deck, 0, 100000, 0.0, 0);
    ASSERT_NE (handle, nullptr);
    juce::AudioBuffer<float> out;
    EXPECT_FALSE (readInto (*handle, out, 0, 1000));
    EXPECT_EQ (out.getMagnitude (0, 1000), 0.0f);
    ASSERT_TRUE (handle->getMemory().loadNextChunk());
    EXPECT_TRUE (readInto (*handle, out, 0, 1000));
    EXPECT_EQ (firstMismatch (out, 0), -1);
    EXPECT_FALSE (readInto (*handle, out, 70000, 1000));
    formats.releaseReader (handle);
    formats.releaseReader (deck);
    EXPECT_EQ (formats.getNumCachedReaders(), 0);
}

TEST_F (ManualCopy, TransposingCopiesInChunksOf4096Frames)
{
    std::vector<int> copyBlocks, directBlocks;
    formats.setPitchShifterFactory ([&] (int semitones, double rate, int block) -> std::unique_ptr<PitchShifter>
                                    {
                                        EXPECT_EQ (semitones, 12);
                                        EXPECT_EQ (rate, 44100.0);
                                        return std::make_unique<CountingShifter> (block == 4096 ? &copyBlocks : &directBlocks);
                                    });
    auto* deck = deckReader (100000, 44100.0);
    auto* handle = formats.createSampleMemory (deck, 0, 10000, 0.0, 12);
    ASSERT_NE (handle, nullptr);
    auto& memory = handle->getMemory();
    EXPECT_EQ (memory.getSemitones(), 12);
    while (memory.loadNextChunk()) {}
    EXPECT_EQ (copyBlocks, std::vector<int> ({ 4096, 4096, 1808 }));
    EXPECT_EQ (memory.getLastChunkFrames(), 1808);
    juce::AudioBuffer<float> out;
    EXPECT_TRUE (readInto (*handle, out, 0, 10000));
    EXPECT_EQ (firstMismatch (out, 0), -1);
    formats.releaseReader (handle);
    formats.releaseReader (deck);
    EXPECT_EQ (formats.getNumCachedReaders(), 0);
}

TEST_F (ManualCopy, TheDeckLoadingAnotherTrackDuringTheCopyLeavesTheMemoryItsTrack)
{
    auto* deck = deckReader (200000, 44100.0);
    auto* handle = formats.createSampleMemory (deck, 0, 200000, 0.0, 0);
    ASSERT_NE (handle, nullptr);
    ASSERT_TRUE (handle->getMemory().loadNextChunk());
    // The deck lets its reader go (it loads another track): the memory's reference keeps it.
    EXPECT_FALSE (deck->releaseReference());
    juce::AudioBuffer<float> out;
    EXPECT_TRUE (readInto (*handle, out, 150000, 1000));
    EXPECT_EQ (firstMismatch (out, 150000), -1);
    while (handle->getMemory().loadNextChunk()) {}
    // The copy gives the last reference back: the manager deletes the track's reader.
    tandro::test::runPendingMessages();
    EXPECT_FALSE (handle->getMemory().holdsSource());
    EXPECT_EQ (formats.getNumCachedReaders(), 1);
    EXPECT_TRUE (readInto (*handle, out, 0, 200000));
    EXPECT_EQ (firstMismatch (out, 0), -1);
    formats.releaseReader (handle);
}

//==============================================================================
namespace
{
/** On the engine's loading thread, with a deck's reader filed in its cache. */
struct EngineCopy : ::testing::Test
{
    druvo::test::TestDeckReader* fileDeckReader (juce::AudioFormatReader* reader)
    {
        auto* deck = new druvo::test::TestDeckReader (reader);
        formats.rekeyReader (deck, "/music/track.wav");
        return deck;
    }

    druvo::test::ScopedBehaviour behaviour;
    druvo::test::ScopedEngine engine;
    druvo::test::CacheLimit limit { 50 };
    MediaFormatManager& formats { engine->getMediaFormatManager() };
};
} // namespace

TEST_F (EngineCopy, TheLoadingThreadCopiesTheRangeAndGivesTheTrackBack)
{
    auto* deck = fileDeckReader (new IndexReader (400000, 44100.0));
    auto* handle = formats.createSampleMemory (deck, 5000, 300000, 0.0, 0);
    ASSERT_NE (handle, nullptr);
    ASSERT_TRUE (waitUntil ([&] { return ! handle->getMemory().holdsSource(); }));
    juce::AudioBuffer<float> out;
    EXPECT_TRUE (readInto (*handle, out, 0, 300000));
    EXPECT_EQ (firstMismatch (out, 5000), -1);
    EXPECT_EQ (deck->getReferenceCount(), 1);
    formats.releaseReader (handle);
    formats.releaseReader (deck);
    EXPECT_EQ (formats.getNumCachedReaders(), 0);
}

TEST_F (EngineCopy, TwelveSemitonesUpDoubleTheFrequency)
{
    // 220 Hz in, read from a memory transposed an octave up.
    auto* deck = fileDeckReader (new druvo::test::ToneReader (220.0, 5 * 44100));
    auto* handle = formats.createSampleMemory (deck, 0, 4 * 44100, 0.0, 12);
    ASSERT_NE (handle, nullptr);
    ASSERT_TRUE (waitUntil ([&] { return handle->getMemory().isComplete(); }));
    EXPECT_EQ (handle->getMemory().getLastChunkFrames(), (4 * 44100) % 4096);
    juce::AudioBuffer<float> out;
    EXPECT_TRUE (readInto (*handle, out, 0, 4 * 44100));
    // Rising zero crossings over the middle two seconds: 440 a second.
    int crossings = 0;
    for (int i = 44100; i < 3 * 44100; ++i)
        if (out.getSample (0, i - 1) < 0.0f && out.getSample (0, i) >= 0.0f)
            ++crossings;
    EXPECT_NEAR (crossings, 880, 20);
    formats.releaseReader (handle);
    tandro::test::runPendingMessages();
    formats.releaseReader (deck);
}

TEST_F (EngineCopy, AMemoryDeletedDuringItsCopyStopsCleanly)
{
    auto* deck = fileDeckReader (new IndexReader (30 * 44100, 44100.0));
    for (int round = 0; round < 20; ++round)
    {
        auto* handle = formats.createSampleMemory (deck, 0, 30 * 44100, 0.0, round % 2 == 0 ? 0 : 3);
        ASSERT_NE (handle, nullptr);
        // Read beside the copy while it runs, then let it go halfway.
        juce::AudioBuffer<float> out;
        for (int i = 0; i < round; ++i)
            readInto (*handle, out, i * 10000, 2048);
        waitUntil ([&] { return handle->getMemory().getSamplesLoaded() > 0 || round % 3 == 0; }, 2000);
        formats.releaseReader (handle);
        EXPECT_EQ (deck->getReferenceCount(), 1) << round;
    }
    tandro::test::runPendingMessages();
    EXPECT_EQ (formats.getNumCachedReaders(), 1);
    formats.releaseReader (deck);
    EXPECT_EQ (formats.getNumCachedReaders(), 0);
}

//==============================================================================
namespace
{
/** The middle 32768 frames of channel 0 under a Blackman-Harris window: the
    level of every bin in dB against a full-scale sine, and the frequency of
    the loudest one (interpolated between bins). */
struct Spectrum
{
    static constexpr int order = 15, size = 1 << order;

    Spectrum (const juce::AudioBuffer<float>& b, double rate)
    {
        std::vector<float> data (2 * size, 0.0f);
        const int from = (b.getNumSamples() - size) / 2;
        for (int i = 0; i < size; ++i)
            data[(size_t) i] = b.getSample (0, from + i);
        juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::blackmanHarris, true);
        window.multiplyWithWindowingTable (data.data(), (size_t) size);
        juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data(), true);
        db.resize (size / 2);
        int loudest = 1;
        for (int k = 0; k < size / 2; ++k)
        {
            db[(size_t) k] = juce::Decibels::gainToDecibels (2.0f * data[(size_t) k] / (float) size, -200.0f);
            if (k > 0 && db[(size_t) k] > db[(size_t) loudest])
                loudest = k;
        }
        peakBin = loudest;
        // A parabola through the three bins around the peak (in dB).
        const double a = db[(size_t) loudest - 1], m = db[(size_t) loudest], c = db[(size_t) loudest + 1];
        const double offset = 0.5 * (a - c) / (a - 2.0 * m + c);
        binHz = rate / size;
        peakHz = (loudest + offset) * binHz;
    }

    /** The loudest bin farther than the given distance from the peak. */
    double loudestAway (double hz) const
    {
        double loudest = -200.0;
        for (int k = 1; k < (int) db.size(); ++k)
            if (std::abs (k - peakBin) * binHz > hz)
                loudest = std::max (loudest, (double) db[(size_t) k]);
        return loudest;
    }

    std::vector<float> db;
    int peakBin = 0;
    double binHz = 0.0, peakHz = 0.0;
};
} // namespace

TEST_F (EngineCopy, TransposedCopiesKeepTheirLevelAtTheNewPitchWithoutAliases)
{
    struct Case
    {
        int semitones;
        double hz;
        double levelDb; // the tolerance of the level
    };
    // Up and down, by small steps and octaves, low and high tones (19 kHz
    // down a fifth would leave an image at 19.4 kHz). A low tone stretched
    // to twice its length loses up to 2 dB in the stretcher.
    for (const auto& c : { Case { 7, 440.0, 0.5 }, Case { -7, 440.0, 0.5 }, Case { 12, 220.0, 2.5 }, Case { -12, 1760.0, 0.5 },
                           Case { 4, 1000.0, 0.5 }, Case { -5, 6000.0, 0.5 }, Case { 3, 12000.0, 0.5 }, Case { -3, 15000.0, 0.5 },
                           Case { -7, 19000.0, 0.5 } })
    {
        SCOPED_TRACE (juce::String (c.semitones) + " semitones, " + juce::String (c.hz) + " Hz");
        const double expected = c.hz * std::pow (2.0, c.semitones / 12.0);
        auto* deck = fileDeckReader (new druvo::test::ToneReader (c.hz, 4 * 44100));
        auto* handle = formats.createSampleMemory (deck, 0, 3 * 44100, 0.0, c.semitones);
        ASSERT_NE (handle, nullptr);
        ASSERT_TRUE (waitUntil ([&] { return handle->getMemory().isComplete(); }));
        juce::AudioBuffer<float> out;
        EXPECT_TRUE (readInto (*handle, out, 0, 3 * 44100));
        const Spectrum spectrum (out, 44100.0);
        // Within 0.15 % (2.6 cents).
        EXPECT_NEAR (spectrum.peakHz, expected, expected * 0.0015);
        // A 0.5 sine is -9.03 dB RMS.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (out.getRMSLevel (0, 44100, 44100)), -9.03, c.levelDb);
        // Nothing else: no alias or image of the tone, little of the stretcher's own.
        EXPECT_LT (spectrum.loudestAway (200.0), -75.0) << "at " << spectrum.peakHz;
        EXPECT_LT (spectrum.loudestAway (1000.0), -95.0) << "at " << spectrum.peakHz;
        formats.releaseReader (handle);
        tandro::test::runPendingMessages();
        formats.releaseReader (deck);
    }
}

TEST_F (EngineCopy, ATransposedToneAboveTheNewNyquistFrequencyLeavesNoAlias)
{
    // 16 kHz up 7 semitones is 23.97 kHz: nothing of it may fold back to 20.1 kHz.
    auto* deck = fileDeckReader (new druvo::test::ToneReader (16000.0, 4 * 44100));
    auto* handle = formats.createSampleMemory (deck, 0, 3 * 44100, 0.0, 7);
    ASSERT_NE (handle, nullptr);
    ASSERT_TRUE (waitUntil ([&] { return handle->getMemory().isComplete(); }));
    juce::AudioBuffer<float> out;
    EXPECT_TRUE (readInto (*handle, out, 0, 3 * 44100));
    const Spectrum spectrum (out, 44100.0);
    EXPECT_LT (spectrum.db[(size_t) spectrum.peakBin], -90.0) << "at " << spectrum.peakHz;
    formats.releaseReader (handle);
    tandro::test::runPendingMessages();
    formats.releaseReader (deck);
}

TEST_F (EngineCopy, TransposedReadsFromTheTrackAreRealtimeSafe)
{
    // The engine's own shifter, up and down, on a pad's reads before the copy reaches them.
    for (const int semitones : { 7, -7 })
    {
        auto* deck = fileDeckReader (new druvo::test::ToneReader (440.0, 40 * 44100));
        auto* handle = formats.createSampleMemory (deck, 0, 30 * 44100, 0.0, semitones);
        ASSERT_NE (handle, nullptr);
        juce::AudioBuffer<float> out (2, 512);
        int* channels[2] { reinterpret_cast<int*> (out.getWritePointer (0)), reinterpret_cast<int*> (out.getWritePointer (1)) };
        float loudest = 0.0f;
        {
            tandro::test::ScopedRealtimeCheck check;
            // Ahead of the copy, then a jump (the shifter starts again).
            for (juce::int64 start = 20 * 44100; start < 20 * 44100 + 30 * 512; start += 512)
            {
                handle->readSamples (channels, 2, 0, start, 512);
                loudest = std::max (loudest, out.getMagnitude (0, 0, 512));
            }
            handle->readSamples (channels, 2, 0, 25 * 44100, 512);
            EXPECT_TRUE (check.realtimeSafe()) << semitones << ": " << check.summary();
        }
        EXPECT_GT (loudest, 0.3f) << semitones;
        EXPECT_GT (handle->getMemory().getDirectFrames(), 0) << semitones;
        formats.releaseReader (handle);
        tandro::test::runPendingMessages();
        formats.releaseReader (deck);
    }
}

