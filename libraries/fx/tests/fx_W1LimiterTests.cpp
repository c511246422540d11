#include "fx_TestEffects.h"

#include <fx/fx_W1LimiterFx.h>

#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

using namespace fx;

namespace
{
using fxtest::blockSize;

struct Limiter : ::testing::Test
{
    void SetUp() override { limiter.prepare ({ 44100.0, blockSize }); }

    /** Renders the signal through the limiter block by block; returns the output. */
    std::vector<float> render (const std::vector<float>& left, const std::vector<float>& right, std::vector<float>* meters = nullptr)
    {
        std::vector<float> out (left.size() * 2);
        juce::AudioSampleBuffer block (2, blockSize);
        audio::ProcessContext context { &block };
        for (std::size_t start = 0; start + blockSize <= left.size(); start += blockSize)
        {
            std::memcpy (block.getWritePointer (0), left.data() + start, blockSize * sizeof (float));
            std::memcpy (block.getWritePointer (1), right.data() + start, blockSize * sizeof (float));
            limiter.process (context);
            std::memcpy (out.data() + start, block.getReadPointer (0), blockSize * sizeof (float));
            std::memcpy (out.data() + left.size() + start, block.getReadPointer (1), blockSize * sizeof (float));
            if (meters != nullptr)
                meters->push_back (limiter.getLimitAmount());
        }
        return out;
    }

    void setValue (int index, double value)
    {
        const double lo = index == 2 ? 0.001 : std::pow (10.0, -1.5);
        const double hi = index == 0 ? 1.0 : index == 1 ? 2.0 : 5.0;
        limiter.setTweak (index, MultiTweak<1> ((value - lo) / (hi - lo)));
    }

    W1LimiterFx limiter;
};

std::vector<float> sine (int frames, double amplitude, double hz)
{
    std::vector<float> s (static_cast<std::size_t> (frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<std::size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 44100.0));
    return s;
}

std::vector<float> square (int frames, float amplitude, int halfPeriod)
{
    std::vector<float> s (static_cast<std::size_t> (frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<std::size_t> (i)] = (i / halfPeriod) % 2 == 0 ? amplitude : -amplitude;
    return s;
}
}

TEST_F (Limiter, DescriptionsBusesAndDefaults)
{
    EXPECT_EQ (limiter.getName(), "W1Limiter");
    ASSERT_EQ (limiter.getNumTweaks(), 4);
    const char* names[] = { "Threshold", "Ceiling", "Release", "LimitAmount" };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (names[i]);
        const auto& d = limiter.getTweakInfo (i);
        EXPECT_EQ (d.name, names[i]);
        EXPECT_EQ (d.kind, 1);
        EXPECT_EQ (d.flag, 0);
        EXPECT_EQ (d.access, i == 3 ? 1 : 3);
        EXPECT_EQ (d.defaultValue, 0.0);
        EXPECT_EQ (d.channels, 1);
        EXPECT_NE (dynamic_cast<MeanTweakCombinator*> (limiter.createCombinator (i).get()), nullptr);
    }
    EXPECT_THROW (limiter.getTweakInfo (4), std::out_of_range);
    EXPECT_EQ (&limiter.getTweak (4), &InvalidTweak::instance);
    EXPECT_EQ (limiter.getTimeTweaks(), nullptr);
    ASSERT_NE (limiter.getTweakPoller(), nullptr);
    EXPECT_EQ (limiter.getTweakPoller()->getNumPolledTweaks(), 1);

    audio::BusLayout layout;
    limiter.configureBuses (layout);
    ASSERT_EQ (layout.getInputCount(), 2);
    ASSERT_EQ (layout.getOutputCount(), 2);
    EXPECT_EQ (layout.getInput (0).name, "w1In_0");
    EXPECT_EQ (layout.getInput (0).linked, 1);
    EXPECT_EQ (layout.getInput (1).name, "w1In_1");
    EXPECT_EQ (layout.getOutput (0).name, "w1Out_0");
    EXPECT_EQ (layout.getOutput (1).name, "w1Out_1");

