// The deck processor's parameters, gain, pitch ranges, pitch fader and sync.

#include "PlayerTestSupport.h"


JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

using druvo::PlayerAudioProcessor;
using P = druvo::PlayerAudioProcessor;
using druvo::test::DeckFixture;
using druvo::test::ParameterLog;

namespace
{
/** A clock with a fixed tempo and beat phase. */
struct FixedTempoClock : druvo::BeatClock
{
    double tempo = 128.0, previous = 0.0, next = 0.0;
    bool running = false;
    double msToPreviousBeat (int, double) const override { return previous; }
    double msToNextBeat (int, double) const override { return next; }
    double msToNearestBeat (int, double) const override { return -previous < next ? previous : next; }
    double getTempo (bool) const override { return tempo; }
    bool isRunning() const override { return running; }
    bool hasTempoChanged() const override { return true; }
};
} // namespace

TEST (PlayerParameters, ANewProcessorHasTheDefaults)
{
    PlayerAudioProcessor deck;
    EXPECT_EQ (deck.getName(), "player");
    ASSERT_EQ (deck.getNumParameters(), 31);
    EXPECT_EQ (deck.getTotalNumInputChannels(), 0);
    EXPECT_EQ (deck.getTotalNumOutputChannels(), 2);

    struct Case { int index; const char* name; float value; };
    const Case cases[] = {
        { P::pitchModeParam, "Pitch Mode", 0.5f },  { P::pitchRangeParam, "Pitch Range", 0.0f },
        { P::pitchValueParam, "Pitch Value", 0.5f }, { P::vinylModeParam, "Vinyl Mode", 0.0f },
        { P::slipModeParam, "Slip Mode", 1.0f },     { P::slipIsRunningParam, "Slip Is Running", 0.0f },
        { P::bpmParam, "BPM", 0.0f },                { P::cueStateParam, "Cue State", 0.0f },
        { P::playbackStateParam, "Playback State", 0.5f }, { P::bendStateParam, "Bend State", 0.0f },
        { P::cuePointParam, "Cue Point", 0.0f },     { P::pitchStateParam, "Pitch State", 0.0f },
        { P::pitchBendParam, "Pitch Bend", 0.5f },   { P::resultantPitchParam, "Resultant Pitch", 0.5f },
        { P::reverseModeParam, "Reverse Mode", 0.0f }, { P::externalControlModeParam, "External Control Mode", 1.0f / 3.0f },
        { P::relativeModeOutOfSyncParam, "Relative Mode Out Of Sync", 0.0f }, { P::keylockParam, "Keylock", 0.0f },
        { P::leadInParam, "Lead In", 0.0f },         { P::leadOutParam, "Lead Out", 0.0f },
        { P::loopingModeParam, "Looping Mode", 0.0f }, { P::externallyControlledParam, "Externally Controlled", 0.0f },
        { P::gainParam, "Gain", 0.12f },             { P::audioPlaybackSettingsParam, "Audio Playback Settings", 0.0f },
        { P::relativeModeWithPosTrackingParam, "Relative Mode With Pos Tracking", 0.0f },
        { P::loopChangedParam, "Loop Changed", 0.0f }, { P::waitQuantizeParam, "Wait Quantize", 0.0f },
        { P::loopAdjustModeParam, "Loop Adjust Mode", 0.0f }, { P::pioneerRestrictionsParam, "Pioneer Restrictions", 0.0f },
        { P::loopInIsCuePointParam, "Loop In Is Cue Point", 0.0f }, { P::loopAdjustingParam, "Loop Adjusting", 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (deck.getParameterName (c.index), c.name);
        EXPECT_FLOAT_EQ (deck.getParameter (c.index), c.value);
    }
    EXPECT_FALSE (deck.isPlaying());
    EXPECT_FALSE (deck.isCueing());
    EXPECT_DOUBLE_EQ (deck.getTempoReference(), 0.5);
    EXPECT_EQ (deck.getPitchRangeIndex(), 0);
    EXPECT_EQ (deck.getExternalControlMode(), P::relativeMode);
    EXPECT_DOUBLE_EQ (deck.getTrackGainDb(), 0.0);
    EXPECT_FALSE (deck.isInsideLoop());
    EXPECT_EQ (deck.loadConfirmed.load(), 1);
    EXPECT_EQ (deck.sourceAdopted.load(), 1);
    EXPECT_TRUE (deck.isOutputChannelStereoPair (0));
    EXPECT_FALSE (deck.isOutputChannelStereoPair (1));
}

TEST (PlayerParameters, EnumerationStatesReadBackExactly)
{
    PlayerAudioProcessor deck;
    for (int steps : { 1, 2, 3, 6, 7 })
        for (int k = 0; k <= steps; ++k)
        {
            SCOPED_TRACE (testing::Message() << k << " of " << steps);
            deck.getParameterTable().setValue (P::loopChangedParam, (float) k / (float) steps);
            EXPECT_EQ (deck.getState (P::loopChangedParam, steps), k);
        }
}

TEST (PlayerParameters, APlaybackStateIsStoredAsItsStepOfThreeAndReadWithinThem)
{
    PlayerAudioProcessor deck;
    for (auto state : { P::playing, P::stopped, P::playingFromCue })
    {
        deck.getParameterTable().setValue (P::playbackStateParam, druvo::playbackValue (state));
        EXPECT_EQ (deck.getPlaybackState(), state);
    }
    EXPECT_EQ (druvo::playbackValue (P::stopped), 0.5f);
    // A control may send any value: it reads as the step it has reached, never
    // a fourth state.
    const struct { float value; P::PlaybackState state; } reads[] = {
        { -0.3f, P::playing }, { 0.49f, P::playing }, { 0.5f, P::stopped }, { 0.99f, P::stopped }, { 1.7f, P::playingFromCue },
    };
    for (const auto& r : reads)
        EXPECT_EQ (druvo::playbackStateOf<P::PlaybackState> (r.value), r.state) << r.value;
}

TEST (PlayerParameters, GainIsStoredAsDecibelsPlusTwelveOverAHundred)
{
    struct Case { double dB; float stored; double readBack; };
    const Case cases[] = { { 20.0, 0.24f, 12.0 }, { 0.0, 0.12f, 0.0 }, { 6.0, 0.18f, 6.0 }, { -30.0, 0.0f, -12.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dB);
        PlayerAudioProcessor deck;
        deck.setTrackGainDb (c.dB);
        EXPECT_FLOAT_EQ (deck.getValue (P::gainParam), c.stored);
        EXPECT_NEAR (deck.getTrackGainDb(), c.readBack, 1.0e-5);
    }
    EXPECT_FLOAT_EQ (PlayerAudioProcessor::normalizeTrackGain (6.0), 0.18f);
}

TEST (PlayerParameters, TheBlockGivesTheTransportTheTrackGain)
{
    struct Case { float gain; float transport; };
    const Case cases[] = { { 0.12f, 1.0f }, { 0.18f, 1.9952623f }, { 0.0f, 0.25118864f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gain);
        DeckFixture f;
        f.set (P::gainParam, c.gain);
        f.render();
        EXPECT_NEAR (f.deck.getTransport().getGain(), c.transport, 1.0e-5);
    }
}

TEST (PlayerParameters, WritesThatOnlyAnnounceOrAreIgnored)
{
    PlayerAudioProcessor deck;
    ParameterLog log (deck);
    deck.setParameter (P::bpmParam, 0.7f);
    EXPECT_FLOAT_EQ (deck.getValue (P::bpmParam), 0.0f);
    ASSERT_EQ (log.count (P::bpmParam), 1);
    EXPECT_FLOAT_EQ (log.changes.back().second, 0.0f);

    deck.setParameter (P::pitchValueParam, 0.9f);
    deck.setParameter (P::resultantPitchParam, 0.9f);
    EXPECT_FLOAT_EQ (deck.getValue (P::pitchValueParam), 0.5f);
    EXPECT_FLOAT_EQ (deck.getValue (P::resultantPitchParam), 0.5f);
    EXPECT_EQ (log.count (P::pitchValueParam) + log.count (P::resultantPitchParam), 0);

    deck.setParameter (P::loopInIsCuePointParam, 1.0f);
    EXPECT_FLOAT_EQ (deck.getValue (P::loopInIsCuePointParam), 1.0f);
    EXPECT_EQ (log.count (P::loopInIsCuePointParam), 1);
    deck.setParameter (P::loopInIsCuePointParam, 1.0f); // equal: nothing
    EXPECT_EQ (log.count (P::loopInIsCuePointParam), 1);
}

TEST (PlayerParameters, RestrictionsMoveTheRangeAndAnnounceThree)
{
    struct Case { int range; int restricted; };
    const Case cases[] = { { 0, 1 }, { 2, 3 }, { 5, 6 }, { 4, 4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.range);
        PlayerAudioProcessor deck;
        deck.setParameter (P::pitchRangeParam, (float) c.range / 6.0f);
        ParameterLog log (deck);
        deck.setParameter (P::pioneerRestrictionsParam, 1.0f);
        EXPECT_EQ (deck.getPitchRangeIndex(), c.restricted);
        EXPECT_EQ (log.count (P::resultantPitchParam), 1);
        EXPECT_EQ (log.count (P::pitchModeParam), 1);
        EXPECT_GE (log.count (P::pitchRangeParam), 1);
        EXPECT_DOUBLE_EQ (deck.getMaxRatio(), 1.0 + PlayerAudioProcessor::pitchRanges[c.restricted]);
    }
    PlayerAudioProcessor deck;
    deck.setParameter (P::pitchModeParam, 1.0f);
    deck.setParameter (P::pioneerRestrictionsParam, 1.0f);
    EXPECT_EQ (deck.getWarpingSource().getWarpMode(), 0); // pitch mode 2 becomes 0
}

TEST (PlayerPitch, FaderGivesTheRatioOfTheRange)
{
    struct Case { int range; double fader; double ratio; };
    const Case cases[] = { { 0, 0.0, 1.04 }, { 0, 1.0, 0.96 }, { 0, 0.5, 1.0 }, { 2, 0.25, 1.04 }, { 6, 0.0, 2.0 }, { 6, 1.0, 0.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.range << " " << c.fader);
        DeckFixture f;
        f.set (P::pitchRangeParam, (float) c.range / 6.0f);
        f.deck.setTempo (c.fader);
        f.render();
        EXPECT_NEAR (f.deck.getRate(), c.ratio, 1.0e-12);
        EXPECT_NEAR (f.deck.getResultantPitch(), c.ratio, 1.0e-12);
    }
}

TEST (PlayerPitch, BendAddsToTheRateButNotToTheResultantPitch)
{
    DeckFixture f;
    f.deck.bend (0.04);
    EXPECT_FLOAT_EQ (f.get (P::bendStateParam), 0.5f);
    EXPECT_FLOAT_EQ (f.get (P::pitchBendParam), 0.52f);
    f.render();
    EXPECT_NEAR (f.deck.getPitchRatio(), 1.04, 1.0e-6);
    EXPECT_DOUBLE_EQ (f.deck.getResultantPitch(), 1.0);
    f.deck.bend (-0.04);
    EXPECT_FLOAT_EQ (f.get (P::bendStateParam), 1.0f);
    EXPECT_FLOAT_EQ (f.get (P::pitchBendParam), 0.48f);
    f.deck.bend (0.0);
    EXPECT_FLOAT_EQ (f.get (P::bendStateParam), 0.0f);
    EXPECT_FLOAT_EQ (f.get (P::pitchBendParam), 0.5f);

    f.set (P::reverseModeParam, 1.0f);
    f.render();
    EXPECT_DOUBLE_EQ (f.deck.getEffectiveRate(), -1.0);
}

TEST (PlayerPitch, ChangingTheRangeKeepsTheDeviationUnclamped)
{
    struct Case { int from; double fader; int to; double expected; };
    const Case cases[] = {
        { 2, 0.25, 4, 0.375 }, { 2, 0.25, 1, 1.0 / 6.0 }, { 2, 0.25, 0, 0.0 }, { 2, 0.0, 0, -0.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.from << " " << c.fader << " → " << c.to);
        PlayerAudioProcessor deck;
        deck.setParameter (P::pitchRangeParam, (float) c.from / 6.0f);
        deck.setTempo (c.fader);
        const double ratio = deck.ratioForFader (c.fader);
        deck.setParameter (P::pitchRangeParam, (float) c.to / 6.0f);
        EXPECT_NEAR (deck.getTempoReference(), c.expected, 1.0e-6);
        EXPECT_NEAR (deck.ratioForFader (deck.getTempoReference()), ratio, 1.0e-6);
    }
}

TEST (PlayerPitch, RangeSelectionAndAllowedSteps)
{
    PlayerAudioProcessor deck;
    EXPECT_EQ (deck.selectPitchRange (1.07), 2);
    EXPECT_EQ (deck.selectPitchRange (2.5), 6);
    EXPECT_EQ (deck.selectPitchRange (1.0), 0);
    EXPECT_EQ (deck.nextAllowedPitchRange (3), 3);
    deck.setParameter (P::pioneerRestrictionsParam, 1.0f);
    EXPECT_EQ (deck.selectPitchRange (1.07), 3);
    EXPECT_TRUE (deck.isPitchRangeAllowed (4));
    EXPECT_FALSE (deck.isPitchRangeAllowed (5));
    EXPECT_FALSE (deck.isPitchModeAllowed (2));
    // current range 1: stepping up from 2 gives 3, down from 0 wraps to 6, up from 5 gives 6
    EXPECT_EQ (deck.nextAllowedPitchRange (2), 3);
    EXPECT_EQ (deck.nextAllowedPitchRange (0), 6);
    EXPECT_EQ (deck.nextAllowedPitchRange (5), 6);
    EXPECT_TRUE (deck.isRatioWithinRange (1));
    EXPECT_FALSE (deck.isRatioWithinRange (0));
}

TEST (PlayerPitch, NudgesStepTheRatioWithinTheRange)
{
    struct Case { int kind; double from; double to; };
    const Case cases[] = { { 5, 1.035, 1.04 }, { 1, 1.0, 1.0001 }, { 3, 1.0, 1.00001 }, { 6, 0.965, 0.96 }, { 2, 1.0, 0.9999 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        PlayerAudioProcessor deck;
        deck.setTempo (deck.faderForRatio (c.from));
        deck.setParameter (P::pitchStateParam, (float) c.kind / 7.0f);
        EXPECT_NEAR (deck.ratioForFader (deck.getTempoReference()), c.to, 1.0e-9);
        EXPECT_EQ (deck.getState (P::pitchStateParam, 7), c.kind);
    }
    PlayerAudioProcessor deck;
    deck.setTempo (0.2);
    deck.setParameter (P::pitchStateParam, 1.0f);
    EXPECT_DOUBLE_EQ (deck.getTempoReference(), 0.5);
    EXPECT_EQ (deck.getState (P::pitchStateParam, 7), 0);
}

TEST (PlayerSync, TempoSyncPicksARangeOrHalvesTheTempo)
{
    struct Case { float bpm; int range; double fader; };
    const Case cases[] = { { 64.0f, 6, 0.0 }, { 60.0f, 6, 1.0 - (128.0 / 60.0 / 2.0) / 2.0 }, { 126.0f, 2, 1.0 - (128.0 / 126.0 - 0.92) / 0.16 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        DeckFixture f;
        auto* source = druvo::test::makeClickSource (10000.0);
        source->setBpm (c.bpm);
        ASSERT_TRUE (f.load (source));
        f.set (P::pitchRangeParam, 2.0f / 6.0f);
        FixedTempoClock clock;
        clock.tempo = 128.0;
        f.deck.syncTo (clock, true, 3, false);
        EXPECT_EQ (f.deck.getPitchRangeIndex(), c.range);
        EXPECT_NEAR (f.deck.getTempoReference(), c.fader, 1.0e-4);
    }
}

TEST (PlayerSync, AStandingFaderLeadsASyncUnlessTheClockWaitsForAResync)
{
    struct Case { bool resync, acknowledged, leads; };
    const Case cases[] = { { false, false, true }, { true, false, false }, { true, true, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.resync << c.acknowledged);
        DeckFixture reference, follower;
        ASSERT_TRUE (reference.load (druvo::test::makeClickSource (30000.0), 30000.0)); // 120 BPM
        auto* source = druvo::test::makeClickSource (30000.0);
        source->setBpm (126.0f);
        ASSERT_TRUE (follower.load (source));
        if (c.resync)
            reference.deck.requestClockResync();
        if (c.acknowledged)
            PlayerAudioProcessor::acknowledgeClockResync (&reference.deck);
        // Blocks without a fader move: the deck still has its tempo.
        for (int i = 0; i < 4; ++i)
        {
            reference.render();
            follower.render();
        }
        EXPECT_EQ (reference.deck.hasTempoChanged(), c.leads);
        follower.deck.syncTo (reference.deck, true, tracks::BeatGridBase::oneBeat, false);
        follower.render();
        EXPECT_NEAR (follower.deck.getTempo (false), c.leads ? 120.0 : 126.0, 0.01);
    }
}

TEST (PlayerSync, ADeckTakesOverTheOtherDecksPlayingState)
{
    DeckFixture a, b;
    ASSERT_TRUE (a.load (druvo::test::makeClickSource (30000.0)));
    ASSERT_TRUE (b.load (druvo::test::makeClickSource (30000.0)));
    b.set (P::pitchRangeParam, 2.0f / 6.0f);
    b.deck.setTempo (0.25);
    b.set (P::pitchModeParam, 0.5f);
    b.deck.requestSeek (12000.0, true, false, false);
    b.set (P::playbackStateParam, druvo::playbackValue (P::playing));
    b.render();
    a.deck.copyStateFrom (b.deck);
    EXPECT_TRUE (a.deck.isPlaying());
    EXPECT_EQ (a.deck.getPitchRangeIndex(), 2);
    EXPECT_DOUBLE_EQ (a.deck.getTempoReference(), 0.25);
    EXPECT_FLOAT_EQ (a.get (P::pitchModeParam), 0.5f);
    a.render();
    EXPECT_NEAR (a.deck.getElapsedPosition(), b.deck.getElapsedPosition(), 10.0);
    EXPECT_EQ (a.realtimeViolations + b.realtimeViolations, 0);
}

TEST (PlayerSync, PhaseSyncMovesToTheOtherClocksBeatPhase)
{
    DeckFixture f;
    ASSERT_TRUE (f.load (druvo::test::makeClickSource (30000.0), 30000.0));
    f.deck.requestSeek (10250.0, true, false, false);
    f.render();
    FixedTempoClock clock;
    clock.tempo = 120.0;
    clock.previous = -100.0; // 100 ms past its beat, both standing
    clock.next = 400.0;
    EXPECT_TRUE (f.deck.syncTo (clock, false, tracks::BeatGridBase::oneBeat, false));
    f.render();
    EXPECT_NEAR (f.deck.getElapsedPosition(), 10100.0, 0.05);
    EXPECT_EQ (f.realtimeViolations, 0);
}
