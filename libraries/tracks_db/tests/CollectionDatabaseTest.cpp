#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionRepair.h>
#include <tracks_db/tracks_db_PropertyNames.h>
#include <tracks_db/tracks_db_TrackLists.h>

#include <CaseTable.h>
#include <TestSupport.h>
#include "TracksDbTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tracks_db;
using sqlite_wrapper::Statement;

namespace
{
using tracks_db::test::text;

const program::Version testVersion (3, 1, 4);

struct DatabaseFile
{
    tandro::test::TempFolder folder;
    juce::File file = folder.getChildFile ("main.tandrodb");
    CollectionDatabase db { {}, testVersion };
    bool isNew = false;

    bool open() { return openCollectionDatabase (db, file, isNew); }
};

int64_t number (sqlite_wrapper::Database& db, const juce::String& sql) { return text (db, sql).getLargeIntValue(); }

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
}

TEST (CollectionDatabase, CreatesEveryTableAsPrinted)
{
    DatabaseFile c;
    ASSERT_TRUE (c.open());
    ASSERT_TRUE (c.db.getAutoTracksTable().create());
    ASSERT_TRUE (c.db.getPrepareTracksTable().create());

    const struct { const char* name; const char* sql; } cases[] = {
        { "DBInfo", "CREATE TABLE IF NOT EXISTS DBInfo (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, version TEXT, creationTime INTEGER, accessTime INTEGER);" },
        { "Playlists", "CREATE TABLE IF NOT EXISTS Playlists (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, folder INTEGER, parentID INTEGER, name TEXT);" },
        { "PlaylistsTracks", "CREATE TABLE IF NOT EXISTS PlaylistsTracks (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, trackID INTEGER, playlistID INTEGER, trackNo INTEGER, FOREIGN KEY (trackID) REFERENCES Music (id) ON DELETE CASCADE, FOREIGN KEY (playlistID) REFERENCES Playlists (id) ON DELETE CASCADE);" },
        { "SmartPlaylists", "CREATE TABLE IF NOT EXISTS SmartPlaylists (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, folder INTEGER, parentID INTEGER, name TEXT, rules BLOB);" },
        { "SampleBanks", "CREATE TABLE IF NOT EXISTS SampleBanks (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, name TEXT);" },
        { "SampleTracks", "CREATE TABLE IF NOT EXISTS SampleTracks (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, trackID INTEGER, sampleBankID INTEGER, padIndex INTEGER, warpMode INTEGER, type TEXT, instrument TEXT, rollingFrequency INTEGER DEFAULT 11, playbackMode INTEGER DEFAULT 0, FOREIGN KEY (trackID) REFERENCES Music (id) ON DELETE CASCADE, CONSTRAINT uc_padIndex UNIQUE(sampleBankID, padIndex));" },
        { "History", "CREATE TABLE IF NOT EXISTS History (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, folder INTEGER, parentID INTEGER, name TEXT, creationTime TEXT);" },
        { "HistoryTracks", "CREATE TABLE IF NOT EXISTS HistoryTracks (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, trackID INTEGER, playlistID INTEGER, trackNo INTEGER, startTime INTEGER, stopTime INTEGER, playDuration REAL, player TEXT, mixMode TEXT, FOREIGN KEY (trackID) REFERENCES Music (id) ON DELETE CASCADE, FOREIGN KEY (playlistID) REFERENCES History (id) ON DELETE CASCADE);" },
        { "Albums", "CREATE TABLE IF NOT EXISTS Albums (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, title TEXT NOT NULL ON CONFLICT IGNORE COLLATE NOCASE, artist TEXT NOT NULL ON CONFLICT IGNORE COLLATE NOCASE, artworkStatus INTEGER, artwork BLOB, rating INTEGER, UNIQUE (title, artist) ON CONFLICT FAIL);" },
        { "Docks", "CREATE TABLE IF NOT EXISTS Docks (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, address TEXT UNIQUE, flags INTEGER);" },
        { "PrepareTracks", "CREATE TABLE IF NOT EXISTS PrepareTracks (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, trackID INTEGER UNIQUE, FOREIGN KEY (trackID) REFERENCES Music (id) ON DELETE CASCADE);" },
        { "AutoTracks", "CREATE TABLE IF NOT EXISTS AutoTracks (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, trackID INTEGER, playlistID INTEGER, trackNo INTEGER, FOREIGN KEY (trackID) REFERENCES Music (id) ON DELETE CASCADE);" },
    };

    std::map<juce::String, sqlite_wrapper::Table*> byName;
    for (auto* table : c.db.getTables())
        byName[table->getName()] = table;
    ASSERT_EQ (byName.size(), 13u);

    for (const auto& row : cases)
    {
        TANDRO_TRACE_ROW (cases, row);
        ASSERT_EQ (byName.count (row.name), 1u);
        EXPECT_EQ (byName[row.name]->getCreateSql(), row.sql);
        // SQLite keeps the text without "IF NOT EXISTS" and the semicolon.
        const auto stored = juce::String (row.sql).replace ("IF NOT EXISTS ", "").upToLastOccurrenceOf (";", false, false);
        EXPECT_EQ (text (c.db, "SELECT sql FROM sqlite_master WHERE type='table' AND name='" + juce::String (row.name) + "'"), stored);
    }
    EXPECT_EQ (number (c.db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence'"), 13);

    const auto tables = c.db.getTables();
    const char* order[] = { "DBInfo", "Music", "Albums", "Playlists", "SampleBanks", "SampleTracks", "History",
                            "SmartPlaylists", "PlaylistsTracks", "HistoryTracks", "AutoTracks", "PrepareTracks", "Docks" };
    for (size_t i = 0; i < tables.size(); ++i)
        EXPECT_EQ (tables[i]->getName(), order[i]);
}

TEST (CollectionDatabase, ConnectionSettings)
{
    DatabaseFile c;
    ASSERT_TRUE (c.open());
    EXPECT_EQ (text (c.db, "SELECT * FROM pragma_locking_mode"), "exclusive");
    EXPECT_EQ (number (c.db, "SELECT * FROM pragma_foreign_keys"), 1);
    EXPECT_EQ (text (c.db, "SELECT * FROM pragma_journal_mode"), "delete");
    EXPECT_EQ (number (c.db, "SELECT * FROM pragma_synchronous"), 2) << "FULL";
    ASSERT_TRUE (c.db.beginTransaction (true));
    ASSERT_TRUE (c.db.execute ("INSERT INTO Docks VALUES (NULL, 'x', 0);"));
    ASSERT_TRUE (c.db.commit());
    EXPECT_TRUE (c.db.close());
    EXPECT_FALSE (juce::File (c.file.getFullPathName() + "-wal").exists());
    EXPECT_EQ (c.folder.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "the collection stays one file";
}

TEST (CollectionDatabase, TouchRecordsNewThenNot)
{
    DatabaseFile c;
    const auto before = juce::Time::currentTimeMillis();
    ASSERT_TRUE (c.open());
    EXPECT_TRUE (c.isNew);
    EXPECT_EQ (number (c.db, "SELECT count(*) FROM DBInfo"), 1);
    EXPECT_EQ (number (c.db, "SELECT id FROM DBInfo"), 0);
    EXPECT_EQ (text (c.db, "SELECT version FROM DBInfo"), "3.1.4");
    const auto created = number (c.db, "SELECT creationTime FROM DBInfo");
    EXPECT_GE (created, before);
    EXPECT_EQ (number (c.db, "SELECT accessTime FROM DBInfo"), created);
    ASSERT_TRUE (c.db.close());

    // The next access is at a later millisecond.
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return juce::Time::currentTimeMillis() > created; }));
    CollectionDatabase later ({}, program::Version (9, 9, 9));
    bool isNew = true;
    ASSERT_TRUE (openCollectionDatabase (later, c.file, isNew));
    EXPECT_FALSE (isNew);
    EXPECT_EQ (text (later, "SELECT version FROM DBInfo"), "3.1.4") << "the creator's version stays";
    EXPECT_EQ (number (later, "SELECT creationTime FROM DBInfo"), created);
    EXPECT_GT (number (later, "SELECT accessTime FROM DBInfo"), created);
}

