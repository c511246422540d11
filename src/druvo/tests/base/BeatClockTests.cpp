// Beat clocks, quantized actions, the audio cursor, the predictor, the moving
// average and the beat-grid trasher.

#include <druvo/base/druvo_BeatClock.h>
#include <druvo/deck_engine/druvo_BeatGridTrasher.h>
#include <druvo/deck_engine/druvo_Predictor.h>

#include <CaseTable.h>
#include <RealtimeCheck.h>

#include <tracks/tracks_BeatGrid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace druvo;

namespace
{
/** A clock at a fixed position on a straight grid starting at 0. */
struct FixedClock : BeatClock
{
    double tempo = 120.0, positionMs = 0.0;
    bool running = true, reverse = false;

    double msToPreviousBeat (int resolution, double offset) const override
    {
        const double len = beatLengthMs (resolution);
        const double phase = std::fmod (positionMs - offset, len);
        return -phase;
    }
    double msToNextBeat (int resolution, double offset) const override
    {
        const double len = beatLengthMs (resolution);
        const double phase = std::fmod (positionMs - offset, len);
        return phase == 0.0 ? 0.0 : len - phase;
    }
    double msToNearestBeat (int r, double o) const override
    {
        const double p = msToPreviousBeat (r, o), n = msToNextBeat (r, o);
        return -p < n ? p : n;
    }
    double getTempo (bool) const override { return tempo; }
    bool isRunning() const override { return running; }
    bool hasTempoChanged() const override { return false; }
    bool isReverse() const override { return reverse; }
};

struct RecordingTarget : QuantizedActionTarget
{
    std::vector<double> jumps, loops;
    int starts = 0, reverses = 0;
    bool lastReverse = false;
    void executeJump (double ms) override { jumps.push_back (ms); }
    void executeStart() override { ++starts; }
    void activateLoopAt (double ms) override { loops.push_back (ms); }
    void applyReverse (bool r) override { ++reverses; lastReverse = r; }
};

struct Listener : BeatClockListener
{
    int changed = 0, ticks = 0;
    void beatClockChanged (BeatClock&, int) override { ++changed; }
    void beatClockTicked (BeatClock&, int, double, double) override { ++ticks; }
};
} // namespace

