#include "StuffTestModel.h"

#include <stuff/stuff_CachedRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>
#include <stuff/stuff_RowFilterStages.h>
#include <stuff/stuff_RowsFilter.h>
#include <stuff/stuff_RowsSortByColumnsFilter.h>
#include <stuff/stuff_SortedRows.h>

#include <lube/objects/lube_PropertyNames.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

using namespace stuff;
using namespace stuff::test;

namespace
{
juce::String labelsOf (const Rows* rows)
{
    juce::StringArray labels;
    if (rows != nullptr)
        for (int64_t i = 0; i < rows->getSize().get(); ++i)
            if (auto row = rows->getRow (i))
                labels.add (row->getValue (lube::Id (titleColumn)).getPresentationText());
    return labels.joinIntoString (" ");
}

class RowFilters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int counter = 0;
        schemeName = "row-filters-" + juce::String (++counter);
        scheme = new TestScheme (schemeName);
        scheme->onCreate = [] (TestRepository& r) { r.root->add ("Crate"); };
        RepositorySchemeRegistry::getInstance()->registerScheme (schemeName, scheme.get());
        repository = RepositoryRegistry::getRepository (RepositoryRoot (schemeName, ""), true);
        node = RepositoryRegistry::getNode (Uri (schemeName + ":///"))->findChild ("Crate");
        ASSERT_NE (node, nullptr);
        auto* names = lube::PropertyNames::getInstance();
        names->add ("title", lube::Id (titleColumn));
        names->add ("count", lube::Id (countColumn));
        names->add ("comment", lube::Id (commentColumn));
    }

    /** Rows with titles, counts and comments, ids from 1. */
    core::Ref<TestRows> make (std::initializer_list<std::tuple<const char*, int, const char*>> entries)
    {
        core::Ref<TestRows> rows (new TestRows (node.get()));
        uint64_t id = 1;
        for (const auto& [title, count, comment] : entries)
        {
            auto* row = rows->addRow (id++, title);
            row->storeValue (lube::Id (countColumn), lube::Value (count));
            row->storeValue (lube::Id (commentColumn), lube::Value (juce::String (comment)));
        }
        return rows;
    }

    void removeRow (TestRows& rows, uint64_t id)
    {
        auto row = rows.getRowById (lube::Id (id));
        ASSERT_NE (row, nullptr);
        rows.removeRow (row.get(), true);
    }

    static constexpr uint64_t commentColumn = 4;
    juce::String schemeName;
    core::Ref<TestScheme> scheme;
    core::Ref<Repository> repository;
    core::Ref<Node> node;
};
} // namespace

//==============================================================================
TEST_F (RowFilters, SortedViewsOverAnOrderKeepTheirOwnCopyAndRoundTripSelections)
{
    auto rows = make ({ { "b", 2, "" }, { "c", 3, "" }, { "a", 1, "" } });
    RowOrder order;
    SortedRows::sortOrder (*rows, lube::Id (countColumn), true, order);
    core::Ref<SortedRows> sorted (new SortedRows (rows.get(), &order));
    EXPECT_EQ (labelsOf (sorted.get()), "a b c");
    EXPECT_EQ (sorted->indexOfId (lube::Id (2)).get(), 2);
    EXPECT_EQ (sorted->getRow (3), nullptr);
    EXPECT_EQ (sorted->getRow (-1), nullptr);

    // View indices to root indices and back give the same view indices.
    lube::IndexSelection view { lube::Index (3) }, root, back;
    view.add (lube::Index (0));
    view.add (lube::Index (2));
    sorted->toSourceIndices (view, root);
    EXPECT_TRUE (root.contains (lube::Index (2)) && root.contains (lube::Index (1)));
    sorted->fromSourceIndices (root, back);
    EXPECT_EQ (back, view);

    // The owner sorts again, for fewer rows: the older view keeps its order.
    auto fewer = make ({ { "z", 9, "" } });
    SortedRows::sortOrder (*fewer, lube::Id (countColumn), false, order);
    EXPECT_EQ (labelsOf (sorted.get()), "a b c");

    // No order, or one of another size: the source's order.
    EXPECT_EQ (labelsOf (core::Ref<SortedRows> (new SortedRows (rows.get(), nullptr)).get()), "b c a");
    EXPECT_EQ (labelsOf (core::Ref<SortedRows> (new SortedRows (rows.get(), &order)).get()), "b c a");
    auto none = make ({});
    core::Ref<SortedRows> empty (new SortedRows (none.get(), &order));
    lube::IndexSelection any { lube::Index (4) }, out;
    any.add (lube::Index (1));
    empty->fromSourceIndices (any, out);
    EXPECT_EQ (empty->getSize().get(), 0);
    EXPECT_EQ (out.getNumSelected().get(), 0);
}