TEST (CollectionDatabase, TouchNeedsItsTable)
{
    DatabaseFile c;
    ASSERT_TRUE (c.db.setPath (c.file.getFullPathName()));
    ASSERT_TRUE (c.db.open());
    bool isNew = false;
    EXPECT_FALSE (c.db.touch (isNew));
}

TEST (CollectionDatabase, OtherConnectionsAreKeptOut)
{
    DatabaseFile c;
    ASSERT_TRUE (c.open());

    sqlite3* other = nullptr;
    ASSERT_EQ (sqlite3_open (c.file.getFullPathName().toRawUTF8(), &other), SQLITE_OK);
    sqlite3_busy_timeout (other, 100);
    const auto rc = sqlite3_exec (other, "SELECT count(*) FROM Music;", nullptr, nullptr, nullptr);
    EXPECT_EQ (rc, SQLITE_BUSY);
    sqlite3_close (other);

    // A second collection object gives up within its (shortened) waits
    // instead of hanging the thread.
    CollectionDatabase second;
    second.setBusyTimeoutMs (100);
    second.setRetryLimitMs (100);
    bool isNew = false;
    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (openCollectionDatabase (second, c.file, isNew));
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u);
    EXPECT_FALSE (second.isOpen());

    ASSERT_TRUE (c.db.close());
    EXPECT_TRUE (openCollectionDatabase (second, c.file, isNew)) << "free once closed";
}

