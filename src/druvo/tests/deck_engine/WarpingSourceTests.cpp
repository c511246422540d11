// The warping source and the reversible transport over it.

#include <druvo/deck_engine/druvo_ReversibleAudioTransportSource.h>
#include <druvo/deck_engine/druvo_WarpingAudioSource.h>

#include "SpeedTestSources.h"
#include "TestRates.h"

#include <CaseTable.h>
#include <RealtimeCheck.h>

#include <lunet/lunet_Library.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace druvo;
using druvo::test::SignalSource;

namespace
{
using druvo::test::testRate;

struct WarpingSource : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }

    WarpingSource()
    {
        warping.prepareToPlay (256, testRate);
        buffer.setSize (2, 4096);
    }

    void plug (SignalSource& s)
    {
        warping.setMediaSource (&s, true);
        cursor.setSource (&s.segments);
        s.segments.resetTo (0);
    }

    /** Renders frames in 256-frame blocks with the cursor attached; appends channel 0. */
    void run (int frames, std::vector<float>* out = nullptr)
    {
        for (int done = 0; done < frames; done += 256)
        {
            const int n = std::min (256, frames - done);
            warping.setCursor (withCursor ? &cursor : nullptr);
            warping.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, n));
            warping.setCursor (nullptr);
            if (out != nullptr)
                out->insert (out->end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        }
    }

    // The media outlive the chain, which releases them when it goes.
    SignalSource ramp = SignalSource::ramp (1000000);
    SignalSource sine = SignalSource::sine (100000000, 440.0, testRate);
    WarpingAudioSource warping;
    PlayerAudioCursor cursor;
    bool withCursor = true;
    juce::AudioSampleBuffer buffer;
};

double frequencyOf (const std::vector<float>& x, size_t from)
{
    long first = -1, last = -1, crossings = 0;
    for (size_t i = from + 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            if (first < 0)
                first = (long) i;
            last = (long) i;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * testRate / (double) (last - first) : 0.0;
}
} // namespace

TEST_F (WarpingSource, WithoutMediaSilentAndStill)
{
    warping.setPlaying (true);
    warping.setNextReadPosition (0);
    std::vector<float> out;
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 4096);
    run (1024, &out);
    for (float v : out)
        ASSERT_EQ (v, 0.0f);
    EXPECT_EQ (warping.getNextReadPosition(), 0);
    EXPECT_TRUE (warping.isKeyLocked()); // hybrid at speed 1 keeps the pitch
}

TEST_F (WarpingSource, ResampleModeFollowsThePitchStretchModeKeepsIt)
{
    const struct { int mode; double expected; } cases[] = { { 0, 550.0 }, { 1, 440.0 }, { 2, 440.0 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        auto sineSource = SignalSource::sine (10000000, 440.0, testRate);
        WarpingAudioSource w;
        w.prepareToPlay (256, testRate);
        w.setMediaSource (&sineSource, true);
        w.setWarpMode (c.mode);
        w.setTargetSpeed (1.25);
        w.setPlaying (true);
        std::vector<float> out;
        for (int b = 0; b < 120; ++b)
        {
            w.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 256));
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
        }
        EXPECT_NEAR (frequencyOf (out, 8192), c.expected, 2.0);
        EXPECT_EQ (w.isKeyLocked(), c.mode != 0);
    }
}

TEST_F (WarpingSource, ResampleAtSpeedOneReproducesTheMedia)
{
    plug (ramp);
    warping.setWarpMode (0);
    warping.setPlaying (true);
    std::vector<float> out;
    run (2048, &out);
    // The first block glides in from the scratch stage's reset state; past it
    // the output is the media, frame for frame.
    for (int f = 0; f < 2048; ++f)
        ASSERT_NEAR (out[(size_t) f], ramp.at (f, 0), 3e-5f) << f;
    EXPECT_EQ (warping.getNextReadPosition(), 2048 + 5); // the filter reads 5 frames ahead
}

