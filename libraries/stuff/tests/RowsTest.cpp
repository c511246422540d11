#include "StuffTestModel.h"

#include <stuff/stuff_FilteredRows.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace stuff;
using namespace stuff::test;

/** Writes what it hears into a shared log. */
struct Recorder : RowsListener, RowListener
{
    explicit Recorder (juce::StringArray& l) : log (l) {}

    void rowsChanged (Rows*) override { log.add ("rowsChanged"); }
    void rowsRemoved (Rows*, const lube::IdSelection& ids) override { log.add ("rowsRemoved " + ids.serialize()); }
    void rowsAdded (Rows*, const lube::IdSelection& ids) override { log.add ("rowsAdded " + ids.serialize()); }
    void rowChanged (Rows*, Row* row, lube::Id column) override
    {
        log.add ("list rowChanged @" + juce::String ((juce::uint64) row->getId().get()) + " #" + juce::String ((juce::uint64) column.get()));
    }

    void rowWillChange (Row*, lube::Id column) override { log.add ("rowWillChange #" + juce::String ((juce::uint64) column.get())); }
    void rowChanged (Row*, lube::Id column, const lube::Value& value) override
    {
        log.add ("rowChanged #" + juce::String ((juce::uint64) column.get()) + " " + value.serialize());
    }

    juce::StringArray& log;
};

struct RowsTest : ::testing::Test
{
    RowsTest() { rows->addListener (&recorder); }
    ~RowsTest() override { rows->removeListener (&recorder); }

    core::Ref<TestRows> rows { new TestRows() };
    juce::StringArray log;
    Recorder recorder { log };
};

TEST_F (RowsTest, InsertAndRemoveNotifyInOrder)
{
    core::Ref<Row> row (new TestRow (rows.get(), 7));

    const auto added = rows->insertRow (row.get(), true);
    EXPECT_TRUE (added.accepted);
    EXPECT_TRUE (added.added);
    EXPECT_EQ (added.rowId, lube::Id (7));

    const auto again = rows->insertRow (row.get(), true);
    EXPECT_TRUE (again.accepted);
    EXPECT_FALSE (again.added);

    EXPECT_TRUE (rows->removeRow (row.get(), true));
    EXPECT_FALSE (rows->removeRow (row.get(), true));

    rows->acceptsRows = false;
    const auto refused = rows->insertRow (row.get(), true);
    EXPECT_FALSE (refused.accepted);
    EXPECT_FALSE (refused.added);
    EXPECT_EQ (refused.rowId, lube::Id());

    EXPECT_EQ (log, juce::StringArray ({ "rowsChanged", "rowsAdded @{ @7 }", "rowsChanged", "rowsRemoved @{ @7 }" }));
}

TEST_F (RowsTest, AnInsertionHandsTheListItsMoment)
{
    core::Ref<Row> row (new TestRow (rows.get(), 7));
    const juce::Time moment (2023, 10, 1, 12, 0);
    rows->insertRow (RowsNotification (row.get(), moment), false);

    // A plain row is stamped with the current time.
    core::Ref<Row> other (new TestRow (rows.get(), 8));
    const auto before = juce::Time::getCurrentTime();
    rows->insertRow (other.get(), false);
    const auto after = juce::Time::getCurrentTime();

    ASSERT_EQ (rows->insertionTimes.size(), 2u);
    EXPECT_EQ (rows->insertionTimes[0], moment);
    EXPECT_GE (rows->insertionTimes[1], before);
    EXPECT_LE (rows->insertionTimes[1], after);
}

TEST_F (RowsTest, SetValueNotifiesRowThenList)
{
    auto* row = rows->addRow (1, "one");
    rows->addRow (2);
    row->addListener (&recorder);

    EXPECT_TRUE (row->setValue (countColumn, lube::Value (5)));
    EXPECT_FALSE (row->setValue (lockedColumn, lube::Value (6)));

    // A row with the null id, and a row of another list, never reach the list's listeners.
    core::Ref<Row> nullId (new TestRow (rows.get(), 0));
    nullId->setValue (countColumn, lube::Value (1));
    core::Ref<Row> stranger (new TestRow (rows.get(), 99));
    stranger->setValue (countColumn, lube::Value (1));

    row->removeListener (&recorder);

    EXPECT_EQ (log, juce::StringArray ({ "rowWillChange #2", "rowChanged #2 5", "list rowChanged @1 #2", "rowWillChange #3" }));
    EXPECT_EQ (row->getValue (countColumn).serialize(), "5");
    EXPECT_TRUE (row->getValue (99).isVoid());
}

