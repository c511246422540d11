#include <lube/types/lube_BytesType.h>
#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_DoubleType.h>
#include <lube/types/lube_FloatType.h>
#include <lube/types/lube_Int16Type.h>
#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_Int64Type.h>
#include <lube/types/lube_Int8Type.h>
#include <lube/text/lube_NumberFormatter.h>
#include <lube/types/lube_Range.h>
#include <lube/types/lube_RelativeTimeMsecType.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_SampleRateType.h>
#include <lube/types/lube_TimeSecsType.h>
#include <lube/text/lube_TextSearch.h>
#include <lube/types/lube_TimeType.h>
#include <lube/types/lube_Uint16Type.h>
#include <lube/types/lube_Uint32Type.h>
#include <lube/types/lube_Uint64Type.h>
#include <lube/types/lube_Uint8Type.h>
#include <lube/types/lube_Value.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using lube::Value;

namespace
{
template <class T, class P>
Value make (P p)
{
    return Value (lube::TypeTag<T>(), p);
}
}

TEST (NumericTypes, TextFormsOfReals)
{
    struct Case
    {
        Value value;
        const char* text;
    };
    const Case cases[] = {
        { make<lube::DoubleType> (0.1), "0.1" },
        { make<lube::DoubleType> (0.00001), "1e-5" },
        { make<lube::DoubleType> (123456789.0), "123456789" },
        { make<lube::DoubleType> (3000000000.0), "3e9" },
        { make<lube::DoubleType> (-0.5), "-0.5" },
        { make<lube::DoubleType> (-1.5e-7), "-1.5e-7" },
        { make<lube::DoubleType> (1.5e300), "1.5e300" },
        { make<lube::FloatType> (1.5f), "1.5" },
        { make<lube::FloatType> (-0.25f), "-0.25" },
        { make<lube::SampleRateType> (44100.0), "44100" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.value.serialize(), c.text);
}

TEST (NumericTypes, EveryNumberReadsBackWhatItWrites)
{
    const double reals[] = { 0.1, 0.00001, 123456789.0, 3000000000.0, -0.5, -0.000123, 1.5e300, -2.25e-300, 0.0, 7.0, -7.0 };
    for (double x : reals)
    {
        SCOPED_TRACE (x);
        auto d = make<lube::DoubleType> (x);
        auto back = make<lube::DoubleType> (42.0);
        ASSERT_TRUE (back.parseText (d.serialize()));
        EXPECT_EQ (back.serialize(), d.serialize());
        EXPECT_NEAR (back.get<lube::DoubleType>(), x, std::abs (x) * 1e-8);

        auto f = make<lube::FloatType> ((float) (std::abs (x) < 1e30 ? x : 1.0));
        auto fback = make<lube::FloatType> (42.0f);
        ASSERT_TRUE (fback.parseText (f.serialize()));
        EXPECT_EQ (fback.serialize(), f.serialize());
    }

    // every integer width at its extremes
    struct IntCase
    {
        Value value;
        const char* text;
    };
    const IntCase ints[] = {
        { make<lube::Uint8Type> ((uint8_t) 255), "255" },
        { make<lube::Uint16Type> ((uint16_t) 65535), "65535" },
        { make<lube::Uint32Type> (4294967295u), "4294967295" },
        { make<lube::Uint64Type> (std::numeric_limits<uint64_t>::max()), "18446744073709551615" },
        { make<lube::Int8Type> ((int8_t) -128), "-128" },
        { make<lube::Int16Type> ((int16_t) -32768), "-32768" },
        { make<lube::Int32Type> (std::numeric_limits<int32_t>::min()), "-2147483648" },
        { make<lube::Int64Type> (std::numeric_limits<int64_t>::min()), "-9223372036854775808" },
        { make<lube::TimeType> ((int64_t) 1600000000123), "1600000000123" },
    };
    for (const auto& c : ints)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.value.serialize(), c.text);
        Value back (c.value);
        ASSERT_TRUE (back.setNumeric (1));
        ASSERT_TRUE (back.parseText (c.text));
        EXPECT_EQ (back, c.value);
    }
}