TEST_F (WarpingSource, SeekInStretchModeReadsFromTheNewPosition)
{
    plug (ramp);
    warping.setWarpMode (1);
    warping.setPlaying (true);
    run (2048);
    const auto before = warping.getNextReadPosition();
    EXPECT_NEAR ((double) before, 2048.0, 5.0); // the scratch filter reads 5 frames ahead
    warping.setNextReadPosition (50000);
    EXPECT_EQ (warping.getNextReadPosition(), 50000);
    run (256);
    // The media was re-sought to 50000 and the stretcher read ahead from there;
    // the heard position is the cursor's, 256 frames on.
    EXPECT_GE (ramp.segments.get().front().start, 50000);
    EXPECT_EQ (warping.getNextReadPosition(), 50256);
    EXPECT_GT (ramp.position, 50256); // the look-ahead
}

TEST_F (WarpingSource, ReversingReseeksAndPlaysBackwards)
{
    plug (ramp);
    warping.setWarpMode (0);
    warping.setPlaying (true);
    warping.setNextReadPosition (10000);
    run (1024);
    const auto at = warping.getNextReadPosition();
    warping.setReversed (true);
    EXPECT_EQ (warping.getTargetSpeed(), -1.0);
    run (1024);
    EXPECT_TRUE (ramp.reversed);
    EXPECT_LT (warping.getNextReadPosition(), at);
    EXPECT_NEAR ((double) warping.getNextReadPosition(), (double) at - 1024.0, 16.0);
    EXPECT_LT (warping.getEffectiveSpeed(), 0.0f);
}

TEST_F (WarpingSource, SwitchingToStretchChangesSpeedAtOnce)
{
    plug (ramp);
    warping.setWarpMode (0);
    warping.setPlaying (true);
    warping.setTargetSpeed (0.5);
    run (4096);
    const auto at = warping.getNextReadPosition();
    warping.setWarpMode (1);
    run (256);
    // Stretch mode: the scratch stage plays at 1 at once, tempo 0.5 in the stretcher.
    EXPECT_EQ (warping.getScratchStage().getSpeed(), 1.0f);
    EXPECT_TRUE (warping.isKeyLocked());
    EXPECT_NEAR ((double) warping.getNextReadPosition(), (double) at + 128.0, 2.0);
}

TEST_F (WarpingSource, SmoothScratchToStandstillOvershootsBackwards)
{
    plug (ramp);
    warping.setWarpMode (0);
    warping.setPlaying (true);
    warping.setNextReadPosition (100000);
    run (2048);
    warping.startScratch (true, false);
    warping.setTargetSpeed (0.0);
    float lowest = 1.0f;
    bool wentBack = false;
    for (int b = 0; b < 24; ++b)
    {
        run (256);
        lowest = std::min (lowest, warping.getEffectiveSpeed());
        wentBack = wentBack || ramp.reversed;
    }
    EXPECT_TRUE (wentBack);
    EXPECT_NEAR (lowest, -1.0f / 3.0f, 0.03f);
    EXPECT_NEAR (warping.getEffectiveSpeed(), 0.0f, 0.02f);
}

TEST_F (WarpingSource, GlideValuesFollowTheParabola)
{
    ParabolicGlide glide;
    glide.reserve (300);
    glide.setup (1.0, 0.0, 50.0, 276);
    const auto& v = glide.getValues();
    ASSERT_EQ (v.size(), 277u);
    EXPECT_EQ (v.front(), 1.0);
    EXPECT_NEAR (v.back(), 0.0, 1e-12);
    EXPECT_NEAR (*std::min_element (v.begin(), v.end()), -1.0 / 3.0, 1e-4);
    EXPECT_EQ (glide.getSignChanges(), 1); // the closing zero; the crossing is between two steps' values

}

TEST_F (WarpingSource, RenderingDoesNotAllocate)
{
    plug (sine);
    warping.setPlaying (true);
    sine.segments.get().reserve (4096);
    run (4096);
    tandro::test::ScopedRealtimeCheck check;
    for (int b = 0; b < 300; ++b)
    {
        warping.setWarpMode (b / 50 % 3);
        warping.setTargetSpeed (b % 2 == 0 ? 0.3 + b % 17 * 0.1 : -1.0);
        if (b % 37 == 0)
            warping.setNextReadPosition (1000 * b + 50000);
        if (b == 200)
            warping.startScratch (true, false);
        run (256);
    }
    EXPECT_TRUE (check.realtimeSafe()) << check.summary();
}

