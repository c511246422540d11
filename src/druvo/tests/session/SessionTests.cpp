// The session graph: input gains and switches, the deck copy, the
// clock-alignment queue, clock order of decks and samplers, the sampler's
// clock states, effect tempo sources, the recorder tap and the
// external-control exchange (with a manager whose lock is held).

#include <druvo/widgets/druvo_Palette.h>
#include <druvo/mixer_panel/druvo_MixerComponent.h>
#include <druvo/session/druvo_PlayerSessionDeck.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>

#include "EngineTestSupport.h"
#include "SessionTestSupport.h"

#include <CaseTable.h>
#include <RealtimeCheck.h>

#include <gtest/gtest.h>

#include <thread>

using namespace druvo;
using druvo::test::ClickDeck;
using druvo::test::ClickSession;
using druvo::test::EngineSettings;
using druvo::test::RecorderSinkDouble;

namespace
{
/** A control-media manager that decodes three frames on a channel in use. */
struct DecodingControlMedia : FakeControlMediaManager
{
    DecodingControlMedia() : FakeControlMediaManager (nullptr) {}
    bool areChannelsSwapped() override { return false; }
    int getChannelState (int) override { return 0; }
    bool isChannelInUse (int) override { return true; }
    void decodeFrames (ControlFrames& result, int channel, const juce::AudioBuffer<float>&) override
    {
        result.frames.clear();
        for (int i = 0; i < 3; ++i)
        {
            druvo::ControlFrame frame;
            frame.positionMs = 100.0 * (channel + 1) + i;
            frame.speed = 1.0;
            result.frames.push_back (frame);
        }
        result.framesPresent = true;
    }
};

struct SessionFixture : ::testing::Test
{
    explicit SessionFixture (double r = 44100.0, int b = 256) : rate (r), blockSize (b)
    {
        s.session.setControlMediaManager (&controlMedia);
        s.session.prepareToPlay (rate, blockSize);
    }
    ~SessionFixture() override { s.session.releaseResources(); }

    void render (int blocks = 1)
    {
        for (int i = 0; i < blocks; ++i)
        {
            block.clear();
            s.session.processBlock (block, midi);
        }
    }

    double rate;
    int blockSize;
    EngineSettings settings;
    FakeControlMediaManager controlMedia { nullptr };
    ClickSession s { &settings.manager };
    juce::AudioBuffer<float> block { 12, blockSize };
    juce::MidiBuffer midi;
};

struct FiveMsBlocks : SessionFixture
{
    FiveMsBlocks() : SessionFixture (48000.0, 240) {}
};

void countCallback (void* argument) { ++*static_cast<int*> (argument); }
} // namespace

TEST_F (SessionFixture, InputPreampsAreDecibelsClampedToMinus40To60)
{
    struct Case { int32_t id; int input; int dB; int level; float gain; };
    const Case cases[] = {
        { SettingIds::inputPreampLeft, 0, 6, 6, 1.9953f },
        { SettingIds::inputPreampLeft, 0, 70, 60, 1000.0f },
        { SettingIds::inputPreampRight, 1, -50, -40, 0.01f },
        { SettingIds::inputPreampAux, 2, 0, 0, 1.0f },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        settings.setInt (c.id, c.dB);
        EXPECT_EQ (s.session.getInputLevelDb (c.input), c.level);
        EXPECT_NEAR (s.session.getInputGain (c.input), c.gain, c.gain * 1e-4f);
    }

    // The gain reaches the left input pair in the next block.
    settings.setInt (SettingIds::inputPreampLeft, 6);
    s.session.getMixer().setInputMode (1, 1);
    s.session.getMixer().setInputMode (1, 2);
    for (int i = 0; i < 4; ++i)
    {
        for (int c = 0; c < 12; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.1f, blockSize);
        s.session.processBlock (block, midi);
    }
    EXPECT_NEAR (s.session.getInputMeter (SessionAudioProcessor::leftInput).getLevel (0), 0.19953f, 2e-3f);
}

