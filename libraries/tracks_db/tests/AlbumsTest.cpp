#include <tracks_db/tracks_db_Albums.h>
#include <tracks_db/tracks_db_AlbumsContentEditor.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <stuff/stuff_FilteredRows.h>
#include <stuff/stuff_RatingType.h>
#include <task/task_TaskManager.h>
#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_TrackProperties.h>

#include <TestSupport.h>
#include "TracksDbTestSupport.h"

#include <gtest/gtest.h>

using namespace tracks_db;
namespace p = tracks::property;

namespace
{
lube::Value albumText (const juce::String& t) { return lube::Value::of<lube::LimitedInsensitiveStringType> (t); }

struct AlbumsFixture : ::testing::Test
{
    AlbumsFixture()
    {
        initialise();
        collection = Collection::create (file);
        rows = collection != nullptr ? dynamic_cast<CollectionTracks*> (collection->getMusicRows().get()) : nullptr;
        AlbumArtworkRetriever::getInstance().setEnabled (false);
    }
    ~AlbumsFixture() override
    {
        AlbumArtworkRetriever::getInstance().setEnabled (true);
        AlbumArtworkCacher::shutdown();
        if (collection != nullptr)
            collection->close();
        TrackArtworkCacher::shutdown();
    }

    /** A track of the album by the album artist (none: the tag is missing). */
    CollectionTrack* insert (const juce::String& name, const juce::String& album, const juce::String& albumArtist)
    {
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        source->values[p::fullpath] = lube::Value::of<lube::StringType> (folder.getChildFile (name).getFullPathName());
        source->values[p::name] = albumText (name);
        if (album.isNotEmpty())
            source->values[p::album] = albumText (album);
        if (albumArtist.isNotEmpty())
            source->values[p::albumArtist] = albumText (albumArtist);
        const auto result = rows->insertRow (source.get(), true);
        EXPECT_TRUE (result.accepted);
        return dynamic_cast<CollectionTrack*> (rows->getRowById (result.rowId).get());
    }

    Albums& albums()
    {
        auto made = collection->getAlbumsRows();
        auto* list = dynamic_cast<Albums*> (made.get());
        EXPECT_NE (list, nullptr);
        return *list;
    }

    CollectionDatabase& db() { return rows->getDatabase(); }

    /** "title/artist" of every album row, in row order. */
    juce::StringArray shown (const stuff::Rows& list)
    {
        juce::StringArray out;
        for (int64_t i = 0; i < list.getSize().get(); ++i)
        {
            auto row = list.getRow (lube::Index (i));
            out.add (row->getValue (lube::Id (p::album)).serialize() + "/" + row->getValue (lube::Id (p::artist)).serialize());
        }
        return out;
    }

    /** The rows of a query on the collection's connection as "a|b" texts. */
    juce::StringArray sql (const juce::String& query, int columns)
    {
        juce::StringArray out;
        sqlite_wrapper::Statement s (db(), query);
        if (! db().prepare (s))
            return { "<failed: " + db().getLastError() + ">" };
        while (s.step() && s.hasRow())
        {
            juce::StringArray row;
            row.add (s.firstColumnText());
            for (int c = 1; c < columns; ++c)
                row.add (s.peekColumnType() == 5 ? (s.skip(), juce::String ("NULL")) : s.columnText());
            out.add (row.joinIntoString ("|"));
        }
        return out;
    }

    /** The table's pairs in id order. */
    juce::StringArray stored() { return sql ("SELECT title, artist FROM Albums ORDER BY id;", 2); }

    /** The music rows at these positions. */
    core::Ref<stuff::Rows> some (std::initializer_list<int64_t> positions) { return some (std::vector<int64_t> (positions)); }
    core::Ref<stuff::Rows> some (const std::vector<int64_t>& positions)
    {
        core::Ref<stuff::FilteredRows> view (new stuff::FilteredRows (rows));
        lube::IndexSelection keep (rows->getSize());
        for (auto at : positions)
            keep.add (lube::Index (at));
        view->getFilter().setSelection (keep);
        return core::Ref<stuff::Rows> (view.get());
    }

