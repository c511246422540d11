#include <lube/selections/lube_IndexFilter.h>
#include <lube/selections/lube_IndexSelection.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace
{
using lube::Index;
using lube::IndexFilter;
using lube::IndexSelection;

std::set<int64_t> members (const IndexSelection& s)
{
    std::set<int64_t> result;
    for (int64_t r = 0; r < s.getNumRanges().get(); ++r)
    {
        Index first, length;
        s.getRange (Index (r), first, length);
        for (int64_t i = 0; i < length.get(); ++i)
            result.insert (first.get() + i);
    }
    return result;
}

std::vector<std::pair<int64_t, int64_t>> runsOf (const IndexSelection& s)
{
    std::vector<std::pair<int64_t, int64_t>> result;
    for (int64_t r = 0; r < s.getNumRanges().get(); ++r)
    {
        const auto range = s.getIndexRange (Index (r));
        result.emplace_back (range.getStart(), range.getEnd());
    }
    return result;
}

using Runs = std::vector<std::pair<int64_t, int64_t>>;

/** Ranges must be ascending, non-empty, disjoint and never touching. */
void expectWellFormed (const IndexSelection& s)
{
    const auto runs = runsOf (s);
    for (size_t i = 0; i < runs.size(); ++i)
    {
        EXPECT_LT (runs[i].first, runs[i].second);
        if (i > 0)
        {
            EXPECT_LT (runs[i - 1].second, runs[i].first);
        }
    }
}

TEST (IndexSelectionTest, AddingAndToggling)
{
    IndexSelection s (Index (10));
    s.add (Index (3));
    s.add (Index (4));
    s.add (Index (5));
    EXPECT_EQ (runsOf (s), (Runs { { 3, 6 } }));

    EXPECT_FALSE (s.toggle (Index (4)));
    EXPECT_EQ (runsOf (s), (Runs { { 3, 4 }, { 5, 6 } }));
    EXPECT_TRUE (s.toggle (Index (4)));
    EXPECT_EQ (runsOf (s), (Runs { { 3, 6 } }));

    s.add (Index (4));
    EXPECT_EQ (s.getNumSelected().get(), 3);
}

TEST (IndexSelectionTest, AddRangeLimits)
{
    IndexSelection s (Index (10));
    s.addRange (Index (7), Index (5));
    EXPECT_EQ (s.getNumRanges().get(), 0);
    s.addRange (Index (5), Index (5));
    EXPECT_EQ (runsOf (s), (Runs { { 5, 6 } }));
    s.addRange (Index (6), Index (8));
    s.addRange (Index (0), Index (3));
    EXPECT_EQ (runsOf (s), (Runs { { 0, 4 }, { 5, 9 } }));
    s.addRange (Index (4), Index (4));
    EXPECT_EQ (runsOf (s), (Runs { { 0, 9 } }));
}

TEST (IndexSelectionTest, SetSizeDropsRowsBeyond)
{
    IndexSelection s (Index (10));
    s.add (Index (8));
    s.add (Index (9));
    s.setSize (Index (8));
    EXPECT_EQ (s.getSize().get(), 8);
    EXPECT_EQ (s.getNumSelected().get(), 0);

    IndexSelection t (Index (10));
    t.addRange (Index (2), Index (9));
    t.add (Index (25)); // transiently beyond the row count
    t.setSize (Index (5));
    EXPECT_EQ (runsOf (t), (Runs { { 2, 5 } }));
    t.setSize (Index (50));
    EXPECT_EQ (runsOf (t), (Runs { { 2, 5 } }));
}

TEST (IndexSelectionTest, InvertWithinRowCount)
{
    IndexSelection none (Index (0));
    none.invert();
    EXPECT_EQ (none.getNumRanges().get(), 0);

    IndexSelection s (Index (4));
    s.add (Index (1));
    s.invert();
    EXPECT_EQ (members (s), (std::set<int64_t> { 0, 2, 3 }));

    IndexSelection all (Index (4));
    all.selectAll();
    all.invert();
    EXPECT_TRUE (all.isEmpty());

    IndexSelection beyond (Index (4));
    beyond.add (Index (6));
    beyond.invert();
    EXPECT_EQ (members (beyond), (std::set<int64_t> { 0, 1, 2, 3, 6 }));
}

TEST (IndexSelectionTest, QueriesOnEmptyAndNonEmpty)
{
    IndexSelection over5 (Index (5));
    EXPECT_EQ (over5.getSelected (Index (2)).get(), 2);
    EXPECT_EQ (over5.getFirst().get(), -1);
    EXPECT_EQ (over5.getNumUnselected().get(), 5);
    EXPECT_TRUE (over5.isEmpty());

    over5.add (Index (1));
    over5.add (Index (3));
    EXPECT_EQ (over5.getSelected (Index (0)).get(), 1);
    EXPECT_EQ (over5.getSelected (Index (1)).get(), 3);
    EXPECT_EQ (over5.getSelected (Index (2)).get(), -1);
    EXPECT_EQ (over5.getFirst().get(), 1);
    EXPECT_EQ (over5.getNumUnselected().get(), 3);
    EXPECT_FALSE (over5.isEmpty());

    IndexSelection over0 (Index (0));
    EXPECT_EQ (over0.getSelected (Index (2)).get(), -1);
    EXPECT_TRUE (over0.isEmpty());
    over0.add (Index (1));
    EXPECT_TRUE (over0.isEmpty());

    Index first, length;
    over5.getRange (Index (7), first, length);
    EXPECT_EQ (first.get(), -1);
    EXPECT_EQ (length.get(), 0);
    over5.getRange (Index (1), first, length);
    EXPECT_EQ (first.get(), 3);
    EXPECT_EQ (length.get(), 1);
}

TEST (IndexSelectionTest, AlgebraAgreesWithBruteForce)
{
    std::mt19937 random (12345);
    std::uniform_int_distribution<int> row (0, 63), op (0, 7), sizeDist (0, 64);

    for (int round = 0; round < 300; ++round)
    {
        IndexSelection a (Index (sizeDist (random))), b (Index (sizeDist (random)));
        std::set<int64_t> sa, sb;

        auto fill = [&] (IndexSelection& s, std::set<int64_t>& ref)
        {
            for (int k = 0; k < 8; ++k)
            {
                const auto x = row (random), y = row (random);
                switch (op (random))
                {
                    case 0:
                    case 1:
                        s.add (Index (x));
                        ref.insert (x);
                        break;
                    case 2:
                    case 3:
                        s.addRange (Index (x), Index (y));
                        for (int i = x; i <= y; ++i)
                            ref.insert (i);
                        break;
                    case 4:
                    {
                        const bool nowSelected = s.toggle (Index (x));
                        EXPECT_EQ (nowSelected, ref.count (x) == 0);
                        if (nowSelected)
                            ref.insert (x);
                        else
                            ref.erase (x);
                        break;
                    }
                    default:
                        break;
                }
            }
        };

        fill (a, sa);
        fill (b, sb);
        ASSERT_EQ (members (a), sa);
        ASSERT_EQ (members (b), sb);
        expectWellFormed (a);

        for (int i = -1; i < 66; ++i)
            ASSERT_EQ (a.contains (Index (i)), sa.count (i) == 1) << i;

        {
            IndexSelection u (a);
            u.addAll (b);
            std::set<int64_t> expected (sa);
            expected.insert (sb.begin(), sb.end());
            EXPECT_EQ (members (u), expected);
            EXPECT_EQ (u.getSize(), std::max (a.getSize(), b.getSize()));
            expectWellFormed (u);
        }
        {
            IndexSelection n (a);
            n.intersect (b);
            std::set<int64_t> expected;
            for (auto i : sa)
                if (sb.count (i))
                    expected.insert (i);
            EXPECT_EQ (members (n), expected);
            EXPECT_EQ (n.getSize(), std::min (a.getSize(), b.getSize()));
            expectWellFormed (n);
        }
        {
            IndexSelection inv (a);
            inv.invert();
            std::set<int64_t> expected;
            const auto count = a.getSize().get();
            for (int64_t i = 0; i < count; ++i)
                if (! sa.count (i))
                    expected.insert (i);
            for (auto i : sa)
                if (i >= count)
                    expected.insert (i);
            EXPECT_EQ (members (inv), expected);
            expectWellFormed (inv);

            inv.invert();
            EXPECT_EQ (members (inv), sa) << "inverting twice gives the selection back";
        }
        {
            // The n-th selected row and the counts.
            std::vector<int64_t> ordered (sa.begin(), sa.end());
            if (a.getSize().get() > 0 && ! sa.empty())
            {
                for (size_t n = 0; n <= ordered.size(); ++n)
                    EXPECT_EQ (a.getSelected (Index ((int64_t) n)).get(), n < ordered.size() ? ordered[n] : -1);
            }
            EXPECT_EQ (a.getNumSelected().get(), (int64_t) sa.size());
        }
        {
            IndexSelection self (a);
            self.addAll (self);
            EXPECT_EQ (members (self), sa);
            self.intersect (self);
            EXPECT_EQ (members (self), sa);
        }
    }
}

TEST (IndexSelectionTest, ToSparseSet)
{
    IndexSelection s (Index (100));
    s.addRange (Index (2), Index (4));
    s.addRange (Index (10), Index (10));
    juce::SparseSet<int> target;
    target.addRange ({ 50, 60 });
    s.toSparseSet (target);
    ASSERT_EQ (target.getNumRanges(), 2);
    EXPECT_EQ (target.getRange (0), juce::Range<int> (2, 5));
    EXPECT_EQ (target.getRange (1), juce::Range<int> (10, 11));

    IndexSelection huge (Index (int64_t (1) << 40));
    huge.addRange (Index (int64_t (1) << 32), Index ((int64_t (1) << 32) + 5));
    huge.addRange (Index (3), Index (4));
    huge.toSparseSet (target);
    ASSERT_EQ (target.getNumRanges(), 1) << "bounds beyond 32 bits clamp to an empty range, never a wrong one";
    EXPECT_EQ (target.getRange (0), juce::Range<int> (3, 5));
}

struct TextCase
{
    const char* text;
    bool ok;
    int64_t size;   // expected row count after the read (-2: unchanged)
    Runs runs;      // expected ranges after the read
};

TEST (IndexSelectionTest, ReadsTextForms)
{
    const TextCase cases[] = {
        { "#{ n = 10; { [ 0, 4 ], [ 6, 7 ] } }", true, 10, { { 0, 5 }, { 6, 8 } } },
        { "#{ n = 10; {  } }", true, 10, {} },
        { "#{n=10;{[2,4]}}", true, 10, { { 2, 5 } } },
        { "#{ n = 10; { [ 7, 5 ] } }", true, 10, {} },
        { "#{ n = 10; { [ 1, 2 ], [ 2, 3 ] } }", true, 10, { { 1, 4 } } },
        { "#{ n = 2147483647; { [ 0, 2147483646 ] } }", true, 2147483647, { { 0, 2147483647 } } },
        { "#{ n = -3; { [ -2, -1 ] } }", true, -3, { { -2, 0 } } },
        // failures
        { "@{ n = 10; { } }", false, 5, { { 1, 2 } } },
        { "{ n = 10; { } }", false, 5, { { 1, 2 } } },
        { "", false, 5, { { 1, 2 } } },
        { "#{ n = 2147483648; { } }", false, 5, {} },
        { "#{ n = 99999999999; { } }", false, 5, {} },
        { "#{ n = 10; { [ 0, 4294967297 ] } }", false, 10, {} },
        { "#{ n = 10; { [ 1, 2 ], [ 3, 4294967296 ] } }", false, 10, { { 1, 3 } } },
        { "#{ n = 10; { [ 1, 2 ], } }", false, 10, { { 1, 3 } } },
        { "#{ n = 10; { [ 1, 2 ] }", false, 10, { { 1, 3 } } },
        { "#{ n = 10; { [ 1 ] } }", false, 10, {} },
        { "#{ n = 10; { [ 1, 2 ] ] }", false, 10, { { 1, 3 } } },
        { "#{ n = ; { } }", false, 5, {} },
        { "#{ m = 10; { } }", false, 5, {} },
        { "#{ n = 10 { } }", false, 10, {} },
        { "#{ n = 10; [ 1, 2 ] }", false, 10, {} },
        { "#{ n = 1.5; { } }", false, 5, {} },
    };

    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        IndexSelection s (Index (5));
        s.add (Index (1));
        EXPECT_EQ (s.parseText (c.text), c.ok) << c.text;
        EXPECT_EQ (s.getSize().get(), c.size) << c.text;
        EXPECT_EQ (runsOf (s), c.runs) << c.text;
    }
}

