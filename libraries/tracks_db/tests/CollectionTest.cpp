#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_TrackLists.h>

#include <skarn/skarn_SkarnThreadWithProgressWindow.h>

#include <lube/types/lube_StringType.h>
#include <stuff/stuff_FilteredRows.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_TrackListTrack.h>
#include <tracks/tracks_TrackProperties.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>

#include <CaseTable.h>
#include <TestSupport.h>
#include "TracksDbTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sqlite3.h>

using namespace tracks_db;

namespace
{
struct CollectionFixture : ::testing::Test
{
    CollectionFixture() { initialise(); }

    juce::File collectionFile (const juce::String& relative = "main.tandrodb") const { return folder.getChildFile (relative); }

    // Plain SQL on a closed collection file.
    static juce::StringArray query (const juce::File& file, const char* sql) { return tracks_db::test::query (file, sql, false); }

    // A collection file with rows of the given analysis codes.
    void makeFileWithStatuses (const juce::File& file, const juce::StringArray& codes)
    {
        CollectionDatabase db;
        bool isNew = false;
        ASSERT_TRUE (openCollectionDatabase (db, file, isNew));
        for (int i = 0; i < codes.size(); ++i)
            ASSERT_TRUE (db.execute ("INSERT INTO Music (fullpath, analysisStatus) VALUES ('/m/" + juce::String (i)
                                     + ".mp3', '" + codes[i] + "');"));
        db.close();
    }

    tandro::test::TempFolder folder;
};

struct HeardChanges : CollectionListener
{
    void iTunesLibraryChanged (const stuff::Uri& uri) override { itunes.add (uri.toString()); }
    void collectionWillBeClosed() override { events.add ("willClose"); }
    void collectionClosed() override { events.add ("closed"); }
    juce::StringArray itunes, events;
};
}