TEST_F (RowFilters, ASnapshotKeepsItsRowsAndSeesTheirValues)
{
    auto rows = make ({ { "a", 1, "" }, { "b", 2, "" }, { "c", 3, "" }, { "d", 4, "" } });
    core::Ref<FilteredRows> filtered (new FilteredRows (rows.get()));
    filtered->getFilter().add (lube::Index (1));
    core::Ref<SortedRows> sorted (new SortedRows (filtered.get(), lube::Id (countColumn), false));
    core::Ref<CachedRows> cached (new CachedRows (sorted.get()));
    EXPECT_EQ (labelsOf (cached.get()), "d c a");
    EXPECT_EQ (cached->getRootIndex (0), 3);

    lube::IndexSelection root { lube::Index (4) }, places, again;
    root.add (lube::Index (0));
    root.add (lube::Index (1)); // filtered out: no place
    cached->fromSourceIndices (root, places);
    EXPECT_EQ (places.getSize().get(), 3);
    EXPECT_EQ (places.getNumSelected().get(), 1);
    EXPECT_TRUE (places.contains (lube::Index (2)));
    cached->toSourceIndices (places, again);
    EXPECT_EQ (again.getSize().get(), 4);
    EXPECT_TRUE (again.contains (lube::Index (0)));

    removeRow (*rows, 4);
    rows->getRowById (lube::Id (3))->setValue (lube::Id (titleColumn), lube::Value (juce::String ("C")));
    EXPECT_EQ (labelsOf (cached.get()), "d C a");
    EXPECT_EQ (cached->getRow (3), nullptr);
    EXPECT_EQ (cached->getRowValue (lube::Index (7), lube::Id (titleColumn)), Row::getEmptyValue());

    // An id two cached rows share answers the lower index.
    auto twice = make ({ { "x", 1, "" } });
    twice->addRow (1, "y");
    core::Ref<CachedRows> both (new CachedRows (twice.get()));
    EXPECT_EQ (both->getSize().get(), 2);
    EXPECT_EQ (both->indexOfId (lube::Id (1)).get(), 0);
    EXPECT_TRUE (both->indexOfId (lube::Id (5)).isInvalid());
}

TEST_F (RowFilters, IndexAndIdSelectionsAndValuesByIndexStayInsideTheRows)
{
    auto rows = make ({ { "a", 1, "" }, { "b", 2, "" } });
    lube::IndexSelection wide { lube::Index (10) };
    wide.addRange (lube::Index (1), lube::Index (8));
    lube::IdSelection ids;
    rows->idsFromIndices (wide, ids);
    ASSERT_EQ (ids.getNumIds(), 1);
    EXPECT_EQ (ids.getId (0), lube::Id (2));

    lube::IdSelection some;
    some.add (lube::Id (9));
    some.add (lube::Id (1));
    lube::IndexSelection found;
    rows->indicesFromIds (some, found);
    EXPECT_EQ (found.getNumSelected().get(), 1);
    EXPECT_TRUE (found.contains (lube::Index (0)));

    EXPECT_EQ (rows->getRowValue (lube::Index (1), lube::Id (countColumn)), lube::Value (2));
    EXPECT_TRUE (rows->getRowValue (lube::Index (2), lube::Id (countColumn)).isVoid());
    EXPECT_FALSE (rows->setRowValue (lube::Index (2), lube::Id (countColumn), lube::Value (5)));
    EXPECT_FALSE (rows->setRowValue (lube::Index (-1), lube::Id (countColumn), lube::Value (5)));
    EXPECT_TRUE (rows->setRowValue (lube::Index (0), lube::Id (countColumn), lube::Value (5)));
    EXPECT_EQ (rows->getRowValue (lube::Index (0), lube::Id (countColumn)), lube::Value (5));
}