// What other programs do with a collection file, and whether this program
// then finds it locked (asked at once: a lock is said, not waited out).
TEST (CollectionDatabase, ALockOfAnotherConnectionIsFoundAtOnceAndNothingIsWritten)
{
    DatabaseFile c;
    ASSERT_TRUE (c.open());
    ASSERT_TRUE (c.db.close());
    const auto before = bytesOf (c.file);

    const struct { const char* name; const char* statements; bool locked; } cases[] = {
        { "nobody has it open", nullptr, false },
        { "open, idle", "", false },
        { "an exclusive transaction (sqlite3 file 'BEGIN EXCLUSIVE;')", "BEGIN EXCLUSIVE;", true },
        { "an immediate transaction", "BEGIN IMMEDIATE;", true },
        { "a write not yet committed", "BEGIN; UPDATE DBInfo SET accessTime = accessTime;", true },
        { "a reading in its transaction", "BEGIN; SELECT count(*) FROM Music;", true },
        { "a program in exclusive locking mode that read it",
          "PRAGMA locking_mode = EXCLUSIVE; SELECT count(*) FROM Music;", true },
        { "a transaction that ended", "BEGIN EXCLUSIVE; COMMIT;", false },
    };
    for (const auto& row : cases)
    {
        TANDRO_TRACE_ROW (cases, row);
        sqlite3* other = nullptr;
        if (row.statements != nullptr)
        {
            ASSERT_EQ (sqlite3_open (c.file.getFullPathName().toRawUTF8(), &other), SQLITE_OK);
            ASSERT_EQ (sqlite3_exec (other, row.statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg (other);
        }
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (isCollectionFileLocked (c.file), row.locked);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0) << "the lock was waited for";
        if (other != nullptr)
        {
            sqlite3_exec (other, "ROLLBACK;", nullptr, nullptr, nullptr);
            sqlite3_close (other);
        }
        EXPECT_EQ (bytesOf (c.file), before);
        EXPECT_FALSE (c.file.getSiblingFile (c.file.getFileName() + "-journal").exists());
    }

    // Files that are no collection are not locked, and stay as they are.
    tandro::test::TempFolder folder;
    const auto text = folder.getChildFile ("notes.tandrodb");
    ASSERT_TRUE (text.replaceWithText ("not a database"));
    const auto empty = folder.getChildFile ("empty.tandrodb");
    ASSERT_TRUE (empty.create());
    for (const auto& file : { text, empty, folder.getChildFile ("missing.tandrodb") })
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        EXPECT_FALSE (isCollectionFileLocked (file));
    }
    EXPECT_EQ (text.loadFileAsString(), "not a database");
    EXPECT_EQ (empty.getSize(), 0);
    EXPECT_FALSE (folder.getChildFile ("missing.tandrodb").exists());
}

TEST (CollectionDatabase, RegexpMatchesCaselesslyAnywhere)
{
    DatabaseFile c;
    ASSERT_TRUE (c.open());
    ASSERT_TRUE (c.db.execute ("CREATE TEMPORARY TABLE Names (n TEXT);"));
    ASSERT_TRUE (c.db.execute ("INSERT INTO Names VALUES ('The Cure'), ('the Who'), ('THE END'), ('Other the'), ('Theme'), (NULL);"));

    const struct { const char* pattern; int matches; } cases[] = {
        { "^the", 4 }, { "the", 5 }, { "^THE ", 3 }, { "e$", 3 }, { "cure|who", 2 }, { "zzz", 0 }, { "[", -1 },
    };
    for (const auto& row : cases)
    {
        TANDRO_TRACE_ROW (cases, row);
        Statement s (c.db, "SELECT 0, count(*) FROM Names WHERE n REGEXP ?;");
        ASSERT_TRUE (c.db.prepare (s));
        ASSERT_TRUE (s.bindText (row.pattern));
        if (row.matches < 0)
        {
            EXPECT_FALSE (s.step());
            continue;
        }
        ASSERT_TRUE (s.step());
        EXPECT_EQ (s.columnInt(), row.matches);
    }

    EXPECT_EQ (number (c.db, "SELECT NULL REGEXP 'a'"), 0) << "a NULL text never matches";
    EXPECT_FALSE (c.db.execute ("SELECT 'a' REGEXP NULL;"));
    EXPECT_EQ (c.db.getLastError(), "no regexp");
    EXPECT_FALSE (c.db.execute ("SELECT 'a' REGEXP '(ab';"));
    EXPECT_EQ (c.db.getLastError(), "(ab: missing closing parenthesis (offset 3)");
    EXPECT_EQ (number (c.db, "SELECT 'x' REGEXP 'x'"), 1) << "the failed pattern left the cache usable";
}

TEST (CollectionDatabase, RegexpCacheKeepsAnswersAcrossEviction)
{
    DatabaseFile c;
    ASSERT_TRUE (c.open());
    // 20 distinct patterns, reused out of order, so that entries are found
    // at every position, promoted and evicted.
    for (int round = 0; round < 3; ++round)
        for (int i : { 0, 5, 19, 3, 16, 17, 0, 1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 19, 0 })
        {
            SCOPED_TRACE (i);
            const auto pattern = "^p" + juce::String (i) + "$";
            EXPECT_EQ (number (c.db, "SELECT 'P" + juce::String (i) + "' REGEXP '" + pattern + "'"), 1);
            EXPECT_EQ (number (c.db, "SELECT 'P" + juce::String (i + 1) + "x' REGEXP '" + pattern + "'"), 0);
        }
}

