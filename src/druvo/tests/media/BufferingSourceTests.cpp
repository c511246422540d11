// The read-ahead window of streamed files and its filling threads: the ring,
// the re-seed after a jump, the window following forward and backward play,
// the wait in prepareToPlay, a real-time block path, a disk that refuses
// or holds back its reads, and a window that goes while its read stalls.

#include <druvo/media/druvo_BidirectionalBufferingAudioSource.h>
#include <druvo/media/druvo_AudioFormatReaderDecorator.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/media/druvo_ReversibleAudioSourceAdapter.h>
#include <druvo/media/druvo_SparseAudioFormatReader.h>

#include "ScopedEngine.h"
#include "SourceChainTestSupport.h"

#include <AudioFiles.h>
#include <FaultyDisk.h>
#include <FinishWithin.h>
#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cerrno>
#include <thread>

using druvo::BidirectionalBufferingAudioSource;
using druvo::test::frameValue;
using druvo::test::GatedSource;
using druvo::test::RampReader;
using druvo::test::ReadGate;
using tandro::test::waitUntil;

namespace
{
juce::AudioBuffer<float> readBlock (juce::PositionableAudioSource& source, int n)
{
    juce::AudioBuffer<float> block (2, n);
    block.clear();
    source.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, n));
    return block;
}

::testing::AssertionResult holdsFrames (const juce::AudioBuffer<float>& block, juce::int64 first, int step = 1)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const auto v = frameValue (first + (juce::int64) step * i);
        if (block.getSample (0, i) != v || block.getSample (1, i) != -v)
            return ::testing::AssertionFailure() << "frame " << i << " holds " << block.getSample (0, i) << ", not frame "
                                                 << first + step * i;
    }
    return ::testing::AssertionSuccess();
}

bool isSilent (const juce::AudioBuffer<float>& block)
{
    return block.getMagnitude (0, block.getNumSamples()) == 0.0f;
}

bool waitSettled (BidirectionalBufferingAudioSource& source)
{
    return waitUntil ([&] { return source.isWindowSettled(); }, 20000);
}

/** A 32-bit float WAV file of the ramp (every frame keeps its value). */
juce::MemoryBlock rampWavBytes (int frames)
{
    juce::AudioBuffer<float> ramp (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        ramp.setSample (0, i, frameValue (i));
        ramp.setSample (1, i, -frameValue (i));
    }
    return tandro::test::wavBytes (ramp, 44100.0, 32);
}
} // namespace

TEST (AudioRingBuffer, AppendsPrependsAndDropsAcrossTheWrap)
{
    RampReader reader (100000);
    juce::AudioFormatReaderSource file (&reader, false);
    druvo::AudioRingBuffer ring (2, 10);
    EXPECT_EQ (ring.capacity(), 10);
    ring.append (file, 100, 6);
    ring.commit();
    EXPECT_EQ (ring.count(), 6);

    // Room for 8 more: the 4 oldest frames go, the ring wraps.
    EXPECT_EQ (ring.makeRoomAtEnd (8), 4);
    EXPECT_EQ (ring.count(), 2);
    ring.append (file, 106, 8);
    ring.commit();
    EXPECT_EQ (ring.count(), 10);
    juce::AudioBuffer<float> out (2, 10);
    ring.read (ring.publishedBegin(), 0, 10, out, 0);
    EXPECT_TRUE (holdsFrames (out, 104));

    // Before the window: the newest frames go.
    EXPECT_EQ (ring.makeRoomAtBeginning (3), 3);
    ring.prepend (file, 101, 3);
    ring.commit();
    ring.read (ring.publishedBegin(), 0, 10, out, 0);
    EXPECT_TRUE (holdsFrames (out, 101));

    juce::AudioBuffer<float> wide (3, 4);
    wide.applyGain (0.0f);
    wide.setSample (2, 0, 7.0f);
    ring.read (ring.publishedBegin(), 8, 2, wide, 1);
    EXPECT_EQ (wide.getSample (0, 1), frameValue (109));
    EXPECT_EQ (wide.getSample (0, 2), frameValue (110));
    EXPECT_EQ (wide.getSample (2, 1), 0.0f);
    ring.reset();
    EXPECT_EQ (ring.count(), 0);
}

