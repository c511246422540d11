#include <tracks_db/tracks_db_CollectionRepair.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionTables.h>

#include <skarn_text/skarn_Strings.h>

#include <sqlite3.h>

#include <cstring>
#include <vector>

namespace tracks_db
{
namespace
{
struct RepairConnection
{
    sqlite3* db = nullptr;

    RepairConnection (const juce::File& file, int flags)
    {
        if (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, flags, nullptr) != SQLITE_OK)
        {
            sqlite3_close_v2 (db);
            db = nullptr;
        }
        else
        {
            sqlite3_extended_result_codes (db, 1);
            // A damaged file's schema is read as far as it goes: without
            // this, one entry on a lost page (a file cut short) fails every
            // statement. Nothing is written through a read-only connection.
            if ((flags & SQLITE_OPEN_READONLY) != 0)
                sqlite3_db_config (db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
        }
    }
    ~RepairConnection() { sqlite3_close_v2 (db); }

    bool execute (const juce::String& sql) const
    {
        return db != nullptr && sqlite3_exec (db, sql.toRawUTF8(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
};

struct RepairQuery
{
    sqlite3_stmt* statement = nullptr;
    int last = SQLITE_OK;

    RepairQuery (sqlite3* db, const juce::String& sql)
    {
        if (db != nullptr)
            last = sqlite3_prepare_v2 (db, sql.toRawUTF8(), -1, &statement, nullptr);
        else
            last = SQLITE_MISUSE;
    }
    ~RepairQuery() { sqlite3_finalize (statement); }

    bool isValid() const noexcept { return statement != nullptr; }
    /** True on a row; false at the end or on an error (see `last`). */
    bool row()
    {
        if (statement == nullptr)
            return false;
        last = sqlite3_step (statement);
        return last == SQLITE_ROW;
    }
    bool failed() const noexcept { return last != SQLITE_ROW && last != SQLITE_DONE && last != SQLITE_OK; }
    void rewind() { sqlite3_reset (statement); }
    // A damaged file may hold any bytes, in names too.
    juce::String text (int column) const
    {
        const auto* bytes = reinterpret_cast<const char*> (sqlite3_column_text (statement, column));
        return bytes != nullptr ? skarn::stringFromUtf8OrLatin1 (bytes, (size_t) sqlite3_column_bytes (statement, column))
                                : juce::String();
    }
};

juce::String errorOf (sqlite3* db)
{
    const auto* message = sqlite3_errmsg (db);
    return skarn::stringFromUtf8OrLatin1 (message, std::strlen (message));
}

juce::String quoted (const juce::String& name) { return "\"" + name.replace ("\"", "\"\"") + "\""; }

struct SchemaEntry
{
    juce::String type, name, sql;
};

// The schema's entries; false when it cannot be read whole. `code` gets
// SQLite's answer (a lock, a file that is no database...).
bool readSchema (sqlite3* db, std::vector<SchemaEntry>& entries, int* code = nullptr)
{
    RepairQuery query (db, "SELECT type, name, sql FROM sqlite_master;");
    while (query.row())
        entries.push_back ({ query.text (0), query.text (1), query.text (2) });
    if (code != nullptr)
        *code = query.last;
    return query.isValid() && ! query.failed();
}

bool isLock (int code) noexcept
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

bool hasTable (const std::vector<SchemaEntry>& entries, const juce::String& name)
{
    for (const auto& entry : entries)
        if (entry.type == "table" && entry.name.equalsIgnoreCase (name))
            return true;
    return false;
}

bool isUserTable (const SchemaEntry& entry)
{
    return entry.type == "table" && ! entry.name.startsWithIgnoreCase ("sqlite_") && entry.sql.isNotEmpty();
}

// The highest row id worth asking for: what the table's sequence and its
// last row say (each may sit on a damaged page), else the largest id a scan
// reaches plus a margin; never more rows than the file's bytes could hold.
int64_t probeLimit (sqlite3* db, const juce::String& table, int64_t fileSize)
{
    int64_t upper = -1;
    {
        RepairQuery sequence (db, "SELECT seq FROM sqlite_sequence WHERE name = ?;");
        if (sequence.isValid())
        {
            sqlite3_bind_text (sequence.statement, 1, table.toRawUTF8(), -1, SQLITE_TRANSIENT);
            if (sequence.row())
                upper = juce::jmax (upper, (int64_t) sqlite3_column_int64 (sequence.statement, 0));
        }
    }
    bool lastKnown = false;
    {
        RepairQuery last (db, "SELECT max(rowid) FROM " + quoted (table) + ";");
        if (last.row())
        {
            // NULL for an empty table.
            lastKnown = true;
            upper = juce::jmax (upper, (int64_t) sqlite3_column_int64 (last.statement, 0));
        }
    }
    // The sequence, when it reads, is the highest id ever given.
    if (! lastKnown && upper < 0)
    {
        RepairQuery scan (db, "SELECT rowid FROM " + quoted (table) + ";");
        int64_t seen = 0;
        while (scan.row())
            seen = juce::jmax (seen, (int64_t) sqlite3_column_int64 (scan.statement, 0));
        upper = seen + 10000;
    }
    return juce::jmin (upper, fileSize / 4 + 1);
}

// Calls `found` with each row of the table that reads back, by asking for
// every id in turn: a damaged page loses only the rows it held. `lost`
// counts the ids whose reading failed.
template <class Found>
bool forEachReadableRow (sqlite3* db, const juce::String& table, int64_t fileSize, int& lost, Found&& found)
{
    lost = 0;
    RepairQuery query (db, "SELECT * FROM " + quoted (table) + " WHERE rowid = ?;");
    if (! query.isValid())
        return false;
    const auto upper = probeLimit (db, table, fileSize);
    // Row ids are given from 1; the collection info's one row is 0.
    for (int64_t id = table.equalsIgnoreCase ("DBInfo") ? 0 : 1; id <= upper; ++id)
    {
        query.rewind();
        sqlite3_bind_int64 (query.statement, 1, (sqlite3_int64) id);
        if (query.row())
            found (query.statement);
        else if (query.failed())
            ++lost;
    }
    return true;
}

bool passesQuickCheck (sqlite3* db, juce::String& detail)
{
    RepairQuery check (db, "PRAGMA quick_check(1);");
    if (! check.row())
    {
        detail = errorOf (db);
        return false;
    }
    detail = check.text (0);
    return detail == "ok";
}
}

//==============================================================================
CollectionFileReport inspectCollectionFile (const juce::File& file)
{
    CollectionFileReport report;
    if (! file.existsAsFile() || file.getSize() == 0)
        return report;

    report.state = CollectionFileReport::unreadable;
    RepairConnection source (file, SQLITE_OPEN_READONLY);
    std::vector<SchemaEntry> schema;
    int code = SQLITE_OK;
    if (source.db == nullptr || ! readSchema (source.db, schema, &code))
    {
        if (source.db != nullptr)
            report.detail = errorOf (source.db);
        if (isLock (code))
            report.state = CollectionFileReport::locked;
        return report;
    }

    bool anyTable = false;
    for (const auto& entry : schema)
        anyTable = anyTable || isUserTable (entry);
    if (! anyTable)
    {
        report.state = CollectionFileReport::missing;
        return report;
    }
    if (! hasTable (schema, "DBInfo"))
    {
        report.state = CollectionFileReport::foreign;
        return report;
    }

    const bool sound = passesQuickCheck (source.db, report.detail);
    report.state = sound ? CollectionFileReport::sound : CollectionFileReport::damaged;
    if (hasTable (schema, musicTableName))
    {
        int lost = 0;
        forEachReadableRow (source.db, musicTableName, file.getSize(), lost, [&] (sqlite3_stmt*) { ++report.readableTracks; });
        report.totalTracks = report.readableTracks + lost;
    }
    return report;
}

bool isCollectionFileLocked (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() == 0)
        return false;
    // The lock a writer needs is asked for and let go at once: no page is
    // written, and SQLite's busy wait is 0 on a connection of its own. A
    // reader in the middle of its reading holds the file too: the opening's
    // first write would wait for it.
    RepairConnection probe (file, SQLITE_OPEN_READWRITE);
    if (probe.db != nullptr)
    {
        const int code = sqlite3_exec (probe.db, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
        if (code == SQLITE_OK)
            sqlite3_exec (probe.db, "ROLLBACK;", nullptr, nullptr, nullptr);
        if (isLock (code))
            return true;
        if ((code & 0xff) != SQLITE_READONLY)
            return false;
    }
    // A file this program may only read: a lock shows when reading is refused.
    RepairConnection reader (file, SQLITE_OPEN_READONLY);
    if (reader.db == nullptr)
        return false;
    std::vector<SchemaEntry> schema;
    int code = SQLITE_OK;
    readSchema (reader.db, schema, &code);
    return isLock (code);
}

bool copyReadableCollection (const juce::File& damaged, const juce::File& target, int& tracksCopied)
{
    tracksCopied = 0;
    if (target.exists())
        return false;

    RepairConnection source (damaged, SQLITE_OPEN_READONLY);
    std::vector<SchemaEntry> schema;
    if (source.db == nullptr || ! readSchema (source.db, schema) || ! hasTable (schema, "DBInfo"))
        return false;

    bool ok = false;
    {
        RepairConnection copy (target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ok = copy.db != nullptr && copy.execute ("BEGIN;");

        for (const auto& entry : schema)
            if (ok && isUserTable (entry))
                ok = copy.execute (entry.sql + ";");

        const auto size = damaged.getSize();
        for (const auto& entry : schema)
        {
            if (! ok || ! isUserTable (entry))
                continue;
            RepairQuery columns (source.db, "SELECT * FROM " + quoted (entry.name) + " LIMIT 0;");
            const int count = columns.isValid() ? sqlite3_column_count (columns.statement) : 0;
            if (count == 0)
                continue;
            juce::String sql ("INSERT INTO " + quoted (entry.name) + " VALUES (?");
            for (int i = 1; i < count; ++i)
                sql << ", ?";
            RepairQuery insert (copy.db, sql + ");");
            if (! insert.isValid())
            {
                ok = false;
                break;
            }
            const bool music = entry.name.equalsIgnoreCase (musicTableName);
            int lost = 0;
            forEachReadableRow (source.db, entry.name, size, lost, [&] (sqlite3_stmt* row)
            {
                insert.rewind();
                for (int i = 0; i < count; ++i)
                    sqlite3_bind_value (insert.statement, i + 1, sqlite3_column_value (row, i));
                insert.row();
                if (insert.last == SQLITE_DONE && music)
                    ++tracksCopied;
            });
        }

        // Indexes, views and triggers once the rows are in (no trigger fires
        // on the copy); an entry that cannot be made again is left out.
        for (const auto& entry : schema)
            if (ok && entry.type != "table" && entry.sql.isNotEmpty())
                copy.execute (entry.sql + ";");

        // A row that refers to a row lost with its page goes too (and what
        // referred to it, in turn).
        for (int round = 0; ok && round < 16; ++round)
        {
            RepairQuery dangling (copy.db, "PRAGMA foreign_key_check;");
            std::vector<std::pair<juce::String, int64_t>> rows;
            while (dangling.row())
                rows.emplace_back (dangling.text (0), (int64_t) sqlite3_column_int64 (dangling.statement, 1));
            if (rows.empty())
                break;
            for (const auto& [table, id] : rows)
            {
                copy.execute ("DELETE FROM " + quoted (table) + " WHERE rowid = " + juce::String (id) + ";");
                if (table.equalsIgnoreCase (musicTableName))
                    --tracksCopied;
            }
        }

        // Ids given once are not given again.
        {
            RepairQuery sequences (source.db, "SELECT name, seq FROM sqlite_sequence;");
            RepairQuery raise (copy.db, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?;");
            while (ok && raise.isValid() && sequences.row())
            {
                raise.rewind();
                sqlite3_bind_int64 (raise.statement, 1, sqlite3_column_int64 (sequences.statement, 1));
                const auto name = sequences.text (0);
                sqlite3_bind_text (raise.statement, 2, name.toRawUTF8(), -1, SQLITE_TRANSIENT);
                raise.row();
            }
        }

        ok = ok && copy.execute ("COMMIT;");
    }
    // The copy is offered only once it opens as a collection does (a table
    // another program shaped may copy, and then not open).
    if (ok)
    {
        CollectionDatabase check;
        bool isNew = false;
        ok = openCollectionDatabase (check, target, isNew);
        check.close();
    }
    if (! ok)
        target.deleteFile();
    return ok;
}

juce::File getDamagedCollectionName (const juce::File& file)
{
    const auto base = file.getFileNameWithoutExtension();
    auto candidate = file.getSiblingFile (base + " (damaged)" + file.getFileExtension());
    for (int n = 2; candidate.exists(); ++n)
        candidate = file.getSiblingFile (base + " (damaged " + juce::String (n) + ")" + file.getFileExtension());
    return candidate;
}
}