TEST (CollectionDatabase, CascadesFromMusicAndLists)
{
    DatabaseFile c;
    ASSERT_TRUE (c.open());
    ASSERT_TRUE (c.db.getAutoTracksTable().create());
    ASSERT_TRUE (c.db.getPrepareTracksTable().create());
    for (const char* sql : {
             "INSERT INTO Music (id, fullpath) VALUES (1, '/a.mp3'), (2, '/b.mp3');",
             "INSERT INTO Playlists VALUES (1, 0, 1342177280, 'P');",
             "INSERT INTO History VALUES (1, 0, 1610612736, 'S', '');",
             "INSERT INTO SampleBanks VALUES (1, 'B');",
             "INSERT INTO PlaylistsTracks VALUES (NULL, 1, 1, 1), (NULL, 2, 1, 2);",
             "INSERT INTO HistoryTracks (trackID, playlistID, trackNo) VALUES (1, 1, 1), (2, 1, 2);",
             "INSERT INTO AutoTracks VALUES (NULL, 1, 1, 1), (NULL, 2, 1, 2);",
             "INSERT INTO PrepareTracks VALUES (NULL, 1), (NULL, 2);",
             "INSERT INTO SampleTracks (trackID, sampleBankID, padIndex) VALUES (1, 1, 1), (2, 1, 2);" })
        ASSERT_TRUE (c.db.execute (sql)) << sql << ": " << c.db.getLastError();

    EXPECT_EQ (number (c.db, "SELECT rollingFrequency FROM SampleTracks WHERE trackID=1"), 11);
    EXPECT_EQ (number (c.db, "SELECT playbackMode FROM SampleTracks WHERE trackID=1"), 0);
    EXPECT_FALSE (c.db.execute ("INSERT INTO SampleTracks (trackID, sampleBankID, padIndex) VALUES (2, 1, 1);")) << "pad taken";
    EXPECT_FALSE (c.db.execute ("INSERT INTO PrepareTracks VALUES (NULL, 1);")) << "once only";

    ASSERT_TRUE (c.db.getTracksTable().remove (1));
    for (const char* table : { "PlaylistsTracks", "HistoryTracks", "AutoTracks", "PrepareTracks", "SampleTracks" })
    {
        SCOPED_TRACE (table);
        EXPECT_EQ (number (c.db, "SELECT count(*) FROM " + juce::String (table) + " WHERE trackID=1"), 0);
        EXPECT_EQ (number (c.db, "SELECT count(*) FROM " + juce::String (table) + " WHERE trackID=2"), 1);
    }

    ASSERT_TRUE (c.db.getPlaylistsTable().remove (1));
    ASSERT_TRUE (c.db.getHistoryTable().remove (1));
    ASSERT_TRUE (c.db.getSampleBanksTable().remove (1));
    EXPECT_EQ (number (c.db, "SELECT count(*) FROM PlaylistsTracks"), 0);
    EXPECT_EQ (number (c.db, "SELECT count(*) FROM HistoryTracks"), 0);
    EXPECT_EQ (number (c.db, "SELECT count(*) FROM SampleTracks"), 1) << "banks do not cascade";
}

TEST (CollectionDatabase, OlderSampleTracksGainTheirNewColumns)
{
    DatabaseFile c;
    {
        sqlite_wrapper::Database old (c.file.getFullPathName());
        ASSERT_TRUE (old.open());
        ASSERT_TRUE (old.execute ("CREATE TABLE DBInfo (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, version TEXT, creationTime INTEGER, accessTime INTEGER);"));
        ASSERT_TRUE (old.execute ("CREATE TABLE SampleTracks (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, trackID INTEGER, sampleBankID INTEGER, padIndex INTEGER, warpMode INTEGER, type TEXT, instrument TEXT, FOREIGN KEY (trackID) REFERENCES Music (id) ON DELETE CASCADE, CONSTRAINT uc_padIndex UNIQUE(sampleBankID, padIndex));"));
        ASSERT_TRUE (old.execute ("INSERT INTO SampleTracks (trackID, sampleBankID, padIndex) VALUES (NULL, 1, 3);"));
    }
    ASSERT_TRUE (c.open());
    EXPECT_EQ (number (c.db, "SELECT rollingFrequency FROM SampleTracks"), 11);
    EXPECT_EQ (text (c.db, "SELECT typeof(playbackMode) FROM SampleTracks"), "integer");
    EXPECT_EQ (number (c.db, "SELECT playbackMode FROM SampleTracks"), 0);
    EXPECT_EQ (number (c.db, "SELECT padIndex FROM SampleTracks"), 3);
}

