#pragma once

// The collection file: a database with the thirteen tables of the
// collection, opened in exclusive locking mode with foreign keys, a busy
// time-out, the rollback journal with full syncing, and REGEXP.

#include <tracks_db/tracks_db_CollectionTables.h>
#include <tracks_db/tracks_db_TracksTable.h>

#include <program/program_Version.h>

#include <mutex>
#include <map>
#include <set>

namespace tracks_db
{
class CollectionDatabase : public sqlite_wrapper::Database
{
public:
    /** The version is the one recorded in "DBInfo" of a new file. */
    explicit CollectionDatabase (const juce::String& path = {}, const program::Version& version = {});
    ~CollectionDatabase() override;

    DatabaseInfoTable& getInfoTable() noexcept { return infoTable; }
    TracksTable& getTracksTable() noexcept { return tracksTable; }
    AlbumsTable& getAlbumsTable() noexcept { return albumsTable; }
    TrackListTable& getPlaylistsTable() noexcept { return playlistsTable; }
    SampleBanksTable& getSampleBanksTable() noexcept { return sampleBanksTable; }
    SampleTracksTable& getSampleTracksTable() noexcept { return sampleTracksTable; }
    HistoryTable& getHistoryTable() noexcept { return historyTable; }
    SmartPlaylistTable& getSmartPlaylistsTable() noexcept { return smartPlaylistsTable; }
    TrackListTracksTable& getPlaylistsTracksTable() noexcept { return playlistsTracksTable; }
    HistoryTracksTable& getHistoryTracksTable() noexcept { return historyTracksTable; }
    TrackListTracksTable& getAutoTracksTable() noexcept { return autoTracksTable; }
    PrepareTracksTable& getPrepareTracksTable() noexcept { return prepareTracksTable; }
    DocksTable& getDocksTable() noexcept { return docksTable; }

    /** Every table in the order of declaration. */
    std::vector<sqlite_wrapper::Table*> getTables();

    /** Records this opening in "DBInfo"; isNew tells whether the row was
        made by this call. Needs "DBInfo" created on the open connection. */
    bool touch (bool& isNew);

    /** The tag writes that wait to be made in the files, in a table of the
        program's own beside the collection's ("PendingTagWrites": a track's
        id and a property): a write is marked before its value is stored and
        unmarked once the file has it, so that writes a stopped program did
        not make are found at the next opening. Made with the first mark
        (an older program leaves it alone); a file without it has no marks. */
    bool createPendingTagWrites();
    /** Any thread; a mark this database already wrote (outside a
        transaction, which could yet be taken back) is not written again.
        Each mark is numbered (into markNumber when given): a clear of an
        earlier number leaves a later mark alone. */
    bool markTagWritePending (int64_t trackId, uint64_t property, uint64_t* markNumber = nullptr);
    /** Every mark of the track. */
    bool clearTagWritesPending (int64_t trackId);
    /** The mark of the property once its file has the value the mark of
        that number waited for; none made since then (0: any mark not made
        by this run). A later mark stays. */
    bool clearTagWritePending (int64_t trackId, uint64_t property, uint64_t markNumber);
    /** Every mark, by track id then property. */
    std::vector<std::pair<int64_t, uint64_t>> getPendingTagWrites();

    /** SQLite's own wait for a lock (5000 ms unless changed before opening). */
    void setBusyTimeoutMs (int milliseconds) noexcept { busyTimeoutMs = milliseconds; }

    /** "major.minor.revision" of the version given at construction. */
    juce::String getVersionText() const { return version.toString(); }

    /** Why the last openCollectionDatabase refused the file. */
    enum Problem
    {
        noProblem,
        /** Not opened, or a table could not be made or read. */
        cannotOpen,
        /** SQLite's check found damaged pages; nothing was written. */
        damaged,
        /** A database of another program; nothing was written. */
        foreign
    };
    Problem getProblem() const noexcept { return problem; }
    void setProblem (Problem p) noexcept { problem = p; }

    /** The number of patterns the REGEXP function keeps compiled. */
    static constexpr int regexpCacheSize = 16;

protected:
    void onOpened() override;
    void onClosing() override;

private:
    program::Version version;
    int busyTimeoutMs = 5000;
    Problem problem = noProblem;
    std::mutex marksLock;
    std::set<std::pair<int64_t, uint64_t>> writtenMarks;
    /** The number of each mark made by this run, the last one's. */
    std::map<std::pair<int64_t, uint64_t>, uint64_t> markNumbers;
    uint64_t lastMarkNumber = 0;
    bool pendingTableMade = false;

    DatabaseInfoTable infoTable;
    TracksTable tracksTable;
    AlbumsTable albumsTable;
    TrackListTable playlistsTable;
    SampleBanksTable sampleBanksTable;
    SampleTracksTable sampleTracksTable;
    HistoryTable historyTable;
    SmartPlaylistTable smartPlaylistsTable;
    TrackListTracksTable playlistsTracksTable;
    HistoryTracksTable historyTracksTable;
    TrackListTracksTable autoTracksTable;
    PrepareTracksTable prepareTracksTable;
    DocksTable docksTable;
};

/** The repository's opening of a collection file: setPath, open, SQLite's
    quick check and a look for the collection info (a damaged file, or
    another program's database, is closed again unwritten), then create
    "DBInfo", touch, then create "Music", "Albums", "Playlists", "History",
    "SmartPlaylists", "SampleBanks", "SampleTracks", "PlaylistsTracks",
    "HistoryTracks" and "Docks" ("AutoTracks" and "PrepareTracks" are made by
    their lists), in one exclusive transaction. A read-only file is only
    read: its tables must all exist, and it is not touched. Any failure rolls
    the file back and closes the database again: false, and getProblem says
    why. */
bool openCollectionDatabase (CollectionDatabase& database, const juce::File& file, bool& isNew);

/** Registers REGEXP (X REGEXP Y: the pattern Y matches somewhere in X,
    caseless, byte-wise) with its 16-pattern cache on a connection. */
bool registerRegexpFunction (sqlite3* connection);
}