TEST (BidirectionalBufferingAudioSource, ReSeedsAroundAJumpAndWaitsForIt)
{
    druvo::test::ScopedEngine engine;
    const juce::int64 total = 2000000;
    struct Case
    {
        juce::int64 jump;
        juce::Range<juce::int64> seed;
    };
    const std::vector<Case> cases { { 1000000, { 995904, 1004096 } },
                                    { 1000, { 0, 8192 } },
                                    { total - 100, { total - 100 - 4096, total } } };
    auto* gated = new GatedSource (new RampReader (total));
    BidirectionalBufferingAudioSource source (gated, true, 2, 65536);
    source.prepareToPlay (512, 44100.0);
    EXPECT_GE (source.getBufferedFrames().getLength(), 11025);
    ASSERT_TRUE (waitSettled (source));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.jump);
        gated->setOpen (false);
        gated->takeReads();
        source.setNextReadPosition (c.jump);
        ASSERT_TRUE (waitUntil ([&] { return gated->numReadsAsked() > 0; }));
        // The thread is held in the read: blocks are silent, the position waits.
        for (int b = 0; b < 5; ++b)
            EXPECT_TRUE (isSilent (readBlock (source, 512)));
        EXPECT_EQ (source.getNextReadPosition(), c.jump);
        EXPECT_TRUE (source.getBufferedFrames().isEmpty());

        gated->setOpen (true);
        ASSERT_TRUE (waitUntil ([&] { return source.getBufferedFrames().contains (c.seed); }));
        const auto reads = gated->takeReads();
        ASSERT_FALSE (reads.empty());
        EXPECT_EQ (reads.front(), c.seed);

        const int n = (int) juce::jmin ((juce::int64) 512, total - c.jump);
        EXPECT_TRUE (holdsFrames (readBlock (source, n), c.jump));
        EXPECT_EQ (source.getNextReadPosition(), c.jump + n);
        ASSERT_TRUE (waitSettled (source));
    }

    // At the end of the file the window stops at its length; past it is silence.
    const auto window = source.getBufferedFrames();
    EXPECT_EQ (window.getEnd(), total);
    EXPECT_GE (window.getStart(), total - 65536);
    source.setNextReadPosition (total);
    EXPECT_TRUE (isSilent (readBlock (source, 512)));
    const auto range = source.getBufferedRange();
    EXPECT_NEAR (range.start + range.length, 1.0, 1.0e-12);
}

TEST (BidirectionalBufferingAudioSource, FollowsForwardAndBackwardPlay)
{
    druvo::test::ScopedEngine engine;
    auto* buffering = new BidirectionalBufferingAudioSource (new juce::AudioFormatReaderSource (new RampReader (400000), true), true, 2,
                                                             65536);
    druvo::ReversibleAudioSourceAdapter adapter (buffering, true);
    adapter.setNextReadPosition (200000);
    adapter.prepareToPlay (1024, 44100.0);
    ASSERT_TRUE (waitSettled (*buffering));
    auto window = buffering->getBufferedFrames();
    EXPECT_EQ (window.getStart(), 200000 - 32768);
    EXPECT_EQ (window.getEnd(), 200000 + 32768);

    for (int b = 0; b < 100; ++b)
    {
        ASSERT_TRUE (holdsFrames (readBlock (adapter, 1024), 200000 + 1024 * b)) << b;
        ASSERT_TRUE (waitSettled (*buffering));
    }
    window = buffering->getBufferedFrames();
    EXPECT_GE (window.getEnd(), adapter.getNextReadPosition() + 32768 - 512);

    // Backwards: the window extends behind and drops frames ahead.
    adapter.setReversed (true);
    auto start = buffering->getBufferedFrames().getStart();
    for (int b = 0; b < 200; ++b)
    {
        const auto p = adapter.getNextReadPosition();
        ASSERT_TRUE (holdsFrames (readBlock (adapter, 1024), p - 1, -1)) << b;
        ASSERT_TRUE (waitSettled (*buffering));
        const auto now = buffering->getBufferedFrames().getStart();
        EXPECT_LE (start - now, 8192);
        start = now;
    }
    window = buffering->getBufferedFrames();
    // The window's reference is the buffered source's position, one block above the adapter's.
    EXPECT_LE (window.getStart(), adapter.getNextReadPosition() + 1024 - 32768 + 512);
    EXPECT_GE (window.getStart(), adapter.getNextReadPosition() + 1024 - 32768 - 512);
    EXPECT_LE (window.getLength(), 65536);
}