//==============================================================================
namespace
{
struct Transport : WarpingSource
{
    struct Counter : juce::ChangeListener
    {
        int changes = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    };
};

void fillOnes (juce::AudioSampleBuffer& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, b.getNumSamples());
}
} // namespace

TEST_F (Transport, FadesAndChangeMessages)
{
    SignalSource ones (10000000, [] (juce::int64, int) { return 1.0f; });
    ReversibleAudioTransportSource transport (&ones, 0.0);
    transport.prepareToPlay (512, testRate);
    Counter counter;
    transport.addChangeListener (&counter);
    juce::AudioSampleBuffer b (2, 512);

    transport.start (true);
    b.setSize (2, 128, false, false, true);
    transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, 128));
    EXPECT_EQ (b.getSample (0, 0), 0.0f);
    EXPECT_NEAR (b.getSample (0, 64), 0.5f, 1e-6f);
    EXPECT_LT (b.getSample (0, 127), 1.0f);
    b.setSize (2, 512, false, false, true);
    transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, 512));
    EXPECT_EQ (juce::FloatVectorOperations::findMinimum (b.getReadPointer (0), 512), 1.0f);
    MacFriendlyAsyncUpdater::dispatchPendingUpdates();
    EXPECT_EQ (counter.changes, 1);

    const auto before = transport.getNextReadPosition();
    transport.stop (true);
    transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, 512));
    EXPECT_EQ (b.getSample (1, 0), 1.0f);
    EXPECT_NEAR (b.getSample (1, 128), 0.5f, 1e-6f);
    EXPECT_EQ (b.getMagnitude (256, 256), 0.0f);
    EXPECT_EQ (transport.getNextReadPosition(), before);
    fillOnes (b);
    transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, 512));
    EXPECT_EQ (b.getMagnitude (0, 512), 0.0f);
    MacFriendlyAsyncUpdater::dispatchPendingUpdates();
    EXPECT_EQ (counter.changes, 2);

    transport.start (false);
    transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, 512));
    MacFriendlyAsyncUpdater::dispatchPendingUpdates();
    const auto playingAt = transport.getNextReadPosition();
    transport.stop (false);
    fillOnes (b);
    transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, 512));
    EXPECT_EQ (b.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (transport.getNextReadPosition(), playingAt);
    MacFriendlyAsyncUpdater::dispatchPendingUpdates();
    EXPECT_EQ (counter.changes, 4);
    transport.removeChangeListener (&counter);
}

TEST_F (Transport, GainRampsOverOneBlock)
{
    SignalSource ones (10000000, [] (juce::int64, int) { return 1.0f; });
    ReversibleAudioTransportSource transport (&ones, 0.0);
    transport.prepareToPlay (256, testRate);
    juce::AudioSampleBuffer b (2, 256);
    transport.start (false);
    transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, 256));
    transport.setGain (0.5f);
    transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, 256));
    EXPECT_EQ (b.getSample (0, 0), 1.0f);
    EXPECT_NEAR (b.getSample (0, 128), 0.75f, 1e-6f);
    transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, 256));
    EXPECT_EQ (b.getSample (0, 0), 0.5f);
    EXPECT_EQ (b.getSample (0, 255), 0.5f);
    EXPECT_NEAR (transport.getPositionMs(), 768 * 1000.0 / testRate, 1e-9);
    transport.setPositionMs (1000.0);
    EXPECT_EQ (ones.position, 44100);
}

TEST_F (Transport, OverTheWarpingSourceRealtimeSafe)
{
    plug (sine);
    sine.segments.get().reserve (4096);
    ReversibleAudioTransportSource transport (&warping, 0.0);
    transport.prepareToPlay (256, testRate);
    warping.setPlaying (true);
    juce::AudioSampleBuffer b (2, 256);
    tandro::test::ScopedRealtimeCheck check;
    for (int i = 0; i < 64; ++i)
    {
        if (i % 16 == 0)
            transport.start (true);
        if (i % 16 == 8)
            transport.stop (true);
        transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, 256));
    }
    EXPECT_TRUE (check.realtimeSafe()) << check.summary();
}