// The look-up indexes (tempo, albums, a list's entries) come to a file
// without them at its opening; its tables stay as they are.
TEST (CollectionDatabase, AnOlderFileGainsTheLookUpIndexesAndKeepsItsTables)
{
    DatabaseFile c;
    ASSERT_TRUE (c.open());
    const auto tablesSql = [&c] { return text (c.db, "SELECT group_concat(sql, '|') FROM (SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY name)"); };
    const auto indexes = [&c] { return text (c.db, "SELECT group_concat(name || ':' || sql, '|') FROM (SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name)"); };
    const juce::String made ("MusicAlbumIndex:CREATE INDEX MusicAlbumIndex ON Music (album, albumArtist)|MusicBpmIndex:CREATE INDEX MusicBpmIndex ON Music (bpm)"
                             "|PlaylistsTracksListIndex:CREATE INDEX PlaylistsTracksListIndex ON PlaylistsTracks (playlistID)");
    EXPECT_EQ (indexes(), made);
    const auto tables = tablesSql();
    ASSERT_TRUE (c.db.execute ("DROP INDEX MusicBpmIndex;"));
    ASSERT_TRUE (c.db.execute ("DROP INDEX MusicAlbumIndex;"));
    ASSERT_TRUE (c.db.execute ("DROP INDEX PlaylistsTracksListIndex;"));
    c.db.close();

    ASSERT_TRUE (c.open());
    EXPECT_FALSE (c.isNew);
    EXPECT_EQ (indexes(), made);
    EXPECT_EQ (tablesSql(), tables);
    const auto plan = [&c] (const juce::String& sql)
    {
        // Columns id, parent, notused, detail.
        Statement explain (c.db, "EXPLAIN QUERY PLAN " + sql + ";");
        juce::String details;
        if (c.db.prepare (explain))
            while (explain.step() && explain.hasRow())
            {
                explain.skip();
                explain.skip();
                details << explain.columnText() << "|";
            }
        return details;
    };
    EXPECT_TRUE (plan ("SELECT id FROM Music WHERE bpm >= 114.995 AND bpm < 135.005 ORDER BY bpm ASC").contains ("MusicBpmIndex"));
    EXPECT_TRUE (plan ("SELECT Music.id FROM Albums LEFT JOIN Music ON Music.album = Albums.title AND COALESCE(Music.albumArtist, '') = Albums.artist")
                     .contains ("MusicAlbumIndex"));
    // A list's entries (read, and found by the cascade of a deleted list)
    // without reading the whole table.
    EXPECT_TRUE (plan ("SELECT * FROM PlaylistsTracks WHERE playlistID = 7").contains ("PlaylistsTracksListIndex"));
}

// A folder of lists deleted from the file: the folder, its sub-folders and
// their lists with their entries go; a write refused half-way takes back
// every row of the tree; lists of a damaged file that name each other as
// parents go without end.
TEST (CollectionDatabase, AFolderTreeGoesWholeOrNotAtAll)
{
    DatabaseFile c;
    ASSERT_TRUE (c.open());
    // 1 Folder { 2 Sub { 4 Deep }, 3 List }, 5 Kept; 6 and 7 name each other.
    ASSERT_TRUE (c.db.execute ("INSERT INTO Music (id, name) VALUES (1, 'One'), (2, 'Two');"));
    ASSERT_TRUE (c.db.execute ("INSERT INTO Playlists (id, folder, parentID, name) VALUES (1, 1, 1342177280, 'Folder'), (2, 1, 1, 'Sub'),"
                               " (3, 0, 1, 'List'), (4, 0, 2, 'Deep'), (5, 0, 1342177280, 'Kept'), (6, 1, 7, 'Loop A'), (7, 1, 6, 'Loop B');"));
    ASSERT_TRUE (c.db.execute ("INSERT INTO PlaylistsTracks (trackID, playlistID, trackNo) VALUES (1, 3, 0), (2, 3, 1), (1, 4, 0), (2, 5, 0);"));
    const auto lists = [&c] { return text (c.db, "SELECT group_concat (name, ',') FROM (SELECT name FROM Playlists ORDER BY id)"); };
    const auto entries = [&c] { return number (c.db, "SELECT count(*) FROM PlaylistsTracks"); };

    // The folder is the last row removed: refused there, the tree stays whole.
    ASSERT_TRUE (c.db.execute ("CREATE TEMP TRIGGER refuse BEFORE DELETE ON Playlists WHEN old.id = 1 BEGIN SELECT RAISE (ABORT, 'refused'); END;"));
    EXPECT_FALSE (tracks_db::removeTrackListTree (c.db.getPlaylistsTable(), 1));
    EXPECT_EQ (lists(), "Folder,Sub,List,Deep,Kept,Loop A,Loop B");
    EXPECT_EQ (entries(), 4);
    EXPECT_EQ (c.db.getBracketDepth(), 0);

    ASSERT_TRUE (c.db.execute ("DROP TRIGGER refuse;"));
    EXPECT_TRUE (tracks_db::removeTrackListTree (c.db.getPlaylistsTable(), 1));
    EXPECT_EQ (lists(), "Kept,Loop A,Loop B");
    EXPECT_EQ (entries(), 1);

    EXPECT_TRUE (tracks_db::removeTrackListTree (c.db.getPlaylistsTable(), 6));
    EXPECT_EQ (lists(), "Kept");
    EXPECT_EQ (c.db.getBracketDepth(), 0);
}