TEST_F (CollectionFixture, NewFileInAMissingFolderGetsItsTables)
{
    const auto file = collectionFile ("new/folder/main.tandrodb");
    auto collection = Collection::create (file);
    ASSERT_NE (collection, nullptr);
    auto* repository = collection->getCollectionRepository();
    ASSERT_NE (repository, nullptr);
    EXPECT_TRUE (repository->isNewDatabase());
    EXPECT_TRUE (file.existsAsFile());
    for (int id = 1; id <= 6; ++id)
        EXPECT_NE (collection->getRepository (id), nullptr) << id;
    EXPECT_EQ (collection->getRepository (7), nullptr);

    auto root = collection->getRootNode();
    ASSERT_NE (root, nullptr);
    juce::StringArray names;
    for (int i = 0; i < root->getNumChildren(); ++i)
        names.add (root->getChild (i)->getName());
    EXPECT_EQ (names.joinIntoString (","), "Music,Playlists,Smartlists,SampleBanks,History,Albums");
    EXPECT_EQ (root->findChild ("Playlists")->getUri().getPath().toString(), "/Playlists");
    EXPECT_EQ (root->getUri().getPath().toString(), "/");
    EXPECT_NE (collection->getHistoryNode(), nullptr);
    EXPECT_NE (collection->getPrepareNode(), nullptr);
    EXPECT_EQ (collection->getMusicUri().getAuthority(), file.getFullPathName());

    collection = nullptr;
    const auto tables = query (file, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;");
    for (const char* table : { "Albums", "DBInfo", "Docks", "History", "HistoryTracks", "Music", "Playlists",
                               "PlaylistsTracks", "SampleBanks", "SampleTracks", "SmartPlaylists" })
        EXPECT_TRUE (tables.contains (table)) << table;

    auto again = Collection::create (file);
    ASSERT_NE (again, nullptr);
    EXPECT_FALSE (again->getCollectionRepository()->isNewDatabase());
}

TEST_F (CollectionFixture, AnalysisStatesAreRepairedOnOpenAndResetOnClose)
{
    const auto file = collectionFile();
    makeFileWithStatuses (file, { "ST", "QU", "EX", "MI", "CR" });
    {
        auto collection = Collection::create (file);
        ASSERT_NE (collection, nullptr);
        auto& db = collection->getCollectionRepository()->getDatabase();
        sqlite_wrapper::Statement read (db, "SELECT id, analysisStatus FROM Music ORDER BY id;");
        ASSERT_TRUE (db.prepare (read));
        juce::StringArray codes;
        while (read.step() && read.hasRow())
            codes.add (read.columnText());
        read.finalize();
        EXPECT_EQ (codes.joinIntoString (" "), "CR MI EX MI CR");

        // Analyses queued and running when the program stops.
        ASSERT_TRUE (db.execute ("UPDATE Music SET analysisStatus = 'QU' WHERE id = 3;"));
        ASSERT_TRUE (db.execute ("UPDATE Music SET analysisStatus = 'ST' WHERE id = 4;"));
    }
    EXPECT_EQ (query (file, "SELECT analysisStatus FROM Music ORDER BY id;").joinIntoString (" "), "CR MI MI MI CR");
}

TEST_F (CollectionFixture, DocksDefaultsAndEntriesOfAMovedFile)
{
    const auto file = collectionFile ("old/main.tandrodb");
    {
        auto collection = Collection::create (file);
        ASSERT_NE (collection, nullptr);
        stuff::NodeLinkList docks;
        collection->loadDocks (docks);
        ASSERT_EQ (docks.size(), 5);
        const stuff::RepositoryRoot keys[] = { collection->getDatabaseKey(), fileTracksKey(), itunesTracksKey(),
                                               collection->getPrepareKey(), collection->getAutoPlayKey() };
        for (int i = 0; i < docks.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (docks[i].flags, 3);
            EXPECT_TRUE (docks[i].uri.getRoot() == keys[i]);
        }

        stuff::NodeLinkList saved;
        saved.add (collection->getPlaylistsUri(), 1);
        saved.add (stuff::Uri (fileTracksKey(), stuff::Path (stuff::Path::absolute)), 2);
        ASSERT_TRUE (collection->saveDocks (saved));
    }
    EXPECT_EQ (query (file, "SELECT address, flags FROM Docks ORDER BY id;").size(), 2);
    ASSERT_TRUE (file.getParentDirectory().moveFileTo (collectionFile ("new")));

    const auto moved = collectionFile ("new/main.tandrodb");
    auto collection = Collection::create (moved);
    ASSERT_NE (collection, nullptr);
    stuff::NodeLinkList docks;
    collection->loadDocks (docks);
    ASSERT_EQ (docks.size(), 2);
    EXPECT_EQ (docks[0].uri.getAuthority(), moved.getFullPathName()) << "pointed into the file: follows it";
    EXPECT_EQ (docks[0].uri.getPath().toString(), collection->getPlaylistsUri().getPath().toString());
    EXPECT_EQ (docks[0].flags, 1 | 4);
    EXPECT_EQ (docks[1].uri.getScheme(), fileTracksScheme);
    EXPECT_EQ (docks[1].flags, 2);
}

TEST_F (CollectionFixture, OnlyOpenedCollectionsResolve)
{
    const auto other = collectionFile ("elsewhere/main.tandrodb");
    const stuff::Uri dropped (databaseTracksKey (other.getFullPathName()), stuff::Path (stuff::Path::absolute));
    EXPECT_EQ (stuff::RepositoryRegistry::getNode (dropped), nullptr);
    EXPECT_EQ (stuff::RepositoryRegistry::getRepository (prepareTracksKey (other.getFullPathName()), true), nullptr);
    EXPECT_FALSE (other.exists());
    EXPECT_FALSE (other.getParentDirectory().exists()) << "no folder made either";

    auto collection = Collection::create (other);
    ASSERT_NE (collection, nullptr);
    EXPECT_NE (stuff::RepositoryRegistry::getNode (dropped), nullptr);
    collection = nullptr;
    EXPECT_EQ (stuff::RepositoryRegistry::getRepository (databaseTracksKey (other.getFullPathName()), true), nullptr)
        << "closed: no longer reachable";
}

TEST_F (CollectionFixture, ListNodesLeadToTheirCollection)
{
    auto collection = Collection::create (collectionFile());
    ASSERT_NE (collection, nullptr);
    auto autoplay = collection->getAutoPlayNode();
    ASSERT_NE (autoplay, nullptr);
    EXPECT_EQ (autoplay->getName(), "Autoplay");
    EXPECT_EQ (collection->getAutoPlayRows(), autoplay->getRows());

    auto* repository = collection->getCollectionRepository();
    for (const auto& node : { autoplay, collection->getPrepareNode(), collection->getHistoryNode() })
    {
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (getCollectionRepository (node.get()), repository) << node->getName();
        EXPECT_EQ (getCollectionTracks (node.get()), collection->getMusicRows()) << node->getName();
        EXPECT_EQ (getCollectionDatabase (node.get()), &repository->getDatabase()) << node->getName();
    }
    auto files = stuff::RepositoryRegistry::getRootNode (fileTracksKey());
    ASSERT_NE (files, nullptr);
    EXPECT_EQ (getCollectionRepository (files.get()), nullptr) << "no authority: no collection";
    EXPECT_EQ (getCollectionTracks (nullptr), nullptr);

    auto kept = collection->getRepository (Collection::autoPlayId); // keeps the list's node valid
    collection->close();
    EXPECT_EQ (getCollectionTracks (autoplay.get()), nullptr) << "closed";
    EXPECT_EQ (getCollectionDatabase (autoplay.get()), nullptr);
}

TEST_F (CollectionFixture, ClonesShareTheDatabase)
{
    auto collection = Collection::create (collectionFile());
    ASSERT_NE (collection, nullptr);
    auto* repository = collection->getCollectionRepository();
    std::unique_ptr<CollectionRepository> clone (repository->clone());
    EXPECT_EQ (&clone->getDatabase(), &repository->getDatabase());
    clone.reset();
    EXPECT_TRUE (repository->getDatabase().isOpen()) << "the clone does not close it";
    EXPECT_TRUE (repository->getDatabase().execute ("INSERT INTO Docks (address, flags) VALUES ('x', 1);"));
}

TEST_F (CollectionFixture, ITunesLibraryChanges)
{
    auto collection = Collection::create (collectionFile());
    ASSERT_NE (collection, nullptr);
    HeardChanges heard;
    collection->addListener (&heard);
    auto first = collection->getRepository (Collection::itunesId);
    ASSERT_NE (first, nullptr);

    collection->onITunesLibraryPathChanged (first->getAuthority());
    EXPECT_TRUE (heard.itunes.isEmpty()) << "same path: nothing";

    // The iTunes repository opens whether or not its file exists: a missing
    // file is an empty library, and the collection switches to it.
    const auto missing = folder.getChildFile ("missing.xml").getFullPathName();
    collection->onITunesLibraryPathChanged (missing);
    auto empty = collection->getRepository (Collection::itunesId);
    ASSERT_NE (empty, nullptr);
    EXPECT_NE (empty.get(), first.get());
    EXPECT_EQ (empty->getAuthority(), missing);
    EXPECT_TRUE (empty->isOpen());
    ASSERT_EQ (heard.itunes.size(), 1);

    const auto library = folder.getChildFile ("Library.xml");
    ASSERT_TRUE (library.replaceWithText ("<plist/>"));
    collection->onITunesLibraryPathChanged (library.getFullPathName());
    auto second = collection->getRepository (Collection::itunesId);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getAuthority(), library.getFullPathName());
    EXPECT_EQ (heard.itunes.size(), 2);
    EXPECT_EQ (itunesTracksKey().getAuthority(), library.getFullPathName());
    // The remote device's loads compare their track's key with this root's.
    const auto itunesRoot = collection->getITunesUri();
    EXPECT_EQ (itunesRoot.getRoot().getScheme(), "itunes-tracks");
    EXPECT_EQ (itunesRoot.getRoot().getAuthority(), library.getFullPathName());
    EXPECT_TRUE (itunesRoot.getPath() == stuff::Path (stuff::Path::absolute));

    collection->close();
    EXPECT_EQ (heard.events.joinIntoString (","), "willClose,closed");
    EXPECT_EQ (collection->getRepository (Collection::databaseId), nullptr);
    collection->removeListener (&heard);
    collection->onITunesLibraryPathChanged ({});
}