TEST_F (SessionFixture, InputLevelSwitchesTheRiaaFilterAndIgnoresOtherValues)
{
    settings.setInt (SettingIds::inputLevelLeft, 1);
    EXPECT_TRUE (s.session.isRiaaOn (0));
    settings.setInt (SettingIds::inputLevelLeft, 2);
    EXPECT_TRUE (s.session.isRiaaOn (0));
    settings.setInt (SettingIds::inputLevelLeft, 0);
    EXPECT_FALSE (s.session.isRiaaOn (0));
}

TEST_F (SessionFixture, ChannelsInDeckModeSkipTheirPhonoPreamps)
{
    // The fake control-media manager is in place; both input pairs would be
    // RIAA-filtered were they line inputs.
    settings.setInt (SettingIds::inputLevelLeft, 1);
    settings.setInt (SettingIds::inputLevelRight, 1);
    const auto feed = [this] { // long enough for the meters to settle
        for (int i = 0; i < 400; ++i)
        {
            for (int c = 0; c < 12; ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.1f, blockSize);
            s.session.processBlock (block, midi);
        }
    };
    struct Case { int mode; bool preampRuns; };
    const Case cases[] = { { 0, false }, { 1, true }, { 0, false } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        s.session.getMixer().setInputMode (c.mode, 1);
        s.session.getMixer().setInputMode (c.mode, 2);
        feed();
        for (auto input : { SessionAudioProcessor::leftInput, SessionAudioProcessor::rightInput })
        {
            const float level = s.session.getInputMeter (input).getLevel (0);
            if (c.preampRuns)
                EXPECT_GT (std::abs (level - 0.1f), 0.01f) << "input " << (int) input;
            else
                EXPECT_NEAR (level, 0.1f, 2e-3f) << "input " << (int) input;
        }
    }
}

TEST_F (SessionFixture, DeckSwitchesCrossTheInputsAndColourTheMeters)
{
    EXPECT_TRUE (s.session.areInputsCrossed()); // neither "Left Deck controls A" nor "Right Deck controls B"
    settings.setBool (SettingIds::leftDeckControlsA, true);
    EXPECT_FALSE (s.session.areInputsCrossed());
    settings.setBool (SettingIds::controlDeckLeft, true);
    EXPECT_EQ (inputMeterColour (s.session.getInputMeterTint (0)), Palette::yellow());
    settings.setBool (SettingIds::leftDeckControlsA, false);
    settings.setBool (SettingIds::leftDeckControlsB, true);
    EXPECT_EQ (inputMeterColour (s.session.getInputMeterTint (0)), Palette::redOrange());
    settings.setBool (SettingIds::leftDeckControlsB, false);
    EXPECT_EQ (inputMeterColour (s.session.getInputMeterTint (0)), Palette::orange());
    EXPECT_EQ (inputMeterColour (s.session.getInputMeterTint (1)), Palette::redOrange());

    settings.setBool (SettingIds::automaticModeSwitching, true);
    EXPECT_TRUE (s.a->modeSwitches.first);
    EXPECT_TRUE (s.b->modeSwitches.second);
}

TEST_F (SessionFixture, ADeckCopyTakesTwoBlocks)
{
    s.b->setTempo (130.0);
    s.b->play (true);
    render (4);
    s.session.requestDeckCopy (true, true);
    render (1);
    EXPECT_EQ (s.a->copies, 1);
    EXPECT_TRUE (s.a->isPlaying());
    EXPECT_EQ (s.a->getTempo (false), 130.0);
    EXPECT_EQ (s.a->seeks, 0);
    EXPECT_EQ (s.session.getPendingDeckCopy(), 2);

    const double bBefore = s.b->getElapsedPosition();
    render (1);
    EXPECT_EQ (s.a->seeks, 1);
    EXPECT_NEAR (s.a->getElapsedPosition(), bBefore + 256 * 1000.0 / 44100.0, 1e-9); // sought to B's place, then one block played
    EXPECT_EQ (s.session.getPendingDeckCopy(), 0);

    // The other way, and a cancel between the two steps.
    s.session.requestDeckCopy (true, false);
    render (1);
    EXPECT_EQ (s.b->copies, 1);
    s.session.requestDeckCopy (false, false);
    render (1);
    EXPECT_EQ (s.b->seeks, 0);
}

