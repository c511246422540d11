// Source connectors, the scratch source and the warping functions.

#include <druvo/deck_engine/druvo_ScratchAudioSource.h>
#include <druvo/deck_engine/druvo_SourceConnector.h>
#include <druvo/deck_engine/druvo_WarpingFunction.h>

#include "SpeedTestSources.h"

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
struct SpeedStages : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }
};
using SourceConnectors = SpeedStages;
using ScratchSource = SpeedStages;

float render (juce::AudioSource& s, juce::AudioSampleBuffer& buffer, int frames)
{
    buffer.setSize (2, frames, false, false, true);
    buffer.applyGain (0.0f);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 9.0f, frames);
    s.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, frames));
    return buffer.getMagnitude (0, frames);
}
} // namespace

TEST_F (SourceConnectors, SilentUntilASourceIsPluggedIn)
{
    ReversibleAudioSourceConnector connector;
    juce::AudioSampleBuffer buffer;
    connector.prepareToPlay (256, 44100.0);
    EXPECT_EQ (render (connector, buffer, 64), 0.0f);
    EXPECT_EQ (connector.getNextReadPosition(), 0);
    EXPECT_EQ (connector.getTotalLength(), 0);
    EXPECT_FALSE (connector.isLooping());
    EXPECT_FALSE (connector.isReversed());

    auto a = SignalSource::ramp (10000);
    a.position = 500;
    connector.setSource (&a, true);
    EXPECT_EQ (a.prepares, 1); // prepared at once: the connector is prepared
    EXPECT_EQ (a.position, 0);
    EXPECT_EQ (connector.getTotalLength(), 10000);
    render (connector, buffer, 64);
    EXPECT_EQ (a.position, 64);
    EXPECT_NEAR (buffer.getSample (0, 10), 0.010f, 1e-6f);

    // The same source again does nothing.
    connector.setSource (&a, true);
    EXPECT_EQ (a.prepares, 1);
    EXPECT_EQ (a.position, 64);

    // A new source continues in the present direction, from 0.
    connector.setReversed (true);
    auto b = SignalSource::ramp (5000);
    b.position = 900;
    connector.setSource (&b, false);
    EXPECT_TRUE (b.reversed);
    EXPECT_EQ (b.position, 0);
    EXPECT_EQ (b.prepares, 0);
    connector.setLooping (true);
    EXPECT_FALSE (connector.isLooping());

    connector.setSource (nullptr, false);
    EXPECT_EQ (render (connector, buffer, 64), 0.0f);
    EXPECT_EQ (connector.getTotalLength(), 0);
}

TEST_F (SourceConnectors, UnpreparedConnectorPreparesAtItsPrepare)
{
    auto a = SignalSource::ramp (1000); // outlives the connector, which releases it
    AudioSourceConnector connector;
    connector.setSource (&a, true);
    EXPECT_EQ (a.prepares, 0);
    connector.prepareToPlay (128, 48000.0);
    EXPECT_EQ (a.prepares, 1);
    EXPECT_EQ (a.preparedBlock, 128);
    connector.releaseResources();
    EXPECT_EQ (a.releases, 1);
}

//==============================================================================
TEST_F (ScratchSource, SpeedOneReproducesTheInput)
{
    auto input = SignalSource::ramp (100000);
    ScratchMethod method (2);
    method.setSource (&input, true);
    method.selectGainFunction (4);
    std::vector<float> out (2 * 512);
    method.process (out.data(), 8);
    EXPECT_EQ (method.getLastRead(), 13);
    method.process (out.data() + 16, 8);
    EXPECT_EQ (method.getLastRead(), 8);
    method.process (out.data() + 32, 512 - 16);
    // Exactly, but for the denormal guard's floor where the input is silent.
    for (int f = 0; f < 512; ++f)
        for (int c = 0; c < 2; ++c)
        {
            const float expected = input.at (f, c), got = out[(size_t) f * 2 + (size_t) c];
            if (expected == 0.0f)
                ASSERT_NEAR (got, 0.0f, 2e-6f) << f;
            else
                ASSERT_EQ (got, expected) << f << ", channel " << c;
        }
    EXPECT_DOUBLE_EQ (method.takeDistance(), 512.0);
}

TEST_F (ScratchSource, SpeedZeroHoldsTheLastFrame)
{
    auto input = SignalSource::ramp (100000);
    ScratchMethod method (2);
    method.setSource (&input, true);
    method.setGainSpeed (1.0f); // the level stays, so the held value is heard as it is
    std::vector<float> out (2 * 64);
    method.process (out.data(), 64);
    const float left = out[63 * 2], right = out[63 * 2 + 1];
    method.setSpeed (0.0f, 0.0f);
    const auto readBefore = input.framesRead;
    method.process (out.data(), 64);
    EXPECT_EQ (input.framesRead, readBefore);
    for (int f = 0; f < 64; ++f)
    {
        ASSERT_EQ (out[(size_t) f * 2], left) << f;
        ASSERT_EQ (out[(size_t) f * 2 + 1], right) << f;
    }
    EXPECT_EQ (method.takeDistance(), 64.0);
}

