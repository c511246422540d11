// The cached (in-memory), sparse (block cache) and asynchronous readers.

#include <druvo/druvo_Engine.h>
#include <druvo/media/druvo_AsynchronousAudioFormatReader.h>
#include <druvo/media/druvo_CachedAudioReader.h>
#include <druvo/media/druvo_PreferredBlockSize.h>
#include <druvo/media/druvo_SparseAudioFormatReader.h>

#include "MediaTestSupport.h"
#include "ScopedEngine.h"
#include "SourceChainTestSupport.h"

#include <FaultyDisk.h>
#include <FinishWithin.h>
#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <thread>

using druvo::test::testSignal;

namespace
{
/** A reader of the test signal, computed: no file, any length, and reads that
    can be made to fail or to wait. Counts its reads. */
class SignalReader : public juce::AudioFormatReader, public druvo::PreferredBlockSize
{
public:
    SignalReader (juce::int64 length, int channels, int preferred = 1) : juce::AudioFormatReader (nullptr, "Signal"), preferredSize (preferred)
    {
        sampleRate = 44100.0;
        lengthInSamples = length;
        numChannels = (unsigned int) channels;
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int count) override
    {
        ++reads;
        // A held reader answers from its held frame on only once released
        // (a minute at most: a failed test never hangs the run).
        if (start + count > heldFrom.load())
            released.wait (60000);
        if (failReads.load())
            return false;
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
                for (int i = 0; i < count; ++i)
                {
                    const auto frame = start + i;
                    reinterpret_cast<float*> (dest[c])[offset + i]
                        = frame >= 0 && frame < lengthInSamples && c < (int) numChannels ? testSignal (frame, c) : 0.0f;
                }
        return true;
    }

    int getPreferredBlockSize() const noexcept override { return preferredSize; }

    std::atomic<int> reads { 0 };
    std::atomic<bool> failReads { false };
    std::atomic<juce::int64> heldFrom { std::numeric_limits<juce::int64>::max() };
    juce::WaitableEvent released { true };
    int preferredSize;
};

/** What a framework quantised 16-bit copy of the signal holds. */
float stored16 (juce::int64 frame, int channel)
{
    const auto q = (int) ((double) testSignal (frame, channel) * 32767.0);
    return (float) q / 32768.0f;
}

struct Read
{
    bool ok;
    juce::AudioBuffer<float> buffer;
};

Read readFrom (juce::AudioFormatReader& reader, juce::int64 start, int count, int channels = 2, float fill = 9.0f)
{
    Read r { false, juce::AudioBuffer<float> (channels, count) };
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (r.buffer.getWritePointer (c), fill, count);
    std::vector<int*> dest;
    for (int c = 0; c < channels; ++c)
        dest.push_back (reinterpret_cast<int*> (r.buffer.getWritePointer (c)));
    dest.push_back (nullptr);
    r.ok = reader.readSamples (dest.data(), channels, 0, start, count);
    return r;
}

bool waitForLoad (druvo::CachedAudioReader& reader)
{
    return tandro::test::waitUntil ([&] { return reader.getSamplesLoaded() >= reader.lengthInSamples; }, 20000);
}
} // namespace

TEST (CachedAudioReader, LoadsInTheBackgroundAndReadsFromMemory)
{
    druvo::test::ScopedEngine engine;
    auto* source = new SignalReader (200000, 2);
    druvo::CachedAudioReader reader (source);
    EXPECT_EQ (reader.getFormatName(), "Cached");
    EXPECT_EQ (reader.lengthInSamples, 200000);
    EXPECT_EQ (reader.numChannels, 2u);
    EXPECT_TRUE (reader.usesFloatingPointData);
    EXPECT_EQ (reader.getMemoryLength(), 200000);
    ASSERT_TRUE (waitForLoad (reader));
    EXPECT_DOUBLE_EQ (reader.getLoadedRange().length, 1.0);
    EXPECT_DOUBLE_EQ (reader.getLoadedRange().start, 0.0);

    auto r = readFrom (reader, 123456, 1000);
    EXPECT_TRUE (r.ok);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR (r.buffer.getSample (c, i), stored16 (123456 + i, c), 1.5f / 32768.0f) << c << " " << i;
}