//==============================================================================
TEST_F (RowFilters, TheStagesBearTheirNames)
{
    const std::pair<core::Ref<pipes::Filter>, const char*> stages[] = {
        { new ExtractNodeRows(), "ExtractNodeRows" },         { new InvalidateRows(), "InvalidateRows" },
        { new NodeSettingsProfile(), "NodeSettingsProfile" }, { new RowsIndexFilter(), "RowsIndexFilter" },
        { new UriIndexFilter(), "UriIndexFilter" },           { new RowsCacheFilter(), "RowsCacheFilter" },
        { new RowsCountFilter(), "RowsCountFilter" },         { new RowsSortByColumnsFilter(), "RowsSortByColumnsFilter" },
        { new FilteredRowsReducer(), "FilteredRowsReducer" }, { new RowsSortByColumnFilter(), "RowsSortByColumnFilter" },
        { new RowsSortByTableHeader(), "RowsSortByTableHeader" }, { new RowsIdFilter(), "RowsIdFilter" },
        { new SpotlightFilter(), "SpotlightFilter" },
    };
    for (const auto& [stage, name] : stages)
        EXPECT_EQ (stage->getFilterName(), juce::String (name));
}

TEST_F (RowFilters, CountsUrisAndSnapshots)
{
    core::Ref<RowsCountFilter> count (new RowsCountFilter());
    EXPECT_EQ (count->count.getValue(), "");
    auto none = make ({});
    count->rows.setReference (none.get());
    EXPECT_EQ (count->count.getValue(), "0");
    auto rows = make ({ { "a", 1, "" }, { "b", 2, "" }, { "c", 3, "" }, { "d", 4, "" } });
    count->rows.setReference (rows.get());
    EXPECT_EQ (count->count.getValue(), "4");

    core::Ref<UriIndexFilter> uri (new UriIndexFilter());
    EXPECT_TRUE (uri->uri.getValue().isNull());
    lube::IndexSelection two { lube::Index (4) };
    two.addRange (lube::Index (2), lube::Index (3));
    uri->rows.setReference (rows.get());
    uri->selection.setValue (two);
    const auto text = juce::URL::removeEscapeChars (uri->uri.getValue().toString());
    EXPECT_TRUE (text.contains ("# in")) << text;
    EXPECT_TRUE (text.contains ("[ 2, 3 ]")) << text;
    core::Ref<FilteredRows> view (new FilteredRows (rows.get()));
    uri->rows.setReference (view.get());
    EXPECT_TRUE (uri->uri.getValue().isNull());
    uri->rows.setReference (rows.get());
    uri->selection.setValue (lube::IndexSelection (lube::Index (4)));
    EXPECT_TRUE (uri->uri.getValue().isNull());

    core::Ref<RowsCacheFilter> cache (new RowsCacheFilter());
    cache->rowsIn.setReference (rows.get());
    auto snapshot = cache->rowsOut.getReference();
    EXPECT_NE (snapshot.get(), rows.get());
    removeRow (*rows, 1);
    EXPECT_EQ (labelsOf (snapshot.get()), "a b c d");
    cache->enabled.setValue (false);
    EXPECT_EQ (cache->rowsOut.getPointer(), rows.get());
    cache->rowsIn.setReference (nullptr);
    EXPECT_EQ (cache->rowsOut.getPointer(), nullptr);
}

TEST_F (RowFilters, TheNodesRowsTheirInvalidationAndRowsByIndex)
{
    auto rows = make ({ { "a", 1, "" }, { "b", 2, "" }, { "c", 3, "" } });
    core::Ref<InvalidateRows> invalidate (new InvalidateRows());
    core::Ref<RowsCountFilter> count (new RowsCountFilter());
    invalidate->rowsIn.setReference (rows.get());
    count->rows.connect (&invalidate->rowsOut, true);
    EXPECT_EQ (count->count.getValue(), "3");
    EXPECT_FALSE (count->isDirty());

    // One row's value does not invalidate; rows that come or go do.
    rows->getRowById (lube::Id (1))->setValue (lube::Id (countColumn), lube::Value (7));
    EXPECT_FALSE (count->isDirty());
    auto* added = rows->addRow (9, "z");
    lube::IdSelection ids;
    ids.add (added->getId());
    rows->notifyChanged();
    rows->notifyRowsAdded (ids);
    EXPECT_TRUE (count->isDirty());
    EXPECT_EQ (count->count.getValue(), "4");
    count->rows.disconnect();

    core::Ref<RowsIndexFilter> index (new RowsIndexFilter());
    index->rowsIn.setReference (rows.get());
    lube::IndexSelection chosen { lube::Index (3) };
    chosen.add (lube::Index (0));
    chosen.add (lube::Index (3)); // beyond the selection's own count
    index->selection.setValue (chosen);
    EXPECT_EQ (labelsOf (index->rowsOut.getPointer()), "a");

    core::Ref<ExtractNodeRows> extract (new ExtractNodeRows());
    EXPECT_EQ (extract->rows.getPointer(), nullptr);
    extract->node.setReference (node.get());
    EXPECT_EQ (extract->rows.getPointer(), node->getRows().get());

    core::Ref<NodeSettingsProfile> profile (new NodeSettingsProfile());
    profile->node.setReference (node.get());
    EXPECT_EQ (profile->profile.getValue(), "");
}

