// The deck's transport, cue, seeks, timed offsets, loops, slip, stutter and load.

#include "PlayerTestSupport.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

using druvo::LoopRecord;
using druvo::PlayerAudioProcessor;
using P = druvo::PlayerAudioProcessor;
using druvo::test::DeckFixture;
using druvo::test::makeClickSource;

namespace
{
constexpr double frameMs = 1000.0 / druvo::test::deckRate;
constexpr double transportBlockMs = druvo::test::deckBlock * frameMs;

struct LoadedDeck : DeckFixture
{
    explicit LoadedDeck (double lengthMs = 200000.0, int blockToUse = druvo::test::deckBlock) : DeckFixture (blockToUse)
    {
        loaded = load (makeClickSource (lengthMs), lengthMs);
    }
    void seekAndSettle (double ms)
    {
        deck.requestSeek (ms, true, false, false);
        render();
    }
    bool loaded = false;
};
} // namespace

TEST (PlayerLoad, HandOverAndUnloadFollowTheHandShake)
{
    DeckFixture f;
    auto* source = makeClickSource (3000.0);
    ASSERT_TRUE (f.handOver (source));
    EXPECT_EQ (f.deck.getMediaSource(), source);
    EXPECT_EQ (f.deck.sourceAdopted.load(), 1);
    EXPECT_NEAR (f.deck.getTrackLengthMs(), 3000.0, 0.05);
    f.resetStep (false);

    // A null hand-over while a track is current: after the next block the deck is empty.
    f.deck.loadConfirmed.store (0);
    f.deck.sourceAdopted.store (0);
    f.deck.setPendingMediaSource (nullptr);
    EXPECT_EQ (f.deck.getTrackLengthMs(), 0.0);
    f.render();
    EXPECT_EQ (f.deck.getMediaSource(), nullptr);
    EXPECT_EQ (f.deck.sourceAdopted.load(), 1);
    f.deck.loadConfirmed.store (1);
    delete source;

    // A source taken back before the audio thread adopted it is deleted by the deck processor.
    f.deck.setPendingMediaSource (makeClickSource (1000.0));
    EXPECT_TRUE (f.deck.isLoadPending());
    f.deck.clearPendingMediaSource();
    EXPECT_FALSE (f.deck.isLoadPending());
    f.render();
    EXPECT_EQ (f.deck.getMediaSource(), nullptr);
    EXPECT_EQ (f.realtimeViolations, 0);
}

TEST (PlayerLoad, ResetForLoadStopsRewindsAndClearsTheCue)
{
    LoadedDeck f;
    ASSERT_TRUE (f.loaded);
    f.set (P::cuePointParam, 0.5f);
    f.set (P::reverseModeParam, 1.0f);
    f.seekAndSettle (30000.0);
    f.set (P::playbackStateParam, druvo::playbackValue (P::playing));
    f.renderFrames (4096);
    f.deck.resetForLoad (true, true, true);
    f.render();
    EXPECT_FALSE (f.deck.isPlaying());
    EXPECT_FALSE (f.deck.isReverseParameterSet());
    EXPECT_FLOAT_EQ (f.get (P::cuePointParam), 0.0f);
    EXPECT_FLOAT_EQ (f.get (P::cueStateParam), 0.0f);
    EXPECT_NEAR (f.deck.getElapsedPosition(), 0.0, 0.01);
    EXPECT_EQ (f.deck.getExternalControlMode(), P::relativeMode);
}

TEST (PlayerCue, PressPlayWhileHeldAndRelease)
{
    LoadedDeck f;
    ASSERT_TRUE (f.loaded);
    f.deck.setCuePoint (0.25); // 50 s
    f.set (P::cueStateParam, 0.5f);
    EXPECT_TRUE (f.deck.isCueing());
    EXPECT_EQ (f.deck.getState (P::playbackStateParam, 2), P::stopped);
    f.renderFrames (2048);
    EXPECT_NEAR (f.deck.getElapsedPosition(), 50000.0 + 2048 * frameMs, 1.0);

    f.set (P::playbackStateParam, druvo::playbackValue (P::playing));
    EXPECT_EQ (f.deck.getState (P::playbackStateParam, 2), P::playingFromCue);
    f.set (P::cueStateParam, 0.0f);
    EXPECT_EQ (f.deck.getState (P::playbackStateParam, 2), P::playing);
    EXPECT_EQ (f.deck.getState (P::cueStateParam, 2), P::cueIdle);
    f.renderFrames (1024);
    EXPECT_TRUE (f.deck.isPlaying());
    EXPECT_NEAR (f.deck.getElapsedPosition(), 50000.0 + 3072 * frameMs, 1.0);
    EXPECT_EQ (f.realtimeViolations, 0);
}