TEST (BidirectionalBufferingAudioSource, PrepareEndsWhenTheFileCannotGiveMore)
{
    druvo::test::ScopedEngine engine;
    {
        SCOPED_TRACE ("short file");
        BidirectionalBufferingAudioSource source (new juce::AudioFormatReaderSource (new RampReader (1000), true), true, 2, 65536);
        source.prepareToPlay (512, 44100.0);
        EXPECT_EQ (source.getBufferedFrames(), juce::Range<juce::int64> (0, 1000));
        EXPECT_TRUE (holdsFrames (readBlock (source, 512), 0));
    }
    {
        SCOPED_TRACE ("empty file");
        BidirectionalBufferingAudioSource source (new juce::AudioFormatReaderSource (new RampReader (0), true), true, 2, 65536);
        source.prepareToPlay (512, 44100.0);
        EXPECT_TRUE (source.getBufferedFrames().isEmpty());
        EXPECT_TRUE (isSilent (readBlock (source, 512)));
        EXPECT_EQ (source.getNextReadPosition(), 0);
    }
    {
        SCOPED_TRACE ("a file that does not deliver");
        auto* gated = new GatedSource (new RampReader (1000000));
        gated->setOpen (false);
        BidirectionalBufferingAudioSource source (gated, true, 2, 65536);
        const auto before = juce::Time::getMillisecondCounter();
        source.prepareToPlay (512, 44100.0);
        EXPECT_GE (juce::Time::getMillisecondCounter() - before, (juce::uint32) BidirectionalBufferingAudioSource::prepareTimeoutMs - 50);
        EXPECT_TRUE (source.getBufferedFrames().isEmpty());
        gated->setOpen (true);
        ASSERT_TRUE (waitSettled (source));
    }
}

TEST (BidirectionalBufferingAudioSource, EverySourceIsFilledByAThreadOfItsOwn)
{
    druvo::test::ScopedEngine engine;
    auto* thread = druvo::SharedBidirectionalBufferingAudioSourceThread::getInstance();
    ASSERT_NE (thread, nullptr);
    EXPECT_EQ (druvo::SharedBidirectionalBufferingAudioSourceThread::getInstance(), thread);
    ASSERT_TRUE (waitUntil ([&] { return thread->getNumSources() == 0; }));
    {
        BidirectionalBufferingAudioSource a (new juce::AudioFormatReaderSource (new RampReader (300000), true), true, 2, 65536);
        BidirectionalBufferingAudioSource b (new juce::AudioFormatReaderSource (new RampReader (300000), true), true, 2, 65536);
        a.setNextReadPosition (100000);
        a.prepareToPlay (512, 44100.0);
        b.prepareToPlay (512, 44100.0);
        EXPECT_TRUE (waitUntil ([&] { return thread->getNumSources() == 2; }));
        EXPECT_TRUE (a.isFilling());
        EXPECT_TRUE (b.isFilling());
        ASSERT_TRUE (waitSettled (a));
        ASSERT_TRUE (waitSettled (b));
        EXPECT_TRUE (holdsFrames (readBlock (a, 512), 100000));
        EXPECT_TRUE (holdsFrames (readBlock (b, 512), 0));
        a.releaseResources();
        EXPECT_TRUE (waitUntil ([&] { return thread->getNumSources() == 1; }));
        EXPECT_FALSE (a.isFilling());
        EXPECT_TRUE (b.isFilling());
    }
    EXPECT_TRUE (waitUntil ([&] { return thread->getNumSources() == 0; }));
}

