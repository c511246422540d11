#include <control/control_ControlValue.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

using control::ControlValue;

namespace
{
ControlValue scratchValue()
{
    ControlValue::ScratchRecord r;
    r.touch = true;
    r.speed = -1.5;
    r.position = 0.25;
    r.timeStamp = 1032.5;
    return ControlValue::scratch (r);
}

struct RoundTrip
{
    ControlValue value;
    const char* text;
};

static void checkTextsReadBackToTheSameValue()
{
    const RoundTrip cases[] = {
        { ControlValue::trigger(), "." },
        { ControlValue::logic (true), "true" },
        { ControlValue::logic (false), "false" },
        { ControlValue::integer (42), "42" },
        { ControlValue::integer (-7), "-7" },
        { ControlValue::integer (INT_MIN), "-2147483648" },
        { ControlValue::normal (0.5), ".[0.5]" },
        { ControlValue::normal (1.0), ".[1]" },
        { ControlValue::normal (0.0), ".[0]" },
        { ControlValue::polar (-0.25), ".{-0.25}" },
        { ControlValue::polar (-1.0), ".{-1}" },
        { ControlValue::real (120.5), "120.5" },
        { ControlValue::real (-120.5), "-120.5" },
        { ControlValue::real (120.0), "120.0" },
        { ControlValue::real (-0.5), "-0.5" },
        { ControlValue::real (1e-7), "0.0000001" },
        { ControlValue::real (2.5e20), "250000000000000000000.0" },
        { scratchValue(), "~{ 1, 0, 0, -1.5, 0.25, 1032.5 }" },
    };

    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (c.value.toString(), juce::String (c.text));
        ControlValue read;
        ASSERT_TRUE (read.parse (c.value.toString())) << c.text;
        EXPECT_EQ (read.getType(), c.value.getType()) << c.text;
        if (c.value.getType() != ControlValue::triggerType)
        {
            EXPECT_FALSE (read != c.value) << c.text << " read back as " << read.toString();
        }
    }

    ControlValue real;
    ASSERT_TRUE (real.parse (ControlValue::real (DBL_MIN).toString()));
    EXPECT_EQ (real.getType(), ControlValue::realType);
    EXPECT_NEAR (real.getDouble() / DBL_MIN, 1.0, 1e-8);
}

TEST (ControlValue, TextsReadBackToTheSameValue)
{
    checkTextsReadBackToTheSameValue();
}

TEST (ControlValue, TextsIgnoreTheProcessLocale)
{
    const tandro::test::CommaDecimalLocale comma;
    if (! comma.isActive())
        GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    checkTextsReadBackToTheSameValue();
}

TEST (ControlValue, StringAndModifierValuesReadTheirOwnText)
{
    auto s = ControlValue::string ("Deck A");
    ControlValue read (ControlValue::stringType);
    ASSERT_TRUE (read.parse (s.toString()));
    EXPECT_EQ (read.getString(), juce::String ("Deck A"));

    auto m = ControlValue::modifier (5);
    ControlValue readModifier (ControlValue::modifierType);
    ASSERT_TRUE (readModifier.parse (m.toString()));
    EXPECT_TRUE (readModifier.isModifier());
    EXPECT_EQ (readModifier.getModifier(), 5u);
}

TEST (ControlValue, TextThatIsNotAValueIsRefused)
{
    const char* texts[] = { "abc", "", "Deck A", ".[", ".[0.5", ".{x}", "~{ 1, 0 }", "-", "@ctl[1]", "]" };
    for (auto* t : texts)
    {
        auto v = ControlValue::integer (7);
        EXPECT_FALSE (v.parse (juce::String (t))) << t;
        EXPECT_TRUE (v.isInteger()) << t;
        EXPECT_EQ (v.getInteger(), 7) << t;
    }
}

TEST (ControlValue, ParsingSpecialForms)
{
    ControlValue v = ControlValue::integer (3);
    ASSERT_TRUE (v.parse (juce::String ("nil")));
    EXPECT_TRUE (v.isNil());
    EXPECT_EQ (v.toString(), juce::String ("nil"));

    ASSERT_TRUE (v.parse (juce::String (".[1.5]")));
    EXPECT_TRUE (v.isNormal());
    EXPECT_EQ (v.getDouble(), 1.0);

    ASSERT_TRUE (v.parse (juce::String (".{-0.5}")));
    EXPECT_EQ (v.getType(), ControlValue::polarType);
    EXPECT_EQ (v.getDouble(), -0.5);

    ASSERT_TRUE (v.parse (juce::String ("5")));
    EXPECT_TRUE (v.isInteger());

    ASSERT_TRUE (v.parse (juce::String ("~{ true false true 1.0 2.0 3.0 }")));
    EXPECT_EQ (v.getType(), ControlValue::scratchType);
    EXPECT_TRUE (v.getScratch().usePosition);
    EXPECT_EQ (v.getScratch().timeStamp, 3.0);
}

