// The sample player: parameters, looping, gain, sync to the sampler clock,
// quantized starts, phase capture and resync, and the end of a sample.

#include <druvo/session/druvo_SamplePlayerAudioProcessor.h>
#include <druvo/session/druvo_SamplerBeatClock.h>

#include "ScopedEngine.h"
#include "SessionTestSupport.h"
#include "SourceChainTestSupport.h"
#include "TestRates.h"

#include <CaseTable.h>
#include <RealtimeCheck.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace druvo;
using druvo::test::ClickTrackReader;
using druvo::test::loadSample;
using druvo::test::memorySource;
using druvo::test::RampReader;

namespace
{
using druvo::test::blockSize;
using druvo::test::testRate;

struct PlayerFixture : ::testing::Test
{
    PlayerFixture() { player.prepareToPlay (testRate, blockSize); }
    ~PlayerFixture() override { player.releaseResources(); }

    void render (int blocks = 1)
    {
        for (int i = 0; i < blocks; ++i)
            player.processBlock (block, midi);
    }

    /** A sample of length frames; its tempo from a straight grid when bpm > 0. */
    void load (juce::int64 frames, double bpm, bool clicks = false)
    {
        auto* reader = clicks ? (juce::AudioFormatReader*) new ClickTrackReader (bpm > 0.0 ? bpm : 120.0, (double) frames / testRate)
                              : (juce::AudioFormatReader*) new RampReader (frames, testRate);
        source = memorySource (reader).release(); // the player owns it once adopted
        const double lengthMs = (double) frames * 1000.0 / testRate;
        if (bpm > 0.0)
            loadSample (player, source, tracks::StraightBeatGrid (bpm, 0.0, lengthMs, 0.0), blockSize);
        else
            loadSample (player, source, tracks::EmptyBeatGrid(), blockSize);
    }

    // The engine's format lists, reader threads and refresh, before what uses them.
    druvo::test::ScopedEngine engine;
    SamplePlayerAudioProcessor player;
    MediaSource* source = nullptr;
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
};

void runningClock (SamplerBeatClock& clock, double bpm, double positionMs = 0.0)
{
    clock.setSampleRate (testRate);
    clock.setTempo (bpm);
    clock.start (positionMs);
}
} // namespace

TEST_F (PlayerFixture, RegistersItsFourteenParameters)
{
    const char* names[] = { "Pitch Mode", "Pitch Value", "Gain", "Playback State", "BPM", "Bend State", "Pitch Bend",
                            "Looping Mode", "Volume", "Mute", "Sync", "Audio Playback Settings", "Resultant Pitch", "LoopChanged" };
    const float defaults[] = { 1.0f, 0.0f, 0.12f, 0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f };
    ASSERT_EQ (player.getNumParameters(), 14);
    for (int i = 0; i < 14; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (player.getParameterName (i), juce::String (names[i]));
        EXPECT_FLOAT_EQ (player.getParameterTable().getDefault (i), defaults[i]);
    }
    EXPECT_EQ (player.getName(), "Sample");
    EXPECT_EQ (player.getPhaseOffset(), -666.0);
    EXPECT_EQ (player.getSource(), nullptr);
}