TEST (PlayerCue, ReleaseWithoutPlayReturnsToTheCuePointOneSegmentLater)
{
    LoadedDeck f;
    ASSERT_TRUE (f.loaded);
    f.deck.setCuePoint (0.1); // 20 s
    f.set (P::cueStateParam, 0.5f);
    f.renderFrames (4096);
    f.set (P::cueStateParam, 0.0f);
    EXPECT_EQ (f.deck.getState (P::playbackStateParam, 2), P::stopped);
    f.render();
    EXPECT_GT (f.deck.getElapsedPosition(), 20050.0); // deferred: not yet
    f.render();
    EXPECT_NEAR (f.deck.getElapsedPosition(), 20000.0, 0.05);
}

TEST (PlayerCue, AnImmediateStopArmsTheCueAndAStartClearsIt)
{
    LoadedDeck f;
    ASSERT_TRUE (f.loaded);
    f.set (P::playbackStateParam, druvo::playbackValue (P::playing));
    f.render();
    f.set (P::playbackStateParam, druvo::playbackValue (P::stopped));
    EXPECT_EQ (f.deck.getState (P::cueStateParam, 2), P::cueArmed);
    f.set (P::playbackStateParam, druvo::playbackValue (P::playing));
    EXPECT_EQ (f.deck.getState (P::cueStateParam, 2), P::cueIdle);

    f.deck.setCueEnabled (false);
    f.set (P::playbackStateParam, druvo::playbackValue (P::stopped));
    EXPECT_EQ (f.deck.getState (P::cueStateParam, 2), P::cueIdle);
}

TEST (PlayerCue, SetCuePointFromThePosition)
{
    LoadedDeck f;
    ASSERT_TRUE (f.loaded);
    f.seekAndSettle (50000.0);
    f.deck.setCuePoint (-1.0);
    EXPECT_FLOAT_EQ (f.get (P::cuePointParam), 0.25f);

    DeckFixture empty;
    empty.deck.setCuePoint (-1.0);
    EXPECT_FLOAT_EQ (empty.get (P::cuePointParam), 0.0f);
}

TEST (PlayerSeek, TimedOffsetsOfOneKindMergeAndRespectTheBounds)
{
    LoadedDeck f;
    ASSERT_TRUE (f.loaded);
    f.seekAndSettle (10000.0);
    f.deck.pushTimedEvent (100.0, 0, 0);
    f.deck.pushTimedEvent (50.0, 0, 0);
    EXPECT_EQ (f.deck.getQueuedOffsetCount(), 1);
    EXPECT_DOUBLE_EQ (f.deck.getQueuedOffsetSum(), 150.0);
    f.deck.pushTimedEvent (10.0, 0, 1);
    EXPECT_EQ (f.deck.getQueuedOffsetCount(), 2);
    f.render();
    EXPECT_NEAR (f.deck.getElapsedPosition(), 10160.0, 0.05);

    // one that would move before −lead-in is ignored
    f.deck.pushTimedEvent (-20000.0, 0, 0);
    f.render();
    EXPECT_NEAR (f.deck.getElapsedPosition(), 10160.0, 0.05);
}

TEST (PlayerSeek, ASeekEmptiesTheBackQueueFromEitherThread)
{
    {
        SCOPED_TRACE ("message thread");
        LoadedDeck f;
        ASSERT_TRUE (f.loaded);
        f.deck.pushTimedEvent (500.0, 0, 0);
        f.deck.requestSeek (3000.0, true, false, false);
        EXPECT_EQ (f.deck.getQueuedOffsetCount(), 0);
        f.render();
        EXPECT_NEAR (f.deck.getElapsedPosition(), 3000.0, 0.05);
    }
    {
        SCOPED_TRACE ("audio thread");
        LoadedDeck f;
        ASSERT_TRUE (f.loaded);
        struct Hook
        {
            PlayerAudioProcessor* deck;
            bool seek = false;
            static bool fill (void* data, druvo::ControllerState&)
            {
                auto* h = static_cast<Hook*> (data);
                if (h->seek)
                {
                    h->seek = false;
                    h->deck->requestSeek (7000.0, true, false, false); // on the audio thread
                }
                return false;
            }
        } hook { &f.deck };
        f.deck.setPlayerCallback (&Hook::fill, &hook);
        f.deck.pushTimedEvent (500.0, 0, 0);
        hook.seek = true;
        f.render(); // the seek marks the queue; the swap drops the entry
        f.render();
        EXPECT_NEAR (f.deck.getElapsedPosition(), 7000.0, 0.05);
        EXPECT_EQ (f.deck.getQueuedOffsetCount(), 0);
        f.deck.setPlayerCallback (nullptr, nullptr);
        EXPECT_EQ (f.realtimeViolations, 0);
    }
}