TEST (IndexSelectionTest, WritesTextForms)
{
    IndexSelection s (Index (10));
    EXPECT_EQ (s.serialize(), "#{ n = 10; {  } }");
    s.addRange (Index (0), Index (4));
    s.addRange (Index (6), Index (7));
    EXPECT_EQ (s.serialize(), "#{ n = 10; { [ 0, 4 ], [ 6, 7 ] } }");

    IndexSelection t (Index (10));
    t.addRange (Index (2), Index (4));
    EXPECT_EQ (t.serialize(), "#{ n = 10; { [ 2, 4 ] } }");
}

TEST (IndexSelectionTest, WrittenFormReadsBack)
{
    std::mt19937 random (777);
    std::uniform_int_distribution<int> row (0, 200);
    for (int round = 0; round < 100; ++round)
    {
        IndexSelection s (Index (row (random)));
        for (int k = 0; k < round % 9; ++k)
            s.addRange (Index (row (random)), Index (row (random)));

        IndexSelection back (Index (3));
        back.add (Index (2));
        ASSERT_TRUE (back.parseText (s.serialize())) << s.serialize();
        EXPECT_EQ (back, s) << s.serialize();
        EXPECT_EQ (back.serialize(), s.serialize());
    }
}

TEST (IndexFilterTest, MapsPositions)
{
    IndexFilter filter (Index (10));
    filter.add (Index (2));
    filter.add (Index (3));
    filter.add (Index (7));

    EXPECT_EQ (filter.getNumVisible().get(), 7);
    EXPECT_TRUE (filter.contains (Index (3)));
    EXPECT_FALSE (filter.contains (Index (4)));
    EXPECT_EQ (filter.toFilteredIndex (Index (4)).get(), 2);
    EXPECT_EQ (filter.toFilteredIndex (Index (3)).get(), -1);
    EXPECT_EQ (filter.toSourceIndex (Index (2)).get(), 4);
    EXPECT_EQ (filter.toSourceIndex (Index (6)).get(), 9);
    EXPECT_EQ (filter.toSourceIndex (Index (7)).get(), -1);

    EXPECT_EQ (filter.toFilteredIndex (Index (10)).get(), -1);
    EXPECT_EQ (filter.toFilteredIndex (Index (-1)).get(), -1);
    EXPECT_EQ (filter.toSourceIndex (Index (-1)).get(), -1);

    // Every visible row maps there and back.
    for (int64_t k = 0; k < filter.getNumVisible().get(); ++k)
        EXPECT_EQ (filter.toFilteredIndex (filter.toSourceIndex (Index (k))).get(), k);

    const IndexSelection visible (filter);
    EXPECT_EQ (visible.getSize().get(), 10);
    EXPECT_EQ (members (visible), (std::set<int64_t> { 0, 1, 4, 5, 6, 8, 9 }));

    IndexFilter again (Index (10));
    again.setSelection (visible);
    EXPECT_EQ (members (again.getHidden()), (std::set<int64_t> { 2, 3, 7 }));
    EXPECT_EQ (again, filter);
}