//==============================================================================
TEST (CollectionDatabase, BadFilesAreRefusedAndKeptAsTheyAre)
{
    juce::Random random (21);
    juce::MemoryBlock noise (8192);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    // A real collection, cut short.
    juce::MemoryBlock truncated;
    {
        DatabaseFile source;
        ASSERT_TRUE (source.open());
        ASSERT_TRUE (source.db.beginTransaction (true));
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE (source.db.execute ("INSERT INTO Music (fullpath, comments) VALUES ('/t" + juce::String (i) + "', '"
                                            + juce::String::repeatedString ("x", 400) + "');"));
        ASSERT_TRUE (source.db.commit());
        ASSERT_TRUE (source.db.close());
        const auto whole = bytesOf (source.file);
        ASSERT_GT (whole.getSize(), 40000u);
        truncated = juce::MemoryBlock (whole.getData(), whole.getSize() / 2);
    }

    // A collection cut short still lists its tables: its readable rows can
    // be copied; a file that is no database cannot.
    const struct { const char* what; juce::MemoryBlock bytes; CollectionFileReport::State state; } cases[] = {
        { "text", juce::MemoryBlock ("My playlist notes\nline two\n", 27), CollectionFileReport::unreadable },
        { "random", noise, CollectionFileReport::unreadable },
        { "truncated", truncated, CollectionFileReport::damaged },
    };
    for (const auto& row : cases)
    {
        TANDRO_TRACE_ROW (cases, row);
        tandro::test::TempFolder folder;
        const auto file = folder.getChildFile ("main.tandrodb");
        ASSERT_TRUE (file.replaceWithData (row.bytes.getData(), row.bytes.getSize()));
        CollectionDatabase db;
        bool isNew = false;
        EXPECT_FALSE (openCollectionDatabase (db, file, isNew));
        EXPECT_FALSE (db.isOpen());
        EXPECT_EQ (bytesOf (file), row.bytes);
        EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "nothing beside it";
        const auto report = inspectCollectionFile (file);
        EXPECT_EQ (report.state, row.state) << report.detail;
        if (row.state == CollectionFileReport::damaged)
        {
            EXPECT_GT (report.readableTracks, 0);
            EXPECT_LT (report.readableTracks, 300);
            int copied = 0;
            const auto copy = folder.getChildFile ("copy.tandrodb");
            ASSERT_TRUE (copyReadableCollection (file, copy, copied));
            EXPECT_EQ (copied, report.readableTracks);
            EXPECT_EQ (inspectCollectionFile (copy).state, CollectionFileReport::sound);
        }
        EXPECT_EQ (bytesOf (file), row.bytes);
    }
}

TEST (CollectionDatabase, ReadOnlyFolderRefusesWritesAndKeepsTheFile)
{
    tandro::test::TempFolder folder;
    const auto sub = folder.getChildFile ("ro");
    const auto file = sub.getChildFile ("main.tandrodb");
    {
        CollectionDatabase db;
        bool isNew = false;
        ASSERT_TRUE (openCollectionDatabase (db, file, isNew));
    }
    const auto before = bytesOf (file);
    ASSERT_EQ (::chmod (sub.getFullPathName().toRawUTF8(), 0555), 0);
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
    const bool privileged = ::access (file.getFullPathName().toRawUTF8(), W_OK) == 0;
    if (! privileged)
    {
        // It opens for reading, and every write is refused.
        CollectionDatabase db;
        bool isNew = true;
        EXPECT_TRUE (openCollectionDatabase (db, file, isNew));
        EXPECT_TRUE (db.isReadOnly());
        EXPECT_FALSE (isNew);
        EXPECT_FALSE (db.execute ("DELETE FROM Music;"));
        EXPECT_EQ (bytesOf (file), before);
    }
    ::chmod (file.getFullPathName().toRawUTF8(), 0644);
    ::chmod (sub.getFullPathName().toRawUTF8(), 0755);
    if (privileged)
        GTEST_SKIP() << "running with rights that ignore file modes";
}

//==============================================================================
namespace
{
int64_t countRows (const juce::File& file, juce::String& integrity)
{
    CollectionDatabase db;
    bool isNew = false;
    if (! openCollectionDatabase (db, file, isNew))
        return -1;
    integrity = text (db, "SELECT * FROM pragma_integrity_check");
    return number (db, "SELECT count(*) FROM Music");
}
}