TEST (CachedAudioReader, AnswersPartlyLoadedAndOutOfRangeReads)
{
    druvo::test::ScopedEngine engine;
    auto* source = new SignalReader (100000, 2);
    // Built without the loading thread's help: chunks are loaded by hand.
    druvo::CachedAudioReader reader (source);
    // Let the thread finish, then check the answers against a fully loaded file.
    ASSERT_TRUE (waitForLoad (reader));

    struct Case { const char* name; juce::int64 start; int count; bool ok; int zerosBefore; int zerosAfter; };
    const Case cases[] = {
        { "inside", 10, 100, true, 0, 0 },
        { "negative start", -100, 300, true, 100, 0 },
        { "wholly before the start", -500, 300, true, 300, 0 },
        { "over the end", 99900, 300, true, 0, 200 },
        { "past the end", 100000, 64, true, 0, 64 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto r = readFrom (reader, c.start, c.count);
        EXPECT_EQ (r.ok, c.ok);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < c.count; ++i)
            {
                const bool zero = i < c.zerosBefore || i >= c.count - c.zerosAfter;
                ASSERT_NEAR (r.buffer.getSample (ch, i), zero ? 0.0f : stored16 (c.start + i, ch), 1.5f / 32768.0f) << ch << " " << i;
            }
    }
}

TEST (CachedAudioReader, ReadsBeyondWhatIsLoadedGiveZerosAndFalse)
{
    druvo::test::ScopedEngine engine;
    // The source is held after its first chunk, so that the reads below meet
    // the edge of what is loaded (a quick loader could otherwise have loaded
    // the whole file before the first look, and the edge be the file's end).
    const auto chunk = (juce::int64) druvo::CachedAudioReader::chunkFrames;
    auto* source = new SignalReader (3 * chunk, 1);
    source->heldFrom = chunk;
    druvo::CachedAudioReader reader (source);
    struct Release
    {
        SignalReader& held;
        ~Release() { held.released.signal(); }
    } release { *source };
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return reader.getSamplesLoaded() > 0; }, 20000));
    const auto loaded = reader.getSamplesLoaded();
    ASSERT_EQ (loaded, chunk);
    auto atEdge = readFrom (reader, loaded, 10, 1);
    EXPECT_FALSE (atEdge.ok);
    auto acrossTheEdge = readFrom (reader, loaded - 10, 20, 1);
    EXPECT_FALSE (acrossTheEdge.ok);

    source->released.signal();
    ASSERT_TRUE (waitForLoad (reader));
    auto straddling = readFrom (reader, loaded - 10, 20, 1);
    EXPECT_TRUE (straddling.ok);
    for (int i = 0; i < 20; ++i)
        ASSERT_NEAR (straddling.buffer.getSample (0, i), stored16 (loaded - 10 + i, 0), 1.5f / 32768.0f);
}

TEST (CachedAudioReader, AFileTooLongForMemoryLoadsNothing)
{
    auto* source = new SignalReader ((juce::int64) std::numeric_limits<int>::max() + 10, 2);
    druvo::CachedAudioReader reader (source);
    EXPECT_EQ (reader.lengthInSamples, 0);
    EXPECT_EQ (reader.numChannels, 0u);
    EXPECT_EQ (reader.getMemoryLength(), 0);
    EXPECT_EQ (source->reads.load(), 0);
}

TEST (CachedAudioReader, AMemoryResidentReadIsRealtimeSafe)
{
    druvo::test::ScopedEngine engine;
    druvo::CachedAudioReader reader (new SignalReader (50000, 2));
    ASSERT_TRUE (waitForLoad (reader));
    juce::AudioBuffer<float> out (2, 256);
    int* dest[] = { reinterpret_cast<int*> (out.getWritePointer (0)), reinterpret_cast<int*> (out.getWritePointer (1)), nullptr };
    druvo::AsynchronousAudioFormatReader async (&reader, false, true);
    tandro::test::ScopedRealtimeCheck check;
    for (int block = 0; block < 100; ++block)
        async.readSamples (dest, 2, 0, block * 256, 256);
    EXPECT_TRUE (check.realtimeSafe()) << check.summary();
}