TEST (BidirectionalBufferingAudioSource, DeliversBlocksInRealTime)
{
    druvo::test::ScopedEngine engine;
    BidirectionalBufferingAudioSource source (new juce::AudioFormatReaderSource (new RampReader (4000000), true), true, 2, 65536);
    source.prepareToPlay (512, 44100.0);
    juce::AudioBuffer<float> block (2, 512);
    int silent = 0;
    {
        tandro::test::ScopedRealtimeCheck check;
        for (int b = 0; b < 400; ++b)
        {
            if (b == 200)
                source.setNextReadPosition (3000000);
            source.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 512));
            silent += block.getMagnitude (0, 512) == 0.0f ? 1 : 0;
        }
        EXPECT_TRUE (check.realtimeSafe());
    }
    EXPECT_LT (silent, 400);
}

TEST (BidirectionalBufferingAudioSource, ABusyWindowNeverSilencesABlockItHolds)
{
    druvo::test::ScopedEngine engine;
    BidirectionalBufferingAudioSource source (new juce::AudioFormatReaderSource (new RampReader (4000000), true), true, 2, 65536);
    source.prepareToPlay (512, 44100.0);

    // Another thread asks for the window's bookkeeping all the time (as the
    // display of the buffered range does); the audio side never waits for it.
    std::atomic<bool> stop { false };
    std::thread asker ([&] {
        while (! stop.load())
        {
            (void) source.getBufferedFrames();
            (void) source.isWindowSettled();
        }
    });
    juce::int64 position = 0;
    for (int b = 0; b < 2000; ++b)
    {
        if (b == 1000)
        {
            position = 3000000;
            source.setNextReadPosition (position);
        }
        ASSERT_TRUE (waitSettled (source));
        juce::AudioBuffer<float> block (2, 512);
        {
            tandro::test::ScopedRealtimeCheck check;
            source.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 512));
            ASSERT_TRUE (check.realtimeSafe()) << b;
        }
        ASSERT_TRUE (holdsFrames (block, position)) << "block " << b;
        position += 512;
    }
    stop = true;
    asker.join();
}

namespace
{
/** A streamed WAV file (32-bit float, so every frame keeps its ramp value)
    on a disk that fails on demand, under a read-ahead window. */
struct WindowOnFaultyDisk
{
    explicit WindowOnFaultyDisk (int frames)
    {
        bytes = rampWavBytes (frames);
        juce::WavAudioFormat wav;
        auto* reader = wav.createReaderFor (new tandro::test::FaultyDiskStream (bytes, disk, health), true);
        EXPECT_NE (reader, nullptr);
        auto* sparse = new druvo::SparseAudioFormatReader (reader);
        sparse->setStreamHealth (health);
        window = std::make_unique<BidirectionalBufferingAudioSource> (new juce::AudioFormatReaderSource (sparse, true), true, 2, 65536);
        window->setStreamHealth (health);
    }

    ~WindowOnFaultyDisk() { disk->heal(); }

    druvo::test::ScopedEngine engine;
    juce::MemoryBlock bytes;
    std::shared_ptr<tandro::test::FaultyDisk> disk = std::make_shared<tandro::test::FaultyDisk>();
    std::shared_ptr<core::StreamHealth> health = std::make_shared<core::StreamHealth>();
    std::unique_ptr<BidirectionalBufferingAudioSource> window;
};
} // namespace

