// The sampler's free-running beat clock.

#include <druvo/session/druvo_SamplerBeatClock.h>

#include <CaseTable.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace druvo;

namespace
{
struct ListenerLog : BeatClockListener
{
    std::vector<int> changes;
    std::vector<double> values;
    void beatClockChanged (BeatClock&, int id) override { changes.push_back (id); }
    void beatClockTicked (BeatClock&, int, double, double) override {}
    void beatClockValue (BeatClock&, double v) override { values.push_back (v); }
};

/** A clock another one can follow: fixed answers. */
struct StubClock : BeatClock
{
    double tempo = 120.0, previous = 0.0;
    bool running = true, changed = true;
    double msToPreviousBeat (int, double) const override { return previous; }
    double msToNextBeat (int, double) const override { return 0.0; }
    double msToNearestBeat (int, double) const override { return 0.0; }
    double getTempo (bool) const override { return tempo; }
    bool isRunning() const override { return running; }
    bool hasTempoChanged() const override { return changed; }
};

void runningAt (SamplerBeatClock& clock, double positionMs, double bpm = 120.0)
{
    clock.setSampleRate (44100.0);
    clock.setTempo (bpm);
    clock.start (positionMs);
}
} // namespace

TEST (SamplerClock, StartsStoppedAt120WithAPositionChange)
{
    SamplerBeatClock clock;
    EXPECT_FALSE (clock.isRunning());
    EXPECT_DOUBLE_EQ (clock.getTempo (false), 120.0);
    EXPECT_DOUBLE_EQ (clock.getCycleLength(), 8000.0);
    EXPECT_DOUBLE_EQ (clock.getBeatLength(), 500.0);
    EXPECT_TRUE (clock.isPositionChangePending());
    EXPECT_TRUE (clock.hasTempoChanged());
}

TEST (SamplerClock, AStoppedClockAnswersZero)
{
    SamplerBeatClock clock;
    clock.setSampleRate (44100.0);
    for (int resolution = 0; resolution <= 8; ++resolution)
        for (double offset : { 0.0, 13.0, -250.0 })
        {
            SCOPED_TRACE (resolution);
            EXPECT_EQ (clock.msToPreviousBeat (resolution, offset), 0.0);
            EXPECT_EQ (clock.msToNextBeat (resolution, offset), 0.0);
            EXPECT_EQ (clock.msToNearestBeat (resolution, offset), 0.0);
        }
}

TEST (SamplerClock, ATempoChangeKeepsThePlaceInTheCycle)
{
    SamplerBeatClock clock;
    runningAt (clock, 4000.0);
    clock.setTempo (60.0);
    EXPECT_DOUBLE_EQ (clock.getPosition(), 8000.0);
    EXPECT_DOUBLE_EQ (clock.getCycleLength(), 16000.0);
    EXPECT_DOUBLE_EQ (clock.getBeatLength(), 1000.0);

    clock.setTempo (0.0);
    EXPECT_EQ (clock.getCycleLength(), 0.0);
    EXPECT_EQ (clock.msToNextBeat (3, 0.0), 0.0);
}

TEST (SamplerClock, BoundariesPerResolution)
{
    // 120 BPM: beat 500 ms, cycle 8000 ms.
    struct Case { double position; int resolution; double offset; double previous, next; };
    const Case cases[] = {
        { 1250.0, 3, 0.0, -250.0, 250.0 },   // between beats 2 and 3
        { 1000.0, 3, 0.0, 0.0, 0.0 },        // on a beat: both 0
        { 1000.0, 3, 100.0, -100.0, 400.0 }, // the offset moves the point back: the next one is a beat on
        { 1250.0, 2, 0.0, -250.0, 250.0 },   // a half-beat point is passed over only strictly
        { 1300.0, 2, 0.0, -50.0, 200.0 },
        { 1300.0, 1, 0.0, -50.0, 75.0 },     // quarter beat 125
        { 1300.0, 0, 0.0, -50.0, 12.5 },     // eighth beat 62.5
        { 1250.0, 4, 0.0, -250.0, 750.0 },   // two beats
        { 2700.0, 5, 0.0, -700.0, 1300.0 },  // bar of 2000 ms
        { 2700.0, 6, 0.0, -2700.0, 5300.0 }, // the cycle
        { 1300.0, 9, 0.0, -300.0, 200.0 },   // above 6: one beat
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SamplerBeatClock clock;
    runningAt (clock, c.position);
        EXPECT_NEAR (clock.msToPreviousBeat (c.resolution, c.offset), c.previous, 1e-9);
        EXPECT_NEAR (clock.msToNextBeat (c.resolution, c.offset), c.next, 1e-9);
    }
}

TEST (SamplerClock, TheNearestPrefersTheNextOnATie)
{
    SamplerBeatClock clock;
    runningAt (clock, 1250.0);
    EXPECT_DOUBLE_EQ (clock.msToNearestBeat (3, 0.0), 250.0);
    SamplerBeatClock early;
    runningAt (early, 1100.0);
    EXPECT_DOUBLE_EQ (early.msToNearestBeat (3, 0.0), -100.0);
}

TEST (SamplerClock, AdvanceWrapsIntoTheCycle)
{
    SamplerBeatClock clock;
    runningAt (clock, 7000.0);
    clock.advance (44100); // 1000 ms: exactly the cycle's end
    EXPECT_EQ (clock.getPosition(), 0.0);
    clock.advance (22050);
    EXPECT_DOUBLE_EQ (clock.getPosition(), 500.0);

    clock.stop();
    clock.advance (22050);
    EXPECT_EQ (clock.getPosition(), 0.0);
}