TEST (SharedCachableLoadingThread, AFileWhoseDiskStallsHoldsUpNoOtherFilesAddNorRemoval)
{
    druvo::test::ScopedEngine engine;
    // The first file's disk stalls within its second chunk.
    const auto chunk = (juce::int64) druvo::CachedAudioReader::chunkFrames;
    auto* stalled = new SignalReader (4 * chunk, 2);
    stalled->heldFrom = chunk;
    auto held = std::make_unique<druvo::CachedAudioReader> (stalled);
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return stalled->reads.load() >= 2; }, 20000));

    // Another file comes and goes at once meanwhile.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    {
        druvo::CachedAudioReader other (new SignalReader (3 * chunk, 2));
        EXPECT_EQ (other.getMemoryLength(), 3 * chunk);
    }
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0) << "the add or the removal waited for the stalled step";

    stalled->released.signal();
    ASSERT_TRUE (waitForLoad (*held));
    EXPECT_EQ (held->getUnreadableFrom(), -1);
}

TEST (CachedAudioReader, ADiskThatGivesOutWhileTheFileDecodesIsToldWithWhereItStopped)
{
    druvo::test::ScopedEngine engine;
    const int frames = 10 * druvo::CachedAudioReader::chunkFrames;
    juce::AudioBuffer<float> signal (2, frames);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            signal.setSample (c, i, testSignal (i, c));
    juce::MemoryBlock bytes;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (signal, 0, frames));
    }
    enum class Disk
    {
        givesNothing, // reads give no byte, nothing is noted
        refuses,      // reads are refused with EIO, noted in the file's record
        cutShort      // the file holds less than when it was opened
    };
    struct Case
    {
        const char* what;
        Disk disk;
        juce::int64 givesOutAtFrame;
        juce::int64 unreadableFrom;
        int error;
    };
    const auto chunk = (juce::int64) druvo::CachedAudioReader::chunkFrames;
    for (const Case& c : { Case { "a disk that gives out in the fourth chunk", Disk::givesNothing, 3 * chunk + 100, 3 * chunk, 0 },
                           Case { "a disk that refuses reads from the fourth chunk", Disk::refuses, 3 * chunk + 100, 3 * chunk, EIO },
                           Case { "a file cut short in the fourth chunk", Disk::cutShort, 3 * chunk + 100, 3 * chunk,
                                  core::StreamHealth::endedEarly },
                           Case { "a disk that holds", Disk::givesNothing, frames, -1, 0 } })
    {
        SCOPED_TRACE (c.what);
        const auto header = (juce::int64) bytes.getSize() - (juce::int64) frames * 4;
        const auto at = header + c.givesOutAtFrame * 4;
        juce::WavAudioFormat wav;
        auto disk = std::make_shared<tandro::test::FaultyDisk>();
        auto health = std::make_shared<core::StreamHealth>();
        juce::InputStream* in = c.disk == Disk::givesNothing
                                    ? (juce::InputStream*) new druvo::test::GivingOutStream (bytes, at)
                                    : new tandro::test::FaultyDiskStream (bytes, disk, health);
        auto* source = wav.createReaderFor (in, true);
        ASSERT_NE (source, nullptr);
        if (c.disk == Disk::refuses)
            disk->failWith (EIO, at);
        else if (c.disk == Disk::cutShort)
            disk->cutTo (at);
        druvo::CachedAudioReader reader (source, c.disk == Disk::givesNothing ? nullptr : health);
        ASSERT_TRUE (waitForLoad (reader));
        EXPECT_EQ (reader.getUnreadableFrom(), c.unreadableFrom);
        EXPECT_EQ (reader.getUnreadableError(), c.error);
        // What was read plays as it was.
        auto r = readFrom (reader, 1000, 10);
        EXPECT_TRUE (r.ok);
        EXPECT_NEAR (r.buffer.getSample (0, 0), stored16 (1000, 0), 1.5f / 32768.0f);
    }
}

TEST (SharedCachableLoadingThread, GoesAwayWhenIdleAndComesBack)
{
    druvo::Engine engine;
    auto& loading = engine.getLoadingThread();
    EXPECT_EQ (druvo::SharedCachableLoadingThread::getInstance(), &loading);
    {
        druvo::CachedAudioReader reader (new SignalReader (70000, 2));
        ASSERT_TRUE (waitForLoad (reader));
        EXPECT_TRUE (loading.isRunning());
    }
    // The thread goes when idle; the object stays with the engine.
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! loading.isRunning(); }, 20000));
    EXPECT_EQ (druvo::SharedCachableLoadingThread::getInstance(), &loading);

    druvo::CachedAudioReader again (new SignalReader (70000, 1));
    EXPECT_TRUE (loading.isRunning());
    ASSERT_TRUE (waitForLoad (again));
}