TEST (PlayerLoops, AdjustModeAndMinimumLength)
{
    LoadedDeck f;
    ASSERT_TRUE (f.loaded);
    f.seekAndSettle (1000.0);
    LoopRecord loop;
    loop.startMs = 4000.0;
    loop.lengthMs = 1000.0;
    loop.enabled = true;
    f.deck.setLoop (loop);
    f.set (P::playbackStateParam, druvo::playbackValue (P::playing));
    f.render();
    EXPECT_TRUE (f.deck.isOn (P::loopingModeParam));
    EXPECT_EQ (f.deck.setLoopAdjustMode (1), 0); // playing outside the loop
    EXPECT_FLOAT_EQ (f.get (P::loopAdjustModeParam), 0.0f);
    f.deck.requestSeek (4500.0, true, false, true);
    f.render();
    EXPECT_TRUE (f.deck.isInsideLoop());
    EXPECT_EQ (f.deck.setLoopAdjustMode (1), 1);
    EXPECT_FLOAT_EQ (f.get (P::loopAdjustModeParam), 0.5f);

    f.set (P::playbackStateParam, druvo::playbackValue (P::stopped));
    f.render();
    f.deck.adjustLoop (2000.0, 1); // start past the end
    EXPECT_NEAR (f.deck.getLoopRange().start, 4990.0, 1.0e-9);
    EXPECT_NEAR (f.deck.getLoopRange().length, 10.0, 1.0e-9);
}

TEST (PlayerStutter, RefusedWhilePlaying)
{
    LoadedDeck f;
    ASSERT_TRUE (f.loaded);
    f.set (P::playbackStateParam, druvo::playbackValue (P::playing));
    f.render();
    EXPECT_FALSE (f.deck.startStutter (false));
    EXPECT_FALSE (f.deck.isStuttering());
    f.set (P::playbackStateParam, druvo::playbackValue (P::stopped));
    f.render();
    EXPECT_TRUE (f.deck.startStutter (false));
    f.renderFrames (4096);
    EXPECT_TRUE (f.deck.isStuttering());
    f.deck.stopStutter();
    f.render();
    EXPECT_FALSE (f.deck.isStuttering());
    EXPECT_EQ (f.realtimeViolations, 0);
}

TEST (PlayerHold, TheViewMovesAHeldDeck)
{
    LoadedDeck f;
    ASSERT_TRUE (f.loaded);
    f.seekAndSettle (10000.0);
    struct View
    {
        double delta = 0.0;
        static double take (void* data)
        {
            auto* v = static_cast<View*> (data);
            const double d = v->delta;
            v->delta = 0.0;
            return d;
        }
    } view;
    f.deck.setDisplayCallback (&View::take, &view, 1024);
    ASSERT_TRUE (f.deck.beginHold());
    EXPECT_TRUE (f.deck.isHeld());
    view.delta = 200.0;
    for (int i = 0; i < 200; ++i)
        f.render();
    EXPECT_NEAR (f.deck.getElapsedPosition(), 10200.0, 5.0);
    f.deck.endHold();
    f.render();
    EXPECT_FALSE (f.deck.isHeldOrScratching());
    f.deck.setDisplayCallback (nullptr, nullptr, 1024);
    EXPECT_EQ (f.realtimeViolations, 0);
}

TEST (PlayerScratch, AJogWheelScratchesAndReleases)
{
    LoadedDeck f;
    ASSERT_TRUE (f.loaded);
    f.seekAndSettle (10000.0);
    struct Jog
    {
        druvo::ControllerState state;
        static bool fill (void* data, druvo::ControllerState& s)
        {
            s = static_cast<Jog*> (data)->state;
            return true;
        }
    } jog;
    jog.state.mode = druvo::ControllerState::scratchMode;
    jog.state.hasPosition = true;
    f.deck.setPlayerCallback (&Jog::fill, &jog);
    jog.state.touched = true;
    jog.state.moving = true;
    jog.state.speed = 2.0;
    const double start = f.deck.getElapsedPosition();
    for (int i = 0; i < 100; ++i)
    {
        jog.state.positionMs += 2.0 * transportBlockMs;
        jog.state.timestampMs += transportBlockMs;
        f.render();
    }
    EXPECT_TRUE (f.deck.isScratchFollowerRunning());
    EXPECT_TRUE (f.deck.isHeldOrTouched());
    // about twice the time rendered (the speed glides in at the start)
    EXPECT_NEAR (f.deck.getElapsedPosition() - start, 200.0 * transportBlockMs, 20.0 * transportBlockMs);
    jog.state.touched = false;
    jog.state.moving = false;
    jog.state.speed = 0.0;
    f.renderFrames (4096);
    EXPECT_FALSE (f.deck.isScratchFollowerRunning());
    EXPECT_FALSE (f.deck.isPlaying());
    f.deck.setPlayerCallback (nullptr, nullptr);
    EXPECT_EQ (f.realtimeViolations, 0);
}