TEST_F (RowFilters, TheSortStageByOneOrTwoColumns)
{
    auto rows = make ({ { "b", 2, "x" }, { "c", 1, "y" }, { "a", 2, "w" }, { "d", 1, "v" } });
    core::Ref<RowsSortByColumnsFilter> sort (new RowsSortByColumnsFilter());
    sort->rowsIn.setReference (rows.get());
    // An empty column name still hands on a sorted view (its order is any).
    auto unnamed = sort->rowsOut.getReference();
    EXPECT_NE (unnamed.get(), rows.get());
    EXPECT_EQ (unnamed->getSize().get(), 4);

    sort->columnName.setValue ("title");
    EXPECT_EQ (labelsOf (sort->rowsOut.getPointer()), "a b c d");
    sort->ascending.setValue (false);
    EXPECT_EQ (labelsOf (sort->rowsOut.getPointer()), "d c b a");
    sort->enabled.setValue (false);
    EXPECT_EQ (sort->rowsOut.getPointer(), rows.get());
    sort->rowsIn.setReference (nullptr);
    EXPECT_EQ (sort->rowsOut.getPointer(), nullptr);

    RowsSortByColumnsFilter::SortKeys keys { { lube::Id (countColumn), lube::Id (titleColumn) }, 2, true, new FastRowAccess (*rows) };
    RowOrder order;
    order.resize (4);
    order.sortBy (keys);
    EXPECT_EQ (labelsOf (core::Ref<SortedRows> (new SortedRows (rows.get(), &order)).get()), "c d a b");
    keys.ascending = false;
    order.reset();
    order.sortBy (keys);
    EXPECT_EQ (labelsOf (core::Ref<SortedRows> (new SortedRows (rows.get(), &order)).get()), "b a d c");

    // The same through the ranks of each column, as the stage sorts.
    const std::vector<lube::Id> columns { lube::Id (countColumn), lube::Id (titleColumn) };
    for (const bool up : { true, false })
    {
        RowOrder ranked;
        RowsSortByColumnsFilter::sortOrder (*rows, columns, up, ranked);
        EXPECT_EQ (labelsOf (core::Ref<SortedRows> (new SortedRows (rows.get(), &ranked)).get()), up ? "c d a b" : "b a d c");
        for (int64_t place = 0; place < ranked.size(); ++place)
            EXPECT_EQ (ranked.sourceToView (ranked.viewToSource (place)), place);
    }
    // Three columns, the last deciding between rows equal in the first two.
    auto three = make ({ { "x", 1, "b" }, { "x", 1, "a" }, { "y", 0, "c" }, { "x", 0, "d" } });
    RowOrder byThree;
    RowsSortByColumnsFilter::sortOrder (*three, { lube::Id (titleColumn), lube::Id (countColumn), lube::Id (commentColumn) }, true,
                                        byThree);
    juce::StringArray comments;
    for (int64_t place = 0; place < byThree.size(); ++place)
        comments.add (three->getRow (byThree.viewToSource (place))->getValue (lube::Id (commentColumn)).getPresentationText());
    EXPECT_EQ (comments.joinIntoString (" "), "d a b c");
}

TEST_F (RowFilters, AReducedChainShowsTheOutermostViewsRows)
{
    auto rows = make ({ { "a", 0, "" }, { "b", 0, "" }, { "c", 0, "" }, { "d", 0, "" }, { "e", 0, "" }, { "f", 0, "" } });
    core::Ref<FilteredRows> inner (new FilteredRows (rows.get()));
    inner->getFilter().add (lube::Index (1)); // a c d e f
    core::Ref<FilteredRows> middle (new FilteredRows (inner.get()));
    middle->getFilter().add (lube::Index (2)); // a c e f
    core::Ref<FilteredRows> outer (new FilteredRows (middle.get()));
    outer->getFilter().add (lube::Index (0)); // c e f
    core::Ref<FilteredRowsReducer> reducer (new FilteredRowsReducer());
    reducer->rowsIn.setReference (outer.get());
    auto* reduced = dynamic_cast<FilteredRows*> (reducer->rowsOut.getPointer());
    ASSERT_NE (reduced, nullptr);
    EXPECT_EQ (reduced->getSource(), rows.get());
    EXPECT_EQ (labelsOf (reduced), labelsOf (outer.get()));
    EXPECT_EQ (labelsOf (reduced), "c e f");

    reducer->rowsIn.setReference (inner.get());
    EXPECT_EQ (reducer->rowsOut.getPointer(), inner.get());
}

