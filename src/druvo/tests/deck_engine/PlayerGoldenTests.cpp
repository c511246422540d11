// Offline renders of a deck playing a click track on a known grid, compared
// with stored references; every block runs under the real-time guard.
// Regenerate the references with TANDRO_UPDATE_GOLDEN=1.

#include "PlayerTestSupport.h"
#include "TestRates.h"

#include <GoldenBuffer.h>

#include <lunet/lunet_Library.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

using druvo::LoopRecord;
using P = druvo::PlayerAudioProcessor;
using druvo::test::DeckFixture;
using druvo::test::makeClickSource;

namespace
{
using druvo::test::testRate;

juce::File golden (const char* name)
{
    return tandro::test::testDataFolder().getChildFile ("golden").getChildFile ("player").getChildFile (name);
}

juce::int64 framesOf (double ms)
{
    return (juce::int64) std::llround (ms * testRate / 1000.0);
}

struct PlayerGolden : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }

    void loadClicks (DeckFixture& f, double lengthMs = 20000.0)
    {
        ASSERT_TRUE (f.load (makeClickSource (lengthMs), lengthMs));
    }

    /** Seeks while stopped, then settles one block there. */
    static void standAt (DeckFixture& f, double ms)
    {
        f.deck.requestSeek (ms, true, false, false);
        f.render();
    }
};
} // namespace

TEST_F (PlayerGolden, AQuantizedJumpLandsAtItsFrameInsideTheBlock)
{
    DeckFixture f (512);
    loadClicks (f);
    // The beat at 2000 ms is 200 frames into the third block from here.
    const double startMs = (framesOf (2000.0) - 200 - 2 * 512) * 1000.0 / testRate;
    standAt (f, startMs);
    f.set (P::playbackStateParam, druvo::playbackValue (P::playing));
    f.deck.seekTo (5000.0, tracks::BeatGridBase::oneBeat, false);
    juce::AudioBuffer<float> out;
    DeckFixture::append (out, f.render());
    EXPECT_FLOAT_EQ (f.get (P::waitQuantizeParam), 1.0f);
    DeckFixture::append (out, f.render());
    EXPECT_FLOAT_EQ (f.get (P::waitQuantizeParam), 1.0f);
    const juce::AudioBuffer<float> third (f.render());
    DeckFixture::append (out, third);
    EXPECT_FLOAT_EQ (f.get (P::waitQuantizeParam), 0.0f);
    DeckFixture::append (out, f.render());

    // Before the split the old stretch plays on; after it, the frames come from 5000 ms.
    const auto before = DeckFixture::sourceFrameAt (third, 190);
    const auto after = DeckFixture::sourceFrameAt (third, 230);
    EXPECT_NEAR (DeckFixture::frameDistance (before, framesOf (2000.0) - 10), 0.0, 6.0);
    EXPECT_NEAR (DeckFixture::frameDistance (after, framesOf (5000.0) + 30), 0.0, 6.0);
    EXPECT_EQ (f.realtimeViolations, 0);
    EXPECT_TRUE (tandro::test::matchesGolden (out, testRate, golden ("quantized_jump.wav")));
}

TEST_F (PlayerGolden, TheBrakeReachesStandstillAfterTheBrakeTime)
{
    DeckFixture f;
    loadClicks (f);
    f.deck.setBrakeTime (500.0);
    EXPECT_EQ (f.deck.getBrakeLength(), 44100);
    standAt (f, 1000.0);
    f.set (P::playbackStateParam, druvo::playbackValue (P::playing));
    juce::AudioBuffer<float> out;
    f.renderFrames (4096, &out);
    f.set (P::playbackStateParam, druvo::playbackValue (P::stopped));
    long long braked = 0;
    long long zeroAt = -1;
    while (braked < 30000)
    {
        DeckFixture::append (out, f.render());
        braked += f.blockFrames;
        if (zeroAt < 0 && std::abs (f.deck.getEffectiveRate()) == 0.0)
        {
            zeroAt = braked;
            EXPECT_TRUE (f.deck.getTransport().isPlaying());
            f.render();
            EXPECT_FALSE (f.deck.getTransport().isPlaying()); // stopped at the next segment
            braked += f.blockFrames;
        }
    }
    EXPECT_GT (zeroAt, 22050 - 256);
    EXPECT_LE (zeroAt, 22050 + 256);
    EXPECT_EQ (f.deck.getState (P::cueStateParam, 2), P::cueArmed);
    EXPECT_EQ (f.realtimeViolations, 0);
    EXPECT_TRUE (tandro::test::matchesGolden (out, testRate, golden ("brake.wav")));
}

