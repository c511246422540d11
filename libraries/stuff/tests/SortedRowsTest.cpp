#include "StuffTestModel.h"

#include <stuff/stuff_CachedRows.h>
#include <stuff/stuff_RadixSort.h>
#include <stuff/stuff_RowValuesAhead.h>
#include <stuff/stuff_RowsSortByColumnsFilter.h>
#include <stuff/stuff_SortedRows.h>

#include <lube/types/lube_CaseInsensitiveStringType.h>

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace stuff;
using namespace stuff::test;

namespace
{
constexpr uint64_t sortColumn = 7;

/** Rows whose sort column holds the given values, in order (a void value leaves
    the row without one). */
core::Ref<TestRows> rowsHolding (const std::vector<lube::Value>& values)
{
    core::Ref<TestRows> rows (new TestRows());
    uint64_t id = 1;
    for (const auto& v : values)
    {
        auto* row = rows->addRow (id++);
        if (! v.isVoid())
            row->storeValue (sortColumn, v);
    }
    return rows;
}

lube::Value caseless (const char* text) { return lube::Value::of<lube::CaseInsensitiveStringType> (juce::String::fromUTF8 (text)); }

/** Every neighbour in order by Value::compare, and every row there once. */
void expectOrdered (const std::vector<lube::Value>& values, bool ascending)
{
    auto rows = rowsHolding (values);
    core::Ref<SortedRows> sorted (new SortedRows (rows.get(), lube::Id (sortColumn), ascending));
    ASSERT_EQ (sorted->getSize().get(), (int64_t) values.size());
    std::set<uint64_t> seen;
    for (int64_t i = 0; i < sorted->getSize().get(); ++i)
    {
        seen.insert (sorted->getRow (i)->getId().get());
        if (i == 0)
            continue;
        const auto& before = sorted->getRow (i - 1)->getValue (lube::Id (sortColumn));
        const auto& here = sorted->getRow (i)->getValue (lube::Id (sortColumn));
        const int c = ascending ? before.compare (here) : here.compare (before);
        EXPECT_LE (c, 0) << "place " << i << ": " << before.serialize() << " then " << here.serialize();
    }
    EXPECT_EQ (seen.size(), values.size());
}
} // namespace

// The sort reads a key once a value; its order must be the values' own.
TEST (SortedRowsOrder, KeysGiveTheOrderOfTheValuesThemselves)
{
    const std::vector<std::pair<const char*, std::vector<lube::Value>>> cases {
        { "case-sensitive texts", { lube::Value ("b"), lube::Value ("B"), lube::Value ("a"), lube::Value ("_x"), lube::Value ("ab"),
                                    lube::Value ("a"), lube::Value (""), lube::Value ("Zz") } },
        // Upper-cased before comparing: "_" lies after the capitals, before the small letters.
        { "caseless texts", { caseless ("beta"), caseless ("_under"), caseless ("Alpha"), caseless ("alpha"), caseless ("ALPHABET"),
                              caseless ("\xc3\xa9t\xc3\xa9"), caseless ("Ete"), caseless ("\xc3\x89T\xc3\x89"), caseless ("") } },
        { "voids among texts", { caseless ("m"), lube::Value(), caseless ("A"), lube::Value(), caseless ("z") } },
        { "two text types", { caseless ("b"), lube::Value ("a"), caseless ("A"), lube::Value ("B") } },
        { "numbers (no keys)", { lube::Value (3), lube::Value (-1), lube::Value(), lube::Value (2) } },
        { "texts and numbers", { caseless ("x"), lube::Value (1), caseless ("a"), lube::Value (0) } },
        { "all void", { lube::Value(), lube::Value() } },
        // Texts that agree in their first eight bytes, end there, or have a
        // character of several bytes across that place.
        { "long texts sharing their start", { caseless ("Kalomine rasu"), caseless ("kalomine"), caseless ("KALOMINE RASU TO"), caseless ("kalomine ra"),
                                               caseless ("kalomin\xc3\xa9"), caseless ("kalomin\xf0\x9d\x84\x9e x"), caseless ("kalominez"),
                                               caseless ("kalomine rasv"), lube::Value(), caseless ("kalomin") } },
        { "case-sensitive long texts", { lube::Value ("abcdefghij"), lube::Value ("abcdefgh"), lube::Value ("ABCDEFGHIJ"), lube::Value ("abcdefghi"),
                                         lube::Value ("abcdefghij"), lube::Value (juce::String::fromUTF8 ("abcdefg\xe2\x82\xac")) } },
    };
    for (const auto& [name, values] : cases)
        for (const bool ascending : { true, false })
        {
            SCOPED_TRACE (std::string (name) + (ascending ? ", ascending" : ", descending"));
            expectOrdered (values, ascending);
        }
}

