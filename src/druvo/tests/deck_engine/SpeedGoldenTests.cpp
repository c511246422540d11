// Golden renders of the whole speed chain (media, warping source, transport)
// at several speeds in each warp mode, backwards, while scratching and with
// the transport's fades. Every render runs under the real-time guard.

#include <druvo/deck_engine/druvo_ReversibleAudioTransportSource.h>
#include <druvo/deck_engine/druvo_WarpingAudioSource.h>

#include "SpeedTestSources.h"
#include "TestRates.h"

#include <CaseTable.h>
#include <GoldenBuffer.h>
#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <lunet/lunet_Library.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace druvo;
using druvo::test::SignalSource;

namespace
{
using druvo::test::testRate;
constexpr int blockFrames = 256;
constexpr int renderFrames = 4096;

SignalSource music()
{
    return SignalSource (10000000, [] (juce::int64 f, int c) {
        const double t = (double) f / testRate;
        const double twoPi = 2.0 * juce::MathConstants<double>::pi;
        return (float) (0.4 * std::sin (twoPi * 220.0 * t) + 0.2 * std::sin (twoPi * (c == 0 ? 1234.0 : 987.0) * t)
                        + 0.1 * std::sin (twoPi * 3.0 * t));
    });
}

enum class SpeedAction { none, scratchToStandstill, startWithFade, stopWithFade };

struct SpeedCase
{
    const char* name;
    int mode;
    double speed;
    SpeedAction action;
};

/** One block of the chain with the cursor attached for its duration. */
void renderBlock (ReversibleAudioTransportSource& transport, WarpingAudioSource& warping, PlayerAudioCursor& cursor,
                  juce::AudioSampleBuffer& block)
{
    warping.setCursor (&cursor);
    transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, block.getNumSamples()));
    warping.setCursor (nullptr);
}

struct SpeedGolden : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }
};

juce::AudioSampleBuffer renderCase (const SpeedCase& c, bool& realtimeSafe, std::string& summary)
{
    auto media = music();
    media.segments.get().reserve (4096);
    WarpingAudioSource warping;
    PlayerAudioCursor cursor;
    cursor.setSource (&media.segments);
    ReversibleAudioTransportSource transport (&warping, 0.0);
    transport.prepareToPlay (blockFrames, testRate);
    warping.setMediaSource (&media, true);
    warping.setWarpMode (c.mode);
    warping.setTargetSpeed (c.speed);
    warping.setPlaying (true);
    warping.setNextReadPosition (200000);
    if (c.action != SpeedAction::startWithFade)
        transport.start (false);

    juce::AudioSampleBuffer out (2, renderFrames), block (2, blockFrames);
    tandro::test::ScopedRealtimeCheck check;
    for (int done = 0, index = 0; done < renderFrames; done += blockFrames, ++index)
    {
        if (index == 4)
        {
            if (c.action == SpeedAction::scratchToStandstill)
            {
                warping.startScratch (true, false);
                warping.setTargetSpeed (0.0);
            }
            if (c.action == SpeedAction::startWithFade)
                transport.start (true);
            if (c.action == SpeedAction::stopWithFade)
                transport.stop (true);
        }
        renderBlock (transport, warping, cursor, block);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, done, block, ch, 0, blockFrames);
    }
    realtimeSafe = check.realtimeSafe();
    summary = check.summary();
    MacFriendlyAsyncUpdater::dispatchPendingUpdates();
    return out;
}
} // namespace

TEST_F (SpeedGolden, ChainRenders)
{
    const SpeedCase cases[] = {
        { "resample-0.5", 0, 0.5, SpeedAction::none },  { "resample-1", 0, 1.0, SpeedAction::none },
        { "resample-2", 0, 2.0, SpeedAction::none },    { "stretch-0.5", 1, 0.5, SpeedAction::none },
        { "stretch-1", 1, 1.0, SpeedAction::none },     { "stretch-2", 1, 2.0, SpeedAction::none },
        { "hybrid-0.5", 2, 0.5, SpeedAction::none },    { "hybrid-1", 2, 1.0, SpeedAction::none },
        { "hybrid-2", 2, 2.0, SpeedAction::none },      { "resample-reversed", 0, -1.0, SpeedAction::none },
        { "stretch-reversed", 1, -1.0, SpeedAction::none }, { "scratch-glide", 0, 1.0, SpeedAction::scratchToStandstill },
        { "fade-in", 1, 1.0, SpeedAction::startWithFade }, { "fade-out", 1, 1.0, SpeedAction::stopWithFade },
    };
    const auto folder = tandro::test::testDataFolder().getChildFile ("golden/speed");
    if (tandro::test::updatingGoldenReferences())
        folder.createDirectory();
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.name);
        bool safe = false;
        std::string summary;
        const auto rendered = renderCase (c, safe, summary);
        EXPECT_TRUE (safe) << summary;
        EXPECT_GT (rendered.getMagnitude (0, renderFrames), 0.05f);
        EXPECT_TRUE (tandro::test::matchesGolden (rendered, testRate, folder.getChildFile (juce::String (c.name) + ".wav")));
    }
}

TEST_F (SpeedGolden, SweepsAndResetsStayRealtimeSafe)
{
    auto media = music();
    media.segments.get().reserve (8192);
    WarpingAudioSource warping;
    PlayerAudioCursor cursor;
    cursor.setSource (&media.segments);
    ReversibleAudioTransportSource transport (&warping, 0.0);
    transport.prepareToPlay (blockFrames, testRate);
    warping.setMediaSource (&media, true);
    warping.setPlaying (true);
    warping.setNextReadPosition (500000);
    transport.start (true);
    juce::AudioSampleBuffer block (2, blockFrames);
    tandro::test::ScopedRealtimeCheck check;
    for (int b = 0; b < 600; ++b)
    {
        warping.setWarpMode ((b / 100) % 3);
        warping.setTargetSpeed (0.05 + 2.5 * std::abs (std::sin (b * 0.05)) * (b % 200 < 150 ? 1.0 : -1.0));
        if (b % 53 == 0)
            warping.setNextReadPosition (500000 + 3000 * b);
        if (b % 71 == 0)
            warping.resetProcessing();
        if (b % 90 == 45)
            warping.startScratch (b % 180 == 45, false);
        if (b % 90 == 80)
            warping.stopScratch (b % 180 == 80);
        renderBlock (transport, warping, cursor, block);
        ASSERT_TRUE (std::isfinite (block.getMagnitude (0, blockFrames))) << b;
        ASSERT_LT (block.getMagnitude (0, blockFrames), 4.0f) << b;
    }
    EXPECT_TRUE (check.realtimeSafe()) << check.summary();
    MacFriendlyAsyncUpdater::dispatchPendingUpdates();
}