namespace
{
/** A jog wheel that reports the same state to every block until changed. */
struct JogWheel
{
    druvo::ControllerState state;
    static bool fill (void* data, druvo::ControllerState& s)
    {
        s = static_cast<JogWheel*> (data)->state;
        return true;
    }
};
} // namespace

TEST (PlayerJog, BendModeNudgesTheSpeedOnlyWhileTheWheelTurns)
{
    LoadedDeck f;
    ASSERT_TRUE (f.loaded);
    f.seekAndSettle (10000.0);
    f.set (P::playbackStateParam, druvo::playbackValue (P::playing));
    f.render();
    JogWheel jog;
    jog.state.mode = druvo::ControllerState::bendMode;
    f.deck.setPlayerCallback (&JogWheel::fill, &jog);

    struct Case { double wheelSpeed; float bendState; float pitchBend; };
    const Case cases[] = { { 10.0, 0.5f, 0.75f }, { -5.0, 1.0f, 0.375f }, { 60.0, 0.5f, 1.0f }, { -60.0, 1.0f, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.wheelSpeed);
        jog.state.moving = true;
        jog.state.speed = c.wheelSpeed;
        f.render();
        EXPECT_FLOAT_EQ (f.get (P::bendStateParam), c.bendState);
        EXPECT_FLOAT_EQ (f.get (P::pitchBendParam), c.pitchBend);
        const double before = f.deck.getElapsedPosition();
        for (int i = 0; i < 50; ++i)
            f.render();
        const double advanced = f.deck.getElapsedPosition() - before;
        if (c.wheelSpeed > 0.0)
            EXPECT_GT (advanced, 50.0 * transportBlockMs * 1.001);
        else
            EXPECT_LT (advanced, 50.0 * transportBlockMs * 0.999);

        // The wheel stops: the bend ends and the deck plays at its own speed again.
        jog.state.moving = false;
        jog.state.speed = 0.0;
        f.render();
        EXPECT_FLOAT_EQ (f.get (P::bendStateParam), 0.0f);
        EXPECT_FLOAT_EQ (f.get (P::pitchBendParam), 0.5f);
        for (int i = 0; i < 20; ++i)
            f.render();
        const double settled = f.deck.getElapsedPosition();
        for (int i = 0; i < 50; ++i)
            f.render();
        EXPECT_NEAR (f.deck.getElapsedPosition() - settled, 50.0 * transportBlockMs, 0.01 * transportBlockMs);
    }
    EXPECT_TRUE (f.deck.isPlaying());
    f.deck.setPlayerCallback (nullptr, nullptr);
    EXPECT_EQ (f.realtimeViolations, 0);
}

TEST (PlayerJog, SearchModeMovesThePositionByTheWheelsTravel)
{
    LoadedDeck f;
    ASSERT_TRUE (f.loaded);
    f.seekAndSettle (10000.0); // paused: the wheel searches with the short stutter loop
    JogWheel jog;
    jog.state.mode = druvo::ControllerState::searchMode;
    jog.state.hasPosition = true;
    jog.state.positionMs = 500.0;
    f.deck.setPlayerCallback (&JogWheel::fill, &jog);
    f.render(); // the wheel at rest: the search mode is taken, nothing moves

    EXPECT_EQ (f.deck.getVinylMode(), 1);
    const double start = f.deck.getElapsedPosition();
    jog.state.touched = true;
    jog.state.moving = true;
    jog.state.speed = 1.0;
    for (int i = 0; i < 20; ++i)
    {
        jog.state.positionMs += 100.0;
        jog.state.timestampMs += transportBlockMs;
        f.render();
    }
    EXPECT_TRUE (f.deck.isStuttering());
    // Twenty steps of 100 ms forward, give or take the short stutter loop it plays.
    EXPECT_NEAR (f.deck.getElapsedPosition() - start, 2000.0, 150.0);

    jog.state.touched = false;
    jog.state.moving = false;
    jog.state.speed = 0.0;
    f.render();
    f.render();
    EXPECT_FALSE (f.deck.isStuttering());
    EXPECT_FALSE (f.deck.isPlaying());
    const double released = f.deck.getElapsedPosition();
    f.render();
    EXPECT_NEAR (f.deck.getElapsedPosition(), released, 1.0);
    f.deck.setPlayerCallback (nullptr, nullptr);
    EXPECT_EQ (f.realtimeViolations, 0);
}
