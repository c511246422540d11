#include <xfx/xfx_Lfo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace xfx;

TEST (Lfos, PhaseAtMovesByTheDistanceFromTheAnchor)
{
    SawtoothLfo lfo;
    lfo.frequency = 1.0;
    struct Case { double t, phase; };
    for (const Case c : { Case { 250.0, 0.25 }, Case { 1750.0, 0.75 }, Case { -250.0, 0.25 }, Case { 0.0, 0.0 }, Case { 1000.0, 0.0 } })
    {
        SCOPED_TRACE (c.t);
        EXPECT_NEAR (lfo.phaseAt (c.t), c.phase, 1e-12);
    }

    lfo.frequency = 0.0;
    lfo.phase = 0.4;
    EXPECT_EQ (lfo.phaseAt (12345.0), 0.4); // frozen
    lfo.frequency = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ (lfo.phaseAt (12345.0), 0.4);
    lfo.frequency = 1.0;
    EXPECT_EQ (lfo.phaseAt (std::numeric_limits<double>::infinity()), 0.0);
}

TEST (Lfos, ReanchoringKeepsTheWaveformContinuous)
{
    SineLfo lfo;
    lfo.frequency = 2.0;
    const double before = lfo.valueAt (130.0);
    lfo.reanchor (130.0, 7.5);
    EXPECT_NEAR (lfo.valueAt (130.0), before, 1e-12);
    EXPECT_EQ (lfo.frequency, 7.5);
    EXPECT_EQ (lfo.lastTime, 130.0);
    lfo.restart (200.0);
    EXPECT_EQ (lfo.phaseAt (200.0), 0.0);
    EXPECT_EQ (lfo.offset, 0.0);
}

TEST (Lfos, Shapes)
{
    struct Case { double p, sine, triangle, saw, square; };
    const Case cases[] = {
        { 0.0, 0.0, 0.0, 0.0, 0.0 },
        { 0.25, 0.5, 0.5, 0.25, 0.0 },
        { 0.5, 1.0, 1.0, 0.5, 1.0 },
        { 0.75, 0.5, 0.5, 0.75, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.p);
        SineLfo sine;
        TriangleLfo triangle;
        SawtoothLfo saw;
        SquareLfo square;
        sine.phase = triangle.phase = saw.phase = square.phase = c.p;
        EXPECT_NEAR (sine.valueAt (0.0), c.sine, 1e-12);
        EXPECT_NEAR (triangle.valueAt (0.0), c.triangle, 1e-12);
        EXPECT_NEAR (saw.valueAt (0.0), c.saw, 1e-12);
        EXPECT_NEAR (square.valueAt (0.0), c.square, 1e-12);
    }
}

TEST (Lfos, TheRandomShapeDrawsOncePerCycleInsideTheWindow)
{
    RandomLfo lfo;
    lfo.frequency = 1.0;
    int draws = 0;
    double last = lfo.valueAt (0.0);
    bool sawDifferent = false;
    for (int ms = 1; ms <= 10000; ++ms)
    {
        const double p = lfo.phaseAt (ms);
        const double v = lfo.valueAt (ms);
        ASSERT_GE (v, 0.0);
        ASSERT_LE (v, 0.999);
        ASSERT_EQ (std::round (v * 1000.0), v * 1000.0);
        if (v != last)
        {
            ++draws;
            ASSERT_GE (p, 0.5) << ms;
            ASSERT_LT (p, 0.6) << ms;
            sawDifferent = true;
        }
        last = v;
    }
    // Ten windows; a draw may repeat the held value by chance (1 in 1000).
    EXPECT_GE (draws, 9);
    EXPECT_LE (draws, 10);
    EXPECT_TRUE (sawDifferent);


    // Two made in the same second do not play the same sequence.
    RandomLfo a, b;
    a.frequency = b.frequency = 1.0;
    std::vector<double> sa, sb;
    for (int ms = 0; ms < 20000; ms += 10)
    {
        sa.push_back (a.valueAt (ms));
        sb.push_back (b.valueAt (ms));
    }
    EXPECT_NE (sa, sb);
}

TEST (Lfos, PhaserChannelDefaults)
{
    PhaserChannel channel;
    EXPECT_FLOAT_EQ (channel.minimum, 0.0036281179f);
    EXPECT_FLOAT_EQ (channel.maximum, 0.5442177f);
    EXPECT_FLOAT_EQ (channel.range, 0.5405896f);
    EXPECT_EQ (channel.feedback, 0.5f);
    EXPECT_EQ (channel.depth, 0.5f);
    EXPECT_FLOAT_EQ (channel.increment, 7.1237933e-05f);
    EXPECT_EQ (channel.sweepPhase, 0.0f);
    for (const auto& s : channel.stages)
    {
        EXPECT_EQ (s.coefficient, 0.0f);
        EXPECT_EQ (s.state, 0.0f);
    }
}
