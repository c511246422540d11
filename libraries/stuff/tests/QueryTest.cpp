#include "StuffTestModel.h"

#include <stuff/stuff_FilteredRows.h>
#include <stuff/stuff_ParsedQuery.h>

#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>

#include <gtest/gtest.h>

namespace
{
using namespace stuff;
using namespace stuff::test;

/** Five rows with the ids 10, 20, 30, 40, 50. */
struct QueryTest : ::testing::Test
{
    QueryTest()
    {
        for (uint64_t id : { 10u, 20u, 30u, 40u, 50u })
            rows->addRow (id);
    }

    std::vector<int64_t> passing (const Query& query, lube::IndexFilter filter = lube::IndexFilter())
    {
        query.select (rows.get(), filter);
        std::vector<int64_t> result;
        for (int64_t i = 0; i < filter.getNumVisible().get(); ++i)
            result.push_back (filter.toSourceIndex (i).get());
        return result;
    }

    core::Ref<TestRows> rows { new TestRows() };
};

lube::IdSelection idsOf (std::initializer_list<uint64_t> ids)
{
    lube::IdSelection selection;
    for (auto id : ids)
        selection.add (id);
    return selection;
}

TEST_F (QueryTest, SelectionsOverTheFixture)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<Query> query;
        std::vector<int64_t> expected;
    };
    Case cases[] = {
        { "all", std::make_unique<AllQuery>(), { 0, 1, 2, 3, 4 } },
        { "none", std::make_unique<NoneQuery>(), {} },
        { "invalid", std::make_unique<InvalidQuery>(), {} },
        { "empty id selection", std::make_unique<IdSelectionQuery> (lube::IdSelection()), {} },
        { "unknown ids", std::make_unique<IdSelectionQuery> (idsOf ({ 1, 2 })), {} },
        { "ids in reverse order keep the list order", std::make_unique<IdSelectionQuery> (idsOf ({ 50, 20, 10 })), { 0, 1, 4 } },
        { "parsed all", std::make_unique<ParsedQuery> ("all"), { 0, 1, 2, 3, 4 } },
        { "parsed ids", std::make_unique<ParsedQuery> ("@ in @{ @30, @40 }"), { 2, 3 } },
        { "parsed nonsense", std::make_unique<ParsedQuery> ("whatever"), {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (passing (*c.query), c.expected);
        std::unique_ptr<Query> clone (c.query->clone());
        EXPECT_EQ (passing (*clone), c.expected);
        EXPECT_EQ (c.query->getClassName(), "Query");
    }
}

TEST_F (QueryTest, NullRowsLeaveTheFilterAndSelectingStartsFromAllRows)
{
    lube::IndexFilter filter (3);
    filter.add (1);
    AllQuery().select (nullptr, filter);
    EXPECT_EQ (filter.getSize(), lube::Index (3));
    EXPECT_TRUE (filter.contains (1));

    // Selecting starts again from all rows: what the filter held is gone.
    lube::IndexFilter narrowed (5);
    narrowed.add (0);
    EXPECT_EQ (passing (IdSelectionQuery (idsOf ({ 10, 20 })), narrowed), std::vector<int64_t> ({ 0, 1 }));

    core::Ref<TestRows> empty (new TestRows());
    lube::IndexFilter overEmpty (7);
    AllQuery().select (empty.get(), overEmpty);
    EXPECT_EQ (overEmpty.getNumVisible(), lube::Index (0));
}

// A few ids out of a long list are looked up by the list's index rather than
// found by walking it: the rows passed must be the same as a view's walk
// gives, in list order, after a removal too.
TEST (IdSelectionQueryOverALongList, FewIdsPassTheSameRowsAsAWalkOfTheList)
{
    core::Ref<TestRows> list (new TestRows());
    for (uint64_t id = 1; id <= 200; ++id)
        list->addRow (id * 10);
    core::Ref<FilteredRows> view (new FilteredRows (list.get()));

    const auto passing = [] (const Query& query, const Rows& rows)
    {
        lube::IndexFilter filter;
        filter.setSize (rows.getSize());
        query.select (&rows, filter);
        std::vector<int64_t> result;
        for (int64_t i = 0; i < filter.getNumVisible().get(); ++i)
            result.push_back (filter.toSourceIndex (i).get());
        return result;
    };

    struct Case
    {
        const char* name;
        std::initializer_list<uint64_t> ids;
        std::vector<int64_t> expected;
    };
    const Case cases[] = {
        { "one id", { 1500 }, { 149 } },
        { "ids out of order keep the list order", { 2000, 10, 990 }, { 0, 98, 199 } },
        { "an absent id is passed over", { 15, 20, 7 }, { 1 } },
        { "only absent ids", { 5, 2001 }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const IdSelectionQuery query (idsOf (c.ids));
        EXPECT_EQ (passing (query, *list), c.expected);
        EXPECT_EQ (passing (query, *view), c.expected) << "the view walks its rows";
    }

    // A removal drops the list's cached positions: the rows after it move up.
    auto removed = list->getRowById (lube::Id (30));
    ASSERT_NE (removed, nullptr);
    ASSERT_TRUE (list->removeAnyRow (removed.get()));
    EXPECT_EQ (passing (IdSelectionQuery (idsOf ({ 30, 40, 2000 })), *list), std::vector<int64_t> ({ 2, 198 }));
}

TEST (QueryTextTest, TextFormsAndValidity)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<Query> query;
        bool valid;
        const char* text;
        const char* serialized;
    };
    Case cases[] = {
        { "all", std::make_unique<AllQuery>(), true, "all", "all" },
        { "none", std::make_unique<NoneQuery>(), true, "", "" },
        { "invalid", std::make_unique<InvalidQuery>(), false, "", "" },
        { "ids", std::make_unique<IdSelectionQuery> (idsOf ({ 5, 17 })), true, "@ in @{ @5, @17 }", "@ in @{ @5, @17 }" },
        { "parsed none", std::make_unique<ParsedQuery> ("none"), true, "none", "none" },
        { "parsed text is kept", std::make_unique<ParsedQuery> ("all  trailing"), true, "all  trailing", "all  trailing" },
        { "parsed bad", std::make_unique<ParsedQuery> ("@ on @{ @5 }"), false, "@ on @{ @5 }", "" },
        { "parsed word", std::make_unique<ParsedQuery> ("allx"), false, "allx", "" },
        { "parsed empty", std::make_unique<ParsedQuery> (""), false, "", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.query->isValid(), c.valid);
        EXPECT_EQ (c.query->toString(), c.text);
        EXPECT_EQ (c.query->serialize(), c.serialized);
    }

    EXPECT_FALSE (Query::getInvalidQuery().isValid());
    EXPECT_EQ (Query::getInvalidQuery().serialize(), "");
}

TEST (QueryTextTest, ParsingThroughATokenStreamAlwaysFails)
{
    AllQuery all;
    lube::StringTextSource source ("all", 0, -1);
    lube::TokenStream stream (&source, &lube::ValueScanner::getInstance());
    EXPECT_FALSE (all.parse (stream));
}

TEST (QueryTextTest, ParsedQueryParsesOnce)
{
    ParsedQuery query ("all");
    EXPECT_TRUE (query.parse ("all"));
    EXPECT_TRUE (query.isValid());
    EXPECT_FALSE (query.parse ("@ in nothing"));
    EXPECT_FALSE (query.isValid());
    EXPECT_TRUE (query.parse (""));
    EXPECT_EQ (query.getParsed(), nullptr);
}
}