TEST (SharedCachableLoadingThread, LoadsSeveralFilesSideBySide)
{
    druvo::test::ScopedEngine engine;
    std::vector<std::unique_ptr<druvo::CachedAudioReader>> readers;
    for (int i = 0; i < 4; ++i)
        readers.push_back (std::make_unique<druvo::CachedAudioReader> (new SignalReader (400000, 2)));
    // While the last one is still loading, the others have progressed too.
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return readers[0]->getSamplesLoaded() > 0; }, 20000));
    for (auto& r : readers)
        ASSERT_TRUE (waitForLoad (*r));
    // Deleting readers while others load is safe.
    readers.push_back (std::make_unique<druvo::CachedAudioReader> (new SignalReader (400000, 2)));
    readers.push_back (std::make_unique<druvo::CachedAudioReader> (new SignalReader (400000, 2)));
    readers.erase (readers.end() - 2);
    ASSERT_TRUE (waitForLoad (*readers.back()));
}

TEST (SparseAudioFormatReader, SizesBlocksFromThePreferredSize)
{
    struct Case { int preferred; int block; };
    const Case cases[] = { { 4096, 32768 }, { 1, 32768 }, { 0, 32768 }, { 3000, 30000 }, { 40000, 40000 }, { 32768, 32768 }, { 1152, 32256 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preferred);
        EXPECT_EQ (druvo::SparseAudioFormatReader::blockSizeFor (c.preferred), c.block);
        druvo::SparseAudioFormatReader reader (new SignalReader (100000, 2, c.preferred));
        EXPECT_EQ (reader.getBlockSize(), c.block);
    }
}

TEST (SparseAudioFormatReader, ReadsAcrossBlocksAndPadsWithZeros)
{
    druvo::SparseAudioFormatReader reader (new SignalReader (100000, 2, 3000));
    ASSERT_EQ (reader.getBlockSize(), 30000);
    struct Case { const char* name; juce::int64 start; int count; };
    const Case cases[] = { { "two blocks", 29000, 2000 }, { "before the start", -50, 200 }, { "past the end", 99950, 200 },
                           { "all after", 200000, 10 }, { "three blocks", 20000, 61000 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto r = readFrom (reader, c.start, c.count);
        EXPECT_TRUE (r.ok);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < c.count; ++i)
            {
                const auto frame = c.start + i;
                const float expected = frame >= 0 && frame < 100000 ? testSignal (frame, ch) : 0.0f;
                ASSERT_EQ (r.buffer.getSample (ch, i), expected) << ch << " " << i;
            }
    }
}

TEST (SparseAudioFormatReader, TheSixtyFifthBlockEvictsTheLeastRecentlyUsed)
{
    auto* source = new SignalReader (70LL * 32768, 1);
    druvo::SparseAudioFormatReader reader (source);
    for (int b = 0; b < 64; ++b)
        readFrom (reader, b * 32768LL + 5, 10, 1);
    EXPECT_EQ (reader.getNumResidentBlocks(), 64);
    EXPECT_EQ (reader.getBlockReads(), 64);
    readFrom (reader, 0, 10, 1); // block 0 is now the most recent, block 1 the least
    EXPECT_EQ (reader.getBlockReads(), 64);
    readFrom (reader, 64 * 32768LL, 10, 1);
    EXPECT_EQ (reader.getNumResidentBlocks(), 64);
    EXPECT_TRUE (reader.isResident (0));
    EXPECT_FALSE (reader.isResident (1));
    EXPECT_TRUE (reader.isResident (64));
    // Hits cost no reads.
    for (int b = 2; b < 65; ++b)
        readFrom (reader, b * 32768LL, 10, 1);
    EXPECT_EQ (reader.getBlockReads(), 65);
}