    lube::Values albumValues (std::initializer_list<const char*> titles)
    {
        lube::Values out;
        auto& list = albums();
        for (const auto* title : titles)
            for (int64_t i = 0; i < list.getSize().get(); ++i)
                if (auto* row = dynamic_cast<tracks::AlbumRow*> (list.getRow (lube::Index (i)).get());
                    row != nullptr && row->getValue (lube::Id (p::album)).serialize() == title)
                    out.add (lube::Value::of<tracks::AlbumType> (core::Ref<tracks::AlbumObject> (new tracks::AlbumObject (tracks::AlbumModelRef (&row->getModel())))));
        return out;
    }

    tandro::test::TempFolder folder;
    juce::File file { folder.getChildFile ("main.tandrodb") };
    core::Ref<Collection> collection;
    CollectionTracks* rows = nullptr;
};

juce::StringArray titlesOf (const lube::Values& values)
{
    juce::StringArray out;
    for (int i = 0; i < values.size(); ++i)
        if (const auto* album = values.get (i).get<tracks::AlbumType>())
            out.add (album->getModel().title.serialize() + "/" + album->getModel().artist.serialize());
    return out;
}

juce::StringArray namesOf (const stuff::Rows& list)
{
    juce::StringArray out;
    for (int64_t i = 0; i < list.getSize().get(); ++i)
        out.add (list.getRow (lube::Index (i))->getValue (lube::Id (p::name)).serialize());
    return out;
}
}

//==============================================================================
TEST_F (AlbumsFixture, TheTableRefusesCaseOnlyDuplicatesAndSkipsMissingArtists)
{
    ASSERT_NE (rows, nullptr);
    EXPECT_TRUE (db().execute ("INSERT INTO Albums (title, artist) VALUES ('Blue', 'Band');"));
    EXPECT_FALSE (db().execute ("INSERT INTO Albums (title, artist) VALUES ('BLUE', 'band');")) << "the same album";
    EXPECT_TRUE (db().execute ("INSERT INTO Albums (title, artist) VALUES ('Lone', NULL);")) << "skipped, no error";
    EXPECT_EQ (stored(), juce::StringArray ("Blue|Band"));
}