TEST_F (RowsTest, PositionsFollowRemovalsAndIdsStayFound)
{
    std::vector<Row*> added;
    for (uint64_t id = 1; id <= 5; ++id)
        added.push_back (rows->addRow (id));

    for (uint64_t id = 1; id <= 5; ++id)
        EXPECT_EQ (rows->indexOfId (id), lube::Index ((int64_t) id - 1));

    rows->unindexRow (added[0]);
    for (uint64_t id = 2; id <= 5; ++id)
    {
        SCOPED_TRACE ((int) id);
        EXPECT_EQ (rows->indexOfId (id), lube::Index ((int64_t) id - 2));
    }
    EXPECT_EQ (rows->indexOfId (1), lube::Index());
    EXPECT_EQ (rows->getRow (rows->getSize()), nullptr);
    EXPECT_EQ (rows->getRow (-1), nullptr);
    EXPECT_EQ (rows->getSize(), lube::Index (4));

    rows->clearIndex();
    EXPECT_EQ (rows->getSize(), lube::Index (0));
    EXPECT_EQ (rows->getRowById (3), nullptr);
}

TEST_F (RowsTest, RemovingOneOfTwoRowsThatShareAnIdKeepsTheOther)
{
    auto* older = rows->addRow (8, "older");
    auto* newer = rows->addRow (8, "newer");
    EXPECT_EQ (rows->getRowById (8).get(), newer);

    core::Ref<Row> keepNewer (newer);
    rows->unindexRow (newer);
    EXPECT_EQ (rows->getRowById (8).get(), older);
    EXPECT_EQ (rows->indexOfId (8), lube::Index (0));

    rows->addRow (8, "again");
    rows->unindexRow (older);
    ASSERT_NE (rows->getRowById (8), nullptr);
    EXPECT_EQ (rows->getRowById (8)->getLabel(), "again");

    rows->unindexRow (rows->getRowById (8).get());
    EXPECT_EQ (rows->getRowById (8), nullptr);
}

TEST_F (RowsTest, EveryIdIsFoundAndForgotten)
{
    // The two ids at the ends of the range are kept apart from the others.
    for (const uint64_t id : { (uint64_t) 0, ~(uint64_t) 0, (uint64_t) 1, (uint64_t) 1 << 63 })
    {
        SCOPED_TRACE (juce::String ((juce::uint64) id));
        EXPECT_FALSE (rows->containsId (id));
        auto* row = rows->addRow (id);
        EXPECT_TRUE (rows->containsId (id));
        EXPECT_EQ (rows->getRowById (id).get(), row);
        EXPECT_EQ (rows->indexOfId (id), lube::Index (rows->getSize().get() - 1));
        rows->unindexRow (row);
        EXPECT_FALSE (rows->containsId (id));
        EXPECT_EQ (rows->getRowById (id), nullptr);
    }

    // Many ids grow the index; removed ones stay away after it has grown.
    for (uint64_t id = 1; id <= 3000; ++id)
        rows->addRow (id);
    for (uint64_t id = 1; id <= 3000; id += 2)
        rows->unindexRow (rows->getRowById (id).get());
    for (uint64_t id = 3001; id <= 6000; ++id)
        rows->addRow (id);
    for (uint64_t id = 1; id <= 6000; ++id)
        ASSERT_EQ (rows->containsId (id), id > 3000 || id % 2 == 0) << id;
    EXPECT_EQ (rows->indexOfId (6000), lube::Index (4499));
    rows->clearIndex();
    EXPECT_FALSE (rows->containsId (6000));
}

TEST_F (RowsTest, AnotherThreadFindsTheIdsWhileTheListChanges)
{
    for (uint64_t id = 1; id <= 64; ++id)
        rows->addRow (id);

    std::atomic<bool> done { false };
    std::atomic<int> rounds { 0 };
    std::atomic<int> missed { 0 };
    std::thread reader ([&] {
        while (! done.load())
        {
            for (uint64_t id = 1; id <= 64; ++id)
                if (! rows->containsId (id))
                    ++missed;
            ++rounds;
        }
    });
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return rounds.load() > 0; }));

    // Added and removed again in batches that make the index grow and copy
    // itself while the reader is inside it.
    for (int batch = 0; batch < 20; ++batch)
    {
        std::vector<Row*> added;
        for (uint64_t id = 1000; id < 3000; ++id)
            added.push_back (rows->addRow (id + (uint64_t) batch * 10000));
        for (auto* row : added)
            rows->unindexRow (row);
    }
    const auto before = rounds.load();
    EXPECT_TRUE (tandro::test::waitUntil ([&] { return rounds.load() > before; }));
    done = true;
    reader.join();
    EXPECT_EQ (missed.load(), 0);
    EXPECT_FALSE (rows->containsId (1000));
}