TEST (CollectionDurability, KilledWriterLeavesTheLastCommittedState)
{
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("main.tandrodb");
    const auto journal = juce::File (file.getFullPathName() + "-journal");
    constexpr int committed = 500, uncommitted = 20000;

    int ready[2];
    ASSERT_EQ (::pipe (ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        ::close (ready[0]);
        CollectionDatabase db;
        bool isNew = false;
        bool ok = openCollectionDatabase (db, file, isNew);
        ok = ok && db.beginTransaction (true);
        for (int i = 0; ok && i < committed; ++i)
            ok = db.execute ("INSERT INTO Music (fullpath) VALUES ('/kept/" + juce::String (i) + "');");
        ok = ok && db.commit();
        // A small page cache makes the open transaction write into the file
        // itself, so that only the journal can restore it.
        ok = ok && db.execute ("PRAGMA cache_size = 8;") && db.beginTransaction (true);
        for (int i = 0; ok && i < uncommitted; ++i)
            ok = db.execute ("INSERT INTO Music (fullpath, comments) VALUES ('/lost/" + juce::String (i) + "', '"
                             + juce::String::repeatedString ("y", 200) + "');");
        const char signal = ok ? 'y' : 'n';
        if (::write (ready[1], &signal, 1) != 1)
            ::_exit (2);
        for (;;)
            ::pause();
    }

    ::close (ready[1]);
    pollfd waitFor { ready[0], POLLIN, 0 };
    ASSERT_EQ (::poll (&waitFor, 1, 120000), 1) << "the writer never got ready";
    char signal = 0;
    ASSERT_EQ (::read (ready[0], &signal, 1), 1);
    ::close (ready[0]);
    ::kill (child, SIGKILL);
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFSIGNALED (status));
    ASSERT_EQ (signal, 'y') << "the writer failed before it was killed";

    ASSERT_TRUE (journal.existsAsFile()) << "a hot journal is left";
    EXPECT_GT (journal.getSize(), 0);

    juce::String integrity;
    EXPECT_EQ (countRows (file, integrity), committed);
    EXPECT_EQ (integrity, "ok");
    EXPECT_FALSE (journal.existsAsFile() && journal.getSize() > 0 && bytesOf (journal).getSize() > 512
                  && static_cast<const uint8_t*> (bytesOf (journal).getData())[0] != 0)
        << "the journal was rolled back, not left hot";

    {
        CollectionDatabase db;
        bool isNew = false;
        ASSERT_TRUE (openCollectionDatabase (db, file, isNew));
        EXPECT_EQ (number (db, "SELECT count(*) FROM Music WHERE fullpath LIKE '/lost/%'"), 0);
        EXPECT_EQ (number (db, "SELECT count(*) FROM Music WHERE fullpath LIKE '/kept/%'"), committed);
        EXPECT_TRUE (db.execute ("INSERT INTO Music (fullpath) VALUES ('/after');")) << "writable again";
    }
}

//==============================================================================
namespace
{
constexpr int damagedCollectionTracks = 200;

// A 200-track collection with a playlist of every track, as bytes.
juce::MemoryBlock makeTwoHundredTrackCollection()
{
    DatabaseFile source;
    EXPECT_TRUE (source.open());
    EXPECT_TRUE (source.db.beginTransaction (true));
    source.db.execute ("INSERT INTO Playlists (folder, parentID, name) VALUES (0, 0, 'All');");
    for (int i = 1; i <= damagedCollectionTracks; ++i)
    {
        EXPECT_TRUE (source.db.execute ("INSERT INTO Music (fullpath, name, comments) VALUES ('/music/t" + juce::String (i) + ".mp3', 'Title "
                           + juce::String (i) + "', '" + juce::String::repeatedString ("c", 600) + "');")) << source.db.getLastError();
        source.db.execute ("INSERT INTO PlaylistsTracks (trackID, playlistID, trackNo) VALUES (" + juce::String (i) + ", 1, "
                           + juce::String (i) + ");");
    }
    EXPECT_TRUE (source.db.commit());
    EXPECT_TRUE (source.db.close());
    return bytesOf (source.file);
}

// Every row of "Music" through the table's loop; a loop that repeats rows
// is stopped one row past the table's size.
int readAllTracks (CollectionDatabase& db, bool& failed)
{
    int rows = 0;
    auto& table = db.getTracksTable();
    if (table.select())
    {
        PlainMusicTrack track;
        TracksRecord record (track, &table);
        while (rows <= damagedCollectionTracks && table.next (record))
            ++rows;
    }
    failed = table.hasReadFailed();
    return rows;
}
}

