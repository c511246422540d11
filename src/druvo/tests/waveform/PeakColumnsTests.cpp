// Fitting peak bytes into timeline columns: the copy at ratio 1, linear
// interpolation, the column maxima, the anti-aliasing filter's reach and the
// bounds of short input.

#include <druvo/waveform/druvo_PeakColumns.h>

#include "CaseTable.h"
#include "RealtimeCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace druvo;

namespace
{
std::unique_ptr<lunet::IIRFilter> makePeakFilter()
{
    return lunet::IIRFilter::create();
}

/** The bytes as floats, through the same anti-aliasing filter the routine designs. */
std::vector<float> filteredCopy (const std::vector<std::uint8_t>& bytes, float ratio, int n)
{
    std::vector<float> v (bytes.begin(), bytes.begin() + n);
    lunet::AntiAliasingFilterDesc d ((double) ratio);
    d.order = 2;
    d.computeCoefficients();
    auto filter = lunet::IIRFilter::create();
    filter->setDescription (d);
    filter->process (v.data(), n);
    return v;
}
} // namespace

TEST (PeakColumns, RatioOneCopiesTheBytesAndLeavesTheColumnsAfterThem)
{
    std::vector<std::uint8_t> bytes { 0, 10, 20, 30, 40, 50, 60, 70, 80, 255 };
    std::vector<float> columns (12, -7.0f);
    auto filter = makePeakFilter();
    for (bool filtered : { false, true })
    {
        resamplePeakColumns (bytes.data(), 10, columns.data(), 12, 1.0f, *filter, filtered, filtered);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (columns[(size_t) i], (float) bytes[(size_t) i]);
        EXPECT_EQ (columns[10], -7.0f);
        EXPECT_EQ (columns[11], -7.0f);
    }
}

TEST (PeakColumns, UnfilteredStretchingInterpolatesLinearly)
{
    const std::uint8_t bytes[] = { 0, 100, 200 };
    std::vector<float> columns (4, -1.0f);
    auto filter = makePeakFilter();
    resamplePeakColumns (bytes, 3, columns.data(), 4, 0.5f, *filter, false, false);
    EXPECT_EQ (columns, (std::vector<float> { 0.0f, 50.0f, 100.0f, 150.0f }));

    // Squeezing without the filter takes every second value.
    const std::uint8_t row[] = { 10, 20, 30, 40, 50, 60, 70 };
    std::vector<float> squeezed (3);
    resamplePeakColumns (row, 7, squeezed.data(), 3, 2.0f, *filter, false, false);
    EXPECT_EQ (squeezed, (std::vector<float> { 10.0f, 30.0f, 50.0f }));
}

TEST (PeakColumns, FilteredMaximaTakeTheLargestOfEachSpan)
{
    struct Case { int len, count; std::vector<std::vector<int>> spans; };
    const Case cases[] = {
        { 8, 4, { { 0, 1 }, { 2, 3 }, { 4, 5 }, { 6, 7 } } },
        // used = ceil(3 x 2) = 6 is clipped to 4: the last columns share the last span.
        { 4, 3, { { 0, 1 }, { 2, 3 }, { 2, 3 } } },
    };
    const std::vector<std::uint8_t> bytes { 200, 10, 0, 250, 90, 90, 5, 180 };
    auto filter = makePeakFilter();
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto v = filteredCopy (bytes, 2.0f, c.len);
        std::vector<float> columns ((size_t) c.count, -1.0f);
        resamplePeakColumns (bytes.data(), c.len, columns.data(), c.count, 2.0f, *filter, true, true);
        for (int k = 0; k < c.count; ++k)
        {
            float expected = 0.0f;
            for (int j : c.spans[(size_t) k])
                expected = std::max (expected, v[(size_t) j]);
            EXPECT_FLOAT_EQ (columns[(size_t) k], expected) << "column " << k;
        }
    }
}

