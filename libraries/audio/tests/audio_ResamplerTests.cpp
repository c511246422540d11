#include <audio/audio_ScratchGain.h>
#include <audio/audio_SincResampler.h>

#include <control/control_ClampNormal.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <RealtimeCheck.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace audio;

TEST (SincTable, KaiserWindowedSincValues)
{
    const auto& t = SincTable::get();
    EXPECT_EQ (t.value[0], 1.0f);
    EXPECT_NEAR (t.value[320], 0.6131907f, 1e-6f);
    EXPECT_NEAR (t.value[960], -0.1504349f, 1e-6f);
    EXPECT_NEAR (t.value[1600], 0.0469791f, 1e-6f);
    for (int crossing : { 640, 1280, 1920, 2560, 3200 })
        EXPECT_NEAR (t.value[(size_t) crossing], 0.0f, 1e-6f) << crossing;
    EXPECT_EQ (t.value[3201], 0.0f);
    EXPECT_EQ (t.delta[3201], 0.0f);
    EXPECT_EQ (t.delta[100], t.value[101] - t.value[100]);
}

namespace
{
struct Ramp
{
    std::vector<float> left, right;
    explicit Ramp (int frames, float (*f) (int))
    {
        for (int i = 0; i < frames; ++i)
        {
            left.push_back (f (i));
            right.push_back (-f (i));
        }
    }
    const float* channels[2] { left.data(), right.data() };
};

std::vector<float> renderLeft (SincResampler& r, Ramp& in, int n, double position)
{
    std::vector<float> l ((size_t) n), rr ((size_t) n);
    float* out[2] { l.data(), rr.data() };
    const float* src[2] { in.left.data(), in.right.data() };
    r.render (out, src, n, position);
    for (int k = 0; k < n; ++k)
        EXPECT_EQ (rr[(size_t) k], -l[(size_t) k]) << "channels are independent, frame " << k;
    return l;
}
} // namespace

TEST (SincResampler, StepOneAtWholePositionsReproducesTheSource)
{
    // Exactly, silent frames between loud ones included.
    Ramp in (64, [] (int i) { return i % 4 == 0 ? 0.0f : std::sin (0.37f * (float) i) + 0.1f * (float) (i % 5); });
    SincResampler r;
    r.setChannels (2);
    r.setStep (1.0);
    const auto out = renderLeft (r, in, 32, 10.0);
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ (out[(size_t) k], in.left[(size_t) k + 10]) << k;
    EXPECT_EQ (r.getLastOutput (0), out.back());
}

TEST (SincResampler, HalfStepInterpolatesBetweenFrames)
{
    Ramp in (64, [] (int i) { return std::sin (0.2f * (float) i); });
    SincResampler r;
    r.setChannels (2);
    r.setStep (0.5);
    const auto out = renderLeft (r, in, 16, 10.0);
    for (int k = 0; k < 16; ++k)
    {
        const float exact = std::sin (0.2f * (10.0f + 0.5f * (float) k));
        if (k % 2 == 0)
            EXPECT_NEAR (out[(size_t) k], in.left[(size_t) (10 + k / 2)], 2e-6f) << k;
        else
            EXPECT_NEAR (out[(size_t) k], exact, 2e-3f) << k; // a band-limited half-way value
    }
}

TEST (SincResampler, StepZeroHoldsAndFastStepsKeepAConstant)
{
    Ramp constant (400, [] (int) { return 0.5f; });
    SincResampler r;
    r.setChannels (2);

    for (double step : { 2.0, 3.7, 20.0 })
    {
        SCOPED_TRACE (step);
        r.setStep (step);
        const auto out = renderLeft (r, constant, 4, 150.25);
        for (float v : out)
            EXPECT_NEAR (v, 0.5f, 5e-3f);
    }

    r.setStep (1.0);
    Ramp ramp (64, [] (int i) { return 0.01f * (float) i; });
    const float last = renderLeft (r, ramp, 8, 20.0).back();
    r.setStep (0.0);
    for (float v : renderLeft (r, ramp, 8, 40.0))
        EXPECT_EQ (v, last);
}

TEST (SincResampler, InterleavedMatchesPlanarWithoutAllocating)
{
    Ramp in (300, [] (int i) { return std::cos (0.05f * (float) i * (float) i / 50.0f); });
    std::vector<float> interleaved;
    for (size_t i = 0; i < in.left.size(); ++i)
    {
        interleaved.push_back (in.left[i]);
        interleaved.push_back (in.right[i]);
    }

    for (double step : { 0.3, 1.0, 1.6, 7.0 })
    {
        SCOPED_TRACE (step);
        SincResampler planar, inter;
        planar.setChannels (2);
        inter.setChannels (2);
        planar.setStep (step);
        inter.setStep (step);
        const auto expected = renderLeft (planar, in, 16, 120.4);
        std::vector<float> out (32);
        {
            tandro::test::ScopedRealtimeCheck guard;
            inter.renderInterleaved (out.data(), interleaved.data(), 16, 120.4);
        }
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ (out[(size_t) k * 2], expected[(size_t) k]) << k;
    }
}

