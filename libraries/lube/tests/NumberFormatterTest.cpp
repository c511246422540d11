#include <lube/text/lube_NumberFormatter.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using lube::DecimalNumberFormatter;

struct FormatCase
{
    int decimals;
    const char* unit;
    bool emptyMeansUnknown;
    double number;
    const char* expected;
};

TEST (DecimalNumberFormatterTest, FormatsTable)
{
    const double nan = std::nan ("");
    const FormatCase cases[] = {
        { 2, " dB", false, 128.456, "128.46 dB" },
        { 2, "", false, 120.0, "120.00" },
        { 1, "", true, nan, "" },
        { 1, "", true, -3.25, "-3.2" },
        { 0, "", false, 2.5, "2" },
        { 0, "", false, 3.5, "4" },
        { 0, "", false, -2.5, "-2" },
        { 0, " %", false, 41.4, "41 %" },
        { 0, "", true, nan, "" },
        { -1, " Hz", false, 1.5, "1.5" },
        { 3, "", false, 0.0, "0.000" },
    };

    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        DecimalNumberFormatter formatter (c.decimals, c.unit, c.emptyMeansUnknown);
        EXPECT_EQ (formatter.format (c.number), juce::String (c.expected))
            << "decimals " << c.decimals << ", number " << c.number;
    }
}

struct ParseCase
{
    int decimals;
    const char* unit;
    bool emptyMeansUnknown;
    const char* text;
    bool ok;
    double expected; // NaN: expect NaN
};

TEST (DecimalNumberFormatterTest, ParsesTable)
{
    const double nan = std::nan ("");
    const ParseCase cases[] = {
        { 2, " dB", false, "   +128.5 dB  ", true, 128.5 },
        { 2, "dB", false, "  + + 12dB", true, 12.0 },
        { 2, " dB", false, " dB", false, 0.0 },
        { 2, "dB", false, "dB", false, 0.0 },
        { 1, "", true, "", true, nan },
        { 1, "", true, "letters", true, nan },
        { 1, "", false, "letters", false, 0.0 },
        { 3, "", false, "1,234.5", true, 1234.5 },
        { 3, "", false, "-7.25", true, -7.25 },
        { -1, " Hz", false, "44100 Hz", true, 44100.0 },
        { -1, "Hz", false, "Hz", false, 0.0 },
        { 0, "", false, "12abc34", true, 1234.0 },
    };

    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        DecimalNumberFormatter formatter (c.decimals, c.unit, c.emptyMeansUnknown);
        double out = 99.0;
        EXPECT_EQ (formatter.parse (c.text, out), c.ok) << c.text;
        EXPECT_EQ (formatter.isValid (c.text), c.ok) << c.text;

        if (! c.ok)
            EXPECT_EQ (out, 99.0) << "a refused text leaves the number alone: " << c.text;
        else if (std::isnan (c.expected))
            EXPECT_TRUE (std::isnan (out)) << c.text;
        else
            EXPECT_DOUBLE_EQ (out, c.expected) << c.text;
    }
}

TEST (DecimalNumberFormatterTest, WrittenTextReadsBack)
{
    DecimalNumberFormatter tempo (2, "", false);
    DecimalNumberFormatter gain (1, " dB", true);

    for (double x : { 0.0, 1.0, 120.25, -3.5, 499.99 })
    {
        double out = 0.0;
        ASSERT_TRUE (tempo.parse (tempo.format (x), out));
        EXPECT_DOUBLE_EQ (out, x);
        ASSERT_TRUE (gain.parse (gain.format (x), out));
        EXPECT_NEAR (out, x, 0.05);
    }

    double out = 0.0;
    ASSERT_TRUE (gain.parse (gain.format (std::nan ("")), out));
    EXPECT_TRUE (std::isnan (out));
}
}

TEST (DecimalNumberFormatterRoundTrip, WhatIsWrittenReadsBackEqual)
{
    // 5e9 used to read back as 509 and 1e-7 as 1.
    for (const double x : { 5e9, 1e-7, -2.5e-12, 1e300, HUGE_VAL, -HUGE_VAL })
    {
        SCOPED_TRACE (x);
        DecimalNumberFormatter general (-1, "", false);
        double out = 0.0;
        ASSERT_TRUE (general.parse (general.format (x), out)) << general.format (x);
        EXPECT_EQ (out, x) << general.format (x);
    }

    juce::Random random (9);
    for (int round = 0; round < 5000; ++round)
    {
        const double x = (random.nextDouble() - 0.5) * std::pow (10.0, random.nextInt ({ -300, 300 }));
        for (const int decimals : { -1, 0, 2 })
        {
            DecimalNumberFormatter formatter (decimals, decimals == 2 ? " dB" : "", decimals == 0);
            const auto text = formatter.format (x);
            double out = 0.0;
            ASSERT_TRUE (formatter.parse (text, out)) << text;
            ASSERT_EQ (formatter.format (out), text) << "decimals " << decimals;
        }
    }
}