TEST (SamplerClock, StartAtTheCurrentPlaceRaisesOnlyTheTempoFlag)
{
    SamplerBeatClock clock;
    clock.dispatchPositionChange (0);
    clock.dispatchTempoChange (0.0);
    clock.start (0.0);
    EXPECT_TRUE (clock.isTempoChangePending());
    EXPECT_FALSE (clock.isPositionChangePending());
    EXPECT_FALSE (clock.takeJumpFlag());

    clock.start (100.0);
    EXPECT_TRUE (clock.isPositionChangePending());
    EXPECT_TRUE (clock.takeJumpFlag());
    EXPECT_FALSE (clock.takeJumpFlag());
}

TEST (SamplerClock, FlagsRaisedTwiceNotifyOnce)
{
    SamplerBeatClock clock;
    ListenerLog log;
    clock.addListener (&log);
    clock.setSampleRate (44100.0);
    clock.start (10.0);
    clock.advance (441);
    clock.advance (441);
    clock.dispatchPositionChange (7);
    clock.dispatchPositionChange (7);
    clock.dispatchTempoChange (2.5);
    clock.dispatchTempoChange (2.5);
    EXPECT_EQ (log.changes, std::vector<int> { 7 });
    EXPECT_EQ (log.values, std::vector<double> { 2.5 });
}

TEST (SamplerClock, SyncToFollowsTheOtherClock)
{
    struct Case { int resolution; double otherPrevious; double position; bool jump; double expected; bool result; };
    const Case cases[] = {
        { 6, -1234.0, 0.0, true, 1234.0, true },
        { 6, -1234.0, 0.0, false, 1234.0, false },
        { 5, -300.0, 4100.0, false, 300.0 + 4000.0, false },  // bar index 2 of the cycle
        { 3, -100.0, 1700.0, false, 100.0 + 1500.0, false },  // beat index 3
        { 2, -100.0, 1700.0, true, 1700.0, false },           // other resolutions keep the place
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SamplerBeatClock clock;
    runningAt (clock, c.position);
        clock.takeJumpFlag();
        StubClock other;
        other.tempo = 120.0;
        other.previous = c.otherPrevious;
        EXPECT_EQ (clock.syncTo (other, false, c.resolution, false, c.jump), c.result);
        EXPECT_DOUBLE_EQ (clock.getPosition(), c.expected);
        EXPECT_EQ (clock.takeJumpFlag(), c.result);
    }
}

TEST (SamplerClock, SyncToTempoOnlyAndRunningStates)
{
    SamplerBeatClock clock;
    clock.setSampleRate (44100.0);
    StubClock other;
    other.tempo = 100.0;
    other.previous = -600.0;

    other.changed = false;
    EXPECT_FALSE (clock.syncTo (other, false, 6, false, true));
    EXPECT_DOUBLE_EQ (clock.getTempo (false), 120.0);

    other.changed = true;
    EXPECT_FALSE (clock.syncTo (other, true, 6, false, true));
    EXPECT_DOUBLE_EQ (clock.getTempo (false), 100.0);
    EXPECT_FALSE (clock.isRunning());

    // A stopped clock starts with a running one, at 0, then takes its phase.
    EXPECT_TRUE (clock.syncTo (other, false, 6, false, true));
    EXPECT_TRUE (clock.isRunning());
    EXPECT_DOUBLE_EQ (clock.getPosition(), 600.0);

    // A running clock and a standing one: nothing more than the tempo.
    other.running = false;
    other.tempo = 90.0;
    const double before = clock.getPosition() * (100.0 / 90.0);
    EXPECT_FALSE (clock.syncTo (other, false, 6, false, true));
    EXPECT_DOUBLE_EQ (clock.getTempo (false), 90.0);
    EXPECT_NEAR (clock.getPosition(), before, 1e-9);
}

TEST (SamplerClock, ATempoRequestFromTheMessageThreadWaitsForTheBlock)
{
    SamplerBeatClock clock;
    runningAt (clock, 4000.0);
    std::thread messageThread ([&clock] { clock.requestTempo (60.0); });
    messageThread.join();
    EXPECT_DOUBLE_EQ (clock.getTempo (false), 120.0);
    EXPECT_TRUE (clock.applyTempoRequest());
    EXPECT_DOUBLE_EQ (clock.getTempo (false), 60.0);
    EXPECT_DOUBLE_EQ (clock.getPosition(), 8000.0);
    EXPECT_FALSE (clock.applyTempoRequest());
}

TEST (SamplerClock, TempoRequestsRacingTheAudioThreadNeverTearThePosition)
{
    SamplerBeatClock clock;
    runningAt (clock, 0.0);
    std::atomic<bool> done { false };
    std::thread messageThread ([&] {
        for (int i = 0; i < 2000; ++i)
            clock.requestTempo (i % 2 == 0 ? 60.0 : 180.0);
        done = true;
    });
    int blocks = 0;
    while (! done.load() || blocks < 2000)
    {
        clock.applyTempoRequest();
        clock.advance (256);
        const double p = clock.getPosition(), c = clock.getCycleLength();
        ASSERT_GE (p, 0.0);
        ASSERT_LT (p, c);
        ++blocks;
    }
    messageThread.join();
}