TEST (ControlValue, LimitsAndDefaults)
{
    EXPECT_EQ (ControlValue::normal (1.7).getDouble(), 1.0);
    EXPECT_EQ (ControlValue::polar (-3).getDouble(), -1.0);

    ControlValue i (ControlValue::integerType);
    EXPECT_EQ (i.getInteger(), 0);
    i.setToLimit (false);
    EXPECT_EQ (i.getInteger(), INT_MIN);

    ControlValue r (ControlValue::realType);
    r.setToLimit (false);
    EXPECT_EQ (r.getDouble(), 2.2250738585072014e-308);

    ControlValue s (ControlValue::scratchType);
    EXPECT_EQ (s.getScratch().speed, 1.0);
    EXPECT_FALSE (s.getScratch().touch);
}

TEST (ControlValue, ComparisonAndOrder)
{
    EXPECT_TRUE (ControlValue::trigger() != ControlValue::trigger());
    EXPECT_FALSE (ControlValue() != ControlValue());
    EXPECT_TRUE (ControlValue() != ControlValue::integer (0));
    EXPECT_TRUE (ControlValue::integer (1) != ControlValue::real (1));

    EXPECT_TRUE (ControlValue() < ControlValue::integer (5));
    EXPECT_TRUE (ControlValue::integer (9) < ControlValue::normal (0.1));
    EXPECT_TRUE (ControlValue::logic (false) < ControlValue::logic (true));
    EXPECT_TRUE (ControlValue::integer (INT_MIN) < ControlValue::integer (INT_MAX));
}

TEST (ControlValue, CopiesAreIndependent)
{
    auto a = ControlValue::string ("one");
    auto b = a;
    b.setString ("two");
    EXPECT_EQ (a.getString(), juce::String ("one"));

    auto c = ControlValue::integer (4);
    c.assign (ControlValue());
    EXPECT_EQ (c.getInteger(), 4);
    c.assign (ControlValue::logic (true));
    EXPECT_EQ (c.getType(), ControlValue::logicType);
}
}

TEST (ControlValue, ValuesThatAreNotFiniteReadBack)
{
    const double cases[] = { HUGE_VAL, -HUGE_VAL };
    for (const auto d : cases)
    {
        SCOPED_TRACE (d);
        const auto value = ControlValue::real (d);
        ControlValue read;
        ASSERT_TRUE (read.parse (value.toString())) << value.toString();
        EXPECT_TRUE (read.getType() == ControlValue::realType);
        EXPECT_EQ (read.getDouble(), d);
    }
    ControlValue nan;
    ASSERT_TRUE (nan.parse (ControlValue::real (std::nan ("")).toString()));
    EXPECT_TRUE (nan.getType() == ControlValue::realType);
    EXPECT_TRUE (std::isnan (nan.getDouble()));

    ControlValue::ScratchRecord r;
    r.speed = HUGE_VAL;
    r.position = -HUGE_VAL;
    ControlValue scratch;
    ASSERT_TRUE (scratch.parse (ControlValue::scratch (r).toString())) << ControlValue::scratch (r).toString();
    EXPECT_EQ (scratch.getScratch().speed, HUGE_VAL);
    EXPECT_EQ (scratch.getScratch().position, -HUGE_VAL);

    // Other words are still refused, and leave the value as it was.
    for (const char* text : { "infinity", "-nan", "-abc", ".[inf2]", ".[foo 0.5]" })
    {
        SCOPED_TRACE (text);
        auto v = ControlValue::integer (7);
        EXPECT_FALSE (v.parse (juce::String (text)));
        EXPECT_EQ (v.getInteger(), 7);
    }
}

TEST (ControlValue, RandomRealAndScratchValuesWriteTheSameTextAgain)
{
    juce::Random random (4);
    for (int round = 0; round < 3000; ++round)
    {
        const double d = (random.nextDouble() - 0.5) * std::pow (10.0, random.nextInt ({ -30, 30 }));
        const auto value = ControlValue::real (d);
        ControlValue read;
        ASSERT_TRUE (read.parse (value.toString())) << value.toString();
        ASSERT_TRUE (read.getType() == ControlValue::realType) << value.toString();
        ASSERT_EQ (read.toString(), value.toString());
        EXPECT_NEAR (read.getDouble(), d, std::abs (d) * 1e-8);

        ControlValue::ScratchRecord r;
        r.touch = random.nextBool();
        r.speed = d;
        r.position = random.nextDouble();
        r.timeStamp = random.nextDouble() * 1e6;
        const auto scratch = ControlValue::scratch (r);
        ControlValue readScratch;
        ASSERT_TRUE (readScratch.parse (scratch.toString())) << scratch.toString();
        ASSERT_EQ (readScratch.toString(), scratch.toString());
    }
}