TEST (IndexFilterTest, VisibleRowsOfEdgeFilters)
{
    IndexFilter none (Index (4));
    EXPECT_EQ (members (IndexSelection (none)), (std::set<int64_t> { 0, 1, 2, 3 }));
    EXPECT_EQ (none.toSourceIndex (Index (3)).get(), 3);

    IndexFilter all (Index (4));
    all.selectAll();
    EXPECT_TRUE (members (IndexSelection (all)).empty());
    EXPECT_EQ (all.getNumVisible().get(), 0);
    EXPECT_EQ (all.toSourceIndex (Index (0)).get(), -1);
    EXPECT_EQ (all.toFilteredIndex (Index (0)).get(), -1);

    IndexFilter ends (Index (6));
    ends.add (Index (0));
    ends.add (Index (5));
    EXPECT_EQ (members (IndexSelection (ends)), (std::set<int64_t> { 1, 2, 3, 4 }));
    EXPECT_EQ (ends.toSourceIndex (Index (0)).get(), 1);
    EXPECT_EQ (ends.toFilteredIndex (Index (4)).get(), 3);
}

TEST (IndexFilterTest, CombinesFilters)
{
    IndexFilter a (Index (10)), b (Index (12));
    a.add (Index (1));
    a.add (Index (2));
    b.add (Index (2));
    b.add (Index (9));

    IndexFilter u (a);
    u.addSelection (b);
    EXPECT_EQ (members (u.getHidden()), (std::set<int64_t> { 1, 2, 9 }));
    EXPECT_EQ (u.getSize().get(), 12);

    IndexFilter n (a);
    n.intersectSelection (b);
    EXPECT_EQ (members (n.getHidden()), (std::set<int64_t> { 2 }));
    EXPECT_EQ (n.getSize().get(), 10);

    IndexFilter inv (a);
    inv.invert();
    EXPECT_EQ (inv.getNumVisible().get(), 2);
    inv.clear();
    EXPECT_EQ (inv.getNumVisible().get(), 10);
}