    W1LimiterFx fresh;
    EXPECT_DOUBLE_EQ (fresh.getCore().getReleaseCoefficient(), std::pow (0.1, 1.0 / 8820.0));
    EXPECT_DOUBLE_EQ (fresh.getCore().getInputGainTarget(), 1.0);
    EXPECT_DOUBLE_EQ (fresh.getCore().getOutputGainTarget(), 1.0 / 1026.0);
    EXPECT_DOUBLE_EQ (fresh.getTweak (0).getValue(), 1.0);
    EXPECT_DOUBLE_EQ (fresh.getTweak (2).getValue(), (0.2 - 0.001) / 4.999);
    EXPECT_EQ (fresh.getTweak (3).getValue(), 0.0);
}

TEST_F (Limiter, Texts)
{
    struct Case { int index; double value; const char* text; };
    const Case cases[] = {
        { 0, 0.5, "-6.0dB" },
        { 0, 1.0, "0.0dB" },
        { 1, 2.0, "6.0dB" },
        { 2, 0.2, "200ms" },
        { 2, 0.0015, "2ms" },
        { 2, 0.0025, "2ms" }, // halves go to even
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        setValue (c.index, c.value);
        EXPECT_EQ (limiter.getTweakText (c.index, 0), c.text);
    }
    EXPECT_EQ (limiter.getTweakText (3, 0), "0");
    EXPECT_EQ (limiter.getTweakText (4, 0), "");
}

TEST_F (Limiter, BelowTheThresholdTheInputComesOut64SamplesLate)
{
    const int frames = blockSize * 8;
    const auto left = sine (frames, 0.9, 441.0), right = sine (frames, -0.5, 1000.0);
    std::vector<float> meters;
    const auto out = render (left, right, &meters);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (out[static_cast<std::size_t> (i)], 0.0f) << i;
    for (int i = 64; i < frames; ++i)
    {
        ASSERT_NEAR (out[static_cast<std::size_t> (i)], left[static_cast<std::size_t> (i - 64)], 1e-6) << i;
        ASSERT_NEAR (out[static_cast<std::size_t> (frames + i)], right[static_cast<std::size_t> (i - 64)], 1e-6) << i;
    }
    EXPECT_LT (meters[0], 1.0f); // the box sums were still filling
    for (std::size_t b = 1; b < meters.size(); ++b)
        EXPECT_EQ (meters[b], 1.0f) << b;
}

TEST_F (Limiter, AFullScaleSquareAtTwoSettlesAtOne)
{
    const int frames = blockSize * 16;
    const auto wave = square (frames, 2.0f, 50);
    std::vector<float> meters;
    const auto out = render (wave, wave, &meters);
    for (int i = frames / 2; i < frames; ++i)
    {
        ASSERT_NEAR (std::abs (out[static_cast<std::size_t> (i)]), 1.0f, 1e-6) << i;
        ASSERT_NEAR (std::abs (out[static_cast<std::size_t> (frames + i)]), 1.0f, 1e-6) << i;
    }
    EXPECT_FLOAT_EQ (meters.back(), 0.5f);
    EXPECT_FLOAT_EQ (static_cast<float> (limiter.getTweak (3).getValue()), 0.5f);
    EXPECT_EQ (limiter.getTweakText (3, 0), "0.5");
}