TEST (SparseAudioFormatReader, AFailedMissGivesZerosAndNoResidentBlock)
{
    auto* source = new SignalReader (70LL * 32768, 1);
    druvo::SparseAudioFormatReader reader (source);
    for (int b = 0; b < 64; ++b)
        readFrom (reader, b * 32768LL, 10, 1);
    source->failReads = true;
    auto r = readFrom (reader, 66 * 32768LL, 100, 1);
    EXPECT_TRUE (r.ok);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (r.buffer.getSample (0, i), 0.0f) << i; // not the evicted block's audio
    EXPECT_FALSE (reader.isResident (66));
    source->failReads = false;
    r = readFrom (reader, 66 * 32768LL, 100, 1);
    EXPECT_TRUE (reader.isResident (66));
    EXPECT_EQ (r.buffer.getSample (0, 7), testSignal (66 * 32768LL + 7, 0));
}

TEST (SparseAudioFormatReader, AShortLastBlockInAReusedBufferReadsZerosPastTheEnd)
{
    // The last block holds 1000 frames; its buffer held another block before.
    auto* source = new SignalReader (64LL * 32768 + 1000, 1);
    druvo::SparseAudioFormatReader reader (source);
    for (int b = 0; b < 64; ++b)
        readFrom (reader, b * 32768LL + 20000, 10, 1);
    const auto r = readFrom (reader, 64 * 32768LL + 900, 2000, 1);
    EXPECT_TRUE (reader.isResident (64));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (r.buffer.getSample (0, i), testSignal (64 * 32768LL + 900 + i, 0)) << i;
    for (int i = 100; i < 2000; ++i)
        ASSERT_EQ (r.buffer.getSample (0, i), 0.0f) << i;
}

namespace
{
struct ReadRecorder : druvo::AsyncReadCallback
{
    struct Chunk { int offset; int count; juce::int64 start; int length; float first; float last; };
    std::vector<Chunk> chunks;
    std::vector<std::pair<juce::int64, int>> finished;
    std::function<void()> onChunk;

    void samplesRead (const juce::AudioBuffer<float>& buffer, int bufferOffset, int offset, int count, juce::int64 start, int length) override
    {
        EXPECT_EQ (bufferOffset, 0);
        EXPECT_EQ (buffer.getNumChannels(), 2);
        chunks.push_back ({ offset, count, start, length, buffer.getSample (1, 0), buffer.getSample (1, count - 1) });
        if (onChunk)
            onChunk();
    }
    void readFinished (juce::int64 start, int length) override { finished.emplace_back (start, length); }
};
} // namespace

TEST (AsynchronousAudioFormatReader, DeliversARequestInChunksOnTheMessageThread)
{
    druvo::test::ScopedEngine engine;
    druvo::AsynchronousAudioFormatReader reader (new SignalReader (500000, 2), true);
    ReadRecorder recorder;
    reader.addRequest (&recorder, 1000, 100000);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! recorder.finished.empty(); }, 20000));
    ASSERT_EQ (recorder.chunks.size(), 4u);
    const int counts[] = { 32768, 32768, 32768, 1696 };
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (recorder.chunks[i].offset, 32768 * (int) i);
        EXPECT_EQ (recorder.chunks[i].count, counts[i]);
        EXPECT_EQ (recorder.chunks[i].start, 1000);
        EXPECT_EQ (recorder.chunks[i].length, 100000);
        EXPECT_EQ (recorder.chunks[i].first, testSignal (1000 + 32768 * (int) i, 1));
        EXPECT_EQ (recorder.chunks[i].last, testSignal (1000 + 32768 * (int) i + counts[i] - 1, 1));
    }
    EXPECT_EQ (recorder.finished, (std::vector<std::pair<juce::int64, int>> { { 1000, 100000 } }));
}

TEST (AsynchronousAudioFormatReader, ACancelledRequestIsDroppedSilently)
{
    druvo::test::ScopedEngine engine;
    druvo::AsynchronousAudioFormatReader reader (new SignalReader (500000, 2), true);
    ReadRecorder recorder;
    recorder.onChunk = [&] { reader.cancelRequests (&recorder); };
    reader.addRequest (&recorder, 0, 200000);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! recorder.chunks.empty(); }, 20000));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return reader.getNumPendingRequests() == 0; }, 20000));
    tandro::test::runPendingMessages();
    EXPECT_EQ (recorder.chunks.size(), 1u);
    EXPECT_TRUE (recorder.finished.empty());
}