TEST_F (AlbumsFixture, TheRecordsReadAndWriteOneAlbum)
{
    ASSERT_NE (rows, nullptr);
    juce::Image red (juce::Image::RGB, 10, 10, true);
    red.clear (red.getBounds(), juce::Colours::red);
    juce::MemoryBlock png;
    ASSERT_TRUE (tracks::ArtworkObject (red).writePng (png));
    sqlite_wrapper::Statement insert (db(), "INSERT INTO Albums (title, artist, artworkStatus, artwork, rating) VALUES ('Cover', 'Band', 1, ?, 4);");
    ASSERT_TRUE (db().prepare (insert) && insert.bindBlob (png.getData(), (int) png.getSize()) && insert.step());
    insert.finalize();
    ASSERT_TRUE (db().execute ("INSERT INTO Albums (title, artist) VALUES ('Bare', 'Band');"));

    auto& list = albums();
    ASSERT_TRUE (list.reload());
    ASSERT_EQ (list.getSize().get(), 2);
    auto* cover = dynamic_cast<tracks::AlbumRow*> (list.getRow (lube::Index (0)).get());
    auto* bare = dynamic_cast<tracks::AlbumRow*> (list.getRow (lube::Index (1)).get());
    ASSERT_TRUE (cover != nullptr && bare != nullptr);
    EXPECT_EQ (cover->getValue (lube::Id (p::rating)).getNumeric(), 4.0) << "the cover column is skipped";
    EXPECT_TRUE (cover->getValue (lube::Id (p::rating)).is<stuff::RatingType>());
    EXPECT_EQ (cover->getValue (lube::Id (p::artworkStatus)).getNumeric(), 1.0);
    EXPECT_EQ (bare->getValue (lube::Id (p::rating)).getNumeric(), 0.0) << "NULL reads 0";
    EXPECT_TRUE (cover->getValue (lube::Id (p::album)).is<lube::LimitedInsensitiveStringType>());

    AlbumRecord record (bare->getModel());
    sqlite_wrapper::Statement unused (db());
    EXPECT_FALSE (record.bind (unused)) << "never written whole";

    // The rating, then a cover that is none: "artwork" NULL, the state 1.
    EXPECT_TRUE (bare->setValue (lube::Id (p::rating), lube::Value::of<stuff::RatingType> (3)));
    EXPECT_TRUE (cover->setValue (lube::Id (p::artwork), lube::Value::of<tracks::ArtworkType> (tracks::ArtworkRef (new tracks::ArtworkObject()))));
    EXPECT_EQ (stored().size(), 2);
    EXPECT_EQ (sql ("SELECT rating FROM Albums WHERE title = 'Bare';", 1), juce::StringArray ("3"));
    EXPECT_EQ (sql ("SELECT artwork IS NULL, artworkStatus FROM Albums WHERE title = 'Cover';", 2),
               juce::StringArray ("1|1"));

    // Another property binds nothing and runs no statement.
    AlbumUpdateRecord other (bare->getModel(), p::name);
    EXPECT_FALSE (db().getAlbumsTable().updateColumn (other));
    EXPECT_EQ (AlbumUpdateRecord (bare->getModel(), p::rating).getColumnName(), "rating");
    EXPECT_EQ (AlbumUpdateRecord (bare->getModel(), p::artwork).getColumnName(), "artwork");
    EXPECT_EQ (AlbumUpdateRecord (bare->getModel(), p::artworkStatus).getColumnName(), "artworkStatus");
}

TEST_F (AlbumsFixture, SynchroniseGivesOneRowPerTitleAndAlbumArtist)
{
    ASSERT_NE (rows, nullptr);
    insert ("a1", "Blue", "Band");
    insert ("a2", "BLUE", "band");
    insert ("a3", "Blue", "Other");
    insert ("a4", "Loose", "");
    insert ("a5", "", "Band");
    auto& list = albums();
    ASSERT_TRUE (list.synchronise());
    EXPECT_EQ (shown (list), juce::StringArray ({ "Blue/Band", "Blue/Other", "Loose/" }))
        << "letter case makes no other album; no album artist is the artist \"\"; no title, no album";
    EXPECT_EQ (stored().size(), 3);
    EXPECT_FALSE (list.isSynchronisePending());

    // The rows already shown keep their objects.
    auto before = list.getRow (lube::Index (0));
    ASSERT_TRUE (list.synchronise());
    EXPECT_EQ (list.getRow (lube::Index (0)).get(), before.get());
}

TEST_F (AlbumsFixture, TheAlbumsFollowAddedRemovedAndRenamedTracks)
{
    ASSERT_NE (rows, nullptr);
    auto& list = albums();
    EXPECT_EQ (list.getSize().get(), 0);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! list.isSynchronisePending(); })) << "brought in step once";

    auto* last = insert ("b1", "First", "Band");
    EXPECT_TRUE (list.isSynchronisePending()) << "asked for, not run at once";
    insert ("b2", "Second", "Band");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! list.isSynchronisePending(); }));
    EXPECT_EQ (shown (list), juce::StringArray ({ "First/Band", "Second/Band" }));

    // A plain rows-changed asks for nothing; a new album title does.
    rows->notifyChanged();
    EXPECT_FALSE (list.isSynchronisePending());
    last->setValue (lube::Id (p::name), albumText ("renamed title"));
    EXPECT_FALSE (list.isSynchronisePending());
    last->setValue (lube::Id (p::album), albumText ("Third"));
    EXPECT_TRUE (list.isSynchronisePending());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! list.isSynchronisePending(); }));
    EXPECT_EQ (shown (list), juce::StringArray ({ "Second/Band", "Third/Band" })) << "the edit reached the table first";
    last->setValue (lube::Id (p::albumArtist), albumText ("Solo"));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! list.isSynchronisePending(); }));
    EXPECT_EQ (shown (list), juce::StringArray ({ "Second/Band", "Third/Solo" }));

    rows->beginRemove();
    EXPECT_TRUE (rows->removeRow (last, true));
    rows->endRemove();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! list.isSynchronisePending(); }));
    EXPECT_EQ (shown (list), juce::StringArray ("Second/Band"));
}