namespace
{
constexpr double twoPi = 6.283185307179586;

/** Resamples a sine of the given frequency (cycles per input frame) in blocks
    of the given sizes, in turn; the output's left channel (the right one is
    its negation). */
std::vector<float> resampleSine (FixedRatioResampler& r, double cycles, int frames, std::vector<int> blocks)
{
    std::vector<float> outL ((size_t) frames), outR ((size_t) frames);
    std::vector<float> inL, inR;
    long next = 0;
    int done = 0;
    for (size_t b = 0; done < frames; ++b)
    {
        const int n = std::min (blocks[b % blocks.size()], frames - done);
        const int needed = r.getInputNeeded (n);
        inL.resize ((size_t) needed);
        inR.resize ((size_t) needed);
        for (int i = 0; i < needed; ++i, ++next)
        {
            inL[(size_t) i] = (float) (0.5 * std::sin (twoPi * cycles * (double) next));
            inR[(size_t) i] = -inL[(size_t) i];
        }
        const float* in[2] { inL.data(), inR.data() };
        float* out[2] { outL.data() + done, outR.data() + done };
        r.process (in, needed, out, n);
        done += n;
    }
    for (int k = 0; k < frames; ++k)
        EXPECT_EQ (outR[(size_t) k], -outL[(size_t) k]) << "channels are independent, frame " << k;
    return outL;
}
} // namespace

TEST (FixedRatioResampler, PassesTonesAtTheirNewFrequencyFromTheFirstFrame)
{
    // Steps of whole semitones and octaves; tones up to 0.44 cycles of the lower rate.
    for (const double step : { 0.25, 0.5, std::pow (2.0, -7.0 / 12.0), std::pow (2.0, 1.0 / 12.0), std::pow (2.0, 7.0 / 12.0), 2.0, 4.0 })
        for (const double lowerCycles : { 0.01, 0.2, 0.42 })
        {
            SCOPED_TRACE (juce::String (step) + " step, " + juce::String (lowerCycles));
            FixedRatioResampler r;
            ASSERT_TRUE (r.prepare (step, 2, 512));
            const double cycles = lowerCycles / std::max (1.0, step); // per input frame
            const auto out = resampleSine (r, cycles, 3000, { 512, 17, 300 });
            // Frame k is the input at k * step, band-limited: the sine itself
            // once the filter no longer reaches the silence before the start.
            double worst = 0.0;
            for (int k = (int) std::ceil ((r.getTaps() / 2 + 1) / step); k < 3000; ++k)
                worst = std::max (worst, std::abs (out[(size_t) k] - 0.5 * std::sin (twoPi * cycles * step * k)));
            EXPECT_LT (worst, 0.5 * 2.0e-4);
        }
}

TEST (FixedRatioResampler, StopsWhatTheLowerRateCannotCarry)
{
    // Tones between the lower rate's Nyquist frequency and the input's: read
    // fast they would alias, read slowly they are not there to begin with.
    for (const double step : { 1.5, 2.0, 4.0 })
        for (const double lowerCycles : { 0.5, 0.6, 0.9 })
        {
            const double cycles = lowerCycles / step;
            if (cycles >= 0.5)
                continue;
            SCOPED_TRACE (juce::String (step) + " step, " + juce::String (lowerCycles));
            FixedRatioResampler r;
            ASSERT_TRUE (r.prepare (step, 2, 256));
            const auto out = resampleSine (r, cycles, 4000, { 256 });
            float loudest = 0.0f;
            for (int k = 2 * r.getTaps(); k < 4000; ++k)
                loudest = std::max (loudest, std::abs (out[(size_t) k]));
            EXPECT_LT (juce::Decibels::gainToDecibels (loudest / 0.5f), -80.0f);
        }
}

TEST (FixedRatioResampler, BlockSizesDoNotChangeTheOutput)
{
    FixedRatioResampler a, b;
    ASSERT_TRUE (a.prepare (1.4983, 2, 1024));
    ASSERT_TRUE (b.prepare (1.4983, 2, 1024));
    const auto whole = resampleSine (a, 0.1, 5000, { 1024 });
    const auto pieces = resampleSine (b, 0.1, 5000, { 1, 7, 1000, 64, 333 });
    for (int k = 0; k < 5000; ++k)
        ASSERT_EQ (whole[(size_t) k], pieces[(size_t) k]) << k;
    // After a reset it starts over.
    a.reset();
    const auto again = resampleSine (a, 0.1, 500, { 100 });
    for (int k = 0; k < 500; ++k)
        ASSERT_EQ (again[(size_t) k], whole[(size_t) k]) << k;
}