TEST_F (ScratchSource, SpeedIsClampedToTwenty)
{
    auto input = SignalSource::ramp (1000000);
    ScratchMethod method (2);
    method.setSource (&input, true);
    method.setSpeed (30.0f, 0.0f);
    std::vector<float> out (2 * 800);
    method.process (out.data(), 800);
    EXPECT_EQ (method.getSpeed(), 20.0f);
    EXPECT_DOUBLE_EQ (method.takeDistance(), 16000.0);
}

TEST_F (ScratchSource, TenMillisecondGlideReachesZeroOnChunk56)
{
    ScratchMethod method (2);
    method.setSampleRate (44100);
    method.setSpeed (0.0f, 10.0f);
    std::vector<float> speeds;
    for (int chunk = 1; chunk <= 60; ++chunk)
    {
        method.glideStep (8);
        speeds.push_back (method.getSpeed());
    }
    EXPECT_EQ (speeds[0], 1.0f);
    EXPECT_NEAR (speeds[1], 1.0f - 8.0f / 433.0f, 1e-6f);
    EXPECT_GT (speeds[54], 0.0f);
    EXPECT_EQ (speeds[55], 0.0f);
    EXPECT_EQ (speeds[56], 0.0f);
}

TEST_F (ScratchSource, StageRendersBothChannelsWithoutAllocating)
{
    auto input = SignalSource::sine (10000000, 440.0, 44100.0);
    ScratchAudioSource stage;
    stage.setStretchedInput (&input, false);
    stage.prepareToPlay (256, 44100.0);
    stage.selectGainFunction (4);
    juce::AudioSampleBuffer buffer (2, 1024);
    {
        tandro::test::ScopedRealtimeCheck check;
        for (int b = 0; b < 200; ++b)
        {
            stage.setSpeed ((float) (b % 40) / 2.0f, 5.0f);
            stage.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, b % 2 == 0 ? 256 : 1024));
        }
        EXPECT_TRUE (check.realtimeSafe()) << check.summary();
    }
    // No source: silence.
    ScratchAudioSource empty;
    empty.prepareToPlay (256, 44100.0);
    buffer.clear();
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 256);
    empty.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 256));
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
}

TEST_F (ScratchSource, GainCurves)
{
    const struct { int index; double speed; float gain; } cases[] = {
        { 4, 0.5, 0.5f }, { 4, 2.0, 1.6183f }, { 3, 0.05, 0.125f }, { 3, 0.1, 1.0f }, { 0, 0.5, 0.5f },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_NEAR (ScratchGain::getFunction (c.index).gain (c.speed), c.gain, 1e-4f);
    }
}

//==============================================================================
TEST (WarpingFunctions, TableOfWarps)
{
    const struct { int mode; float speed; bool reversed; float tempo, resample, signedSpeed; } cases[] = {
        { 0, 0.0f, false, 1.0f, 0.0f, 0.0f },
        { 2, 0.0f, false, 1.0f, 0.0f, 0.0f },
        { 1, 0.0f, false, 0.1f, 0.0f, 0.0f },
        { 1, -0.0f, true, 0.1f, 0.0f, -0.0f },
        { 1, -1.5f, true, 1.5f, 1.0f, -1.5f },
        { 1, 0.1f, false, 0.1f, 1.0f, 0.1f },
        { 1, 2.0f, false, 2.0f, 1.0f, 2.0f },
        { 1, 3.0f, false, 2.0f, 1.5f, 3.0f },
        { 2, 0.5f, false, 0.75f, 2.0f / 3.0f, 0.5f },
        { 2, 1.0f, false, 1.0f, 1.0f, 1.0f },
        { 2, 1.5f, false, 1.125f, 4.0f / 3.0f, 1.5f },
        { 2, 2.0f, false, 1.0f, 2.0f, 2.0f },
        { 0, -3.0f, true, 1.0f, 3.0f, -3.0f },
    };
    MultiWarpingFunction f;
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        f.select (c.mode);
        const Warp w = f.warp (c.speed);
        EXPECT_EQ (w.reversed, c.reversed);
        EXPECT_NEAR (w.getTempo(), c.tempo, 1e-6f);
        EXPECT_NEAR (w.getResample(), c.resample, 1e-6f);
        EXPECT_EQ (w.getPitch(), 1.0f);
        EXPECT_NEAR (w.getSignedSpeed(), c.signedSpeed, 1e-6f);
    }
}

TEST (WarpingFunctions, TempoTimesResampleIsTheSpeed)
{
    MultiWarpingFunction f;
    for (int mode = 0; mode < 3; ++mode)
    {
        f.select (mode);
        for (float s = 0.0f; s <= 20.0f; s += 0.01f)
        {
            const Warp w = f.warp (s);
            ASSERT_NEAR (w.tempo * w.resample, s, 4e-6f * std::max (1.0f, s)) << "mode " << mode << " speed " << s;
            ASSERT_GE (w.tempo, 0.1f - 1e-6f);
            ASSERT_LE (w.tempo, 2.0f + 1e-6f);
        }
    }
}