TEST_F (SessionFixture, AlignmentRequestsForOnePairMergeAndRunOnce)
{
    int calls = 0;
    auto& clockA = s.a->getBeatClock();
    auto& clockB = s.b->getBeatClock();
    s.session.queueClockAlignment (&clockA, &clockB, true, 6, &countCallback, &calls);
    s.session.queueClockAlignment (&clockA, &clockB, false, 5, &countCallback, &calls);
    EXPECT_EQ (s.session.getQueuedAlignmentCount(), 1);
    render (1);
    EXPECT_EQ (s.a->alignments, 1);
    EXPECT_EQ (s.a->gridAdoptions, 1);
    EXPECT_FALSE (s.a->lastAlignmentTempoOnly);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (s.session.getQueuedAlignmentCount(), 0);
    render (1);
    EXPECT_EQ (s.a->alignments, 1);

    // Two tempo-only requests stay tempo-only; a sampler target asks for the deck tempo.
    s.b->setTempo (100.0);
    s.session.queueClockAlignment (&clockA, &clockB, true, 6, nullptr, nullptr);
    s.session.queueClockAlignment (&clockA, &clockB, true, 6, nullptr, nullptr);
    auto& samplerClock = s.session.getSampler (0)->getClock();
    s.session.queueClockAlignment (&samplerClock, &clockB, true, 6, nullptr, nullptr);
    render (1);
    EXPECT_TRUE (s.a->lastAlignmentTempoOnly);
    EXPECT_EQ (samplerClock.getTempo (false), 100.0);
    EXPECT_EQ (s.a->baseTempoCalls, 1);
    EXPECT_EQ (s.a->baseTempo, 0.0); // the sampler's clock is stopped
}

TEST_F (SessionFixture, AMessageThreadQueueingAgainstTheAudioThreadLosesNothing)
{
    std::atomic<bool> done { false };
    std::atomic<int> calls { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> b (12, blockSize);
        juce::MidiBuffer m;
        while (! done.load())
        {
            b.clear();
            s.session.processBlock (b, m);
        }
    });
    auto& clockA = s.a->getBeatClock();
    auto& samplerClock = s.session.getSampler (1)->getClock();
    for (int i = 0; i < 500; ++i)
    {
        s.session.queueClockAlignment (i % 2 == 0 ? &clockA : &samplerClock, &s.b->getBeatClock(), true, 6,
                                       [] (void* c) { static_cast<std::atomic<int>*> (c)->fetch_add (1); }, &calls);
        s.session.requestDeckTempoFromSampler (i % 2);
        if (i % 50 == 0)
            std::this_thread::yield();
    }
    EXPECT_TRUE (tandro::test::waitUntil ([&] { return s.session.getQueuedAlignmentCount() == 0; }));
    done = true;
    audio.join();
    render (1);
    EXPECT_GT (calls.load(), 0);
    EXPECT_LE (calls.load(), 500);
}