TEST (BidirectionalBufferingAudioSource, ARefusedReadIsNeverPlayedAndTheWindowRunsDryAtItsLastGoodFrame)
{
    for (const int error : { EIO, ENXIO, ENODEV })
    {
        SCOPED_TRACE (error);
        WindowOnFaultyDisk f (600000);
        auto& window = *f.window;
        window.prepareToPlay (512, 44100.0);
        juce::int64 position = 0;
        for (; position < 100000; position += 512)
        {
            ASSERT_TRUE (waitSettled (window));
            ASSERT_TRUE (holdsFrames (readBlock (window, 512), position));
        }
        ASSERT_TRUE (waitSettled (window));
        const auto held = window.getBufferedFrames().getEnd();
        f.disk->failWith (error);

        // What the window holds plays; then it runs dry, and nothing it
        // plays is the zeros the format reader gave for the refused reads.
        bool dry = false;
        for (int b = 0; b < 400 && ! dry; ++b)
        {
            ASSERT_TRUE (waitUntil ([&] { return window.isWindowSettled() || window.getReadError() != 0; }, 20000));
            const auto block = readBlock (window, 512);
            dry = window.hasRunDry();
            if (! dry)
            {
                ASSERT_TRUE (holdsFrames (block, position)) << "block " << b;
                position += 512;
            }
        }
        ASSERT_TRUE (dry);
        EXPECT_EQ (window.getReadError(), error);
        EXPECT_GE (window.getLastGoodFrame(), held);
        EXPECT_LT (window.getLastGoodFrame(), position + 512);
        EXPECT_GE (window.getLastGoodFrame(), position);
        EXPECT_GT (f.disk->getReads(), 0);

        // The disk comes back: the window fills on from where it ran dry.
        const auto stoppedAt = window.getLastGoodFrame();
        f.disk->heal();
        window.setNextReadPosition (stoppedAt);
        ASSERT_TRUE (waitUntil ([&] { return window.getReadError() == 0 && window.isWindowSettled(); }, 20000));
        EXPECT_TRUE (holdsFrames (readBlock (window, 512), stoppedAt));
        EXPECT_FALSE (window.hasRunDry());
    }
}

TEST (BidirectionalBufferingAudioSource, ADiskThatFailsForAMomentIsCoveredByTheWindow)
{
    WindowOnFaultyDisk f (600000);
    auto& window = *f.window;
    window.prepareToPlay (512, 44100.0);
    bool failed = false;
    for (juce::int64 position = 0; position < 300000; position += 512)
    {
        if (position == 51200)
            f.disk->failWith (EIO);
        // Once a step was refused, the disk comes back before the window ran out.
        if (! failed && window.getReadError() != 0)
        {
            failed = true;
            f.disk->heal();
        }
        ASSERT_TRUE (waitUntil ([&] { return window.isWindowSettled() || (! failed && window.getReadError() != 0); }, 20000)) << position;
        const auto block = readBlock (window, 512);
        ASSERT_FALSE (window.hasRunDry()) << position;
        ASSERT_TRUE (holdsFrames (block, position)) << position;
    }
    EXPECT_TRUE (failed);
    EXPECT_EQ (window.getReadError(), 0);
}

TEST (BidirectionalBufferingAudioSource, AStalledReadHoldsBackItsOwnWindowOnly)
{
    WindowOnFaultyDisk slow (600000);
    BidirectionalBufferingAudioSource other (new juce::AudioFormatReaderSource (new RampReader (4000000), true), true, 2, 65536);
    slow.window->prepareToPlay (512, 44100.0);
    other.prepareToPlay (512, 44100.0);
    ASSERT_TRUE (waitSettled (*slow.window));
    ASSERT_TRUE (waitSettled (other));

    // A jump on the slow disk leaves its window's thread waiting in a read
    // of 5 s; the other window is filled on all the while.
    slow.disk->delayEachRead (5000);
    slow.window->setNextReadPosition (400000);
    ASSERT_TRUE (waitUntil ([&] { return slow.disk->getReadsWaiting() > 0; }, 20000));
    for (juce::int64 position = 0; position < 300000; position += 512)
    {
        ASSERT_TRUE (waitSettled (other)) << position;
        ASSERT_TRUE (holdsFrames (readBlock (other, 512), position));
    }
    EXPECT_GT (slow.disk->getReadsWaiting(), 0);
    EXPECT_FALSE (slow.window->hasRunDry()); // a wait is no failure
    slow.disk->heal();
}

namespace
{
/** A ramp whose reads wait while the gate is shut (a read that does not
    return until the test lets it). */
class HeldSource final : public juce::PositionableAudioSource
{
public:
    explicit HeldSource (std::shared_ptr<ReadGate> g) : gate (std::move (g)), inner (new RampReader (2000000), true) {}
    ~HeldSource() override { gate->gone.store (true); }