TEST_F (CollectionFixture, ForeignAndLockedFilesFailUntouched)
{
    const auto text = collectionFile ("text/main.tandrodb");
    ASSERT_TRUE (text.create());
    ASSERT_TRUE (text.replaceWithText ("not a collection\n"));
    const auto textBefore = text.loadFileAsString();
    EXPECT_EQ (Collection::create (text), nullptr);
    EXPECT_EQ (text.loadFileAsString(), textBefore);

    const auto locked = collectionFile ("locked/main.tandrodb");
    makeFileWithStatuses (locked, { "EX" });
    juce::MemoryBlock before;
    locked.loadFileAsData (before);
    sqlite3* holder = nullptr;
    ASSERT_EQ (sqlite3_open (locked.getFullPathName().toRawUTF8(), &holder), SQLITE_OK);
    ASSERT_EQ (sqlite3_exec (holder, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);

    // Another program holds the file: the opening gives up (SQLite's own wait
    // plus the bounded retries, shortened here) and writes nothing.
    CollectionRepository::setWaitsForTests (100, 200);
    EXPECT_EQ (Collection::create (locked), nullptr);
    CollectionRepository::setWaitsForTests (5000, 5000);
    sqlite3_exec (holder, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close (holder);
    juce::MemoryBlock after;
    locked.loadFileAsData (after);
    EXPECT_TRUE (after == before);
}

TEST_F (CollectionFixture, OptimizeVacuums)
{
    auto collection = Collection::create (collectionFile());
    ASSERT_NE (collection, nullptr);
    auto& db = collection->getCollectionRepository()->getDatabase();
    ASSERT_TRUE (db.execute ("CREATE TABLE Filler (x BLOB);"));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE (db.execute ("INSERT INTO Filler VALUES (zeroblob(16384));"));
    ASSERT_TRUE (db.execute ("DROP TABLE Filler;"));
    const auto before = collectionFile().getSize();

    // The connection is held here, so the worker's VACUUM waits while the
    // busy window is modal; a timer reads the window, then lets it go on.
    ASSERT_TRUE (db.beginTransaction (false));
    struct Release : juce::Timer
    {
        sqlite_wrapper::Database& db;
        juce::String title, status;
        bool cancelButton = true;
        explicit Release (sqlite_wrapper::Database& d) : db (d) { startTimer (20); }
        void timerCallback() override
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            if (modal == nullptr || ! modal->isShowing())
                return;
            stopTimer();
            if (auto* window = dynamic_cast<skarn::SkarnThreadWithProgressWindow::ProgressWindow*> (modal))
            {
                title = window->getName();
                status = window->getMessage();
                cancelButton = window->getNumButtons() > 0;
            }
            db.commit();
        }
    } release (db);
    EXPECT_TRUE (collection->optimize());
    EXPECT_EQ (release.title, "Optimizing the collection...");
    EXPECT_TRUE (release.status.contains ("This can take up to several minutes")) << release.status;
    EXPECT_FALSE (release.cancelButton);
    EXPECT_LT (collectionFile().getSize(), before);
}

TEST_F (CollectionFixture, TemporaryIdTables)
{
    auto collection = Collection::create (collectionFile());
    ASSERT_NE (collection, nullptr);
    auto& db = collection->getCollectionRepository()->getDatabase();
    ASSERT_TRUE (createTemporaryIdTable (db, "SomeIds", { 3, 1, 3, 7 }));
    sqlite_wrapper::Statement count (db, "SELECT COUNT(*) FROM SomeIds;");
    ASSERT_TRUE (db.prepare (count));
    ASSERT_TRUE (count.step());
    EXPECT_EQ (count.firstColumnInt(), 3);
    count.finalize();
    EXPECT_FALSE (createTemporaryIdTable (db, "SomeIds", {})) << "already there";
    EXPECT_TRUE (db.execute ("DROP TABLE SomeIds;"));

    // Each id once, whatever their order, number and repetitions.
    for (const int size : { 0, 1, 499, 500, 501, 1234 })
    {
        SCOPED_TRACE (size);
        std::vector<int64_t> ids;
        for (int i = 0; i < size; ++i)
            ids.push_back ((int64_t) ((i * 7919) % (size + 1)) - 3);
        ids.insert (ids.end(), ids.begin(), ids.begin() + size / 3);
        const std::set<int64_t> distinct (ids.begin(), ids.end());
        ASSERT_TRUE (createTemporaryIdTable (db, "SomeIds", ids));
        sqlite_wrapper::Statement stored (db, "SELECT id FROM SomeIds ORDER BY id;");
        std::set<int64_t> read;
        int rows = 0;
        if (db.prepare (stored))
            for (; stored.step() && stored.hasRow(); ++rows)
                read.insert (stored.firstColumnInt64());
        stored.finalize();
        EXPECT_EQ (rows, (int) distinct.size());
        EXPECT_EQ (read, distinct);
        EXPECT_TRUE (db.execute ("DROP TABLE SomeIds;"));
    }
}

TEST (CollectionSchemes, NamesFlagsAndKeys)
{
    initialise();
    auto* schemes = stuff::RepositorySchemeRegistry::getInstance();
    ASSERT_NE (schemes, nullptr);
    const struct { const char* name; const char* display; bool tree; bool rootItem; } cases[] = {
        { "database-tracks", "Database", true, false }, { "auto-tracks", "Auto Play", false, true },
        { "prepare-tracks", "Prepare", false, true }, { "memory-tracks", "Memory", false, true },
        { "itunes-tracks", "iTunes", true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto scheme = schemes->find (c.name);
        ASSERT_NE (scheme, nullptr);
        EXPECT_EQ (scheme->getName(), c.name);
        EXPECT_EQ (scheme->getDisplayName(), c.display);
        EXPECT_EQ (scheme->showsNodeTree(), c.tree);
        EXPECT_EQ (scheme->showsRootInTree(), c.rootItem);
        EXPECT_FALSE (scheme->usesDefaultAuthority());
        EXPECT_EQ (scheme->getDefaultAuthority(), "");
    }
    EXPECT_TRUE (databaseTracksKey ("/c/main.tandrodb") == stuff::RepositoryRoot ("database-tracks", "/c/main.tandrodb"));
    EXPECT_TRUE (fileTracksKey ("/ignored") == stuff::RepositoryRoot ("file-tracks", ""));
    EXPECT_TRUE (autoTracksKey ("/a") != autoTracksKey ("/b")) << "two collections, two repositories";
}

namespace
{
int factoryCalls = 0;

tracks::TrackListTrack* countingFactory (stuff::Rows* owner, tracks::Track* source, std::unique_ptr<tracks::TrackListTrackModel> model)
{
    ++factoryCalls;
    return new tracks::TrackListTrack (owner, source, std::move (model));
}

core::Ref<stuff::Row> addToCollection (stuff::Rows& rows, const juce::String& path)
{
    core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
    source->values[tracks::property::fullpath] = lube::Value::of<lube::StringType> (path);
    auto& music = dynamic_cast<stuff::NodeRows&> (rows);
    const auto result = music.insertRow (source.get(), true);
    EXPECT_TRUE (result.accepted);
    return music.getRowById (result.rowId);
}
}

TEST_F (CollectionFixture, TheMemoryListNumbersItsEntriesFromOne)
{
    auto collection = Collection::create (collectionFile());
    ASSERT_NE (collection, nullptr);
    auto music = collection->getMusicRows();
    ASSERT_NE (music, nullptr);
    const auto a = addToCollection (*music, "/music/a.mp3"), b = addToCollection (*music, "/music/b.mp3");

    auto root = stuff::RepositoryRegistry::getRootNode (collection->getMemoryKey());
    ASSERT_NE (root, nullptr);
    ASSERT_EQ (root->getNumChildren(), 1);
    auto list = root->getChild (0);
    EXPECT_EQ (list->getName(), "Memory");
    EXPECT_EQ (stuff::RepositoryRegistry::getNodeAt (collection->getMemoryKey(), "Memory").get(), list.get()) << "right under the root";
    EXPECT_EQ (list->getId().get(), root->getId().get() + 1);
    EXPECT_FALSE (list->isFolder());
    EXPECT_EQ (stuff::RepositoryRegistry::getNode (collection->getMemoryListUri()).get(), list.get());

    auto rows = list->getRows();
    auto* memory = dynamic_cast<MemoryTracks*> (rows.get());
    ASSERT_NE (memory, nullptr);
    for (const auto& track : { a, b, a })
        EXPECT_TRUE (memory->insertRow (track.get(), true).accepted);
    ASSERT_EQ (memory->getSize().get(), 3);
    const struct { int64_t entry, source, position; } expected[] = { { 1, 1, 1 }, { 2, 2, 2 }, { 3, 1, 3 } };
    for (int i = 0; i < 3; ++i)
    {
        TANDRO_TRACE_ROW (expected, expected[i]);
        auto* entry = dynamic_cast<tracks::TrackListTrack*> (memory->getRow (i).get());
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ ((int64_t) entry->getId().get(), expected[i].entry);
        EXPECT_EQ (entry->getEntry().trackId, (int32_t) (expected[i].source == 1 ? a : b)->getId().get());
        EXPECT_EQ (entry->getPositionValue(), expected[i].position);
        EXPECT_EQ (entry->getSourceTrack(), (expected[i].source == 1 ? a : b).get());
    }

    // The installed factory makes the rows; the ids go on.
    factoryCalls = 0;
    setTrackCreationCallback (countingFactory);
    EXPECT_TRUE (memory->insertRow (b.get(), true).accepted);
    setTrackCreationCallback (nullptr);
    EXPECT_EQ (factoryCalls, 1);
    EXPECT_EQ (memory->getRow (3)->getId().get(), 4u);

    // Another list starts again from one; nothing was stored in the file.
    core::Ref<stuff::FilteredRows> source (new stuff::FilteredRows (music.get()));
    core::Ref<MemoryTracks> other (new MemoryTracks (nullptr, source.get()));
    EXPECT_TRUE (other->insertRow (a.get(), true).accepted);
    EXPECT_EQ (other->getRow (0)->getId().get(), 1u);
}

namespace
{
/** The second and third columns of the query's rows on the collection's own
    connection, as "b|c" texts (the statement reads from the second column). */
juce::StringArray rowsOf (Collection& collection, const juce::String& sql)
{
    auto& db = collection.getCollectionRepository()->getDatabase();
    juce::StringArray out;
    sqlite_wrapper::Statement s (db, sql);
    if (! db.prepare (s))
        return { "<no table>" };
    for (s.step(); s.hasRow(); s.step())
    {
        // The reads move the statement's column index: they run one by one.
        const auto first = s.columnInt();
        const auto second = s.columnInt();
        out.add (juce::String (first) + "|" + juce::String (second));
    }
    s.finalize();
    return out;
}
}

TEST_F (CollectionFixture, TheAutoplayAndPrepareListsKeepTheirRowsInTheirWorkingTables)
{
    {
        // A run that ended without dropping its working tables.
        CollectionDatabase db;
        bool isNew = false;
        ASSERT_TRUE (openCollectionDatabase (db, collectionFile(), isNew));
        ASSERT_TRUE (db.execute ("INSERT INTO Music (fullpath) VALUES ('/m/stale.mp3');"));
        ASSERT_TRUE (db.execute ("CREATE TABLE AutoTracks (id INTEGER PRIMARY KEY, trackID INTEGER, playlistID INTEGER, trackNo INTEGER);"));
        ASSERT_TRUE (db.execute ("INSERT INTO AutoTracks VALUES (NULL, 1, 1, 1);"));
        db.close();
    }
    auto collection = Collection::create (collectionFile());
    ASSERT_NE (collection, nullptr);
    auto music = collection->getMusicRows();
    ASSERT_NE (music, nullptr);
    const auto a = addToCollection (*music, "/music/a.mp3"), b = addToCollection (*music, "/music/b.mp3");
    const auto c = addToCollection (*music, "/music/c.mp3");

    auto autoplay = collection->getAutoPlayNode();
    ASSERT_NE (autoplay, nullptr);
    EXPECT_EQ (autoplay->getTypeFlags(), 8192u);
    auto* list = dynamic_cast<AutoTracks*> (collection->getAutoPlayRows().get());
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getSize().get(), 0) << "every run starts empty";
    EXPECT_TRUE (rowsOf (*collection, "SELECT id, trackID, trackNo FROM AutoTracks;").isEmpty());
    list->beginInsert();
    for (const auto& track : { a, b, a, c })
        EXPECT_TRUE (list->insertRow (track.get(), false).accepted);
    list->endInsert();
    ASSERT_EQ (list->getSize().get(), 4);
    const auto id = [] (const core::Ref<stuff::Row>& r) { return juce::String ((int) r->getId().get()); };
    EXPECT_EQ (rowsOf (*collection, "SELECT id, trackID, trackNo FROM AutoTracks ORDER BY trackNo;"),
               juce::StringArray (id (a) + "|1", id (b) + "|2", id (a) + "|3", id (c) + "|4"));
    list->beginRemove();
    EXPECT_TRUE (list->removeRow (list->getRow (1).get(), true));
    list->endRemove();
    EXPECT_EQ (rowsOf (*collection, "SELECT id, trackID, trackNo FROM AutoTracks ORDER BY trackNo;"),
               juce::StringArray (id (a) + "|1", id (a) + "|2", id (c) + "|3"));

    auto prepareNode = collection->getPrepareNode();
    ASSERT_NE (prepareNode, nullptr);
    auto* prepare = dynamic_cast<PrepareTracks*> (prepareNode->getRows().get());
    ASSERT_NE (prepare, nullptr);
    EXPECT_TRUE (prepare->canInsertRows());
    EXPECT_TRUE (prepare->insertRow (a.get(), true).accepted);
    EXPECT_TRUE (prepare->insertRow (b.get(), true).accepted);
    EXPECT_FALSE (prepare->insertRow (a.get(), true).added) << "a track is in the list once";
    EXPECT_EQ (prepare->getSize().get(), 2);
    EXPECT_EQ (rowsOf (*collection, "SELECT 0, count(*), count(DISTINCT trackID) FROM PrepareTracks;"), juce::StringArray ("2|2"));
    auto entry = prepare->getRow (0);
    ASSERT_NE (prepare->findRow (entry->getId()), nullptr) << "entries are found by their own id";
    EXPECT_TRUE (prepare->removeRow (entry.get(), true));
    EXPECT_EQ (rowsOf (*collection, "SELECT 0, count(*), 0 FROM PrepareTracks;"), juce::StringArray ("1|0"));

    // The rows go with their node; the tables go with the rows.
    list = nullptr;
    prepare = nullptr;
    entry = nullptr;
    prepareNode = nullptr;
    autoplay = nullptr;
    collection->close();
    collection = nullptr;
    EXPECT_TRUE (query (collectionFile(), "SELECT name FROM sqlite_master WHERE name IN ('AutoTracks', 'PrepareTracks');").isEmpty());
}
