#include "StuffTestModel.h"

#include <stuff/stuff_SortedRows.h>

#include <lube/types/lube_CaseInsensitiveStringType.h>

#include <gtest/gtest.h>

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