    void prepareToPlay (int block, double rate) override { inner.prepareToPlay (block, rate); }
    void releaseResources() override { inner.releaseResources(); }
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        gate->pass();
        inner.getNextAudioBlock (info);
    }
    void setNextReadPosition (juce::int64 p) override { inner.setNextReadPosition (p); }
    juce::int64 getNextReadPosition() const override { return inner.getNextReadPosition(); }
    juce::int64 getTotalLength() const override { return inner.getTotalLength(); }
    bool isLooping() const override { return false; }

private:
    std::shared_ptr<ReadGate> gate;
    juce::AudioFormatReaderSource inner;
};
} // namespace

TEST (BidirectionalBufferingAudioSource, ASourceGoesAtOnceWhileItsReadStallsAndWhatItReadsGoesWhenTheReadReturns)
{
    struct Case
    {
        const char* name;
        bool releasedFirst;
    };
    for (const auto& c : std::vector<Case> { { "destroyed", false }, { "released, then destroyed (an unload)", true } })
    {
        SCOPED_TRACE (c.name);
        druvo::test::ScopedEngine engine;
        auto* registry = druvo::SharedBidirectionalBufferingAudioSourceThread::getInstance();
        ASSERT_NE (registry, nullptr);
        auto gate = std::make_shared<ReadGate>();
        auto ended = std::make_shared<std::atomic<bool>> (false);
        auto source = std::make_unique<BidirectionalBufferingAudioSource> (new HeldSource (gate), true, 2, 65536);
        source->setOnEnd ([ended, gate] { ended->store (gate->gone.load()); });
        source->prepareToPlay (512, 44100.0);
        ASSERT_TRUE (waitSettled (*source));

        // A jump: the filling thread waits in its read until the gate opens.
        gate->setOpen (false);
        source->setNextReadPosition (1500000);
        ASSERT_TRUE (waitUntil ([&] { return gate->waiting() > 0; }));

        const auto gone = tandro::test::finishWithin (
            [&]
            {
                if (c.releasedFirst)
                    source->releaseResources();
                source.reset();
                return true;
            },
            std::chrono::seconds (10));
        ASSERT_TRUE (gone.has_value()) << "the source waited for its stalled read";
        // What the window reads stays until the read has returned.
        EXPECT_FALSE (gate->gone.load());
        EXPECT_FALSE (ended->load());
        EXPECT_GE (registry->getNumRunningThreads(), 1);

        // The read returns: the source goes, then what the window's end gives back.
        gate->setOpen (true);
        EXPECT_TRUE (waitUntil ([&] { return ended->load(); }, 20000));
        EXPECT_TRUE (waitUntil ([&] { return registry->getNumRunningThreads() == 0; }, 20000));
    }
}

namespace
{
struct IgnoredDelivery final : druvo::AsyncReadCallback
{
    void samplesRead (const juce::AudioBuffer<float>&, int, int, int, juce::int64, int) override {}
    void readFinished (juce::int64, int) override {}
};
} // namespace

