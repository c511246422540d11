#include <core/core_Flags.h>
#include <core/core_IndexMapping.h>
#include <core/core_TimeRange.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

TEST (TimeRange, SetStartAndEnd)
{
    struct Case { double start, length; bool setEnd; double time; double expectStart, expectLength; };
    const Case cases[] = {
        { 10, 20, false, 40, 40, 0 },
        { 10, 20, false, 15, 15, 20 },
        { 10, 20, false, 30, 30, 20 }, // exactly at the end keeps the length
        { 10, 20, true, 5, 10, 0 },
        { 10, 20, true, 25, 10, 15 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        core::TimeRange r (c.start, c.length);
        if (c.setEnd)
            r.setEnd (c.time);
        else
            r.setStart (c.time);
        EXPECT_DOUBLE_EQ (r.start, c.expectStart);
        EXPECT_DOUBLE_EQ (r.length, c.expectLength);
    }

    core::TimeRange empty;
    EXPECT_EQ (empty.start, 0.0);
    EXPECT_EQ (empty.length, 0.0);
}

TEST (TimeRange, MapsProportionally)
{
    struct Case { double start, length; int intStart, intLength; double time; int expected; };
    const Case cases[] = {
        { 10, 20, 0, 100, 15, 25 },
        { 10, 20, 0, 100, 10, 0 },
        { 10, 20, 0, 100, 30, 100 },
        { 10, 20, 50, 100, 20, 100 },
        { 10, 20, 0, 100, 40, 150 },  // outside maps outside
        { 10, 20, 0, 100, 0, -50 },
        { 0, 1, 0, 1, 0.5, 0 },       // 0.5 rounds to even
        { 0, 1, 0, 3, 0.5, 2 },       // 1.5 rounds to even
        { 0, 1, 0, 5, 0.5, 2 },       // 2.5 rounds to even
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        core::TimeRange r (c.start, c.length);
        EXPECT_EQ (r.mapToIntRange (core::IntRange (c.intStart, c.intLength), c.time), c.expected)
            << c.time << " in " << c.intStart << "+" << c.intLength;
    }

    core::TimeRange r (10, 20);
    EXPECT_FLOAT_EQ (r.mapToFloatRange (core::IntRange (0, 100), 15), 25.0f);
    EXPECT_FLOAT_EQ (r.mapToFloatRange (core::IntRange (0, 3), 15), 0.75f);
}

TEST (IntRange, ConstructionForms)
{
    const core::IntRange fromWord (((uint64_t) 7 << 32) | (uint32_t) -3);
    EXPECT_EQ (fromWord.start, -3);
    EXPECT_EQ (fromWord.length, 7);
    EXPECT_EQ (core::IntRange::fromRectangle (1, 2, 3, 4, true), core::IntRange (2, 4));
    EXPECT_EQ (core::IntRange::fromRectangle (1, 2, 3, 4, false), core::IntRange (1, 3));

    const core::IntQuad q (1, 2, 3, 4);
    EXPECT_EQ (q.a, 1);
    EXPECT_EQ (q.d, 4);
}

TEST (Flags, SetClearTest)
{
    struct Case { uint32_t word, bits; bool answer; uint32_t after; };
    const Case clearCases[] = {
        { 0b0010, 0b0110, false, 0 },
        { 0b1110, 0b0110, true, 0b1000 },
        { 0, 0, true, 0 },
    };
    for (const auto& c : clearCases)
    {
        TANDRO_TRACE_ROW (clearCases, c);
        core::Flags f (c.word);
        EXPECT_EQ (f.clear (c.bits), c.answer);
        EXPECT_TRUE (f == c.after);
    }

    core::Flags f;
    EXPECT_EQ (f.set (0b101), 0b101u);
    EXPECT_TRUE (f.test (0b100));
    EXPECT_TRUE (f.test (0b110));
    EXPECT_FALSE (f.test (0b010));
    EXPECT_TRUE (f != 0);
    EXPECT_TRUE (f == 0b101);
}

TEST (IndexMapping, IdentityAndSet)
{
    core::IndexMapping m (4, 2, true);
    EXPECT_EQ (m.getNumPairs(), 2);
    EXPECT_EQ (m.getDestination (0), 0);
    EXPECT_EQ (m.getDestination (1), 1);
    EXPECT_EQ (m.getDestination (2), -1);
    EXPECT_EQ (m.getDestination (3), -1);

    const auto before = m.getPairs();
    m.set (2, 1, false); // a pair the map does not hold
    m.set (0, 1, false); // source 0 maps elsewhere
    EXPECT_EQ (m.getPairs(), before);

    m.set (0, 1, true); // replaces the former destination
    EXPECT_EQ (m.getDestination (0), 1);
    m.set (3, 0, true);
    m.setIdentity();
    EXPECT_EQ (m.getPairs(), (core::IndexMapping::Map { { 0, 0 }, { 1, 1 } }));

    m.set (1, 1, false);
    EXPECT_EQ (m.getDestination (1), -1);
    m.clear();
    EXPECT_EQ (m.getNumPairs(), 0);
}

TEST (IndexMapping, CopyAndAssign)
{
    const core::IndexMapping preset (core::IndexMapping::Map { { 0, 1 }, { 1, 0 } });
    EXPECT_EQ (preset.getDestination (0), 1);

    core::IndexMapping target (8, 8, false);
    target = preset;
    EXPECT_EQ (target.getPairs(), preset.getPairs());
    EXPECT_EQ (target.getNumSources(), 8);
    EXPECT_EQ (target.getNumDestinations(), 8);
}
