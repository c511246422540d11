#include <lube/types/lube_Range.h>
#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
using lube::IndexRange;
using lube::NumberRange;
using lube::NumericRange;

struct ContainsCase
{
    NumberRange range;
    double x;
    bool expected;
};

TEST (RangeTest, ContainsAtOpenAndClosedLimits)
{
    const NumberRange unitOpen (0.0, true, 1.0, true);
    const NumberRange closed (1.0, false, 99.0, false);
    const NumberRange tempo (40.0, false, 500.0, true);
    const NumberRange year (0.0, true, 9999.0, false);
    const NumberRange reversed (5.0, false, 1.0, false);
    const NumberRange point (3.0, false, 3.0, false);
    const NumberRange halfOpenPoint (3.0, true, 3.0, false);

    const ContainsCase cases[] = {
        { unitOpen, 0.5, true },   { unitOpen, 0.0, false },     { unitOpen, 1.0, false },
        { unitOpen, -0.1, false }, { unitOpen, 1e-300, true },
        { closed, 1.0, true },     { closed, 99.0, true },       { closed, 0.999, false },
        { closed, 99.001, false },
        { tempo, 40.0, true },     { tempo, 500.0, false },      { tempo, 499.999, true },
        { year, 0.0, false },      { year, 9999.0, true },       { year, 1.0, true },
        { reversed, 3.0, false },  { reversed, 5.0, false },     { reversed, 1.0, false },
        { point, 3.0, true },      { halfOpenPoint, 3.0, false },
        { NumberRange(), 0.0, false },
        { unitOpen, std::numeric_limits<double>::quiet_NaN(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.range.contains (c.x), c.expected) << c.range.serialize() << " with " << c.x;
}

TEST (RangeTest, DefaultRangeIsEmpty)
{
    const NumberRange empty;
    EXPECT_TRUE (empty.isLowerOpen());
    EXPECT_TRUE (empty.isUpperOpen());
    for (double x : { -1.0, 0.0, 1.0 })
        EXPECT_FALSE (empty.contains (x));

    const lube::Int64Range emptyInts;
    EXPECT_FALSE (emptyInts.contains (0));
}

TEST (RangeTest, TextForms)
{
    struct Case
    {
        NumberRange range;
        juce::String expected;
    };
    const juce::String d40 (40.0), d500 (500.0), d0 (0.0), d1 (1.0), d99 (99.0), d25 (2.5);
    const Case cases[] = {
        { NumberRange (40.0, false, 500.0, true), "[" + d40 + ", " + d500 + "[" },
        { NumberRange (0.0, true, 1.0, true), "]" + d0 + ", " + d1 + "[" },
        { NumberRange (1.0, false, 99.0, false), "[" + d1 + ", " + d99 + "]" },
        { NumberRange (2.5, true, 99.0, false), "]" + d25 + ", " + d99 + "]" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.range.serialize(), c.expected);

    EXPECT_EQ (NumberRange (40.0, false, 500.0, true).serialize(), "[40, 500[");

    const lube::Int64Range ints (-3, false, 7, true);
    EXPECT_EQ (ints.serialize(), "[-3, 7[");
    EXPECT_EQ (ints.getLeft().serialize(), "[-3");
    EXPECT_EQ (ints.getRight().serialize(), "7[");
    EXPECT_EQ (lube::Int64Range (1, true, 2, false).serialize(), "]1, 2]");
}

TEST (RangeTest, IndexRangeIsHalfOpen)
{
    const IndexRange run (2, 5);
    EXPECT_EQ (run.getStart(), 2);
    EXPECT_EQ (run.getEnd(), 5);
    EXPECT_EQ (run.getLength(), 3);
    EXPECT_TRUE (run.contains (2));
    EXPECT_TRUE (run.contains (4));
    EXPECT_FALSE (run.contains (5));
    EXPECT_FALSE (run.contains (1));
    EXPECT_EQ (run.serialize(), "[2, 5[");

    const IndexRange big (int64_t (1) << 40, (int64_t (1) << 40) + 1);
    EXPECT_TRUE (big.contains (int64_t (1) << 40));
    EXPECT_EQ (big.getLength(), 1);
}

TEST (RangeTest, NumericRangeRecords)
{
    const NumericRange start;
    EXPECT_EQ (start.getDefault(), 0.0);
    EXPECT_EQ (start.getStep(), 0.01);
    EXPECT_EQ (start.getRange().serialize(), NumericRange::getDefaultRange().serialize());
    EXPECT_TRUE (start.contains (0.5));
    EXPECT_FALSE (start.contains (0.0));
    EXPECT_FALSE (start.contains (1.0));

    const NumericRange tempo (NumberRange (40.0, false, 500.0, true), 120.0, 0.01);
    NumericRange copy = start;
    copy = tempo;
    EXPECT_EQ (copy.getDefault(), 120.0);
    EXPECT_TRUE (copy.contains (40.0));
    EXPECT_FALSE (copy.contains (500.0));
}

TEST (RangeTest, NothingParses)
{
    NumberRange range (1.0, false, 2.0, false);
    lube::StringTextSource source ("[1, 2]", 0, -1);
    lube::TokenStream stream (&source, &lube::ValueScanner::getInstance());
    EXPECT_FALSE (range.parse (stream));
    EXPECT_FALSE (NumberRange::LeftLimit (1.0, true).parse (stream));
    EXPECT_FALSE (NumberRange::RightLimit (1.0, true).parse (stream));
    IndexRange run (1, 3);
    EXPECT_FALSE (run.parse (stream));
    EXPECT_EQ (range.serialize(), NumberRange (1.0, false, 2.0, false).serialize());
    EXPECT_EQ (run.getStart(), 1);
    EXPECT_EQ (stream.peek (1), lube::ValueScanner::OpenBracket) << "nothing was taken";
}

TEST (RangeTest, CopiesAreObjectsOfTheirOwn)
{
    core::Ref<NumberRange> shared (new NumberRange (1.0, false, 2.0, true));
    EXPECT_EQ (shared->getReferenceCount(), 1);
    NumberRange copy (*shared);
    EXPECT_EQ (copy.getReferenceCount(), 0);
    EXPECT_TRUE (copy.contains (1.0));
    EXPECT_TRUE (shared->isSerializable());
}
}
