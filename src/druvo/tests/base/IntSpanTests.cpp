// The integer span: moving its start and testing a position with a margin.

#include <druvo/base/druvo_IntSpan.h>

#include <CaseTable.h>

#include <gtest/gtest.h>

using druvo::IntSpan;

TEST (IntSpan, MovingTheStartKeepsTheLengthUntilTheOldEndIsPassed)
{
    struct Case { std::int32_t to, start, length; };
    const Case cases[] = { { 120, 120, 50 }, { 150, 150, 50 }, { 151, 151, 0 }, { 40, 40, 50 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        IntSpan span { 100, 50 };
        span.moveStartTo (c.to);
        EXPECT_EQ (span.start, c.start);
        EXPECT_EQ (span.length, c.length);
    }
}

TEST (IntSpan, BothBoundsAreInsideAndTheMarginWidensOrNarrows)
{
    struct Case { std::int32_t start, length, p, margin; bool inside; };
    const Case cases[] = {
        { 100, 50, 100, 0, true }, { 100, 50, 150, 0, true }, { 100, 50, 99, 0, false }, { 100, 50, 151, 0, false },
        { 100, 50, 95, 5, true },  { 100, 50, 155, 5, true }, { 100, 50, 94, 5, false }, { 100, 50, 156, 5, false },
        { 100, 50, 100, -1, false }, { 100, 50, 101, -1, true }, { 100, 50, 149, -1, true },
        { 100, 0, 100, 0, true },  { 100, 0, 101, 0, false }, { 100, 0, 99, 0, false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ ((IntSpan { c.start, c.length }.containsWithMargin (c.p, c.margin)), c.inside);
    }
}
