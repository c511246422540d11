#include <tracks_db/tracks_db_CollectionDatabase.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tracks_db
{
namespace
{
//==============================================================================
// The compiled patterns of one connection, most recently used first.
struct RegexpCache
{
    struct Entry
    {
        char* pattern = nullptr;
        size_t length = 0;
        pcre2_code* code = nullptr;
        pcre2_match_data* match = nullptr;

        bool isEmpty() const noexcept { return pattern == nullptr; }
        void release() noexcept
        {
            pcre2_match_data_free (match);
            pcre2_code_free (code);
            std::free (pattern);
            *this = {};
        }
    };

    std::array<Entry, CollectionDatabase::regexpCacheSize> entries {};

    ~RegexpCache()
    {
        for (auto& entry : entries)
            entry.release();
    }

    // Moves entry i to the front.
    void promote (size_t i)
    {
        const auto found = entries[i];
        for (size_t j = i; j > 0; --j)
            entries[j] = entries[j - 1];
        entries[0] = found;
    }

    void pushFront (const Entry& entry)
    {
        if (! entries.back().isEmpty())
            entries.back().release();
        for (size_t j = entries.size() - 1; j > 0; --j)
            entries[j] = entries[j - 1];
        entries[0] = entry;
    }
};

void destroyRegexpCache (void* cache) { delete static_cast<RegexpCache*> (cache); }

void regexpFunction (sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto* pattern = reinterpret_cast<const char*> (sqlite3_value_text (arguments[0]));
    if (pattern == nullptr)
        return sqlite3_result_error (context, "no regexp", -1);
    const auto patternLength = (size_t) sqlite3_value_bytes (arguments[0]);

    const auto* text = reinterpret_cast<const char*> (sqlite3_value_text (arguments[1]));
    if (text == nullptr)
        return sqlite3_result_int (context, 0);
    const auto textLength = (size_t) sqlite3_value_bytes (arguments[1]);

    auto& cache = *static_cast<RegexpCache*> (sqlite3_user_data (context));

    size_t i = 0;
    for (; i < cache.entries.size() && ! cache.entries[i].isEmpty(); ++i)
    {
        const auto& entry = cache.entries[i];
        if (entry.length == patternLength && std::memcmp (entry.pattern, pattern, patternLength) == 0)
            break;
    }

    if (i < cache.entries.size() && ! cache.entries[i].isEmpty())
    {
        if (i > 0)
            cache.promote (i);
    }
    else
    {
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        auto* code = pcre2_compile (reinterpret_cast<PCRE2_SPTR> (pattern), patternLength, PCRE2_CASELESS,
                                    &errorCode, &errorOffset, nullptr);
        if (code == nullptr)
        {
            PCRE2_UCHAR message[256] = {};
            pcre2_get_error_message (errorCode, message, sizeof (message));
            // The text of "%s: %s (offset %d)" from the pattern, the message
            // and the offset.
            const auto error = std::string (pattern) + ": " + reinterpret_cast<const char*> (message)
                               + " (offset " + std::to_string ((int) errorOffset) + ")";
            return sqlite3_result_error (context, error.c_str(), -1);
        }

        // Compiled to machine code where the platform allows; a failure
        // leaves the interpreter.
        pcre2_jit_compile (code, PCRE2_JIT_COMPLETE);

        RegexpCache::Entry entry;
        entry.pattern = static_cast<char*> (std::malloc (patternLength + 1));
        entry.match = entry.pattern != nullptr ? pcre2_match_data_create_from_pattern (code, nullptr) : nullptr;
        if (entry.pattern == nullptr || entry.match == nullptr)
        {
            std::free (entry.pattern);
            pcre2_code_free (code);
            return sqlite3_result_error (context, "strdup: ENOMEM", -1);
        }
        std::memcpy (entry.pattern, pattern, patternLength);
        entry.pattern[patternLength] = '\0';
        entry.length = patternLength;
        entry.code = code;
        cache.pushFront (entry);
    }

    const auto& entry = cache.entries[0];
    const int rc = pcre2_match (entry.code, reinterpret_cast<PCRE2_SPTR> (text), textLength, 0, 0, entry.match, nullptr);
    sqlite3_result_int (context, rc >= 0 ? 1 : 0);
}
}

bool registerRegexpFunction (sqlite3* connection)
{
    if (connection == nullptr)
        return false;
    auto* cache = new RegexpCache();
    // SQLite calls the destructor also when the registration fails.
    return sqlite3_create_function_v2 (connection, "REGEXP", 2, SQLITE_UTF8, cache, regexpFunction, nullptr,
                                       nullptr, destroyRegexpCache) == SQLITE_OK;
}

//==============================================================================
CollectionDatabase::CollectionDatabase (const juce::String& pathToUse, const program::Version& v)
    : Database (pathToUse),
      version (v),
      infoTable (*this, "DBInfo"),
      tracksTable (*this, musicTableName),
      albumsTable (*this, "Albums"),
      playlistsTable (*this, "Playlists"),
      sampleBanksTable (*this, "SampleBanks"),
      sampleTracksTable (*this, "SampleTracks", {}),
      historyTable (*this, "History"),
      smartPlaylistsTable (*this, "SmartPlaylists"),
      playlistsTracksTable (*this, "PlaylistsTracks", "Playlists"),
      historyTracksTable (*this, "HistoryTracks"),
      autoTracksTable (*this, "AutoTracks", {}),
      prepareTracksTable (*this, "PrepareTracks"),
      docksTable (*this, "Docks")
{
}

CollectionDatabase::~CollectionDatabase()
{
    // The tables' statements must go before the base closes the connection.
    close();
}

std::vector<sqlite_wrapper::Table*> CollectionDatabase::getTables()
{
    return { &infoTable, &tracksTable, &albumsTable, &playlistsTable, &sampleBanksTable, &sampleTracksTable,
             &historyTable, &smartPlaylistsTable, &playlistsTracksTable, &historyTracksTable, &autoTracksTable,
             &prepareTracksTable, &docksTable };
}

void CollectionDatabase::onOpened()
{
    registerRegexpFunction (getConnection());
    execute ("PRAGMA locking_mode = EXCLUSIVE");
    execute ("PRAGMA foreign_keys = ON");
    sqlite3_busy_timeout (getConnection(), busyTimeoutMs);
    // The collection stays one file: a rollback journal beside it only
    // while a transaction runs, synced before and after each commit, so a
    // crash leaves the last committed state (the journal is rolled back at
    // the next opening).
    execute ("PRAGMA journal_mode = DELETE");
    execute ("PRAGMA synchronous = FULL");
}

void CollectionDatabase::onClosing()
{
    pendingTableMade = false;
    {
        const std::lock_guard<std::mutex> marks (marksLock);
        writtenMarks.clear();
        markNumbers.clear();
    }
    for (auto* table : { (sqlite_wrapper::Table*) &infoTable, (sqlite_wrapper::Table*) &tracksTable,
                         (sqlite_wrapper::Table*) &albumsTable, (sqlite_wrapper::Table*) &playlistsTable,
                         (sqlite_wrapper::Table*) &sampleBanksTable, (sqlite_wrapper::Table*) &sampleTracksTable,
                         (sqlite_wrapper::Table*) &smartPlaylistsTable, (sqlite_wrapper::Table*) &historyTable,
                         (sqlite_wrapper::Table*) &playlistsTracksTable, (sqlite_wrapper::Table*) &historyTracksTable,
                         (sqlite_wrapper::Table*) &autoTracksTable, (sqlite_wrapper::Table*) &prepareTracksTable,
                         (sqlite_wrapper::Table*) &docksTable })
        table->finalizeStatements();
}

bool CollectionDatabase::touch (bool& isNew)
{
    const auto now = (int64_t) juce::Time::currentTimeMillis();
    const auto& name = infoTable.getName();

    {
        sqlite_wrapper::Statement insert (*this, "INSERT OR IGNORE INTO " + name + " VALUES (0, ?, ?, 0);");
        if (! prepare (insert) || ! insert.bindText (getVersionText()) || ! insert.bindInt64 (now) || ! insert.step())
            return false;
    }
    {
        sqlite_wrapper::Statement update (*this, "UPDATE " + name + " SET accessTime=?;");
        if (! prepare (update) || ! update.bindInt64 (now) || ! update.step())
            return false;
    }
    sqlite_wrapper::Statement check (*this, "SELECT id FROM " + name + " WHERE creationTime = accessTime LIMIT 1;");
    if (! prepare (check) || ! check.step())
        return false;
    isNew = check.hasRow();
    return true;
}

namespace
{
// Looked at before anything is written: SQLite's check of every page, and
// whether the file is a collection at all (a database with tables but no
// collection info belongs to another program).
CollectionDatabase::Problem findProblemBeforeWriting (CollectionDatabase& database)
{
    {
        sqlite_wrapper::Statement check (database, "PRAGMA quick_check(1);");
        if (! database.prepare (check) || ! check.step() || ! check.hasRow() || check.firstColumnText() != "ok")
            return CollectionDatabase::damaged;
    }
    sqlite_wrapper::Statement tables (database, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\';");
    if (! database.prepare (tables))
        return CollectionDatabase::damaged;
    bool anyTable = false, info = false;
    while (tables.step() && tables.hasRow())
    {
        anyTable = true;
        info = info || tables.firstColumnText().equalsIgnoreCase (database.getInfoTable().getName());
    }
    if (tables.failed())
        return CollectionDatabase::damaged;
    return anyTable && ! info ? CollectionDatabase::foreign : CollectionDatabase::noProblem;
}
}

bool CollectionDatabase::createPendingTagWrites()
{
    return execute ("CREATE TABLE IF NOT EXISTS PendingTagWrites (trackID INTEGER NOT NULL, property INTEGER NOT NULL, "
                    "PRIMARY KEY (trackID, property));");
}

bool CollectionDatabase::markTagWritePending (int64_t trackId, uint64_t property, uint64_t* markNumber)
{
    const std::pair<int64_t, uint64_t> key { trackId, property };
    {
        const std::lock_guard<std::mutex> marks (marksLock);
        const auto number = ++lastMarkNumber;
        markNumbers[key] = number;
        if (markNumber != nullptr)
            *markNumber = number;
        if (writtenMarks.count (key) != 0)
            return true;
    }
    const auto held = lockConnection();
    // Made with the first mark: a collection that never waited for a tag
    // write has only the collection's own tables.
    // A table made in a transaction that was then taken back is made again.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (! pendingTableMade)
            pendingTableMade = createPendingTagWrites();
        sqlite_wrapper::Statement mark (*this, "INSERT OR IGNORE INTO PendingTagWrites (trackID, property) VALUES (?, ?);");
        if (prepare (mark) && mark.bindInt64 (trackId) && mark.bindInt64 ((int64_t) property) && mark.step())
        {
            // A mark inside a transaction may yet be taken back with it: it
            // is written again next time.
            if (getBracketDepth() == 0)
            {
                const std::lock_guard<std::mutex> marks (marksLock);
                writtenMarks.insert (key);
            }
            return true;
        }
        pendingTableMade = false;
    }
    return false;
}

bool CollectionDatabase::clearTagWritesPending (int64_t trackId)
{
    const auto held = lockConnection();
    {
        const std::lock_guard<std::mutex> marks (marksLock);
        writtenMarks.erase (writtenMarks.lower_bound ({ trackId, 0 }), writtenMarks.upper_bound ({ trackId, UINT64_MAX }));
        markNumbers.erase (markNumbers.lower_bound ({ trackId, 0 }), markNumbers.upper_bound ({ trackId, UINT64_MAX }));
    }
    sqlite_wrapper::Statement clear (*this, "DELETE FROM PendingTagWrites WHERE trackID = ?;");
    return prepare (clear) && clear.bindInt64 (trackId) && clear.step();
}

bool CollectionDatabase::clearTagWritePending (int64_t trackId, uint64_t property, uint64_t markNumber)
{
    const std::pair<int64_t, uint64_t> key { trackId, property };
    // Held across the check and the deletion: a mark made meanwhile either
    // comes before the check (and stays) or inserts its row after the
    // deletion.
    const auto held = lockConnection();
    {
        const std::lock_guard<std::mutex> marks (marksLock);
        if (const auto found = markNumbers.find (key); found != markNumbers.end())
        {
            if (found->second != markNumber)
                return true;
            markNumbers.erase (found);
        }
        writtenMarks.erase (key);
    }
    sqlite_wrapper::Statement clear (*this, "DELETE FROM PendingTagWrites WHERE trackID = ? AND property = ?;");
    return prepare (clear) && clear.bindInt64 (trackId) && clear.bindInt64 ((int64_t) property) && clear.step();
}

std::vector<std::pair<int64_t, uint64_t>> CollectionDatabase::getPendingTagWrites()
{
    std::vector<std::pair<int64_t, uint64_t>> marks;
    const auto held = lockConnection();
    sqlite_wrapper::Statement query (*this, "SELECT trackID, property FROM PendingTagWrites ORDER BY trackID, property;");
    if (! prepare (query))
        return marks;
    while (query.step() && query.hasRow())
    {
        const auto track = query.firstColumnInt64();
        marks.emplace_back (track, (uint64_t) query.columnInt64());
    }
    return marks;
}

bool openCollectionDatabase (CollectionDatabase& database, const juce::File& file, bool& isNew)
{
    database.setProblem (CollectionDatabase::noProblem);
    if (! database.setPath (file.getFullPathName()) || ! database.open())
    {
        database.setProblem (CollectionDatabase::cannotOpen);
        return false;
    }

    if (const auto problem = findProblemBeforeWriting (database); problem != CollectionDatabase::noProblem)
    {
        database.close();
        database.setProblem (problem);
        return false;
    }

    const auto tables = { (sqlite_wrapper::Table*) &database.getTracksTable(), (sqlite_wrapper::Table*) &database.getAlbumsTable(),
                          (sqlite_wrapper::Table*) &database.getPlaylistsTable(), (sqlite_wrapper::Table*) &database.getHistoryTable(),
                          (sqlite_wrapper::Table*) &database.getSmartPlaylistsTable(), (sqlite_wrapper::Table*) &database.getSampleBanksTable(),
                          (sqlite_wrapper::Table*) &database.getSampleTracksTable(), (sqlite_wrapper::Table*) &database.getPlaylistsTracksTable(),
                          (sqlite_wrapper::Table*) &database.getHistoryTracksTable(), (sqlite_wrapper::Table*) &database.getDocksTable() };

    if (database.isReadOnly())
    {
        // Nothing can be written: the collection's tables must all be there.
        isNew = false;
        bool ok = database.getInfoTable().create();
        for (auto* table : tables)
            ok = ok && table->create();
        if (! ok)
        {
            database.close();
            database.setProblem (CollectionDatabase::cannotOpen);
        }
        return ok;
    }

    // One transaction: a file that fails half-way (a table that cannot be
    // made) is rolled back to the bytes it had.
    if (! database.beginTransaction (true))
    {
        database.close();
        database.setProblem (CollectionDatabase::cannotOpen);
        return false;
    }
    bool ok = database.getInfoTable().create() && database.touch (isNew);
    for (auto* table : tables)
        ok = ok && table->create();
    // Only a speed-up: a file whose indexes cannot be made still opens.
    if (ok)
    {
        database.getTracksTable().createIndexes();
        database.getPlaylistsTracksTable().createIndexes();
    }

    if (ok)
        ok = database.commit();
    else
        database.rollback();
    if (! ok)
    {
        database.close();
        database.setProblem (CollectionDatabase::cannotOpen);
    }
    return ok;
}
}