TEST_F (FiveMsBlocks, ASamplerReportsItsPhaseAgainstTheFollowedDeck)
{
    auto& sampler = *s.session.getSampler (0);
    s.a->play (true);
    render (2);
    sampler.setClockRunning (true, true); // waits for deck A, then takes its phase
    render (2);
    EXPECT_EQ (sampler.getClockState(), SamplerAudioProcessor::clockInPhase);
    EXPECT_NEAR (sampler.getClock().getPosition(), s.a->getElapsedPosition(), 1e-6);

    struct Case { double offMs; int state; };
    const Case cases[] = { { 14.9, SamplerAudioProcessor::clockInPhase }, { 15.0, SamplerAudioProcessor::clockOutOfPhase },
                           { -14.9, SamplerAudioProcessor::clockInPhase }, { 0.0, SamplerAudioProcessor::clockInPhase } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        sampler.getClock().start (s.a->getElapsedPosition() + c.offMs);
        render (1);
        EXPECT_EQ (sampler.getClockState(), c.state);
    }

    s.a->play (false);
    render (1);
    EXPECT_EQ (sampler.getClockState(), SamplerAudioProcessor::clockFollowedStands);

    // Stopped while running: the next block gives the clock the deck's tempo.
    s.a->setTempo (90.0);
    sampler.setClockRunning (false, false);
    EXPECT_EQ (sampler.getClockState(), SamplerAudioProcessor::clockStopped);
    render (1);
    EXPECT_EQ (sampler.getClock().getTempo (false), 90.0);
}

TEST_F (SessionFixture, ADeckWaitingOnItsSamplersClockRendersFirst)
{
    auto& sampler = *s.session.getSampler (0);
    sampler.setClockRunning (true, false);
    s.a->pendingActionClock = &sampler.getClock();
    render (1);
    EXPECT_EQ (sampler.getFollowedClock(), nullptr);
    s.a->pendingActionClock = nullptr;
    render (1);
    EXPECT_EQ (sampler.getFollowedClock(), &s.a->getBeatClock());
}

TEST_F (SessionFixture, AnAutomaticEffectTempoSourceFollowsTheLoudestClock)
{
    s.session.setFxTempoSource (0, -1);
    s.session.setFxTempoSource (1, 3);
    render (1);
    EXPECT_EQ (s.session.getFxTempoClock (0), &s.a->getBeatClock()); // all silent: deck A
    EXPECT_EQ (s.session.getFxTempoClock (1), &s.session.getSampler (1)->getClock());

    s.b->play (true);
    render (1);
    EXPECT_EQ (s.session.getFxTempoClock (0), &s.b->getBeatClock());
    s.a->play (true);
    render (1);
    EXPECT_EQ (s.session.getFxTempoClock (0), &s.a->getBeatClock()); // a tie goes to the first
    s.session.getMixer().getMuting (1)->setMuted (true);
    render (1);
    EXPECT_EQ (s.session.getFxTempoClock (0), &s.b->getBeatClock());
}

TEST_F (SessionFixture, TheRecorderGetsTwelveChannelsInItsOrder)
{
    RecorderSinkDouble sink (4 * blockSize);
    s.session.setRecorderTap (&sink);
    s.a->play (true);
    for (int c = 0; c < 12; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.01f * (float) (c + 1), blockSize);
    s.session.processBlock (block, midi);
    ASSERT_EQ (sink.calls, 1);
    EXPECT_EQ (sink.lastInputs, 12);
    EXPECT_EQ (sink.lastOutputs, 12);
    const int order[10] = { 4, 5, 6, 7, 2, 3, 8, 9, 10, 11 };
    const auto& mix = s.session.getMixerBuffer();
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (sink.pointers[(size_t) i], mix.getReadPointer (order[i]));
    }
    EXPECT_EQ (sink.pointers[10], s.session.getAuxiliaryCopy().getReadPointer (0));
    EXPECT_EQ (sink.pointers[11], s.session.getAuxiliaryCopy().getReadPointer (1));
    // The auxiliary input as it came in (unit gain, no RIAA).
    EXPECT_FLOAT_EQ (sink.taken.getSample (10, 100), 0.05f);
    EXPECT_FLOAT_EQ (sink.taken.getSample (11, 100), 0.06f);

    sink.recording = false;
    render (1);
    EXPECT_EQ (sink.calls, 1);
    s.session.setRecorderTap (nullptr);
}