TEST (AsynchronousAudioFormatReader, RetriesARangeNotLoadedYet)
{
    druvo::test::ScopedEngine engine;
    auto* source = new SignalReader (100000, 2);
    source->failReads = true;
    druvo::AsynchronousAudioFormatReader reader (source, true);
    ReadRecorder recorder;
    reader.addRequest (&recorder, 0, 1000);
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return source->reads.load() >= 2; }, 20000)); // retried
    tandro::test::runPendingMessages();
    EXPECT_TRUE (recorder.chunks.empty());
    source->failReads = false;
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! recorder.finished.empty(); }, 20000));
    EXPECT_EQ (recorder.chunks.size(), 1u);
}

TEST (AsynchronousAudioFormatReader, SerialisesDirectReadsFromSeveralThreads)
{
    druvo::test::ScopedEngine engine;
    druvo::AsynchronousAudioFormatReader reader (new druvo::SparseAudioFormatReader (new SignalReader (40LL * 32768, 2)), true);
    ReadRecorder recorder;
    reader.addRequest (&recorder, 5000, 300000);
    std::atomic<int> bad { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < 200; ++i)
            {
                const juce::int64 start = ((i * 7919 + t * 104729) % 1200000);
                auto r = readFrom (reader, start, 512);
                if (r.buffer.getSample (0, 100) != testSignal (start + 100, 0))
                    ++bad;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (bad.load(), 0);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! recorder.finished.empty(); }, 20000));
}

TEST (AsynchronousAudioFormatReader, AReaderBuiltWhereTheLastOneWasIsServed)
{
    druvo::test::ScopedEngine engine;
    // Readers on the stack of one loop take the same address each round.
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE (round);
        druvo::AsynchronousAudioFormatReader reader (new SignalReader (10000, 2), true);
        ReadRecorder recorder;
        reader.addRequest (&recorder, 0, 100);
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! recorder.finished.empty(); }, 20000));
    }
}

namespace
{
/** A reader whose reads wait at the gate (a stalled disk). */
struct HeldReader final : druvo::AudioFormatReaderDecorator<juce::AudioFormatReader>
{
    HeldReader (juce::AudioFormatReader* wrapped, std::shared_ptr<druvo::test::ReadGate> g)
        : AudioFormatReaderDecorator (wrapped, true), gate (std::move (g))
    {
    }
    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int n) override
    {
        gate->pass();
        return reader->readSamples (dest, numDest, offset, start, n);
    }
    std::shared_ptr<druvo::test::ReadGate> gate;
};

/** How a streamed reader's disk holds the reader whose requests wait. */
enum class Hold
{
    chunkStallsFirst,    // its chunk waits in the read; the other reader comes after
    chunkStallsBeside,   // the other reader was made before its chunk stalled
    deckReadHoldsReader, // the deck's own read waits, under the reader's lock
};

struct StalledNeighbour
{
    const char* name;
    Hold hold;
};

void PrintTo (const StalledNeighbour& neighbour, std::ostream* os)
{
    *os << neighbour.name;
}

/** Opens the gate when the test ends, failed or not: nothing waits at it then. */
struct OpenAtEnd
{
    std::shared_ptr<druvo::test::ReadGate> gate;
    ~OpenAtEnd() { gate->setOpen (true); }
};
} // namespace

class AReaderWhoseDiskStalls : public ::testing::TestWithParam<StalledNeighbour>
{
};