TEST (NumericTypes, ReadingNumbers)
{
    struct Case
    {
        std::function<Value()> make;
        const char* text;
        bool reads;
        const char* result; // serialised after a successful read
    };
    const Case cases[] = {
        { [] { return make<lube::FloatType> (0.0f); }, "1.5", true, "1.5" },
        { [] { return make<lube::FloatType> (0.0f); }, "12", true, "12" },
        { [] { return make<lube::FloatType> (0.0f); }, "1e39", false, "" },
        { [] { return make<lube::DoubleType> (0.0); }, "12", true, "12" },
        { [] { return make<lube::DoubleType> (0.0); }, "12.5", true, "12.5" },
        { [] { return make<lube::DoubleType> (0.0); }, "3000000000", true, "3e9" },
        { [] { return make<lube::DoubleType> (0.0); }, "-9007199254740993", true, "-9.00719925e15" },
        { [] { return make<lube::DoubleType> (0.0); }, "-0.5", true, "-0.5" },
        { [] { return make<lube::DoubleType> (0.0); }, "1e+10", true, "1e10" },
        { [] { return make<lube::DoubleType> (0.0); }, "1e999", false, "" },
        { [] { return make<lube::DoubleType> (0.0); }, "true", false, "" },
        { [] { return make<lube::DoubleType> (0.0); }, "- x", false, "" },
        { [] { return make<lube::Uint8Type> ((uint8_t) 0); }, "300", false, "" },
        { [] { return make<lube::Uint8Type> ((uint8_t) 0); }, "-1", false, "" },
        { [] { return make<lube::Uint8Type> ((uint8_t) 0); }, "255", true, "255" },
        { [] { return make<lube::Uint8Type> ((uint8_t) 0); }, "1.5", false, "" },
        { [] { return make<lube::Int8Type> ((int8_t) 0); }, "-129", false, "" },
        { [] { return make<lube::Int64Type> ((int64_t) 0); }, "9223372036854775808", false, "" },
        { [] { return make<lube::Uint64Type> ((uint64_t) 0); }, "18446744073709551616", false, "" },
        { [] { return make<lube::Uint32Type> (0u); }, "4294967296", false, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto v = c.make();
        const auto before = v.serialize();
        EXPECT_EQ (v.parseText (c.text), c.reads);
        EXPECT_EQ (v.serialize(), c.reads ? juce::String (c.result) : before);
    }
}

TEST (NumericTypes, DisplayTexts)
{
    struct Case
    {
        Value value;
        const char* text;
    };
    const Case cases[] = {
        { make<lube::Int32Type> (5), "5" },
        { make<lube::DoubleType> (2.5), "2.500" },
        { make<lube::DoubleType> (-1.0), "" },
        { make<lube::DoubleType> (0.0), "" },
        { make<lube::Uint8Type> ((uint8_t) 0), "" },
        { make<lube::Uint8Type> ((uint8_t) 255), "" },
        { make<lube::Uint8Type> ((uint8_t) 254), "254" },
        { make<lube::Int8Type> ((int8_t) -127), "-127" },
        { make<lube::Int8Type> ((int8_t) -128), "" },
        { make<lube::RelativeTimeType> (65.0), "01:05" },
        { make<lube::RelativeTimeType> (3725.5), "01:02:05" },
        { make<lube::RelativeTimeType> (0.5), "00:00" },
        { make<lube::RelativeTimeType> (59.999), "00:59" },
        { make<lube::RelativeTimeType> (3600.0), "01:00:00" },
        { make<lube::RelativeTimeType> (36000.0), "10:00:00" },
        { make<lube::RelativeTimeType> (0.0004), "" },
        { make<lube::RelativeTimeType> (-65.0), "-01:05" },
        { make<lube::RelativeTimeMsecType> (3725.5), "01:02:05:500" },
        { make<lube::RelativeTimeMsecType> (0.007), "00:00:007" },
        { make<lube::SampleRateType> (0.0), "N/A" },
        { make<lube::SampleRateType> (-5.0), "N/A" },
        { make<lube::SampleRateType> (44100.0), "44100 Hz" },
        { make<lube::TimeType> ((int64_t) 0), "" },
        { make<lube::TimeSecsType> ((int64_t) 0), "" },
        { make<lube::DateType> ((int64_t) 0), "" },
        { make<lube::DateAndTimeType> ((int64_t) 0), "" },
        { make<lube::BytesType> ((int64_t) 0), "" },
        { make<lube::BytesType> ((int64_t) 1), "1 Byte" },
        { make<lube::BytesType> ((int64_t) 1023), "1023 Bytes" },
        { make<lube::BytesType> ((int64_t) 1536), "1.5 KB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.value.getPresentationText(), c.text) << c.value.serialize();

    const juce::Time t (2021, 2, 4, 13, 5, 9); // local time, 4 March 2021
    EXPECT_EQ (make<lube::TimeType> ((int64_t) t.toMilliseconds()).getPresentationText(), "03/04/21-13:05");
    EXPECT_EQ (make<lube::TimeSecsType> ((int64_t) t.toMilliseconds()).getPresentationText(), "13:05:09");
    EXPECT_TRUE (make<lube::DateType> ((int64_t) t.toMilliseconds()).getPresentationText().isNotEmpty());
}

TEST (NumericTypes, SetNumericCutsTowardZero)
{
    auto v = make<lube::Int32Type> (0);
    EXPECT_TRUE (v.setNumeric (2.9));
    EXPECT_EQ (v.get<lube::Int32Type>(), 2);
    EXPECT_TRUE (v.setNumeric (-2.9));
    EXPECT_EQ (v.get<lube::Int32Type>(), -2);

    auto u = make<lube::Uint8Type> ((uint8_t) 0);
    EXPECT_TRUE (u.setNumeric (300.0));
    EXPECT_EQ (u.get<lube::Uint8Type>(), 44);
    EXPECT_TRUE (u.setNumeric (1e300)); // saturates before cutting, no undefined conversion
    EXPECT_TRUE (u.setNumeric (std::nan ("")));

    auto big = make<lube::Uint64Type> ((uint64_t) 0);
    EXPECT_TRUE (big.setNumeric (1.5e19));
    EXPECT_EQ (big.get<lube::Uint64Type>(), (uint64_t) 15000000000000000000ull);
    EXPECT_DOUBLE_EQ (big.getNumeric(), 1.5e19);
}

TEST (NumericTypes, Comparison)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (make<lube::FloatType> (nan).compare (make<lube::FloatType> (nan)), 0);
    EXPECT_EQ (make<lube::FloatType> (nan).compare (make<lube::FloatType> (1.0f)), -1);
    EXPECT_EQ (make<lube::FloatType> (1.0f).compare (make<lube::FloatType> (nan)), 1);
    // Every real type puts NaN first, equal only to NaN: a strict weak order.
    EXPECT_EQ (make<lube::DoubleType> (std::nan ("")).compare (make<lube::DoubleType> (1.0)), -1);
    EXPECT_EQ (make<lube::DoubleType> (-1e300).compare (make<lube::DoubleType> (std::nan (""))), 1);
    EXPECT_EQ (make<lube::DoubleType> (std::nan ("")).compare (make<lube::DoubleType> (std::nan (""))), 0);
    EXPECT_EQ (make<lube::DoubleType> (1.0).compare (make<lube::DoubleType> (2.0)), -1);
    EXPECT_EQ (make<lube::Uint8Type> ((uint8_t) 10).compare (make<lube::Uint8Type> ((uint8_t) 3)), 7);
    EXPECT_EQ (make<lube::Int16Type> ((int16_t) -3).compare (make<lube::Int16Type> ((int16_t) 3)), -6);
    EXPECT_EQ (make<lube::Uint32Type> (4000000000u).compare (make<lube::Uint32Type> (1u)), 1);
    EXPECT_EQ (make<lube::Uint64Type> (std::numeric_limits<uint64_t>::max()).compare (make<lube::Uint64Type> ((uint64_t) 1)), 1);
    EXPECT_EQ (make<lube::Int64Type> ((int64_t) -1).compare (make<lube::Int64Type> ((int64_t) 1)), -1);
}

TEST (NumericTypes, RangesAndFormatters)
{
    struct Case
    {
        Value value;
        double low, high;
        int decimals;
    };
    const Case cases[] = {
        { make<lube::Uint8Type> ((uint8_t) 1), 0, 255, 0 },
        { make<lube::Int16Type> ((int16_t) 1), -32768, 32767, 0 },
        { make<lube::Uint64Type> ((uint64_t) 1), 0, 18446744073709551616.0, 0 },
        { make<lube::Int64Type> ((int64_t) 1), -9223372036854775808.0, 9223372036854775808.0, 0 },
        { make<lube::FloatType> (1.0f), 1.1754943508222875e-38, 3.4028234663852886e38, 3 },
        { make<lube::DoubleType> (1.0), 2.2250738585072014e-308, 1.7976931348623157e308, 3 },
        { make<lube::RelativeTimeType> (1.0), 2.2250738585072014e-308, 1.7976931348623157e308, 3 },
        { make<lube::TimeType> ((int64_t) 1), -9223372036854775808.0, 9223372036854775808.0, 0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        lube::NumericRange range;
        c.value.getNumericRange (range);
        EXPECT_EQ (range.getDefault(), 0.0);
        EXPECT_EQ (range.getStep(), 0.01);
        EXPECT_TRUE (range.getRange().getLeft().isOpen());
        EXPECT_TRUE (range.getRange().getRight().isOpen());
        EXPECT_EQ (range.getRange().getLowerBound(), c.low);
        EXPECT_EQ (range.getRange().getUpperBound(), c.high);

        std::unique_ptr<lube::NumberFormatter> formatter (c.value.createNumberFormatter());
        ASSERT_NE (formatter, nullptr);
        auto* decimal = dynamic_cast<lube::DecimalNumberFormatter*> (formatter.get());
        ASSERT_NE (decimal, nullptr);
        EXPECT_EQ (decimal->getDecimals(), c.decimals);
        EXPECT_TRUE (decimal->getUnit().isEmpty());
        EXPECT_FALSE (decimal->isEmptyMeaningUnknown());
    }
}

TEST (NumericTypes, SearchMatchesTheDisplayText)
{
    const lube::TextSearch search ("01:05", lube::TextSearch::equal, false, false);
    const auto duration = make<lube::RelativeTimeType> (65.0);
    EXPECT_TRUE (duration.isSearchable());
    EXPECT_TRUE (duration.matches (search));
    EXPECT_FALSE (make<lube::RelativeTimeType> (66.0).matches (search));
    EXPECT_FALSE (make<lube::Uint8Type> ((uint8_t) 0).matches (search));
    const lube::TextSearch starts ("2", lube::TextSearch::startsWith, false, false);
    EXPECT_TRUE (make<lube::Int32Type> (25).matches (starts));
    EXPECT_FALSE (make<lube::Int32Type> (52).matches (starts));
}

TEST (NumericTypes, RandomRealsAndInfinitiesReadBackWhatTheyWrite)
{
    for (const double x : { HUGE_VAL, -HUGE_VAL })
    {
        SCOPED_TRACE (x);
        auto d = make<lube::DoubleType> (x);
        auto back = make<lube::DoubleType> (42.0);
        ASSERT_TRUE (back.parseText (d.serialize())) << d.serialize();
        EXPECT_EQ (back.get<lube::DoubleType>(), x);

        auto f = make<lube::FloatType> ((float) x);
        auto fback = make<lube::FloatType> (42.0f);
        ASSERT_TRUE (fback.parseText (f.serialize())) << f.serialize();
        EXPECT_EQ (fback.get<lube::FloatType>(), (float) x);
    }

    juce::Random random (3);
    for (int round = 0; round < 5000; ++round)
    {
        const double x = (random.nextDouble() - 0.5) * std::pow (10.0, random.nextInt ({ -307, 307 }));
        auto d = make<lube::DoubleType> (x);
        auto back = make<lube::DoubleType> (42.0);
        ASSERT_TRUE (back.parseText (d.serialize())) << d.serialize();
        ASSERT_EQ (back.serialize(), d.serialize());

        const float y = (float) ((random.nextDouble() - 0.5) * std::pow (10.0, random.nextInt ({ -37, 37 })));
        auto f = make<lube::FloatType> (y);
        auto fback = make<lube::FloatType> (42.0f);
        ASSERT_TRUE (fback.parseText (f.serialize())) << f.serialize();
        ASSERT_EQ (fback.serialize(), f.serialize());
    }
}
