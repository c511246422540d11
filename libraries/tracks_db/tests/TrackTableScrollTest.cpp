#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_TracksTable.h>

#include <stuff/stuff_RowsTable.h>
#include <stuff/stuff_SortedRows.h>
#include <stuff/stuff_TableEditor.h>

#include <tracks/tracks_TrackProperties.h>

#include <GuiTestSupport.h>
#include <TestSupport.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>

using namespace tracks_db;
namespace p = tracks::property;

namespace
{
int countStatement (unsigned, void* context, void*, void*)
{
    ++*static_cast<int*> (context);
    return 0;
}

/** A collection of generated tracks (fixed seed) in a real "main.tandrodb". */
struct ScrollingCollection : ::testing::Test
{
    ScrollingCollection()
    {
        initialise();
        std::mt19937 random (38);
        {
            CollectionDatabase db;
            bool isNew = false;
            EXPECT_TRUE (openCollectionDatabase (db, file, isNew));
            EXPECT_TRUE (db.beginTransaction (true));
            for (int i = 0; i < 3000; ++i)
            {
                PlainMusicTrack t;
                t.setMusicValue (p::name, MusicValue::ofText ("Title " + juce::String ((int) (random() % 100000))));
                t.setMusicValue (p::artist, MusicValue::ofText ("Artist " + juce::String ((int) (random() % 900))));
                t.setMusicValue (p::fullpath, MusicValue::ofText ("/music/" + juce::String (i) + ".mp3"));
                TracksRecord record (t);
                EXPECT_TRUE (db.getTracksTable().insert (record));
            }
            EXPECT_TRUE (db.commit());
        }
        collection = Collection::create (file);
    }

    ~ScrollingCollection() override
    {
        collection = nullptr;
        folder.deleteRecursively();
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("track_table_scroll", {});
    juce::File file = folder.getChildFile ("main.tandrodb");
    core::Ref<Collection> collection;
};

TEST_F (ScrollingCollection, ScrollingPaintsFromRowsInMemoryWithoutStatements)
{
    ASSERT_NE (collection, nullptr);
    auto rows = collection->getMusicRows();
    ASSERT_NE (rows, nullptr);
    ASSERT_EQ (rows->getSize(), lube::Index (3000));

    stuff::TableEditor editor;
    editor.setSize (600, 400);
    core::Ref<stuff::RowsTable> table (new stuff::RowsTable());
    pipes::RefConnectionPort<stuff::Rows> source;
    table->rowsInput.connect (&source, false);
    editor.setTable (table.get());
    editor.getHeader().addColumn ("Title", (int) p::name, 250);
    editor.getHeader().addColumn ("Artist", (int) p::artist, 250);
    tandro::test::TestWindow window (editor);
    source.setReference (new stuff::SortedRows (rows.get(), lube::Id ((uint64_t) p::name), true));
    tandro::test::runPendingMessages (3);
    ASSERT_EQ (editor.getNumRows(), 3000);
    tandro::test::paintToImage (editor);

    int statements = 0;
    auto* connection = collection->getCollectionRepository()->getDatabase().getConnection();
    ASSERT_NE (connection, nullptr);
    sqlite3_trace_v2 (connection, SQLITE_TRACE_STMT, countStatement, &statements);
    ASSERT_EQ (sqlite3_exec (connection, "SELECT 1;", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ (statements, 1) << "the counter sees statements";
    statements = 0;

    auto* viewport = editor.getViewport();
    for (int page = 0; page < 3000 * 16; page += viewport->getViewHeight())
    {
        viewport->setViewPosition (0, page);
        tandro::test::paintToImage (editor);
    }
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
    tandro::test::paintToImage (editor);
    tandro::test::runPendingMessages (2);
    sqlite3_trace_v2 (connection, 0, nullptr, nullptr);

    EXPECT_EQ (statements, 0) << "scrolling must paint from the rows in memory";
    EXPECT_EQ (editor.getCurrentRow(), lube::Index (2999));
}
}