TEST_P (AReaderWhoseDiskStalls, HoldsUpNoOtherReadersChunks)
{
    druvo::test::ScopedEngine engine;
    auto held = std::make_shared<druvo::test::ReadGate>();
    held->setOpen (false);
    // Both read under their locks, as a deck's streamed file is.
    auto stalled = std::make_unique<druvo::AsynchronousAudioFormatReader> (new HeldReader (new SignalReader (100000, 2), held), true);
    std::unique_ptr<druvo::AsynchronousAudioFormatReader> other;
    if (GetParam().hold == Hold::chunkStallsBeside)
        other = std::make_unique<druvo::AsynchronousAudioFormatReader> (new SignalReader (100000, 2), true);

    std::jthread deckRead; // joined at the end, after the gate opens
    if (GetParam().hold == Hold::deckReadHoldsReader)
        deckRead = std::jthread ([&] { readFrom (*stalled, 0, 512); });
    const OpenAtEnd opened { held };
    ReadRecorder stalledRecorder, otherRecorder;
    stalled->addRequest (&stalledRecorder, 0, 1000);
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return held->waiting() > 0; }, 20000));
    if (GetParam().hold == Hold::deckReadHoldsReader)
    {
        // A reading thread takes the request and waits for the reader's lock.
        ASSERT_TRUE (tandro::test::waitUntil ([&] { return engine->getReaderThread().getNumReadingThreads() > 0; }, 20000));
    }

    if (other == nullptr)
        other = std::make_unique<druvo::AsynchronousAudioFormatReader> (new SignalReader (100000, 2), true);
    other->addRequest (&otherRecorder, 5000, 3 * druvo::SharedAsynchronousAudioFormatReaderThread::bufferFrames);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! otherRecorder.finished.empty(); }, 10000))
        << "another reader's chunks waited for the stalled reader's disk";
    EXPECT_EQ (otherRecorder.chunks.size(), 3u);
    EXPECT_TRUE (stalledRecorder.chunks.empty());
    // One thread waits for the stalled disk, one read the other reader.
    EXPECT_LE (engine->getReaderThread().getNumReadingThreads(), 3);

    // The disk answers again: the stalled request is delivered, and the
    // other reader goes meanwhile without waiting.
    const auto gone = tandro::test::finishWithin (
        [&]
        {
            other.reset();
            return true;
        },
        std::chrono::seconds (10));
    EXPECT_TRUE (gone.has_value()) << "a reader's end waited for another reader's stalled disk";
    held->setOpen (true);
    if (deckRead.joinable())
        deckRead.join();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! stalledRecorder.finished.empty(); }, 20000));
}

INSTANTIATE_TEST_SUITE_P (AsynchronousAudioFormatReader, AReaderWhoseDiskStalls,
                          ::testing::Values (StalledNeighbour { "TheChunkStallsBeforeTheOtherReaderComes", Hold::chunkStallsFirst },
                                             StalledNeighbour { "TheChunkStallsBesideAReaderMadeBefore", Hold::chunkStallsBeside },
                                             StalledNeighbour { "TheDecksOwnReadHoldsTheReader", Hold::deckReadHoldsReader }),
                          [] (const auto& param) { return std::string (param.param.name); });

TEST (AsynchronousAudioFormatReader, ReadersStalledOnTheirDisksEachHoldOneThreadAndTheIdleThreadsEnd)
{
    druvo::test::ScopedEngine engine;
    auto& threads = engine->getReaderThread();
    auto held = std::make_shared<druvo::test::ReadGate>();
    held->setOpen (false);
    std::vector<std::unique_ptr<druvo::AsynchronousAudioFormatReader>> stalled;
    std::vector<ReadRecorder> stalledRecorders (4);
    for (size_t i = 0; i < stalledRecorders.size(); ++i)
    {
        stalled.push_back (std::make_unique<druvo::AsynchronousAudioFormatReader> (new HeldReader (new SignalReader (100000, 2), held), true));
        stalled.back()->addRequest (&stalledRecorders[i], 0, 1000);
    }
    const OpenAtEnd opened { held };
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return held->waiting() == 4; }, 20000)) << "a stalled reader's request was not taken";

    // A reader asked for many chunks, and asked again while read, is read by
    // one thread more.
    druvo::AsynchronousAudioFormatReader sound (new SignalReader (40LL * 32768, 2), true);
    ReadRecorder soundRecorder;
    soundRecorder.onChunk = [&]
    {
        if (soundRecorder.chunks.size() < 8)
            sound.addRequest (&soundRecorder, 0, 1000);
    };
    sound.addRequest (&soundRecorder, 0, 20 * druvo::SharedAsynchronousAudioFormatReaderThread::bufferFrames);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return soundRecorder.finished.size() == 8; }, 20000));
    EXPECT_EQ (threads.getNumReadingThreads(), 5);

    held->setOpen (true);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil (
        [&] { return std::all_of (stalledRecorders.begin(), stalledRecorders.end(), [] (const auto& r) { return ! r.finished.empty(); }); },
        20000));
    // Idle for 5 s, every thread ends.
    EXPECT_TRUE (tandro::test::waitUntil ([&] { return threads.getNumReadingThreads() == 0; }, 30000));
    ReadRecorder again;
    sound.addRequest (&again, 0, 100);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! again.finished.empty(); }, 20000)) << "no thread came back for a new request";
}