TEST_F (Limiter, CeilingAboveThresholdMakesUpGainAndReleaseRecovers)
{
    setValue (0, 0.5);
    setValue (1, 1.0);
    limiter.prepare ({ 44100.0, blockSize });
    EXPECT_DOUBLE_EQ (limiter.getCore().getInputGainTarget(), 2.0);
    EXPECT_DOUBLE_EQ (limiter.getCore().getOutputGainTarget(), 1.0 / (0.5 * 1026.0));

    // A quiet signal under a 0.5 threshold comes out doubled (ceiling / threshold).
    const int frames = blockSize * 4;
    const auto quiet = sine (frames, 0.25, 441.0);
    const auto out = render (quiet, quiet);
    for (int i = 128; i < frames; ++i)
        ASSERT_NEAR (out[static_cast<std::size_t> (i)], 2.0f * quiet[static_cast<std::size_t> (i - 64)], 1e-5) << i;
}

TEST_F (Limiter, TheMeterCannotBeSetAndChangesNothing)
{
    W1LimiterFx other;
    other.prepare ({ 44100.0, blockSize });
    other.setTweak (3, MultiTweak<1> (0.3));

    const int frames = blockSize * 4;
    const auto wave = square (frames, 1.5f, 30);
    const auto a = render (wave, wave);
    std::vector<float> b (a.size());
    juce::AudioSampleBuffer block (2, blockSize);
    audio::ProcessContext context { &block };
    for (int start = 0; start < frames; start += blockSize)
    {
        std::memcpy (block.getWritePointer (0), wave.data() + start, blockSize * sizeof (float));
        std::memcpy (block.getWritePointer (1), wave.data() + start, blockSize * sizeof (float));
        other.process (context);
        std::memcpy (b.data() + start, block.getReadPointer (0), blockSize * sizeof (float));
        std::memcpy (b.data() + frames + start, block.getReadPointer (1), blockSize * sizeof (float));
    }
    EXPECT_EQ (a, b);
    EXPECT_FLOAT_EQ (static_cast<float> (other.getTweak (3).getValue()), other.getLimitAmount());
}

TEST_F (Limiter, OutOfRangeValuesKeepTheOutputFinite)
{
    limiter.setTweak (0, MultiTweak<1> (-5.0)); // a threshold of 0 or below
    limiter.setTweak (2, MultiTweak<1> (-1.0)); // a negative release
    EXPECT_EQ (limiter.getTweak (0).getValue(), 0.0); // the limiter holds its minimum
    const auto wave = square (blockSize * 4, 1.5f, 30);
    const auto out = render (wave, wave);
    for (float v : out)
        ASSERT_TRUE (std::isfinite (v));
}

TEST_F (Limiter, AMonoBlockPassesUnchanged)
{
    juce::AudioSampleBuffer mono (1, blockSize);
    for (int i = 0; i < blockSize; ++i)
        mono.setSample (0, i, 3.0f);
    audio::ProcessContext context { &mono };
    limiter.process (context);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (mono.getSample (0, i), 3.0f);
    audio::ProcessContext empty {};
    limiter.process (empty);
}

TEST_F (Limiter, ProcessingIsRealtimeSafe)
{
    auto block = fxtest::noiseBlock (2, blockSize);
    block.applyGain (4.0f);
    audio::ProcessContext context { &block };
    tandro::test::ScopedRealtimeCheck check;
    for (int i = 0; i < 64; ++i)
    {
        limiter.setState (i % 2 == 0 ? 2 : 0);
        limiter.process (context);
    }
    EXPECT_TRUE (check.allocationFree());
}

TEST_F (Limiter, TheMeterIsAnnouncedOnTheMessageThread)
{
    fxtest::CountingListener listener;
    limiter.addListener (&listener);
    auto block = fxtest::noiseBlock (2, blockSize);
    block.applyGain (4.0f);
    audio::ProcessContext context { &block };
    limiter.process (context);
    limiter.process (context); // 11.6 ms of audio: one poll
    EXPECT_EQ (listener.calls.load(), 0);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return listener.calls.load() >= 1; }));
    EXPECT_TRUE (listener.onMessageThread.load());
    EXPECT_EQ (listener.last, &limiter);
    EXPECT_LT (limiter.getTweak (3).getValue(), 1.0);
    limiter.removeListener (&listener);
}