TEST (CollectionDatabase, EachDamagedPageIsRefusedUnwrittenAndItsReadableRowsCanBeCopied)
{
    const auto whole = makeTwoHundredTrackCollection();
    constexpr size_t pageSize = 4096;
    const auto pages = whole.getSize() / pageSize;
    ASSERT_GE (pages, 30u) << whole.getSize() << " bytes";

    int damagedPages = 0;
    for (size_t page = 2; page <= pages; ++page)
    {
        SCOPED_TRACE ("page " + std::to_string (page) + " zeroed");
        tandro::test::TempFolder folder;
        const auto file = folder.getChildFile ("main.tandrodb");
        auto bytes = whole;
        std::memset (static_cast<char*> (bytes.getData()) + (page - 1) * pageSize, 0, pageSize);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        // The loops end, whatever the page held, and never repeat a row.
        {
            CollectionDatabase raw;
            ASSERT_TRUE (raw.setPath (file.getFullPathName()));
            if (raw.open())
            {
                bool failed = false;
                const int rows = readAllTracks (raw, failed);
                EXPECT_LE (rows, damagedCollectionTracks);
                EXPECT_TRUE (rows == damagedCollectionTracks || failed) << rows << " rows without a failure";
                raw.close();
            }
        }
        ASSERT_EQ (bytesOf (file), bytes);

        const auto report = inspectCollectionFile (file);
        CollectionDatabase db;
        bool isNew = false;
        const bool opened = openCollectionDatabase (db, file, isNew);
        if (opened)
        {
            // A page SQLite's check finds nothing wrong with (a free one).
            EXPECT_EQ (report.state, CollectionFileReport::sound);
            db.close();
            continue;
        }
        ++damagedPages;
        EXPECT_EQ (db.getProblem(), CollectionDatabase::damaged);
        EXPECT_EQ (bytesOf (file), bytes) << "a damaged collection was written";
        EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        ASSERT_EQ (report.state, CollectionFileReport::damaged) << report.detail;
        EXPECT_LE (report.readableTracks, damagedCollectionTracks);
        EXPECT_LE (report.totalTracks, damagedCollectionTracks);
        EXPECT_LE (report.readableTracks, report.totalTracks);

        // The copy holds every readable track, opens as a sound collection,
        // and leaves the damaged file as it was.
        const auto copy = folder.getChildFile ("repaired.tandrodb");
        int copied = -1;
        ASSERT_TRUE (copyReadableCollection (file, copy, copied));
        EXPECT_EQ (bytesOf (file), bytes);
        EXPECT_EQ (copied, report.readableTracks);
        EXPECT_EQ (inspectCollectionFile (copy).state, CollectionFileReport::sound);
        CollectionDatabase repaired;
        ASSERT_TRUE (openCollectionDatabase (repaired, copy, isNew));
        bool failed = true;
        EXPECT_EQ (readAllTracks (repaired, failed), copied);
        EXPECT_FALSE (failed);
        EXPECT_EQ (number (repaired, "SELECT count(*) FROM PlaylistsTracks WHERE trackID NOT IN (SELECT id FROM Music)"), 0);
        EXPECT_EQ (text (repaired, "SELECT integrity_check FROM pragma_integrity_check"), "ok");
    }
    EXPECT_GT (damagedPages, 20);
}

TEST (CollectionDatabase, AnotherProgramsDatabaseIsRefusedUnwritten)
{
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("main.tandrodb");
    {
        sqlite_wrapper::Database other (file.getFullPathName());
        ASSERT_TRUE (other.open());
        ASSERT_TRUE (other.execute ("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT);"));
        ASSERT_TRUE (other.execute ("INSERT INTO moz_places (url) VALUES ('https://example.org/');"));
    }
    const auto before = bytesOf (file);
    CollectionDatabase db;
    bool isNew = false;
    EXPECT_FALSE (openCollectionDatabase (db, file, isNew));
    EXPECT_EQ (db.getProblem(), CollectionDatabase::foreign);
    EXPECT_EQ (bytesOf (file), before);
    EXPECT_EQ (inspectCollectionFile (file).state, CollectionFileReport::foreign);
    int copied = 0;
    EXPECT_FALSE (copyReadableCollection (file, folder.getChildFile ("copy.tandrodb"), copied));
    EXPECT_FALSE (folder.getChildFile ("copy.tandrodb").exists());
}

TEST (CollectionDatabase, TheDamagedNameIsFreeAndSaysSo)
{
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("collection.tandrodb");
    EXPECT_EQ (getDamagedCollectionName (file).getFileName(), "collection (damaged).tandrodb");
    ASSERT_TRUE (folder.getChildFile ("collection (damaged).tandrodb").create());
    EXPECT_EQ (getDamagedCollectionName (file).getFileName(), "collection (damaged 2).tandrodb");
}

TEST (CollectionDatabase, ACopyThatWouldNotOpenIsNotOffered)
{
    // A collection whose track table another program made without the
    // columns the collection's indexes need: its rows copy, but the copy
    // would not open as a collection.
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("main.tandrodb");
    {
        CollectionDatabase db;
        bool isNew = false;
        ASSERT_TRUE (openCollectionDatabase (db, file, isNew));
        db.close();
    }
    {
        sqlite_wrapper::Database other (file.getFullPathName());
        ASSERT_TRUE (other.open());
        ASSERT_TRUE (other.execute ("DROP TABLE Music;"));
        ASSERT_TRUE (other.execute ("CREATE TABLE Music (id INTEGER PRIMARY KEY, junk TEXT);"));
        ASSERT_TRUE (other.execute ("INSERT INTO Music (junk) VALUES ('x');"));
    }
    {
        CollectionDatabase probe;
        bool isNew = false;
        if (openCollectionDatabase (probe, file, isNew))
            GTEST_SKIP() << "such a table opens: no copy to refuse";
    }
    const auto copy = folder.getChildFile ("repaired.tandrodb");
    int copied = 0;
    EXPECT_FALSE (copyReadableCollection (file, copy, copied));
    EXPECT_FALSE (copy.exists()) << "no copy that does not open is left to be offered";
}
