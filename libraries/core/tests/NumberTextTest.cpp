#include "TestSupport.h"
#include <core/core_NumberText.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>
#include <random>

namespace
{
std::string printfForm (double x)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.9g", x);
    return buffer;
}
} // namespace

TEST (NumberText, FormatsAsPercentNineGInTheCLocale)
{
    const double cases[] = { 0.0, -0.0, 1.0, 0.1, 0.7, -0.5, 5e9, 1e-7, 123456789.0, 1234567890.0, 1e300,
                             -2.5e-300, 4.9e-324, std::numeric_limits<double>::max(), 44100.0, 1.0 / 3.0 };
    for (const auto x : cases)
    {
        SCOPED_TRACE (printfForm (x));
        EXPECT_EQ (core::formatNumber (x), printfForm (x));
    }
    EXPECT_EQ (core::formatNumber (5e9), "5e+09");
    EXPECT_EQ (core::formatNumber (HUGE_VAL), "inf");
    EXPECT_EQ (core::formatNumber (-HUGE_VAL), "-inf");
    EXPECT_EQ (core::formatNumber (std::nan ("")), "nan");

    std::mt19937_64 random (7);
    for (int i = 0; i < 2000; ++i)
    {
        const auto bits = random();
        double x;
        std::memcpy (&x, &bits, sizeof x);
        if (! std::isfinite (x))
            continue;
        ASSERT_EQ (core::formatNumber (x), printfForm (x));
    }
}

TEST (NumberText, IgnoresTheProcessLocale)
{
    const tandro::test::CommaDecimalLocale comma;
    if (! comma.isActive())
        GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    EXPECT_EQ (core::formatNumber (0.5), "0.5");
    EXPECT_EQ (core::formatNumberExact (-1.25e-7), "-1.25e-07");
    EXPECT_EQ (core::formatFixed (2.5, 2), "2.50");
    EXPECT_EQ (core::parseNumber ("0.5"), 0.5);
    EXPECT_EQ (core::parseNumber ("0,5"), std::nullopt);
}

TEST (NumberText, ReadsWhatItWritesBack)
{
    std::mt19937_64 random (11);
    std::uniform_real_distribution<double> mantissa (-10.0, 10.0);
    std::uniform_int_distribution<int> exponent (-300, 300);
    for (int i = 0; i < 5000; ++i)
    {
        const double x = mantissa (random) * std::pow (10.0, exponent (random));
        const auto nine = core::parseNumber (core::formatNumber (x));
        ASSERT_TRUE (nine.has_value()) << core::formatNumber (x);
        EXPECT_EQ (core::formatNumber (*nine), core::formatNumber (x));
        ASSERT_EQ (core::parseNumber (core::formatNumberExact (x)), x) << core::formatNumberExact (x);
    }
    for (const double x : { HUGE_VAL, -HUGE_VAL, 0.0, 5e9, 1e-7 })
        EXPECT_EQ (core::parseNumber (core::formatNumber (x)), x);
    EXPECT_TRUE (std::isnan (*core::parseNumber (core::formatNumber (std::nan ("")))));
}

TEST (NumberText, ReadsNumbersAndRefusesTheRest)
{
    struct Case
    {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        { "5e+09", 5e9 },      { "5e9", 5e9 },        { "1e-07", 1e-7 },    { " 2.5 ", 2.5 },
        { "-0.5", -0.5 },      { "+3", 3.0 },         { ".5", 0.5 },        { "5.", 5.0 },
        { "INF", HUGE_VAL },   { "-infinity", -HUGE_VAL }, { "1e-400", 0.0 }, { "", std::nullopt },
        { "1e999", std::nullopt }, { "1e3192233720", std::nullopt }, { "-1e999", std::nullopt },
        { "0x10", std::nullopt }, { "1,5", std::nullopt }, { "12abc", std::nullopt }, { "e5", std::nullopt },
        { "1e", std::nullopt }, { "1e+", std::nullopt }, { "--1", std::nullopt }, { "+-1", std::nullopt },
        { ".", std::nullopt }, { "1..2", std::nullopt }, { "nan(123)", std::nullopt }, { "1 2", std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (core::parseNumber (c.text), c.expected);
    }
    EXPECT_EQ (core::parseNumber ("5", 0.0, 4.0), std::nullopt);
    EXPECT_EQ (core::parseNumber ("nan", -1.0, 1.0), std::nullopt);
    EXPECT_EQ (core::parseNumber ("4", 0.0, 4.0), 4.0);
}

TEST (NumberText, ReadsIntegersInRangeAndNeverCutsThem)
{
    struct Case
    {
        const char* text;
        std::optional<int> expected;
    };
    const Case cases[] = {
        { "0", 0 }, { "1", 1 }, { "-7", -7 }, { " +12 ", 12 }, { "2147483647", INT_MAX }, { "-2147483648", INT_MIN },
        { "2147483648", std::nullopt }, { "99999999999", std::nullopt }, { "1.5", std::nullopt }, { "1e3", std::nullopt },
        { "", std::nullopt }, { "abc", std::nullopt }, { "12abc", std::nullopt }, { "--1", std::nullopt },
        { "+-1", std::nullopt }, { "99999999999999999999999", std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (core::parseInt (c.text), c.expected);
    }
    EXPECT_EQ (core::parseInteger ("99999999999"), 99999999999LL);
    EXPECT_EQ (core::parseInteger ("2", 0, 1), std::nullopt);
    EXPECT_EQ (core::formatInteger (INT64_MIN), "-9223372036854775808");
}

TEST (NumberText, FixedFormIsExactAtEveryMagnitude)
{
    char buffer[400];
    for (const double x : { 0.0, 1.005, -2.5, 1e300, 1.5731435036286711e47, 5e-324, 123.456 })
        for (const int decimals : { 0, 1, 2, 9 })
        {
            std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, x);
            EXPECT_EQ (core::formatFixed (x, decimals), buffer);
        }
    EXPECT_EQ (core::formatFixed (-HUGE_VAL, 2), "-inf");
}

TEST (NumberText, LeadingIntegerReadsLikeAtolAndClamps)
{
    const struct
    {
        const char* text;
        int64_t low, high, expected;
    } cases[] = {
        { "42", INT64_MIN, INT64_MAX, 42 },
        { "  -17abc", INT64_MIN, INT64_MAX, -17 },
        { "+8", INT64_MIN, INT64_MAX, 8 },
        { "\t\n 5 6", INT64_MIN, INT64_MAX, 5 },
        { "x12", INT64_MIN, INT64_MAX, 0 },
        { "", INT64_MIN, INT64_MAX, 0 },
        { "-", INT64_MIN, INT64_MAX, 0 },
        { "3000000000", INT32_MIN, INT32_MAX, INT32_MAX },
        { "-3000000000", INT32_MIN, INT32_MAX, INT32_MIN },
        { "3000000000", INT64_MIN, INT64_MAX, 3000000000LL },
        { "99999999999999999999999", INT64_MIN, INT64_MAX, INT64_MAX },
        { "-99999999999999999999999", INT64_MIN, INT64_MAX, INT64_MIN },
    };
    for (const auto& c : cases)
        EXPECT_EQ (core::parseLeadingInteger (c.text, c.low, c.high), c.expected) << c.text;
}