TEST_F (PlayerGolden, ASeamlessLoopFoldsThePosition)
{
    DeckFixture f;
    loadClicks (f);
    standAt (f, 6250.0);
    LoopRecord loop;
    loop.startMs = 4000.0;
    loop.lengthMs = 1000.0;
    loop.enabled = true;
    loop.seamless = true;
    loop.foldPeriodMs = 1000.0;
    f.deck.setLoop (loop);
    f.set (P::playbackStateParam, druvo::playbackValue (P::playing));
    juce::AudioBuffer<float> out;
    DeckFixture::append (out, f.render());
    // (the reported position runs 5 frames ahead: the scratch stage's look-ahead)
    EXPECT_NEAR (f.deck.getElapsedPosition(), 4250.0 + 256 * 1000.0 / testRate, 0.15);
    DeckFixture::append (out, f.render()); // past the start's fade-in
    EXPECT_NEAR (DeckFixture::frameDistance (DeckFixture::sourceFrameAt (out, 300), framesOf (4250.0) + 300), 0.0, 6.0);
    EXPECT_TRUE (f.deck.isOn (P::loopingModeParam));
    // and it loops: 1000 ms later it is back at 4250
    f.renderFrames (framesOf (1000.0) - 512, &out);
    EXPECT_NEAR (f.deck.getElapsedPosition(), 4250.0, 0.15);
    EXPECT_EQ (f.realtimeViolations, 0);
    EXPECT_TRUE (tandro::test::matchesGolden (out, testRate, golden ("loop_fold.wav")));
}

TEST_F (PlayerGolden, SlipReturnsToWhereTheTrackWouldBe)
{
    DeckFixture f;
    loadClicks (f);
    standAt (f, 1000.0);
    f.set (P::playbackStateParam, druvo::playbackValue (P::playing));
    f.render();
    LoopRecord loop;
    loop.startMs = 1500.0;
    loop.lengthMs = 500.0;
    loop.enabled = true;
    f.deck.setLoop (loop);
    juce::AudioBuffer<float> out;
    DeckFixture::append (out, f.render());
    EXPECT_TRUE (f.deck.isSlipRunning());
    const double started = f.deck.getElapsedPosition();
    f.renderFrames (framesOf (3000.0), &out);
    EXPECT_LT (f.deck.getElapsedPosition(), 2000.1); // looping
    loop.enabled = false;
    f.deck.setLoop (loop);
    f.render();
    DeckFixture::append (out, f.render());
    EXPECT_FALSE (f.deck.isSlipRunning());
    const double expected = started + 3000.0 + 2 * 256 * 1000.0 / testRate;
    EXPECT_NEAR (f.deck.getElapsedPosition(), expected, 12.0);
    EXPECT_EQ (f.realtimeViolations, 0);
    EXPECT_TRUE (tandro::test::matchesGolden (out, testRate, golden ("slip_return.wav")));
}

TEST_F (PlayerGolden, ReversePlaysBackwards)
{
    DeckFixture f;
    loadClicks (f);
    standAt (f, 3000.0);
    f.set (P::playbackStateParam, druvo::playbackValue (P::playing));
    juce::AudioBuffer<float> out;
    f.renderFrames (8192, &out);
    f.deck.setReverse (true, druvo::resolutionNone);
    f.renderFrames (16384, &out);
    EXPECT_NEAR (f.deck.getElapsedPosition(), 3000.0 + (8192.0 - 16384.0) * 1000.0 / testRate, 60.0);
    const auto a = DeckFixture::sourceFrameAt (out, 20000), b = DeckFixture::sourceFrameAt (out, 21000);
    EXPECT_NEAR (DeckFixture::frameDistance (a, b), 1000.0, 2.0);
    EXPECT_EQ (f.realtimeViolations, 0);
    EXPECT_TRUE (tandro::test::matchesGolden (out, testRate, golden ("reverse.wav")));
}

TEST_F (PlayerGolden, TheEndOfTheTrackStopsAndRewinds)
{
    DeckFixture f;
    loadClicks (f, 2000.0);
    standAt (f, 1900.0);
    f.set (P::playbackStateParam, druvo::playbackValue (P::playing));
    juce::AudioBuffer<float> out;
    f.renderFrames (framesOf (300.0), &out);
    f.render();
    EXPECT_FALSE (f.deck.isPlaying());
    EXPECT_EQ (f.deck.getState (P::cueStateParam, 2), P::cueArmed);
    EXPECT_NEAR (f.deck.getElapsedPosition(), 0.0, 0.05);
    EXPECT_EQ (f.realtimeViolations, 0);
    EXPECT_TRUE (tandro::test::matchesGolden (out, testRate, golden ("end_of_track.wav")));
}

TEST_F (PlayerGolden, KeyLockAtPlusEightPercent)
{
    DeckFixture f;
    loadClicks (f);
    f.set (P::pitchModeParam, 0.5f);
    f.set (P::pitchRangeParam, 2.0f / 6.0f);
    f.deck.setTempo (0.0);
    standAt (f, 1000.0);
    f.set (P::playbackStateParam, druvo::playbackValue (P::playing));
    juce::AudioBuffer<float> out;
    f.renderFrames (framesOf (2000.0), &out);
    EXPECT_FLOAT_EQ (f.get (P::keylockParam), 1.0f);
    EXPECT_NEAR (f.deck.getRate(), 1.08, 1.0e-9);
    EXPECT_NEAR (f.deck.getElapsedPosition(), 1000.0 + 2000.0 * 1.08, 100.0);
    EXPECT_EQ (f.realtimeViolations, 0);
    EXPECT_TRUE (tandro::test::matchesGolden (out, testRate, golden ("key_lock_8.wav")));
}