//==============================================================================
TEST_F (RowFilters, OneColumnSortsByNameOrAsTheHeaderSays)
{
    auto rows = make ({ { "b", 2, "" }, { "c", 3, "" }, { "a", 1, "" } });
    core::Ref<RowsSortByColumnFilter> sort (new RowsSortByColumnFilter());
    sort->rowsIn.setReference (rows.get());
    for (const auto* name : { "", "nosuchproperty", "comment" }) // the rows have no comment column
    {
        sort->columnName.setValue (name);
        EXPECT_EQ (sort->rowsOut.getPointer(), rows.get()) << name;
    }
    sort->columnName.setValue ("count");
    EXPECT_EQ (labelsOf (sort->rowsOut.getPointer()), "a b c");

    juce::TableHeaderComponent header;
    header.addColumn ("Count", (int) countColumn, 50);
    core::Ref<RowsSortByTableHeader> byHeader (new RowsSortByTableHeader());
    byHeader->setHeader (&header);
    byHeader->rowsIn.setReference (rows.get());
    header.setSortColumnId ((int) countColumn, false);
    byHeader->followHeader (header);
    EXPECT_EQ (labelsOf (byHeader->rowsOut.getPointer()), "c b a");
    // The same column and direction again marks nothing.
    byHeader->followHeader (header);
    EXPECT_FALSE (byHeader->isDirty());
    header.setSortColumnId (0, true);
    byHeader->followHeader (header);
    EXPECT_EQ (byHeader->rowsOut.getPointer(), rows.get());
    byHeader->setHeader (nullptr);

    core::Ref<RowsIdFilter> ids (new RowsIdFilter());
    ids->rowsIn.setReference (rows.get());
    EXPECT_EQ (ids->rowsOut.getPointer()->getSize().get(), 0);
    lube::IdSelection some;
    some.add (lube::Id (3));
    some.add (lube::Id (77));
    some.add (lube::Id (1));
    ids->ids.setValue (some);
    EXPECT_EQ (labelsOf (ids->rowsOut.getPointer()), "b a");
    ids->rowsIn.setReference (nullptr);
    EXPECT_EQ (ids->rowsOut.getPointer(), nullptr);
}

// Over many rows, some without a comment, some with letters beyond ASCII,
// over the list and over a view of it: the rows shown are those that match
// one by one, in their order.
TEST_F (RowFilters, TheSpotlightOverManyRowsShowsTheRowsThatMatchOneByOne)
{
    static const char* words[] = { "Deep", "house", "H\xc3\x94USE", "t\xc3\xa9" "chno", "deeper", "", "mix" };
    core::Ref<TestRows> rows (new TestRows (node.get()));
    for (uint64_t id = 1; id <= 90; ++id)
    {
        auto* row = rows->addRow (id, juce::String::fromUTF8 (words[id % 7]) + " " + juce::String::fromUTF8 (words[(id / 7) % 7]));
        if (id % 3 != 0)
            row->storeValue (lube::Id (commentColumn), lube::Value (juce::String::fromUTF8 (words[(id / 3) % 7])));
    }
    core::Ref<SortedRows> view (new SortedRows (rows.get(), lube::Id (titleColumn), false));
    const std::vector<lube::Id> columns { lube::Id (titleColumn), lube::Id (commentColumn) };
    core::Ref<SpotlightFilter> spotlight (new SpotlightFilter());
    spotlight->searchColumns.setValue ({ "title", "comment" });
    for (const Rows* list : { (const Rows*) rows.get(), (const Rows*) view.get() })
        for (const char* text : { "deep house", "h\xc3\x94use", "T?CHNO mix", "deeper mix", "mix deep" })
        {
            SCOPED_TRACE (::testing::Message() << (list == rows.get() ? "list, " : "view, ") << text);
            const auto search = juce::String::fromUTF8 (text);
            spotlight->rowsIn.setReference (const_cast<Rows*> (list));
            spotlight->searchText.setValue (search);
            const auto patterns = SpotlightFilter::makePatterns (SpotlightFilter::splitWords (search));
            std::vector<uint64_t> expected, shown;
            for (int64_t i = 0; i < list->getSize().get(); ++i)
                if (SpotlightFilter::matchesRow (*list->getRow (i), patterns, columns))
                    expected.push_back (list->getRow (i)->getId().get());
            auto* out = spotlight->rowsOut.getPointer();
            ASSERT_NE (out, nullptr);
            for (int64_t i = 0; i < out->getSize().get(); ++i)
                shown.push_back (out->getRow (i)->getId().get());
            EXPECT_EQ (shown, expected);
            EXPECT_FALSE (expected.empty());
        }
}