TEST_F (AlbumsFixture, AnOutOfStepTableIsBroughtInStepWhenTheRowsAreMade)
{
    ASSERT_NE (rows, nullptr);
    insert ("o1", "Old", "Band"); // no album rows hear it
    insert ("o2", "Old", "Band");
    insert ("o3", "Bare", "Band");
    // The second track's picture was stored before the album had a row.
    ASSERT_TRUE (db().execute ("UPDATE Music SET artwork = x'89504e47', artworkStatus = 1 WHERE name = 'o2';"));
    EXPECT_TRUE (stored().isEmpty());
    auto& list = albums();
    EXPECT_EQ (list.getSize().get(), 0);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! list.isSynchronisePending(); }));
    EXPECT_EQ (shown (list), juce::StringArray ({ "Old/Band", "Bare/Band" }));
    EXPECT_EQ (sql ("SELECT title, hex(artwork), ifnull(artworkStatus, 'NULL') FROM Albums ORDER BY id;", 3),
               juce::StringArray ({ "Old|89504E47|1", "Bare||NULL" })) << "the stored picture becomes the cover";
}

TEST_F (AlbumsFixture, AFailedSynchroniseKeepsTheRowsAndEndsItsTransaction)
{
    ASSERT_NE (rows, nullptr);
    insert ("c1", "Kept", "Band");
    auto& list = albums();
    ASSERT_TRUE (list.synchronise());
    ASSERT_EQ (list.getSize().get(), 1);
    ASSERT_TRUE (db().execute ("ALTER TABLE Albums RENAME TO Gone;"));
    EXPECT_FALSE (list.synchronise());
    EXPECT_EQ (shown (list), juce::StringArray ("Kept/Band"));
    EXPECT_TRUE (db().beginTransaction (true)) << "no transaction was left open";
    db().commit();
}

//==============================================================================
TEST_F (AlbumsFixture, TheSelectFilterListsTheAlbumsOfTheRowsByTitleThenArtist)
{
    ASSERT_NE (rows, nullptr);
    insert ("d1", "Zebra", "Band");
    insert ("d2", "Apple", "Band");
    insert ("d3", "Apple", "Acme");
    insert ("d4", "Zebra", "Band");
    insert ("d5", "", "Band");
    auto& list = albums();
    ASSERT_TRUE (list.synchronise());

    core::Ref<DatabaseSelectAlbumsFilter> filter (new DatabaseSelectAlbumsFilter());
    stuff::RowsPort albumSource, trackSource;
    pipes::BoolPort on;
    filter->albumRows.connect (&albumSource, false);
    filter->trackRows.connect (&trackSource, false);
    filter->enabled.connect (&on, false);
    albumSource.setReference (&list);
    on.setValue (true);

    struct Case { std::initializer_list<int64_t> tracks; juce::StringArray expected; };
    const Case cases[] = { { { 0, 1, 2, 3, 4 }, { "Apple/Acme", "Apple/Band", "Zebra/Band" } },
                           { { 3, 0 }, { "Zebra/Band" } },
                           { { 4 }, {} },
                           { {}, {} } };
    for (const auto& c : cases)
    {
        trackSource.setReference (some (c.tracks));
        EXPECT_EQ (titlesOf (filter->albums.getValue()), c.expected) << c.expected.joinIntoString (",");
    }
    trackSource.setReference (rows);
    on.setValue (false);
    EXPECT_TRUE (filter->albums.getValue().isEmpty()) << "switched off";
    EXPECT_EQ (filter->getFilterName(), "DatabaseSelectAlbumsFilter");
}

