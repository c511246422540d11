#include <druvo/base/druvo_LoopRange.h>

#include <gtest/gtest.h>

using druvo::LoopRange;

namespace
{
void expectRange (const LoopRange& loop, double start, double length, bool valid, bool active)
{
    EXPECT_DOUBLE_EQ (loop.range.start, start);
    EXPECT_DOUBLE_EQ (loop.range.length, length);
    EXPECT_EQ (loop.valid, valid);
    EXPECT_EQ (loop.active, active);
}

LoopRange loopOf (double start, double length, bool reversed = false)
{
    LoopRange loop;
    loop.set (start, length);
    loop.setReversed (reversed);
    return loop;
}
} // namespace

TEST (LoopRange, SetMakesADefinedLoopOfAtLeastTenMilliseconds)
{
    LoopRange loop;
    loop.setReversed (true);
    loop.setEngaged (true);
    loop.set (1000, 4);
    expectRange (loop, 1000, 10, true, true);
    EXPECT_FALSE (loop.isReversed());
    EXPECT_FALSE (loop.engaged);
    EXPECT_DOUBLE_EQ (loop.entryPosition(), 1000);
    EXPECT_DOUBLE_EQ (loop.exitPosition(), 1010);
    loop.setReversed (true);
    EXPECT_DOUBLE_EQ (loop.entryPosition(), 1010);
    EXPECT_DOUBLE_EQ (loop.exitPosition(), 1000);
}

TEST (LoopRange, EntryAndExitDefineTheLoopStepByStep)
{
    LoopRange loop;
    loop.setEntryPosition (500);
    expectRange (loop, 500, 0, true, false);
    loop.setExitPosition (2500);
    expectRange (loop, 500, 2000, true, true);

    const struct
    {
        const char* what;
        LoopRange loop;
        bool entry; // else exit
        double x;
        double start, length;
        bool valid, active;
    } cases[] = {
        { "exit before the start", loopOf (1000, 500), false, 900, 1000, 10, true, true },
        { "entry 3 ms before the end", loopOf (1000, 500), true, 1497, 1490, 10, true, true },
        { "entry 3 ms past the end", loopOf (1000, 500), true, 1503, 1503, 0, true, false },
        { "entry inside", loopOf (1000, 500), true, 1200, 1200, 300, true, true },
        { "reversed entry at a later end", loopOf (1000, 500, true), true, 1700, 1000, 700, true, true },
        { "reversed entry 3 ms after the start", loopOf (1000, 500, true), true, 1003, 1000, 10, true, true },
        { "reversed exit after the end", loopOf (1000, 500, true), false, 1600, 1490, 10, true, true },
        { "reversed exit inside", loopOf (1000, 500, true), false, 1100, 1100, 400, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto l = c.loop;
        if (c.entry)
            l.setEntryPosition (c.x);
        else
            l.setExitPosition (c.x);
        expectRange (l, c.start, c.length, c.valid, c.active);
    }
}

TEST (LoopRange, LengthAndContains)
{
    auto loop = loopOf (100, 50, true);
    loop.setLength (9.99);
    expectRange (loop, 100, 50, true, true);
    loop.setLength (20);
    expectRange (loop, 130, 20, true, true);

    const auto forward = loopOf (100, 50);
    EXPECT_TRUE (forward.contains (100 - 0.05, 0.05));
    EXPECT_TRUE (forward.contains (150 + 0.05, 0.05));
    EXPECT_FALSE (forward.contains (150.1, 0.05));
    LoopRange entryOnly;
    entryOnly.setEntryPosition (120);
    EXPECT_FALSE (entryOnly.contains (120, 1000));

    EXPECT_TRUE (forward != loopOf (100, 60));
    EXPECT_TRUE (forward == loopOf (100, 50));
}