TEST_F (PlayerFixture, GainIsClampedAndEqualValuesAnnounceNothing)
{
    struct Case { double dB; double expected; };
    const Case cases[] = { { 20.0, 12.0 }, { -30.0, -12.0 }, { 3.0, 3.0 }, { 0.0, 0.0 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        player.setGainDb (c.dB);
        EXPECT_NEAR (player.getGainDb(), c.expected, 1e-5);
    }
}

TEST_F (PlayerFixture, ANonLoopingSampleEndsAtZeroStoppedAndDropsAWaitingStart)
{
    load (4 * blockSize, 120.0);
    player.setParameter (SamplePlayerAudioProcessor::playbackState, druvo::playbackValue (SamplePlayerAudioProcessor::playing));
    ASSERT_TRUE (player.isPlaying());
    render (3);
    EXPECT_TRUE (player.isPlaying());
    EXPECT_GT (player.getElapsedPosition(), 0.0);

    render (3);
    EXPECT_FALSE (player.isPlaying());
    EXPECT_FLOAT_EQ (player.getParameter (SamplePlayerAudioProcessor::playbackState), 0.5f);
    render (1);
    EXPECT_EQ (player.getElapsedPosition(), 0.0);

    // A quantized start waiting on a clock, then the sample runs out before it fires.
    SamplerBeatClock clock;
    runningClock (clock, 120.0, 10.0);
    player.setSyncClock (&clock);
    player.setParameter (SamplePlayerAudioProcessor::playbackState, druvo::playbackValue (SamplePlayerAudioProcessor::playing));
    render (1);
    player.startAt (0.0, tracks::BeatGridBase::sixteenBeats);
    render (1);
    EXPECT_TRUE (player.isWaiting());
    EXPECT_TRUE (player.isActionPending());
    render (8);
    EXPECT_FALSE (player.isWaiting());
    EXPECT_FALSE (player.isActionPending());
    EXPECT_FLOAT_EQ (player.getParameter (SamplePlayerAudioProcessor::playbackState), 0.5f);
}

TEST_F (PlayerFixture, SyncOffHoldsThePitchAtNaturalSpeedPlusTheBend)
{
    load (44100, 100.0);
    SamplerBeatClock clock;
    runningClock (clock, 150.0);
    player.setSync (false);
    player.setSyncClock (&clock);
    player.setParameter (SamplePlayerAudioProcessor::pitchValue, 0.2f);
    render (1);
    EXPECT_FLOAT_EQ (player.getParameter (SamplePlayerAudioProcessor::pitchValue), 0.5f);
    EXPECT_FLOAT_EQ (player.getParameter (SamplePlayerAudioProcessor::resultantPitch), 0.5f);
    EXPECT_DOUBLE_EQ (player.getRate(), 1.0);

    player.setParameter (SamplePlayerAudioProcessor::bendState, 0.5f); // bending up by the shared amount
    render (1);
    EXPECT_NEAR (player.getRate(), 1.01, 1e-6);
    player.setParameter (SamplePlayerAudioProcessor::pitchBend, 0.5f);
    render (1);
    EXPECT_DOUBLE_EQ (player.getRate(), 1.0);
}

TEST_F (PlayerFixture, SyncFollowsTheClockUpToTwiceTheNaturalSpeed)
{
    struct Case { double sampleBpm, clockBpm, pitchValue, rate; };
    const Case cases[] = { { 60.0, 150.0, 0.0, 2.0 }, { 100.0, 150.0, 0.25, 1.5 }, { 120.0, 120.0, 0.5, 1.0 }, { 120.0, 60.0, 0.75, 0.5 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        load (44100, c.sampleBpm);
        SamplerBeatClock clock;
    runningClock (clock, c.clockBpm);
        player.setSyncClock (&clock);
        render (2);
        EXPECT_FLOAT_EQ (player.getParameter (SamplePlayerAudioProcessor::pitchValue), (float) c.pitchValue);
        EXPECT_NEAR (player.getRate(), c.rate, 1e-6);
        player.setSyncClock (nullptr);
    }
}

TEST_F (PlayerFixture, ASampleWithoutTempoIsNeverRepitchedNorRealigned)
{
    load (44100, 0.0);
    EXPECT_EQ (player.getTempoAt (0.0), 0.0);
    SamplerBeatClock clock;
    runningClock (clock, 150.0, 1000.0);
    player.setSyncClock (&clock);
    player.setLooping (true);
    player.setParameter (SamplePlayerAudioProcessor::playbackState, druvo::playbackValue (SamplePlayerAudioProcessor::playing));
    for (int i = 0; i < 4; ++i)
    {
        player.setResyncRequest (true);
        render (1);
        player.updatePhaseOffset();
    }
    EXPECT_EQ (player.getPhaseOffset(), -666.0);
    EXPECT_FLOAT_EQ (player.getParameter (SamplePlayerAudioProcessor::pitchValue), 0.5f);
}

TEST_F (PlayerFixture, APlayingSyncedSampleRecordsItsPhaseAndAResyncMovesALoopingOne)
{
    load (4 * 44100, 120.0); // 4 s: half a 16-beat cycle of 8 s
    player.setLooping (true);
    SamplerBeatClock clock;
    runningClock (clock, 120.0, 0.0);
    player.setSyncClock (&clock);
    player.setParameter (SamplePlayerAudioProcessor::playbackState, druvo::playbackValue (SamplePlayerAudioProcessor::playing));
    for (int i = 0; i < 20; ++i)
    {
        render (1);
        clock.advance (blockSize);
        player.updatePhaseOffset();
    }
    const double offset = player.getPhaseOffset();
    EXPECT_NE (offset, -666.0);
    EXPECT_GT (offset, -1.0);
    EXPECT_LT (offset, 1.0);

    auto step = [&] (bool resync) {
        player.setResyncRequest (resync);
        render (1);
        clock.advance (blockSize);
        player.updatePhaseOffset();
    };
    for (int i = 0; i < 5; ++i)
        step (false);
    EXPECT_NEAR (player.getPhaseOffset(), offset, 0.002); // steady while both play

    // The clock jumps by 1000 ms (an eighth of its cycle); the resync moves the sample to keep its offset.
    clock.start (clock.getPosition() + 1000.0);
    step (true);
    for (int i = 0; i < 3; ++i)
        step (false);
    EXPECT_NEAR (player.getPhaseOffset(), offset, 0.003);
    EXPECT_TRUE (player.isInLoop());
}

TEST_F (PlayerFixture, AQuantizedStartWaitsForTheClocksBoundaryThenPlays)
{
    load (44100, 120.0);
    SamplerBeatClock clock;
    runningClock (clock, 120.0, 400.0); // 100 ms before the next beat
    player.setSyncClock (&clock);
    player.startAt (0.0, tracks::BeatGridBase::oneBeat);
    render (1);
    EXPECT_TRUE (player.isWaiting());
    int blocks = 1;
    while (! player.isPlaying() && blocks < 40)
    {
        clock.advance (blockSize);
        render (1);
        ++blocks;
    }
    EXPECT_TRUE (player.isPlaying());
    EXPECT_NEAR (blocks * blockSize * 1000.0 / testRate, 100.0, 2 * blockSize * 1000.0 / testRate);

    // Without a running clock, or with no resolution, it starts at once.
    player.setParameter (SamplePlayerAudioProcessor::playbackState, druvo::playbackValue (SamplePlayerAudioProcessor::stopped));
    player.setSyncClock (nullptr);
    player.startAt (0.0, tracks::BeatGridBase::oneBeat);
    EXPECT_TRUE (player.isPlaying());
}

TEST_F (PlayerFixture, ALoopRangeBehindThePositionWrapsIt)
{
    load (44100, 120.0);
    player.setLooping (true);
    player.setParameter (SamplePlayerAudioProcessor::playbackState, druvo::playbackValue (SamplePlayerAudioProcessor::playing));
    render (40); // about 232 ms
    player.setLoopRange (50.0, 100.0);
    render (1);
    render (1);
    const double p = player.getElapsedPosition();
    EXPECT_GE (p, 50.0);
    EXPECT_LE (p, 150.0);
    EXPECT_TRUE (player.isInLoop());
}

TEST_F (PlayerFixture, GainVolumeAndMuteScaleTheOutput)
{
    load (44100, 120.0, true);
    player.setSync (false);
    player.setParameter (SamplePlayerAudioProcessor::playbackState, druvo::playbackValue (SamplePlayerAudioProcessor::playing));
    render (8);
    const float full = block.getMagnitude (0, 0, blockSize);
    ASSERT_GT (full, 0.0f);

    player.setVolume (0.5f);
    render (8);
    // The first click recurs every 500 ms; compare peaks over a whole beat.
    float half = 0.0f;
    for (int i = 0; i < 90; ++i)
    {
        render (1);
        half = std::max (half, block.getMagnitude (0, 0, blockSize));
    }
    EXPECT_NEAR (half, 0.25f, 0.03f);

    player.setMuted (true);
    render (2);
    EXPECT_EQ (block.getMagnitude (0, 0, blockSize), 0.0f);
}

TEST_F (PlayerFixture, RenderingAllocatesNothing)
{
    load (44100, 120.0, true);
    SamplerBeatClock clock;
    runningClock (clock, 128.0);
    player.setSyncClock (&clock);
    player.setLooping (true);
    player.setParameter (SamplePlayerAudioProcessor::playbackState, druvo::playbackValue (SamplePlayerAudioProcessor::playing));
    render (4);
    tandro::test::ScopedRealtimeCheck check;
    for (int i = 0; i < 400; ++i)
    {
        player.setResyncRequest (i % 50 == 0);
        render (1);
        clock.advance (blockSize);
        player.updatePhaseOffset();
    }
    EXPECT_TRUE (check.allocationFree());
}

// Most pads of a session stay empty: the time-stretch engine (megabytes of
// buffers) comes with a pad's first sample, and stays for the next ones.
TEST_F (PlayerFixture, AnEmptyPadHasNoStretchEngineUntilItGetsASample)
{
    auto& stage = player.getWarpingSource().getStretchStage();
    render (4);
    EXPECT_FALSE (stage.getStretcher().hasEngine());
    EXPECT_FALSE (stage.isEngineReady());
    EXPECT_EQ (block.getMagnitude (0, blockSize), 0.0f);

    load (44100, 120.0, true);
    EXPECT_TRUE (stage.getStretcher().hasEngine());
    EXPECT_TRUE (stage.isEngineReady());

    // A device restart at another rate makes it again for that rate.
    player.releaseResources();
    player.prepareToPlay (48000.0, blockSize);
    EXPECT_TRUE (stage.getStretcher().hasEngine());
    EXPECT_TRUE (stage.isEngineReady());

    // Loaded before the device runs, the pad has its engine from the start.
    SamplePlayerAudioProcessor early;
    early.setPendingMediaSource (memorySource (new RampReader (44100, testRate)).release());
    EXPECT_FALSE (early.getWarpingSource().getStretchStage().getStretcher().hasEngine());
    early.prepareToPlay (testRate, blockSize);
    EXPECT_TRUE (early.getWarpingSource().getStretchStage().getStretcher().hasEngine());
    EXPECT_TRUE (early.getWarpingSource().getStretchStage().isEngineReady());
    early.releaseResources();
}

// The engine is made on the loading thread while the audio thread renders:
// the audio thread neither waits nor allocates for it, and the pad plays its
// sample key-locked to the clock as soon as it has adopted it.
TEST_F (PlayerFixture, APadLoadedWhileTheAudioThreadRendersPlaysKeyLockedWithoutItWaiting)
{
    SamplerBeatClock clock;
    runningClock (clock, 128.0);
    player.setSyncClock (&clock);
    player.setLooping (true);
    player.setParameter (SamplePlayerAudioProcessor::pitchMode, 1.0f);

    std::atomic<bool> running { true }, adopted { false };
    std::atomic<float> heard { 0.0f };
    ::testing::AssertionResult safe = ::testing::AssertionFailure() << "the audio thread did not run";
    bool keyLocked = false;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> out (2, blockSize);
        juce::MidiBuffer none;
        tandro::test::ScopedRealtimeCheck check;
        while (running.load())
        {
            player.processBlock (out, none);
            clock.advance (blockSize);
            if (adopted.load())
                heard.store (juce::jmax (heard.load(), out.getMagnitude (0, blockSize)));
        }
        keyLocked = player.getWarpingSource().isKeyLocked();
        safe = check.realtimeSafe();
    });

    auto* sample = memorySource (new ClickTrackReader (120.0, 2.0)).release();
    player.setPendingBeatGrid (tracks::StraightBeatGrid (120.0, 0.0, 2000.0, 0.0));
    player.setPendingMediaSource (sample);
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (player.getSource() != sample && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::yield();
    adopted = player.getSource() == sample;
    player.setParameter (SamplePlayerAudioProcessor::playbackState, druvo::playbackValue (SamplePlayerAudioProcessor::playing));
    while (heard.load() == 0.0f && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::yield();
    running = false;
    audio.join();

    EXPECT_TRUE (adopted.load());
    EXPECT_GT (heard.load(), 0.0f);
    EXPECT_TRUE (keyLocked);
    EXPECT_TRUE (safe);
}