TEST_F (RowsTest, SelectionsBetweenIdsAndPositions)
{
    for (uint64_t id : { 10u, 20u, 30u })
        rows->addRow (id);

    lube::IndexSelection positions (3);
    positions.add (0);
    positions.add (2);
    lube::IdSelection ids;
    rows->idsFromIndices (positions, ids);
    EXPECT_EQ (ids.getNumIds(), 2);
    EXPECT_TRUE (ids.contains (10));
    EXPECT_TRUE (ids.contains (30));

    lube::IdSelection wanted;
    wanted.add (30);
    wanted.add (99);
    lube::IndexSelection found;
    rows->indicesFromIds (wanted, found);
    EXPECT_EQ (found.getSize(), lube::Index (3));
    EXPECT_EQ (found.getNumSelected(), lube::Index (1));
    EXPECT_TRUE (found.contains (2));

    lube::IndexSelection tooLong (10);
    tooLong.addRange (1, 8);
    lube::IndexSelection cut;
    rows->toSourceIndices (tooLong, cut);
    EXPECT_EQ (cut.getSize(), lube::Index (3));
    EXPECT_EQ (cut.getNumSelected(), lube::Index (2));
    rows->fromSourceIndices (tooLong, cut);
    EXPECT_EQ (cut.getNumSelected(), lube::Index (2));
}

TEST_F (RowsTest, ColumnsAreFilledOnceAndDescribed)
{
    auto* row = rows->addRow (1, "title");
    row->storeValue (countColumn, lube::Value (3));

    EXPECT_EQ (rows->getColumns().getNumColumns(), 2);
    EXPECT_EQ (rows->getColumns().getNumColumns(), 2);
    EXPECT_EQ (rows->fills, 1);
    EXPECT_EQ (row->getColumnCount(), 2);
    EXPECT_TRUE (row->hasColumn (countColumn));
    EXPECT_EQ (row->getColumnIdAt (1), lube::Id (countColumn));
    EXPECT_EQ (row->getColumnIdAt (2), lube::Id());
    EXPECT_EQ (row->describeValues ({ 1, 2 }), row->getValue (titleColumn).serialize() + " | 3");
    EXPECT_EQ (row->getFlags(), 0x40u);
    EXPECT_EQ (row->getClassName(), "Row");

    juce::String plural, singular;
    EmptyNodeRows empty (nullptr);
    empty.getTypeNames (plural, singular);
    EXPECT_EQ (plural, "Tracks");
    EXPECT_EQ (singular, "Track");
    EXPECT_EQ (empty.getColumns().getNumColumns(), 0);
    EXPECT_EQ (empty.getSourceRows(), &empty);
}

TEST_F (RowsTest, FilteredViewShowsThePassingRows)
{
    std::vector<Row*> source;
    for (uint64_t id = 1; id <= 5; ++id)
        source.push_back (rows->addRow (id));

    core::Ref<FilteredRows> view (new FilteredRows (rows.get()));
    EXPECT_EQ (view->getSize(), lube::Index (5));

    view->getFilter().add (1);
    view->getFilter().add (3);
    EXPECT_EQ (view->getSize(), lube::Index (3));
    EXPECT_EQ (view->getRow (2).get(), source[4]);
    EXPECT_EQ (view->getRow (3), nullptr);
    EXPECT_EQ (view->indexOfId (4), lube::Index());
    EXPECT_EQ (view->indexOfId (5), lube::Index (2));
    EXPECT_EQ (view->getSourceRows(), rows.get());
    EXPECT_EQ (view->getRowById (4).get(), source[3]); // forwarded to the source

    lube::IndexSelection onlyHidden (5);
    onlyHidden.add (1);
    onlyHidden.add (3);
    lube::IndexSelection mapped;
    view->fromSourceIndices (onlyHidden, mapped);
    EXPECT_EQ (mapped.getSize(), lube::Index (3));
    EXPECT_EQ (mapped.getNumSelected(), lube::Index (0));

    lube::IndexSelection shown (3);
    shown.add (1);
    shown.add (2);
    lube::IndexSelection down;
    view->toSourceIndices (shown, down);
    EXPECT_TRUE (down.contains (2));
    EXPECT_TRUE (down.contains (4));
    EXPECT_EQ (down.getNumSelected(), lube::Index (2));

    core::Ref<TestRows> empty (new TestRows());
    EXPECT_EQ (FilteredRows (empty.get()).getSize(), lube::Index (0));
}
}