TEST_F (AlbumsFixture, TheAlbumsOfAFewTracksAndOfMostTracksAreFoundAlike)
{
    // A few tracks of a large collection are joined to their albums one by
    // one, most of them are looked for album by album: both find the same.
    ASSERT_NE (rows, nullptr);
    insert ("a1", "Apple", "Band");
    insert ("a2", "Zebra", "Band");
    insert ("a3", "apple", "Band");
    insert ("a4", "Pear", "");
    constexpr int64_t fillers = 40;
    for (int i = 0; i < fillers; ++i)
        insert ("none" + juce::String (i), "", "Band");
    ASSERT_TRUE (albums().synchronise());

    core::Ref<DatabaseSelectAlbumsFilter> select (new DatabaseSelectAlbumsFilter());
    core::Ref<SelectAlbumFilter> rowsOf (new SelectAlbumFilter());
    stuff::RowsPort albumSource, trackSource;
    select->albumRows.connect (&albumSource, false);
    select->trackRows.connect (&trackSource, false);
    rowsOf->albums.connect (&albumSource, false);
    rowsOf->tracks.connect (&trackSource, false);
    albumSource.setReference (&albums());
    select->enabled.setValue (true);
    rowsOf->enabled.setValue (true);

    const auto withFillers = [] (std::vector<int64_t> positions)
    {
        for (int64_t i = 0; i < fillers; ++i)
            positions.push_back (4 + i);
        return positions;
    };
    struct Case { std::vector<int64_t> tracks; juce::StringArray expected, inRowOrder; };
    const Case cases[] = {
        { { 2 }, { "Apple/Band" }, { "Apple/Band" } },
        { { 3, 1 }, { "Pear/", "Zebra/Band" }, { "Zebra/Band", "Pear/" } },
        { { 4, 5 }, {}, {} },
        { withFillers ({ 0, 1, 2, 3 }), { "Apple/Band", "Pear/", "Zebra/Band" }, { "Apple/Band", "Zebra/Band", "Pear/" } },
        { withFillers ({ 2 }), { "Apple/Band" }, { "Apple/Band" } },
        { withFillers ({}), {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tracks.size());
        trackSource.setReference (some (c.tracks));
        EXPECT_EQ (titlesOf (select->albums.getValue()), c.expected);
        EXPECT_EQ (shown (*rowsOf->result.getReference()), c.inRowOrder);
    }
}

TEST_F (AlbumsFixture, TheFilterByAlbumsKeepsTheTracksOfTheChosenAlbumsInRowOrder)
{
    ASSERT_NE (rows, nullptr);
    insert ("e1", "Red", "Band");
    insert ("e2", "Green", "Band");
    insert ("e3", "Red", "Band");
    insert ("e4", "Loose", "");
    insert ("e5", "Green", "Band");
    ASSERT_TRUE (albums().synchronise());

    core::Ref<DatabaseFilterTracksByAlbums> filter (new DatabaseFilterTracksByAlbums());
    stuff::RowsPort trackSource;
    pipes::BoolPort on, all;
    lube::ValuesPort chosen;
    filter->trackRows.connect (&trackSource, false);
    filter->enabled.connect (&on, false);
    filter->allAlbums.connect (&all, false);
    filter->selectedAlbums.connect (&chosen, false);
    trackSource.setReference (rows);
    on.setValue (true);
    all.setValue (false);

    chosen.setValue (albumValues ({ "Loose", "Red" }));
    EXPECT_EQ (namesOf (*filter->rowsOut.getReference()), juce::StringArray ({ "e1", "e3", "e4" }));
    // Albums whose tracks are not among the rows add nothing.
    trackSource.setReference (some ({ 1, 2, 4 }));
    EXPECT_EQ (namesOf (*filter->rowsOut.getReference()), juce::StringArray ("e3"));
    chosen.setValue (lube::Values());
    EXPECT_EQ (filter->rowsOut.getReference()->getSize().get(), 0) << "nothing chosen: an empty view";

    trackSource.setReference (rows);
    all.setValue (true);
    EXPECT_EQ (filter->rowsOut.getReference().get(), rows) << "all albums: the rows themselves";
    all.setValue (false);
    on.setValue (false);
    EXPECT_EQ (filter->rowsOut.getReference().get(), rows) << "switched off: the rows themselves";
    EXPECT_EQ (tracks_db::test::text (db(), "SELECT count(*) FROM temp.DatabaseFilterTracksByAlbums"), "0") << "kept, empty";
}

TEST_F (AlbumsFixture, ThePipelineListsTheAlbumsAndNarrowsToTheChosenOnes)
{
    ASSERT_NE (rows, nullptr);
    insert ("f1", "Red", "Band");
    insert ("f2", "Green", "Band");
    insert ("f3", "Red", "Band");
    auto& list = albums();
    ASSERT_TRUE (list.synchronise());

    AlbumFilterPipeline pipeline;
    pipes::BoolPort on;
    stuff::RowsPort source;
    pipeline.enabled.connect (&on, false);
    pipeline.rowsInput.connect (&source, false);
    pipeline.setAlbumRows (&list);
    source.setReference (rows);
    on.setValue (true);

    ASSERT_NE (pipeline.getAlbumsPort(), nullptr);
    EXPECT_EQ (titlesOf (pipeline.getAlbumsPort()->getValue()), juce::StringArray ({ "Green/Band", "Red/Band" }));
    EXPECT_EQ (pipeline.terminal.getReference().get(), rows) << "nothing chosen: every track";

    pipes::SelectionPort picked;
    pipeline.selection->listSelection.connect (&picked, false);
    juce::SparseSet<int> second;
    second.addRange ({ 1, 2 });
    picked.setValue (second);
    EXPECT_EQ (namesOf (*pipeline.terminal.getReference()), juce::StringArray ({ "f1", "f3" }));
    on.setValue (false);
    EXPECT_EQ (pipeline.terminal.getReference().get(), rows);
    pipeline.selection->listSelection.disconnect();
}

//==============================================================================
TEST_F (AlbumsFixture, TheSelectionFilterGivesTheAlbumRowsOfTheSelectedTracks)
{
    ASSERT_NE (rows, nullptr);
    for (int i = 0; i < 10; ++i)
        insert ("g" + juce::String (i), "Ten", "Band");
    insert ("h1", "blue", "Band");
    insert ("h2", "Blue", "Other");
    auto& list = albums();
    ASSERT_TRUE (list.synchronise());
    ASSERT_TRUE (db().execute ("UPDATE Albums SET title = 'BLUE' WHERE title = 'blue' AND artist = 'Band';"));
    const auto albumRows = shown (list);

    core::Ref<SelectAlbumFilter> filter (new SelectAlbumFilter());
    stuff::RowsPort albumSource, trackSource;
    filter->albums.connect (&albumSource, false);
    filter->tracks.connect (&trackSource, false);
    albumSource.setReference (&list);
    filter->enabled.setValue (true);

    struct Case { std::initializer_list<int64_t> tracks; juce::StringArray expected; };
    const Case cases[] = { { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, { "Ten/Band" } },
                           { { 11, 0 }, { "Ten/Band", "Blue/Other" } },
                           { { 10 }, { "blue/Band" } } };
    for (const auto& c : cases)
    {
        trackSource.setReference (some (c.tracks));
        EXPECT_EQ (shown (*filter->result.getReference()), c.expected) << c.expected.joinIntoString (",");
    }
    trackSource.setReference (some ({}));
    EXPECT_EQ (filter->result.getReference().get(), &list) << "no track selected: every album";
    trackSource.setReference (rows);
    filter->enabled.setValue (false);
    filter->invalidate();
    EXPECT_EQ (filter->result.getReference().get(), &list) << "switched off";
    EXPECT_EQ (filter->getFilterName(), "SelectAlbumFilter");
    EXPECT_EQ (albumRows.size(), 3);
}

//==============================================================================
TEST (AlbumCovers, TheFiftyFirstCoverDropsTheTwentyOldest)
{
    AlbumArtworkCacher cache;
    for (int64_t id = 1; id <= 51; ++id)
        cache.put (id, lube::Value ((int32_t) id));
    EXPECT_EQ (cache.size(), 31);
    EXPECT_FALSE (cache.contains (20));
    EXPECT_TRUE (cache.contains (21));
    EXPECT_TRUE (cache.contains (51));
}

TEST_F (AlbumsFixture, AnAlbumIgnoresTheEndOfATaskItNoLongerHolds)
{
    ASSERT_NE (rows, nullptr);
    insert ("s1", "Stale", "Band");
    auto& list = albums();
    ASSERT_TRUE (list.synchronise());
    auto* row = dynamic_cast<tracks::AlbumRow*> (list.getRow (lube::Index (0)).get());
    ASSERT_NE (row, nullptr);
    auto& model = dynamic_cast<AlbumModel&> (row->getModel());
    core::Ref<task::Task> older (new AlbumArtworkRetrievalTask (rows->getDatabasePointer(), (int64_t) model.id.get()));
    core::Ref<task::Task> newer (new AlbumArtworkRetrievalTask (rows->getDatabasePointer(), (int64_t) model.id.get()));
    model.setTask (older.get());
    model.setTask (newer.get());
    model.taskFinished (older.get());
    EXPECT_EQ (model.getTask(), newer.get()) << "the older task's end changes nothing";
    model.taskFinished (newer.get());
    EXPECT_EQ (model.getTask(), nullptr);
}

//==============================================================================
TEST_F (AlbumsFixture, TheContentEditorShowsTheAlbumsNodeOnly)
{
    ASSERT_NE (rows, nullptr);
    insert ("t1", "Shown", "Band");
    ASSERT_TRUE (albums().synchronise());
    auto root = collection->getRootNode();
    ASSERT_NE (root, nullptr);
    auto albumsNode = root->findChild ("Albums");
    auto playlists = root->findChild ("Playlists");
    ASSERT_TRUE (albumsNode != nullptr && playlists != nullptr);

    AlbumsContentEditor editor;
    editor.setSize (600, 300);

    EXPECT_FALSE (editor.setNode (playlists.get()));
    EXPECT_FALSE (editor.setNode (nullptr));
    EXPECT_EQ (editor.getNode(), nullptr);
    ASSERT_TRUE (editor.setNode (albumsNode.get()));
    EXPECT_EQ (editor.getTable().getBrowseColumnId(), lube::Id (p::album));
    // The table follows its rows once per message-loop turn (the header its
    // columns once the editor shows, which needs a window).
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return editor.getRowsTable().getRows().getSize().get() == 1; }));
    EXPECT_EQ (AlbumsContentEditor::makeColumnsView()->getColumnIds(),
               (std::vector<lube::Id> { lube::Id (p::artist), lube::Id (p::album), lube::Id (p::artwork), lube::Id (p::rating) }));

    const auto held = albumsNode->getReferenceCount();
    editor.detachNode();
    EXPECT_EQ (editor.getNode(), nullptr);
    EXPECT_LT (albumsNode->getReferenceCount(), held) << "the node is let go";
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return editor.getRowsTable().getRows().getSize().get() == 0; }));
}