TEST_F (SessionFixture, ControlFramesReachTheDecksAndAHeldManagerLockGivesTheEmptyFrame)
{
    DecodingControlMedia media;
    SessionAudioProcessor& session = s.session;
    session.setControlMediaManager (&media);
    render (1);
    EXPECT_EQ (s.a->lastFrameCount, 3);
    EXPECT_TRUE (s.a->lastFramesPresent);
    EXPECT_EQ (s.a->lastFrame.positionMs, 100.0); // deck A takes channel 0: not swapped
    EXPECT_EQ (s.b->lastFrame.positionMs, 200.0);

    std::atomic<bool> held { false }, release { false };
    std::thread holder ([&] {
        const juce::ScopedLock sl (media.getLock());
        held = true;
        while (! release.load())
            std::this_thread::yield();
    });
    while (! held.load())
        std::this_thread::yield();
    {
        tandro::test::ScopedRealtimeCheck check;
        block.clear();
        session.processBlock (block, midi);
        EXPECT_EQ (check.lockWaits(), 0);
    }
    release = true;
    holder.join();
    for (auto* deck : { s.a, s.b })
    {
        EXPECT_EQ (deck->lastFrameCount, 1);
        EXPECT_FALSE (deck->lastFramesPresent);
        EXPECT_EQ (deck->lastFrame.positionMs, 0.0);
    }
    session.setControlMediaManager (&controlMedia);
}

TEST_F (SessionFixture, TheFakeManagerGivesEveryDeckTheSingleEmptyFrame)
{
    render (1);
    for (auto* deck : { s.a, s.b })
    {
        EXPECT_EQ (deck->lastFrameCount, 1);
        EXPECT_FALSE (deck->lastFramesPresent);
    }
}

TEST (SessionRegistry, TheAccessorsReachTheRunningSession)
{
    EngineSettings settings;
    {
        ClickSession s (&settings.manager);
        EXPECT_EQ (Session::previewer(), &s.session.getPreviewer());
        EXPECT_EQ (Session::mixerProcessor(), &s.session.getMixer());
        EXPECT_EQ (Session::routingConfig(), &s.session.getOutputRouter());
        EXPECT_EQ (Session::deckProcessorAt (1), s.b);
        EXPECT_EQ (Session::samplerAt (0), s.session.getSampler (0));
        EXPECT_EQ (Session::fxSlotAt (1), s.session.getFxSlot (1));
        EXPECT_EQ (Session::fxSlotCount(), 2);
        EXPECT_EQ (s.session.getMixer().getSideEffect (1), s.session.getFxSlot (0));
        EXPECT_EQ (s.session.getFxTempoSource (0), 0);
        EXPECT_EQ (s.session.getFxTempoSource (1), 1);
    }
    EXPECT_EQ (Session::previewer(), nullptr);
}

TEST (SessionWithPlayers, RealDecksRenderInTheGraphAndCopyTheirState)
{
    EngineSettings settings;
    FakeControlMediaManager controlMedia { nullptr };
    SessionAudioProcessor session (PlayerSessionDeck::createFactory(), &settings.manager);
    session.setControlMediaManager (&controlMedia);
    session.prepareToPlay (44100.0, 256);
    auto* a = dynamic_cast<PlayerSessionDeck*> (session.getDeck (0));
    auto* b = dynamic_cast<PlayerSessionDeck*> (session.getDeck (1));
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (Session::deckProcessorAt (0), a);

    // Empty decks render silence (below the effects' denormal guard); the
    // deck copy reaches the real processors.
    b->getPlayer().setBaseTempo (128.0);
    session.requestDeckCopy (true, true);
    juce::AudioBuffer<float> block (12, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 20; ++i)
    {
        block.clear();
        session.processBlock (block, midi);
        for (int c = 0; c < block.getNumChannels(); ++c)
            ASSERT_LT (block.getMagnitude (c, 0, block.getNumSamples()), 1.0e-6f) << "block " << i << ", channel " << c;
    }
    EXPECT_FALSE (a->isPlaying());
    session.releaseResources();
}