TEST (FixedRatioResampler, RefusesStepsOutOfRangeAndTreatsMissingInputAsSilence)
{
    FixedRatioResampler r;
    for (const double step : { 0.0, -1.0, 0.2, 4.5, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_FALSE (r.prepare (step, 2, 64)) << step;
    EXPECT_FALSE (r.prepare (1.0, 0, 64));
    EXPECT_EQ (r.getInputNeeded (64), 0);

    ASSERT_TRUE (r.prepare (0.75, 1, 64));
    EXPECT_GT (r.getInputNeeded (64), 48);
    EXPECT_LE (r.getInputNeeded (64), r.getMaxInputNeeded());
    std::vector<float> out (64, 1.0f);
    float* o[1] { out.data() };
    const float none = 0.0f;
    const float* in[1] { &none };
    {
        tandro::test::ScopedRealtimeCheck guard;
        r.process (in, 0, o, 64);
        r.reset();
        EXPECT_TRUE (guard.realtimeSafe()) << guard.summary();
    }
    for (float v : out)
        EXPECT_EQ (v, 0.0f);
}

TEST (FixedRatioResampler, ProcessesWithoutAllocatingOrLocking)
{
    FixedRatioResampler r;
    ASSERT_TRUE (r.prepare (std::pow (2.0, 7.0 / 12.0), 2, 4096));
    std::vector<float> inL ((size_t) r.getMaxInputNeeded(), 0.25f), inR = inL, outL (4096), outR (4096);
    const float* in[2] { inL.data(), inR.data() };
    float* out[2] { outL.data(), outR.data() };
    tandro::test::ScopedRealtimeCheck guard;
    for (int block = 0; block < 8; ++block)
        r.process (in, r.getInputNeeded (4096), out, 4096);
    EXPECT_TRUE (guard.realtimeSafe()) << guard.summary();
    EXPECT_NEAR (outL[4000], 0.25f, 1e-5f);
}

TEST (ScratchGain, SpeedGainFunctions)
{
    struct Case
    {
        int index;
        double speed;
        float gain;
    };
    const Case cases[] = {
        { 0, 0.5, 0.5f },        { 0, 2.0, 1.3238f },   { 1, 0.05, 0.5f },     { 1, 0.5, 1.0f },
        { 2, 1.0, 1.0f },        { 2, 0.0, 0.0f },      { 3, 0.05, 0.125f },   { 3, 0.1, 1.0f },
        { 4, 0.5, 0.5f },        { 4, 1.5, 1.5f },      { 4, 2.0, 1.6183f },   { 4, 10.0, 2.3093f },
        { 4, 20.0, 2.5908f },    { 9, 2.0, 1.3238f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.index << " at " << c.speed);
        EXPECT_NEAR (ScratchGain::getFunction (c.index).gain (c.speed), c.gain, 1e-4f);
    }
    // Continuous where the hi-sqrt curve changes formula.
    const auto& hi = ScratchGain::getFunction (4);
    EXPECT_NEAR (hi.gain (1.5 + 1e-9), hi.gain (1.5), 1e-4f);
}

TEST (ScratchGain, RampsFromTheLastGainAndLeavesUnityBlocksAlone)
{
    ScratchGain gain;
    std::vector<float> block (16, 1.0f);
    gain.process (block.data(), 8, 2, 1.0);
    for (float v : block)
        EXPECT_EQ (v, 1.0f);

    gain.process (block.data(), 8, 2, 0.5); // 1 -> 0.5 in steps of 1/16
    for (int f = 0; f < 8; ++f)
    {
        EXPECT_FLOAT_EQ (block[(size_t) f * 2], 1.0f - (float) f / 16.0f) << f;
        EXPECT_EQ (block[(size_t) f * 2 + 1], block[(size_t) f * 2]);
    }
    EXPECT_FLOAT_EQ (gain.getCurrentGain(), 0.5f);

    std::vector<float> left (4, 1.0f), right (4, 1.0f);
    float* planar[2] { left.data(), right.data() };
    gain.process (planar, 2, 4, 0.5); // stays at 0.5: the block is scaled, not ramped
    EXPECT_EQ (left, std::vector<float> (4, 0.5f));
    EXPECT_EQ (right, left);

    gain.process (planar, 2, 4, 1e-30); // a gain that small is stored as silence
    EXPECT_EQ (gain.getCurrentGain(), 0.0f);
    EXPECT_EQ (gain.getSpeed(), 1e-30);
    EXPECT_EQ (gain.getPreviousSpeed(), 0.5);
}

TEST (ClampNormal, HoldsToTheUnitRange)
{
    EXPECT_EQ (control::clampNormal (-0.5), 0.0);
    EXPECT_EQ (control::clampNormal (0.25), 0.25);
    EXPECT_EQ (control::clampNormal (1.5), 1.0);
    EXPECT_EQ (control::clampNormal (std::numeric_limits<double>::quiet_NaN()), 0.0);
    static_assert (control::clampNormal (2.0) == 1.0);
}