TEST (PeakColumns, TheFilterReachesColumnZeroOnlyWhenStretching)
{
    std::vector<std::uint8_t> bytes (64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (std::uint8_t) (i % 2 == 0 ? 200 : 20);
    auto filter = makePeakFilter();

    std::vector<float> stretched (16);
    resamplePeakColumns (bytes.data(), 64, stretched.data(), 16, 0.5f, *filter, true, false);
    std::vector<float> unfiltered (16);
    resamplePeakColumns (bytes.data(), 64, unfiltered.data(), 16, 0.5f, *filter, false, false);
    EXPECT_NE (stretched[0], 200.0f);
    auto expected = unfiltered;
    lunet::AntiAliasingFilterDesc d (0.5);
    d.order = 2;
    d.computeCoefficients();
    auto reference = lunet::IIRFilter::create();
    reference->setDescription (d);
    reference->process (expected.data(), 16);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ (stretched[i], expected[i]) << i;

    // Squeezing with interpolation filters the row but keeps the first byte in column 0.
    std::vector<float> squeezed (16, -1.0f);
    resamplePeakColumns (bytes.data(), 64, squeezed.data(), 16, 4.0f, *filter, true, false);
    EXPECT_EQ (squeezed[0], 200.0f);
    const auto v = filteredCopy (bytes, 4.0f, 64);
    for (size_t i = 1; i < 16; ++i)
        EXPECT_FLOAT_EQ (squeezed[i], v[i * 4]) << i;
}

TEST (PeakColumns, TinyValuesBecomeZero)
{
    const float source[] = { 0.0f, 1.0e-8f, 2.0e-8f };
    std::vector<float> out (4, -1.0f);
    resampleFloats (source, 3, out.data(), 4, 0.5);
    EXPECT_EQ (out[0], -1.0f); // column 0 is the caller's
    EXPECT_EQ (out[1], 0.0f);  // 5e-9
    EXPECT_EQ (out[2], 0.0f);  // 1e-8, within the bound
    EXPECT_NEAR (out[3], 1.5e-8f, 1e-12f);
}

TEST (PeakColumns, MaximaOfSteps)
{
    struct Case { std::vector<float> values; int count; float ratio; std::vector<float> expected; };
    const Case cases[] = {
        { { 1, 5, 2, 7, 3, 4 }, 3, 2.0f, { 5, 7, 4 } },
        { { 1, 5 }, 4, 2.0f, { 5, 5, 5, 5 } },                // the values run out: the last maximum stays
        { {}, 3, 2.0f, { 0, 0, 0 } },                         // no values
        { { -3, -1, -2, -4 }, 2, 2.0f, { 0, 0 } },           // never below 0
        { { 1, 2, 3, 4, 9, 9 }, 2, 2.0f, { 2, 4 } },          // a value opening a column past the last is dropped
        { { 4, 8, 6 }, 3, 1.0f, { 4, 8, 6 } },
        { { 4, 8 }, 4, 0.5f, { 4, 8, 8, 8 } },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        std::vector<float> out ((size_t) c.count, -9.0f);
        pickColumnMaxima (c.values.data(), (int) c.values.size(), out.data(), c.count, c.ratio);
        EXPECT_EQ (out, c.expected);
    }
}

TEST (PeakColumns, ShortOrBadInputIsNeverReadPastItsEnd)
{
    auto filter = makePeakFilter();
    // Three bytes for a stretch that asks for more: the last byte stands in.
    const std::uint8_t bytes[] = { 10, 20, 30 };
    std::vector<float> columns (8, -1.0f);
    resamplePeakColumns (bytes, 3, columns.data(), 8, 0.75f, *filter, false, false);
    EXPECT_EQ (columns, (std::vector<float> { 10, 17.5f, 25, 30, 30, 30, 30, 30 }));

    // No bytes: every column 0; no columns or a ratio that is no ratio: nothing written.
    std::vector<float> none (3, -1.0f);
    resamplePeakColumns (nullptr, 0, none.data(), 3, 2.0f, *filter, true, true);
    EXPECT_EQ (none, (std::vector<float> (3, 0.0f)));
    for (float ratio : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        std::vector<float> kept (3, -1.0f);
        resamplePeakColumns (bytes, 3, kept.data(), 3, ratio, *filter, true, true);
        EXPECT_EQ (kept, (std::vector<float> (3, -1.0f))) << ratio;
    }
    resamplePeakColumns (bytes, 3, columns.data(), 0, 2.0f, *filter, true, true);
}

TEST (PeakColumns, OnlyFilteredSqueezingAllocates)
{
    std::vector<std::uint8_t> bytes (4000, 100);
    std::vector<float> columns (100);
    auto filter = makePeakFilter();
    struct Case { float ratio; bool filtered, maxima; long allocations; };
    const Case cases[] = { { 1.0f, true, true, 0 }, { 0.5f, false, false, 0 }, { 0.5f, true, false, 0 },
                           { 10.0f, false, false, 0 }, { 10.0f, true, false, 1 }, { 10.0f, true, true, 1 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        tandro::test::ScopedRealtimeCheck check;
        resamplePeakColumns (bytes.data(), 4000, columns.data(), 100, c.ratio, *filter, c.filtered, c.maxima);
        EXPECT_EQ (check.allocations(), c.allocations);
    }
}

namespace
{
/** The column maxima as their definition states them, one value at a time:
    the running position t grows by 1 / ratio in double precision, and the
    value that takes t just past a whole number opens the next column. */
std::vector<float> columnMaximaByDefinition (const std::vector<float>& v, int count, float ratio)
{
    std::vector<float> columns ((size_t) count, -1.0f);
    const double step = 1.0 / (double) ratio;
    double t = 0.0;
    float m = 0.0f;
    int i = 0;
    for (size_t j = 0; j < v.size(); ++j)
    {
        if (t != 0.0 && t - (double) (long long) t < step)
        {
            columns[(size_t) i++] = m;
            m = 0.0f;
            if (i >= count)
                return columns;
        }
        m = std::max (m, v[j]);
        t += step;
    }
    std::fill (columns.begin() + i, columns.end(), m);
    return columns;
}
} // namespace

// The maxima find the columns' edges without adding the step value by value,
// and they land on exactly the values the definition gives: every ratio of a
// table and of a random sweep (tiny steps kept in double precision, steps of
// a whole or half grid unit, stretching ratios), over values with negative
// ones and one that is no number, and rows running out before or after the
// columns.
TEST (PeakColumns, MaximaMatchTheirDefinitionExactly)
{
    std::vector<float> ratios { 1.5f, 2.0f, 3.0f, 4.0f, 7.3f, 104.16667f, 1000.0f, 2048.0f, 3000.0f, 5000.0f, 0.75f, 0.5f, 1.0f, 1.0000001f };
    std::uint32_t seed = 12345;
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return seed; };
    for (int k = 0; k < 200; ++k)
        ratios.push_back (1.0f + (float) (next() % 2500000u) / 1000.0f);

    std::vector<float> values (200000);
    for (auto& v : values)
        v = (float) ((int) (next() % 600u) - 100) * 0.5f;
    values[777] = std::numeric_limits<float>::quiet_NaN();

    for (float ratio : ratios)
        for (int n : { 0, 1, 5, 1000, 200000 })
        {
            SCOPED_TRACE (testing::Message() << "ratio " << ratio << ", " << n << " values");
            const std::vector<float> row (values.begin(), values.begin() + n);
            for (int count : { std::max (1, (int) std::ceil ((double) n / ratio)), 3, (int) ((double) n / ratio) + 10 })
            {
                std::vector<float> columns ((size_t) count, -1.0f);
                pickColumnMaxima (row.data(), n, columns.data(), count, ratio);
                ASSERT_EQ (columns, columnMaximaByDefinition (row, count, ratio)) << count << " columns";
            }
        }
}

TEST (PeakColumns, BytesResampleLinearlyWithoutReadingPastTheSource)
{
    struct Case { int from, to; };
    const Case cases[] = { { 1, 1 }, { 1, 5000 }, { 100, 400 }, { 1600, 400 }, { 5000, 1 }, { 5000, 4999 }, { 3, 5000 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        // Exactly as many bytes as told: a read past them is the checked build's fault.
        std::vector<std::uint8_t> source ((size_t) c.from);
        for (int i = 0; i < c.from; ++i)
            source[(size_t) i] = (std::uint8_t) (i * 7);
        std::vector<std::uint8_t> out ((size_t) c.to, 99);
        resampleBytes (source.data(), c.from, out.data(), c.to, (float) c.from / (float) c.to);
        EXPECT_EQ (out[0], source[0]);
        EXPECT_LE (out.back(), *std::max_element (source.begin(), source.end()));
    }

    // 1600 into 400 takes every fourth byte.
    std::vector<std::uint8_t> ramp (1600);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (std::uint8_t) (i / 8);
    std::vector<std::uint8_t> four (400);
    resampleBytes (ramp.data(), 1600, four.data(), 400, 4.0);
    for (size_t i = 1; i < four.size(); ++i)
        EXPECT_EQ (four[i], ramp[4 * i]) << i;

    // Stretched, the last byte stands in for the neighbour past the end.
    const std::uint8_t two[] = { 10, 20 };
    std::uint8_t stretched[4] = {};
    resampleBytes (two, 2, stretched, 4, 0.5);
    EXPECT_EQ (stretched[0], 10);
    EXPECT_EQ (stretched[1], 15);
    EXPECT_EQ (stretched[2], 20);
    EXPECT_EQ (stretched[3], 20);

    // All zero stays zero; no source gives zeros.
    std::vector<std::uint8_t> zeros (100, 0), result (400, 5);
    resampleBytes (zeros.data(), 100, result.data(), 400, 0.25);
    EXPECT_EQ (*std::max_element (result.begin(), result.end()), 0);
    std::fill (result.begin(), result.end(), 5);
    resampleBytes (nullptr, 0, result.data(), 400, 1.0);
    EXPECT_EQ (*std::max_element (result.begin(), result.end()), 0);
}

TEST (PeakColumns, AnOverviewTakesItsBytesAndScalesTheLargestTo255)
{
    // 400 of 1600: every fourth byte, then scaled by 255 / 100 (ties to even).
    std::vector<std::uint8_t> peaks (1600);
    for (size_t i = 0; i < peaks.size(); ++i)
        peaks[i] = (std::uint8_t) (i % 4 == 0 ? (i / 4) % 101 : 3);
    std::vector<std::uint8_t> overview (400, 7);
    overviewBytes (peaks.data(), 1600, overview.data(), 400);
    const float factor = 255.0f / 100.0f;
    for (size_t i = 0; i < overview.size(); ++i)
        ASSERT_EQ (overview[i], (std::uint8_t) std::nearbyint ((float) peaks[4 * i] * factor)) << i;
    EXPECT_EQ (overview[100], 255);
    EXPECT_EQ (overview[2], 5) << "2 x 2.55 = 5.1";

    // An overview of zeros stays zero; none asked writes nothing.
    std::vector<std::uint8_t> zeros (100, 0), result (400, 9);
    overviewBytes (zeros.data(), 100, result.data(), 400);
    EXPECT_EQ (*std::max_element (result.begin(), result.end()), 0);
    std::uint8_t untouched = 9;
    overviewBytes (peaks.data(), 1600, &untouched, 0);
    EXPECT_EQ (untouched, 9);
}