TEST_F (RowFilters, TheSpotlightFindsEveryWordInSomeSearchedColumn)
{
    auto rows = make ({ { "Deep Blue", 1, "house mix" },
                        { "Deep House", 2, "" },
                        { "Techno Storm", 3, "deep" },
                        { "Say \"hello world\"", 4, "" },
                        { "hello world", 5, "" },
                        { "Star*", 6, "" } });
    core::Ref<SpotlightFilter> spotlight (new SpotlightFilter());
    spotlight->rowsIn.setReference (rows.get());
    spotlight->searchColumns.setValue ({ "title", "comment" });
    struct Case { const char* text; const char* shown; };
    for (const auto& c : { Case { "", "Deep Blue|Deep House|Techno Storm|Say \"hello world\"|hello world|Star*" },
                           Case { "  \t ", "Deep Blue|Deep House|Techno Storm|Say \"hello world\"|hello world|Star*" },
                           Case { "deep house", "Deep Blue|Deep House" },
                           Case { "HOUSE DEEP", "Deep Blue|Deep House" },
                           Case { "deep deep DEEP", "Deep Blue|Deep House|Techno Storm" },
                           Case { "t?chno", "Techno Storm" },
                           Case { "st*m", "Techno Storm" },
                           Case { "\"hello world\"", "Say \"hello world\"" },
                           Case { "hello world", "Say \"hello world\"|hello world" },
                           Case { "nothing", "" } })
    {
        spotlight->searchText.setValue (c.text);
        juce::StringArray shown;
        if (auto* out = spotlight->rowsOut.getPointer())
            for (int64_t i = 0; i < out->getSize().get(); ++i)
                shown.add (out->getRow (i)->getValue (lube::Id (titleColumn)).getPresentationText());
        EXPECT_EQ (shown.joinIntoString ("|"), juce::String (c.shown)) << c.text;
    }

    // No searched column passes everything.
    spotlight->searchText.setValue ("nothing");
    spotlight->searchColumns.setValue ({});
    EXPECT_EQ (spotlight->rowsOut.getPointer(), rows.get());

    EXPECT_EQ (SpotlightFilter::splitWords (" a \"b c\"  A d "), juce::StringArray ({ "a", "\"b c\"", "d" }));
    EXPECT_EQ (SpotlightFilter::makePatterns ({ "ab", "abcd", "a" }), juce::StringArray ({ "*abcd*", "*ab*", "*a*" }));

    // Words and texts with letters beyond ASCII: the ASCII letters' case is
    // ignored (the others' as far as the locale's case tables go).
    auto accented = make ({ { "Ca Fe", 4, "caf" } }); // row 1
    uint64_t id = 2;
    for (const char* title : { "Zo\xc3\xab ZOE", "NO\xc3\x8bL", "CAF\xc3\x89" })
        accented->addRow (id++, juce::String::fromUTF8 (title));
    const std::vector<lube::Id> title { lube::Id (titleColumn), lube::Id (commentColumn) };
    const struct { const char* word; uint64_t row; bool found; } cases[] = {
        { "zoe", 2, true },                  // the ASCII part of a text with other letters
        { "zo\xc3\xab", 2, true },            // "zoë"
        { "no\xc3\x8bl", 3, true },           // "noËl" in "NOËL"
        { "noel", 3, false },
        { "caf\xc3\x89", 4, true },           // "cafÉ" in "CAFÉ"
        { "cafe", 4, false },
        { "CAF", 1, true },                  // the second column
        { "a f", 1, true },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto word = juce::String::fromUTF8 (c.word);
        EXPECT_EQ (SpotlightFilter::matchesRow (*accented->getRowById (lube::Id (c.row)), SpotlightFilter::makePatterns ({ word }), title),
                   c.found);
    }
}