TEST (IndexFilterTest, TextFormReadsBack)
{
    IndexFilter filter (Index (10));
    filter.add (Index (2));
    filter.add (Index (3));
    filter.add (Index (7));
    EXPECT_EQ (filter.serialize(), "#} n = 10; filteredItems = #{ n = 10; { [ 2, 3 ], [ 7, 7 ] } }; }");

    IndexFilter back (Index (4));
    back.add (Index (1));
    ASSERT_TRUE (back.parseText (filter.serialize()));
    EXPECT_EQ (back, filter);

    IndexFilter empty (Index (0));
    ASSERT_TRUE (back.parseText (empty.serialize()));
    EXPECT_EQ (back, empty);

    struct Case
    {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        { "#} n = 3; filteredItems = #{ n = 3; { [ 0, 0 ] } }; }", true },
        { "#} n = 3; filteredItems = #{ n = 3; { [ 0, 0 ] } } }", false },
        { "#} n = 3; filteredItems = #{ n = 3; { [ 0, 0 ] } };", false },
        { "#} n = 3; hidden = #{ n = 3; {  } }; }", false },
        { "#} n = 3; #2, #3 }", false },
        { "#} n = 4294967296; filteredItems = #{ n = 3; {  } }; }", false },
        { "#} n = 3; filteredItems = #{ n = 3; { [ 0, 8589934592 ] } }; }", false },
        { "#{ n = 3; {  } }", false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        IndexFilter f (Index (2));
        EXPECT_EQ (f.parseText (c.text), c.ok) << c.text;
    }
}

TEST (IndexFilterTest, RefusedTextLeavesFilterBeforeOpeningToken)
{
    IndexFilter filter (Index (5));
    filter.add (Index (4));
    EXPECT_FALSE (filter.parseText ("#{ n = 3; {  } }"));
    EXPECT_TRUE (filter.contains (Index (4)));
    EXPECT_EQ (filter.getSize().get(), 5);
}
}