TEST (SortedRowsOrder, CaselessTextsSortAsTheStringsCompareIgnoringCase)
{
    auto rows = rowsHolding ({ caseless ("b"), caseless ("_"), caseless ("A"), caseless ("a2"), caseless ("a") });
    core::Ref<SortedRows> sorted (new SortedRows (rows.get(), lube::Id (sortColumn), true));
    juce::StringArray order;
    for (int64_t i = 0; i < sorted->getSize().get(); ++i)
        order.add (sorted->getRow (i)->getValue (lube::Id (sortColumn)).serialize());
    // "A" and "a" are equal; both come before "a2", and "_" (0x5F) after "B".
    EXPECT_TRUE (order.indexOf ("a2") > order.indexOf ("A") && order.indexOf ("a2") > order.indexOf ("a"));
    EXPECT_EQ (order[3], "b");
    EXPECT_EQ (order[4], "_");
}

// A list that holds its rows hands out its values in place; a view reads
// them through its rows. Both give the same order.
TEST (SortedRowsOrder, AViewOverAViewSortsAsTheListItself)
{
    auto rows = rowsHolding ({ caseless ("kalomine b"), caseless ("c"), lube::Value(), caseless ("KALOMINE A"), caseless ("a"), caseless ("kalomine") });
    const lube::Id column (sortColumn);
    core::Ref<SortedRows> direct (new SortedRows (rows.get(), column, true));
    core::Ref<SortedRows> backwards (new SortedRows (rows.get(), column, false));
    core::Ref<SortedRows> viaView (new SortedRows (backwards.get(), column, true));
    ASSERT_EQ (viaView->getSize().get(), direct->getSize().get());

    std::vector<std::pair<int64_t, juce::String>> visited;
    backwards->forEachValue (column, [&] (int64_t i, const lube::Value& v) { visited.emplace_back (i, v.serialize()); });
    ASSERT_EQ ((int64_t) visited.size(), backwards->getSize().get());
    for (int64_t i = 0; i < direct->getSize().get(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (visited[(size_t) i].first, i);
        EXPECT_EQ (visited[(size_t) i].second, backwards->getRow (i)->getValue (column).serialize());
        EXPECT_EQ (viaView->getRow (i)->getValue (column).serialize(), direct->getRow (i)->getValue (column).serialize());
    }
}

namespace
{
/** n values drawn (fixed seed) from texts that tie, differ only in case,
    share their first eight bytes, hold letters beyond ASCII, are empty or
    missing. */
std::vector<lube::Value> drawnTexts (size_t n, unsigned seed)
{
    static const char* texts[] = { "kalomine rasu", "Kalomine Rasu", "kalomine", "kalomine ra", "KALOMINE RASU TO", "kalomin\xc3\xa9",
                                   "\xc3\x89t\xc3\xa9", "ete", "b", "B", "", "_x", "zz", "a" };
    std::mt19937 random (seed);
    std::vector<lube::Value> values;
    for (size_t i = 0; i < n; ++i)
    {
        const auto pick = random() % (std::size (texts) + 1);
        values.push_back (pick == std::size (texts) ? lube::Value() : caseless (texts[pick]));
    }
    return values;
}

/** The ids of the rows in the order's view places. */
std::vector<uint64_t> idsInOrder (const Rows& rows, const RowOrder& order)
{
    std::vector<uint64_t> ids;
    for (int64_t place = 0; place < order.size(); ++place)
        ids.push_back (rows.getRow (order.viewToSource (place))->getId().get());
    return ids;
}
} // namespace

// Rows are numbered in their source order; rows whose values compare equal
// keep that order ascending and come in reverse order descending (the
// ascending order backwards), the same with few rows and with many.
TEST (SortedRowsOrder, EqualValuesKeepTheSourceOrderAscendingAndTheReverseDescending)
{
    for (const size_t n : { (size_t) 9, (size_t) 500 })
        for (const bool ascending : { true, false })
        {
            SCOPED_TRACE (::testing::Message() << n << " rows, " << (ascending ? "ascending" : "descending"));
            const auto values = drawnTexts (n, 5);
            auto rows = rowsHolding (values);
            RowOrder order;
            SortedRows::sortOrder (*rows, lube::Id (sortColumn), ascending, order);
            const auto ids = idsInOrder (*rows, order);
            ASSERT_EQ (ids.size(), n);
            EXPECT_EQ (std::set<uint64_t> (ids.begin(), ids.end()).size(), n);
            for (size_t place = 1; place < n; ++place)
            {
                const auto& before = values[ids[place - 1] - 1];
                const auto& here = values[ids[place] - 1];
                const int c = ascending ? before.compare (here) : here.compare (before);
                ASSERT_LE (c, 0) << "place " << place;
                if (c == 0)
                {
                    EXPECT_EQ (ids[place - 1] < ids[place], ascending) << "place " << place << ": " << here.serialize();
                }
            }
            // The sorted view shows the same order.
            core::Ref<SortedRows> view (new SortedRows (rows.get(), lube::Id (sortColumn), ascending));
            for (size_t place = 0; place < n; ++place)
                EXPECT_EQ (view->getRow ((int64_t) place)->getId().get(), ids[place]);
        }
}

// Two columns: by the first, rows that tie there by the second, rows that
// tie in both in source order (reversed descending); equal values share a
// rank, the least value's rank is 0 and the ranks follow the values' order.
TEST (SortedRowsOrder, TwoColumnsOrderByTheFirstThenTheSecondAndRanksFollowTheValues)
{
    constexpr uint64_t secondColumn = 8;
    const size_t n = 400;
    const auto first = drawnTexts (n, 11);
    const auto second = drawnTexts (n, 12);
    auto rows = rowsHolding (first);
    for (size_t i = 0; i < n; ++i)
        if (! second[i].isVoid())
            rows->getRowById (lube::Id (i + 1))->storeValue (lube::Id (secondColumn), second[i]);

    std::vector<uint32_t> ranks;
    SortedRows::rankValues (*rows, lube::Id (sortColumn), ranks);
    ASSERT_EQ (ranks.size(), n);
    EXPECT_EQ (*std::min_element (ranks.begin(), ranks.end()), 0u);
    for (size_t a = 0; a < n; a += 7)
        for (size_t b = 0; b < n; b += 5)
        {
            const int c = first[a].compare (first[b]);
            EXPECT_EQ (c < 0, ranks[a] < ranks[b]) << a << " " << b;
            EXPECT_EQ (c == 0, ranks[a] == ranks[b]) << a << " " << b;
        }

    const std::vector<lube::Id> columns { lube::Id (sortColumn), lube::Id (secondColumn) };
    for (const bool ascending : { true, false })
    {
        SCOPED_TRACE (ascending ? "ascending" : "descending");
        RowOrder order;
        RowsSortByColumnsFilter::sortOrder (*rows, columns, ascending, order);
        const auto ids = idsInOrder (*rows, order);
        ASSERT_EQ (ids.size(), n);
        for (size_t place = 1; place < n; ++place)
        {
            const auto a = ids[place - 1] - 1, b = ids[place] - 1;
            int c = first[a].compare (first[b]);
            if (c == 0)
                c = second[a].compare (second[b]);
            if (! ascending)
                c = -c;
            ASSERT_LE (c, 0) << "place " << place;
            if (c == 0)
            {
                EXPECT_EQ (a < b, ascending) << "place " << place;
            }
        }
    }
}

TEST (RadixSort, SortsByTheKeyKeepingTheOrderOfEqualKeys)
{
    std::mt19937_64 random (3);
    struct Item { uint64_t key; size_t place; };
    const std::vector<std::pair<const char*, uint64_t>> ranges { { "few keys", 5 }, { "one key", 1 }, { "high bytes only", 0 }, { "any key", ~uint64_t (0) } };
    for (const size_t n : { (size_t) 0, (size_t) 1, (size_t) 10, (size_t) 63, (size_t) 64, (size_t) 3000 })
        for (const auto& [name, range] : ranges)
        {
            SCOPED_TRACE (::testing::Message() << n << " items, " << name);
            std::vector<Item> items;
            for (size_t i = 0; i < n; ++i)
            {
                const auto r = random();
                items.push_back ({ range == 0 ? (r % 3) << 56 : range == ~uint64_t (0) ? r : r % range, i });
            }
            auto expected = items;
            std::stable_sort (expected.begin(), expected.end(), [] (const Item& a, const Item& b) { return a.key < b.key; });
            radixSortByKey (items.data(), items.size(), [] (const Item& item) { return item.key; });
            for (size_t i = 0; i < n; ++i)
            {
                EXPECT_EQ (items[i].key, expected[i].key) << i;
                EXPECT_EQ (items[i].place, expected[i].place) << i;
            }
        }
}

// The walk hands out each position's values of the columns, the empty value
// for a column the row lacks, alike over lists that hold their rows (a
// node's list, a snapshot) and over a view that does not.
TEST (RowValuesAheadWalk, GivesEveryPositionsValuesInOrder)
{
    auto rows = rowsHolding (drawnTexts (45, 9));
    core::Ref<SortedRows> view (new SortedRows (rows.get(), lube::Id (sortColumn), false));
    core::Ref<CachedRows> snapshot (new CachedRows (view.get()));
    const std::vector<lube::Id> columns { lube::Id (sortColumn), lube::Id (titleColumn), lube::Id (99) };
    for (const Rows* list : { (const Rows*) rows.get(), (const Rows*) view.get(), (const Rows*) snapshot.get() })
    {
        SCOPED_TRACE (list == rows.get() ? "list" : list == view.get() ? "view" : "snapshot");
        RowValuesAhead ahead (*list, columns);
        ASSERT_EQ (ahead.size(), list->getSize().get());
        int64_t next = 0;
        ahead.forEach ([&] (int64_t position, const lube::Value* const* values) {
            ASSERT_EQ (position, next++);
            const auto row = list->getRow (position);
            EXPECT_EQ (ahead.rowAt (position), row.get());
            for (size_t k = 0; k < columns.size(); ++k)
                EXPECT_EQ (values[k], &row->getValue (columns[k])) << "position " << position << ", column " << k;
        });
        EXPECT_EQ (next, list->getSize().get());
    }
}

// A node's list hands out its values in place and in order, for lists shorter
// and longer than the walk looks ahead, with the empty value for a column a
// row lacks (the bulk read of a query on one column relies on both).
TEST (RowValuesAheadWalk, ANodesListVisitsEveryValueInPlace)
{
    for (const size_t n : { 0u, 1u, 2u, 3u, 7u, 13u, 45u })
    {
        SCOPED_TRACE (n);
        auto values = drawnTexts (n, 3);
        if (n > 2)
            values[1] = lube::Value(); // a row without the column
        auto rows = rowsHolding (values);
        for (const auto column : { lube::Id (sortColumn), lube::Id (99) })
        {
            int64_t next = 0;
            rows->forEachValue (column, [&] (int64_t position, const lube::Value& value) {
                ASSERT_EQ (position, next++);
                EXPECT_EQ (&value, &rows->getRow (position)->getValue (column)) << "position " << position;
            });
            EXPECT_EQ (next, (int64_t) n);
        }
    }
}