TEST (BeatClock, BeatLengthsByResolution)
{
    FixedClock clock;
    clock.tempo = 125.0;
    const struct { int resolution; double ms; } cases[] = {
        { 0, 60.0 }, { 1, 120.0 }, { 2, 240.0 }, { 3, 480.0 }, { 4, 960.0 }, { 5, 1920.0 }, { 6, 7680.0 }, { 7, 480.0 }, { 8, 480.0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_DOUBLE_EQ (clock.beatLengthMs (c.resolution), c.ms);
    }
}

TEST (BeatClock, ListenersAreKeptOnceInOrder)
{
    FixedClock clock;
    Listener a, b;
    clock.addListener (&a);
    clock.addListener (&b);
    clock.addListener (&a);
    clock.notifyChanged (1);
    clock.notifyTick (1, 0.0, 0.0);
    EXPECT_EQ (a.changed, 1);
    EXPECT_EQ (b.changed, 1);
    EXPECT_EQ (a.ticks, 1);
    clock.removeListener (&a);
    clock.notifyChanged (1);
    EXPECT_EQ (a.changed, 1);
    EXPECT_EQ (b.changed, 2);
}

TEST (QuantizedActions, WaitOrFireByTheTimeSinceTheBeat)
{
    // 120 BPM: a beat is 500 ms; an eighth of it is 62.5 ms.
    const struct
    {
        bool reverse;
        double sinceBeatMs;
        bool fires;
        double waitMs;
        double landsAt; // jump target 10000
    } cases[] = {
        { false, 400.0, false, 100.0, 0.0 },
        { false, 30.0, true, 0.0, 10030.0 },
        { true, 30.0, false, 470.0, 0.0 },
        { false, 5.0, true, 0.0, 10005.0 },
        { false, 70.0, false, 430.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        FixedClock clock;
        clock.positionMs = 20000.0 + c.sinceBeatMs;
        RecordingTarget target;
        QuantizedActionSlot slot (target);
        QuantizedWaitTimer timer;
        timer.setRate (44100.0);
        if (c.reverse)
            EXPECT_TRUE (slot.queueReverse (true, tracks::BeatGridBase::oneBeat, 10000.0, 0.0, nullptr));
        else
            EXPECT_TRUE (slot.queueJump (tracks::BeatGridBase::oneBeat, 10000.0, 0.0, nullptr));

        ASSERT_TRUE (slot.takeQueued (timer));
        slot.computeWait (slot.clockFor (clock), timer);
        if (c.fires)
        {
            ASSERT_EQ (target.jumps.size(), 1u);
            EXPECT_NEAR (target.jumps[0], c.landsAt, 1e-9);
            EXPECT_FALSE (slot.isSet());
            EXPECT_FALSE (timer.isActive());
        }
        else
        {
            EXPECT_TRUE (target.jumps.empty());
            EXPECT_EQ (target.reverses, 0);
            EXPECT_TRUE (timer.isActive());
            EXPECT_NEAR (timer.getRemaining(), c.waitMs, 1e-9);
            // The wait runs out inside a block: the action fires there.
            double segment = c.waitMs + 3.0;
            EXPECT_TRUE (timer.consume (segment));
            EXPECT_NEAR (segment, c.waitMs, 1e-9);
            slot.execute();
            EXPECT_EQ (target.jumps.size() + (size_t) target.reverses, 1u);
        }
    }
}

TEST (QuantizedActions, StoppedClockFiresAtOnceWithoutLateness)
{
    FixedClock clock;
    clock.running = false;
    clock.positionMs = 400.0;
    RecordingTarget target;
    QuantizedActionSlot slot (target);
    QuantizedWaitTimer timer;
    timer.setRate (44100.0);
    slot.queueJumpAndStart (tracks::BeatGridBase::oneBeat, 1234.0, 0.0, nullptr);
    slot.takeQueued (timer);
    slot.computeWait (clock, timer);
    ASSERT_EQ (target.jumps.size(), 1u);
    EXPECT_EQ (target.jumps[0], 1234.0);
    EXPECT_EQ (target.starts, 1);
}

TEST (QuantizedActions, QueuingReportsChangesAndReplaces)
{
    RecordingTarget target;
    QuantizedActionSlot slot (target);
    QuantizedWaitTimer timer;
    FixedClock ref;
    EXPECT_TRUE (slot.queueJump (3, 100.0, 0.0, nullptr));
    EXPECT_FALSE (slot.queueJump (3, 100.0, 0.0, nullptr));
    EXPECT_TRUE (slot.queueLoopActivation (3, 200.0, 0.0, &ref));
    ASSERT_TRUE (slot.takeQueued (timer));
    EXPECT_FALSE (slot.takeQueued (timer));
    EXPECT_TRUE (slot.isLoopActivation());
    EXPECT_EQ (&slot.clockFor (ref), &ref);
    slot.execute();
    ASSERT_EQ (target.loops.size(), 1u);
    EXPECT_EQ (target.loops[0], 200.0);
    // Once the audio thread has emptied the slot the same request is a change again.
    EXPECT_TRUE (slot.queueLoopActivation (3, 200.0, 0.0, &ref));
    EXPECT_TRUE (slot.takeQueued (timer));
    EXPECT_TRUE (slot.isSet());
}

TEST (QuantizedActions, TakingARequestDoesNotAllocate)
{
    RecordingTarget target;
    QuantizedActionSlot slot (target);
    QuantizedWaitTimer timer;
    timer.setRate (48000.0);
    FixedClock clock;
    clock.positionMs = 250.0;
    slot.queueJump (3, 0.0, 0.0, nullptr);
    target.jumps.reserve (4);
    tandro::test::ScopedRealtimeCheck check;
    slot.takeQueued (timer);
    slot.computeWait (clock, timer);
    double d = 1000.0;
    timer.consume (d);
    slot.execute();
    EXPECT_TRUE (check.realtimeSafe()) << check.summary();
}

TEST (QuantizedWaitTimer, ConsumeFiresWithinOneFrame)
{
    const struct { double remaining, duration; bool fires; double left, cut; } cases[] = {
        { 10.01, 10.0, true, 0.0, 10.0 },
        { 12.0, 10.0, false, 2.0, 10.0 },
        { 5.0, 10.0, true, 0.0, 5.0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        QuantizedWaitTimer timer;
        timer.setRate (44100.0);
        EXPECT_NEAR (timer.getTolerance(), 0.0227, 1e-4);
        timer.start (c.remaining);
        double d = c.duration;
        EXPECT_EQ (timer.consume (d), c.fires);
        EXPECT_NEAR (timer.getRemaining(), c.left, 1e-9);
        EXPECT_NEAR (d, c.cut, 1e-9);
    }
    QuantizedWaitTimer idle;
    double d = 5.0;
    EXPECT_FALSE (idle.consume (d));
    idle.setRate (0.0);
    EXPECT_EQ (idle.getTolerance(), 0.0);
}

TEST (PlayerAudioCursor, AdvanceCutsTheSegments)
{
    PlayedSegments segments;
    PlayerAudioCursor cursor;
    EXPECT_TRUE (cursor.isEmpty());
    EXPECT_EQ (cursor.advance (10), 0);
    cursor.setSource (&segments);
    segments.get() = { { 1000, 512 }, { 5000, -256 } };
    EXPECT_EQ (cursor.advance (0), 1000);
    EXPECT_EQ (cursor.advance (600), 4912);
    ASSERT_EQ (segments.get().size(), 1u);
    EXPECT_EQ (segments.get()[0], (PlayedSegments::Segment { 4912, -168 }));

    // More than is held: the end of the last segment.
    EXPECT_EQ (cursor.advance (1000), 4744);
    ASSERT_EQ (segments.get().size(), 1u);
    EXPECT_EQ (segments.get()[0], (PlayedSegments::Segment { 4744, 0 }));

    segments.append (4744, 100);
    segments.append (4844, 50);
    segments.append (0, 10);
    EXPECT_EQ (segments.get().size(), 2u);
    EXPECT_EQ (cursor.takeEnd(), 10);
    cursor.reset (77);
    EXPECT_EQ (segments.get()[0], (PlayedSegments::Segment { 77, 0 }));
    EXPECT_FALSE (cursor.isEmpty());
}

TEST (SimplePredictor, HoldsBackLargeJumps)
{
    SimplePredictor p (0.0, 0.1, 0.2);
    p.reset (0.0);
    EXPECT_EQ (p.predict (0.0), 0.0);
    EXPECT_NEAR (p.predict (100.0), 90.0, 0.01);
    const int live = Predictor::liveInstances();
    {
        SimplePredictor q (0.0, 0.1, 0.2);
        EXPECT_EQ (Predictor::liveInstances(), live + 1);
    }
    EXPECT_EQ (Predictor::liveInstances(), live);
}

TEST (MovingAverage, HoldsTheBlocksOfTheWindow)
{
    MovingAverage average (100);
    average.configure (44100.0, 256);
    EXPECT_EQ (average.getWindowFrames(), 4410);
    for (int i = 0; i < 40; ++i)
        average.push (i, 256);
    EXPECT_EQ (average.size(), 18);
    // The mean of the last 18 values 22 ... 39.
    EXPECT_NEAR (average.mean(), (22 + 39) / 2.0, 1e-9);

    average.clear();
    EXPECT_EQ (average.push (0.00005, 256), 0.0);

    // Blocks much smaller than configured: the window still holds, without allocating.
    average.clear();
    tandro::test::ScopedRealtimeCheck check;
    for (int i = 0; i < 10000; ++i)
        average.push (1.0, 1);
    EXPECT_TRUE (check.allocationFree()) << check.summary();
    EXPECT_EQ (average.size(), 4410);
    EXPECT_NEAR (average.mean(), 1.0, 1e-12);
}

TEST (RunningSum, GrowsKeepingItsValues)
{
    RunningSum sum (3);
    for (double x : { 1.0, 2.0, 3.0, 4.0 })
        sum.push (x);
    EXPECT_EQ (sum.sum(), 9.0);
    sum.setCapacity (5);
    sum.push (5.0);
    EXPECT_EQ (sum.size(), 4);
    EXPECT_EQ (sum.sum(), 14.0);
    sum.popOldest();
    EXPECT_EQ (sum.sum(), 12.0);
    sum.clear();
    EXPECT_EQ (sum.sum(), 0.0);
}

namespace
{
struct CountedGrid : tracks::EmptyBeatGrid
{
    explicit CountedGrid (int& deletedCount) : deleted (deletedCount) {}
    ~CountedGrid() override { ++deleted; }
    int& deleted;
};
} // namespace

TEST (BeatGridTrasher, DeletesOnlyUnreferencedGrids)
{
    int deleted = 0;
    auto* a = new CountedGrid (deleted);
    auto* b = new CountedGrid (deleted);
    auto* c = new CountedGrid (deleted);
    a->incReferenceCount();
    {
        BeatGridTrasher trasher;
        trasher.add (a);
        EXPECT_FALSE (trasher.isCollecting());
        trasher.add (b);
        EXPECT_TRUE (trasher.isCollecting());
        c->incReferenceCount();
        trasher.add (c);
        trasher.collect();
        EXPECT_EQ (deleted, 1); // b
        EXPECT_EQ (trasher.getKeptCount(), 2);
        EXPECT_TRUE (trasher.isCollecting());
        c->decReferenceCount();
        trasher.collect();
        EXPECT_EQ (deleted, 2);
        EXPECT_FALSE (trasher.isCollecting());
    }
    // a is still held: its holder deletes it.
    EXPECT_EQ (deleted, 2);
    delete a;
}
