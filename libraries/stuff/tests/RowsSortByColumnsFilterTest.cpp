#include "StuffTestModel.h"

#include <stuff/stuff_RowsSortByColumnsFilter.h>

#include <gtest/gtest.h>

using namespace stuff;
using namespace stuff::test;

namespace
{
/** The titles of the filter's output, in order. */
juce::String titlesShown (RowsSortByColumnsFilter& filter)
{
    juce::StringArray titles;
    if (auto rows = filter.rowsOutput.getReference())
        for (int64_t i = 0; i < rows->getSize().get(); ++i)
            titles.add (rows->getRow (i)->getLabel());
    return titles.joinIntoString (" ");
}

core::Ref<TestRows> rowsWithCounts (std::initializer_list<std::pair<const char*, int>> entries)
{
    core::Ref<TestRows> rows (new TestRows());
    uint64_t id = 1;
    for (const auto& [title, count] : entries)
        rows->addRow (id++, title)->storeValue (lube::Id (countColumn), lube::Value (count));
    return rows;
}
} // namespace

TEST (RowsSortByColumnsFilter, ShowsTheSourceOrderedByTheSortColumnEitherWay)
{
    auto rows = rowsWithCounts ({ { "b", 120 }, { "c", 126 }, { "a", 98 } });
    RowsSortByColumnsFilter filter;
    filter.setSource (rows.get());
    EXPECT_EQ (filter.rowsOutput.getPointer(), rows.get());

    struct Case { bool enabled; uint64_t column; bool forwards; const char* shown; };
    for (const auto& c : { Case { true, countColumn, true, "a b c" }, Case { true, countColumn, false, "c b a" },
                           Case { true, titleColumn, true, "a b c" }, Case { true, titleColumn, false, "c b a" },
                           Case { false, countColumn, true, "b c a" }, Case { true, 0, true, "b c a" } })
    {
        SCOPED_TRACE (juce::String (c.column) + (c.forwards ? " forwards" : " backwards") + (c.enabled ? "" : " disabled"));
        filter.setSort (c.enabled, lube::Id (c.column), c.forwards);
        EXPECT_EQ (titlesShown (filter), juce::String (c.shown));
    }
    filter.setSource (nullptr);
    EXPECT_EQ (filter.rowsOutput.getPointer(), nullptr);
}

// Rows that come, and a tempo that the analysis fills in, take their place.
TEST (RowsSortByColumnsFilter, FollowsTheListAndTheSortedValues)
{
    auto rows = rowsWithCounts ({ { "b", 120 }, { "c", 126 } });
    RowsSortByColumnsFilter filter;
    filter.setSource (rows.get());
    filter.setSort (true, lube::Id (countColumn), true);

    auto* added = rows->addRow (3, "a");
    added->storeValue (lube::Id (countColumn), lube::Value (0));
    lube::IdSelection ids;
    ids.add (lube::Id (3));
    rows->notifyRowsAdded (ids);
    filter.flushPendingSort();
    EXPECT_EQ (titlesShown (filter), juce::String ("a b c"));

    // Another column changing moves nothing; the sort column does.
    added->setValue (lube::Id (titleColumn), lube::Value (juce::String ("z")));
    filter.flushPendingSort();
    EXPECT_EQ (titlesShown (filter), juce::String ("z b c"));
    added->setValue (lube::Id (countColumn), lube::Value (130));
    filter.flushPendingSort();
    EXPECT_EQ (titlesShown (filter), juce::String ("b c z"));
}