TEST (BidirectionalBufferingAudioSource, AStreamedFileOnADiskThatNeverAnswersHoldsNeitherItsUnloadNorTheEnginesEnd)
{
    if (druvo::Engine::current() != nullptr)
        GTEST_SKIP() << "an engine runs already";
    struct Case
    {
        const char* name;
        bool engineEnds;
    };
    for (const auto& c : std::vector<Case> { { "the deck unloads", false }, { "the deck unloads, the engine ends", true } })
    {
        SCOPED_TRACE (c.name);
        auto engine = std::make_unique<druvo::Engine>();
        auto* registry = druvo::SharedBidirectionalBufferingAudioSourceThread::getInstance();
        ASSERT_NE (registry, nullptr);

        const auto bytes = rampWavBytes (600000);
        auto disk = std::make_shared<tandro::test::FaultyDisk>();
        auto health = std::make_shared<core::StreamHealth>();
        juce::WavAudioFormat wav;
        auto* formatReader = wav.createReaderFor (new tandro::test::FaultyDiskStream (bytes, disk, health), true);
        ASSERT_NE (formatReader, nullptr);
        auto media = std::make_unique<druvo::MediaSource> (new druvo::ExtendedStreamedAudioFormatReader (formatReader, health), nullptr);
        ASSERT_TRUE (media->isStreamed());
        media->prepareToPlay (512, 44100.0);
        ASSERT_TRUE (waitSettled (*media->getBufferingSource()));

        // Every read from now on waits until the disk heals (ten minutes
        // otherwise): the window's thread jumps into one, and a waveform
        // request waits behind it on the reader thread.
        disk->delayEachRead (10 * 60 * 1000);
        media->getBufferingSource()->setNextReadPosition (400000);
        IgnoredDelivery waveform;
        media->requestAsyncRead (&waveform, 200000, 65536);
        ASSERT_TRUE (waitUntil ([&] { return disk->getReadsWaiting() > 0; }));

        const auto unloaded = tandro::test::finishWithin (
            [&]
            {
                media->releaseResources();
                media.reset();
                return true;
            },
            std::chrono::seconds (10));
        ASSERT_TRUE (unloaded.has_value()) << "the unload waited for the stalled read";
        EXPECT_GT (disk.use_count(), 1); // the file stays open under the read

        if (c.engineEnds)
        {
            const auto before = juce::Time::getMillisecondCounter();
            engine.reset();
            const auto took = juce::Time::getMillisecondCounter() - before;
            EXPECT_LT (took, (juce::uint32) druvo::SharedBidirectionalBufferingAudioSourceThread::endWaitMs + 20000)
                << "the engine's end waited for the stalled read";
            EXPECT_GT (disk.use_count(), 1);
        }

        // The read returns: the reader, its stream and the file go.
        disk->heal();
        EXPECT_TRUE (waitUntil ([&] { return disk.use_count() == 1; }, 20000));
        if (! c.engineEnds)
        {
            EXPECT_TRUE (waitUntil ([&] { return registry->getNumRunningThreads() == 0; }, 20000));
        }
        engine.reset();
    }
}

namespace
{
/** A format reader that counts the readers of its kind still open. */
struct CountedReader final : druvo::AudioFormatReaderDecorator<juce::AudioFormatReader>
{
    CountedReader (juce::AudioFormatReader* wrapped, std::atomic<int>& open)
        : AudioFormatReaderDecorator (wrapped, true), live (open)
    {
        ++live;
    }
    ~CountedReader() override { --live; }
    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int n) override
    {
        return reader->readSamples (dest, numDest, offset, start, n);
    }
    std::atomic<int>& live;
};
} // namespace

TEST (SparseAudioFormatReader, AReaderOpenedAnewAfterARefusedReadClosesTheOneItReplaces)
{
    const auto bytes = rampWavBytes (200000);
    auto disk = std::make_shared<tandro::test::FaultyDisk>();
    auto health = std::make_shared<core::StreamHealth>();
    std::atomic<int> open { 0 };
    const auto openReader = [&]() -> juce::AudioFormatReader*
    {
        juce::WavAudioFormat wav;
        auto* format = wav.createReaderFor (new tandro::test::FaultyDiskStream (bytes, disk, health), true);
        return format != nullptr ? new CountedReader (format, open) : nullptr;
    };
    {
        druvo::SparseAudioFormatReader sparse (openReader());
        sparse.setStreamHealth (health);
        sparse.setReopener (openReader);
        juce::AudioBuffer<float> into (2, 512);
        // The disk fails and comes back again and again (a loose cable).
        const int rounds = 5;
        for (int round = 0; round < rounds; ++round)
        {
            disk->failWith (EIO);
            const auto start = (juce::int64) round * 40000;
            EXPECT_FALSE (sparse.read (&into, 0, 512, start, true, true)) << round;
            disk->heal();
            EXPECT_TRUE (sparse.read (&into, 0, 512, start, true, true)) << round;
            EXPECT_EQ (into.getSample (0, 0), frameValue (start)) << round;
            EXPECT_EQ (open.load(), 1) << "after " << round + 1 << " reopens";
        }
        EXPECT_EQ (sparse.getReopens(), rounds);
    }
    EXPECT_EQ (open.load(), 0);
}
