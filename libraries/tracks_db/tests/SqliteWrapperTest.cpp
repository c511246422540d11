#include <tracks_db/tracks_db_SqliteTable.h>

#include <CaseTable.h>
#include <TestSupport.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>

using sqlite_wrapper::Database;
using sqlite_wrapper::Statement;
using sqlite_wrapper::Table;

namespace
{
struct OpenDatabase
{
    tandro::test::TempFolder folder;
    Database db { folder.getChildFile ("w.db").getFullPathName() };
    OpenDatabase() { EXPECT_TRUE (db.open()); }
};

// A row of "Items": a text and a number.
struct ItemRecord : sqlite_wrapper::Record
{
    int64_t id = 0;
    juce::String text;
    int32_t number = 0;
    int64_t getId() const override { return id; }
    void setId (int32_t i) override { id = i; }
    bool bind (Statement& s) override { return s.bindText (text) && s.bindInt (number); }
    bool read (Statement& s) override { text = s.columnText(); number = s.columnInt(); return true; }
};

struct ItemUpdate : sqlite_wrapper::UpdateRecord
{
    int64_t id;
    juce::String column;
    int32_t value;
    bool refuse = false;
    ItemUpdate (int64_t i, juce::String c, int32_t v) : id (i), column (std::move (c)), value (v) {}
    int64_t getId() const override { return id; }
    juce::String getColumnName() const override { return column; }
    bool bind (Statement& s) override { return ! refuse && s.bindInt (value); }
};

struct SeveralUpdate : sqlite_wrapper::UpdateSeveralColumnsRecord
{
    int64_t id = 1;
    juce::StringArray names;
    int64_t getId() const override { return id; }
    juce::StringArray getColumnNames() const override { return names; }
    bool bind (Statement& s) override { return s.bindText ("several") && s.bindInt (99); }
};

}

TEST (SqliteStatement, RunningIndexBindsFromOneAndReadsFromColumnOne)
{
    OpenDatabase o;
    ASSERT_TRUE (o.db.execute ("CREATE TABLE T (id INTEGER PRIMARY KEY, a TEXT, b INTEGER, c REAL, d BLOB, e INTEGER);"));
    Statement insert (o.db, "INSERT INTO T VALUES (?, ?, ?, ?, ?, ?);");
    ASSERT_TRUE (o.db.prepare (insert));
    insert.reset();
    EXPECT_TRUE (insert.bindInt (7));
    EXPECT_TRUE (insert.bindText ("seven"));
    EXPECT_TRUE (insert.bindInt64 (int64_t (1) << 40));
    EXPECT_TRUE (insert.bindDouble (2.5));
    const char bytes[] = { 1, 0, 2 };
    EXPECT_TRUE (insert.bindBlob (bytes, 3));
    insert.skip();
    ASSERT_TRUE (insert.step());

    Statement query (o.db, "SELECT * FROM T;");
    ASSERT_TRUE (o.db.prepare (query));
    EXPECT_EQ (query.firstColumnInt(), 0) << "no row yet";
    ASSERT_TRUE (query.step());
    ASSERT_TRUE (query.hasRow());
    EXPECT_EQ (query.firstColumnInt(), 7);
    EXPECT_EQ (query.columnText(), "seven");
    EXPECT_EQ (query.firstColumnInt(), 7) << "the index does not move";
    EXPECT_EQ (query.columnInt64(), int64_t (1) << 40);
    EXPECT_EQ (query.columnDouble(), 2.5);
    int size = 0;
    const auto* blob = static_cast<const char*> (query.columnBlob (size));
    ASSERT_EQ (size, 3);
    EXPECT_EQ (std::memcmp (blob, bytes, 3), 0);
    EXPECT_EQ (query.columnInt(), 0) << "skipped parameter stays NULL";
    ASSERT_TRUE (query.step());
    EXPECT_FALSE (query.hasRow());
    EXPECT_EQ (query.firstColumnInt(), 0);
}

TEST (SqliteStatement, SharedTextsGiveEqualTextsOneStorageWhileTheyLast)
{
    OpenDatabase o;
    ASSERT_TRUE (o.db.execute ("CREATE TABLE T (id INTEGER PRIMARY KEY, a TEXT);"));
    ASSERT_TRUE (o.db.execute (juce::String (juce::CharPointer_UTF8 ("INSERT INTO T (a) VALUES ('x'), ('y'), ('x'), ('\xc3\xa9t\xc3\xa9'), ('\xc3\xa9t\xc3\xa9'), (NULL);"))));
    const auto readAll = [&] {
        Statement query (o.db, "SELECT * FROM T ORDER BY id;");
        EXPECT_TRUE (o.db.prepare (query));
        std::vector<juce::String> texts;
        while (query.step() && query.hasRow())
        {
            query.firstColumnInt();
            texts.push_back (query.columnText());
        }
        return texts;
    };
    const auto storage = [] (const juce::String& t) { return t.getCharPointer().getAddress(); };
    std::vector<juce::String> shared;
    {
        sqlite_wrapper::SharedTexts texts;
        shared = readAll();
    }
    const auto own = readAll();
    ASSERT_EQ (shared.size(), 6u);
    ASSERT_EQ (own.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (shared[i], own[i]) << i;
    EXPECT_EQ (shared[3], juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9")));
    EXPECT_EQ (storage (shared[0]), storage (shared[2]));
    EXPECT_EQ (storage (shared[3]), storage (shared[4]));
    EXPECT_NE (storage (shared[0]), storage (shared[1]));
    EXPECT_TRUE (shared[5].isEmpty());
    EXPECT_NE (storage (own[0]), storage (own[2])) << "none once the shared texts are gone";
}

TEST (SqliteStatement, EmptyTextsBlobsAndNaNStoreNull)
{
    OpenDatabase o;
    ASSERT_TRUE (o.db.execute ("CREATE TABLE T (a, b, c, d, e, f);"));
    Statement insert (o.db, "INSERT INTO T VALUES (?, ?, ?, ?, ?, ?);");
    ASSERT_TRUE (o.db.prepare (insert));
    const char byte = 1;
    EXPECT_TRUE (insert.bindText (""));
    EXPECT_TRUE (insert.bindBlob (&byte, 0));
    EXPECT_TRUE (insert.bindBlob (nullptr, 5));
    EXPECT_TRUE (insert.bindDouble (std::nan ("")));
    EXPECT_TRUE (insert.bindDouble (0.0));
    EXPECT_TRUE (insert.bindInt (0));
    ASSERT_TRUE (insert.step());

    Statement types (o.db, "SELECT 0, typeof(a), typeof(b), typeof(c), typeof(d), typeof(e), typeof(f) FROM T;");
    ASSERT_TRUE (o.db.prepare (types));
    ASSERT_TRUE (types.step());
    const char* expected[] = { "null", "null", "null", "null", "real", "integer" };
    for (const auto* e : expected)
        EXPECT_EQ (types.columnText(), e);

    Statement query (o.db, "SELECT 0, a, d, d, e, f, 'text' FROM T;");
    ASSERT_TRUE (o.db.prepare (query));
    ASSERT_TRUE (query.step());
    EXPECT_EQ (query.columnText(), "");
    EXPECT_TRUE (std::isnan (query.columnDoubleOrNaN())) << "NULL";
    EXPECT_EQ (query.columnDouble(), 0.0) << "NULL read plainly";
    const double zero = query.columnDoubleOrNaN();
    EXPECT_FALSE (std::isnan (zero)) << "a stored real 0.0 stays 0.0";
    EXPECT_EQ (zero, 0.0);
    EXPECT_TRUE (std::isnan (query.columnDoubleOrNaN())) << "integer 0";
    EXPECT_TRUE (std::isnan (query.columnDoubleOrNaN())) << "text";
}

TEST (SqliteStatement, TextColumnsOfAnyBytesRead)
{
    // A damaged or foreign file may hold bytes that are not UTF-8 in a text
    // column: they read one character each, without a framework assertion and
    // without reading past a character cut short; UTF-8 (a mark too) reads as it is.
    OpenDatabase o;
    Statement query (o.db, "SELECT 0, CAST(x'636166e9' AS TEXT), CAST(x'78e282' AS TEXT), CAST(x'efbbbf61' AS TEXT), "
                           "CAST(x'63c3a9' AS TEXT);");
    ASSERT_TRUE (o.db.prepare (query));
    ASSERT_TRUE (query.step());
    const char* expected[] = { "caf\xc3\xa9", "x\xc3\xa2\xc2\x82", "\xef\xbb\xbf" "a", "c\xc3\xa9" };
    for (const auto& e : expected)
    {
        TANDRO_TRACE_ROW (expected, e);
        EXPECT_EQ (query.columnText(), juce::String (juce::CharPointer_UTF8 (e)));
    }
}

TEST (SqliteStatement, StepResults)
{
    OpenDatabase o;
    ASSERT_TRUE (o.db.execute ("CREATE TABLE U (v TEXT UNIQUE);"));
    EXPECT_TRUE (o.db.execute ("INSERT INTO U VALUES ('a');"));
    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (o.db.execute ("INSERT INTO U VALUES ('a');")) << "constraint: false at once";
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u);
    EXPECT_FALSE (o.db.execute ("SELECT * FROM Missing;"));
    EXPECT_TRUE (o.db.execute ("SELECT 1 UNION SELECT 2;")) << "a query stops after its first row";

    Statement unprepared (o.db, "SELECT 1;");
    EXPECT_FALSE (unprepared.step());
    EXPECT_TRUE (unprepared.finalize()) << "nothing prepared";
    EXPECT_FALSE (unprepared.bindInt (1));
}

TEST (SqliteStatement, SetSqlFinalizesAndKeepsNewText)
{
    OpenDatabase o;
    Statement s (o.db, "SELECT 1;");
    ASSERT_TRUE (o.db.prepare (s));
    EXPECT_TRUE (s.setSql ("SELECT 2;"));
    EXPECT_FALSE (s.isPrepared());
    EXPECT_EQ (s.getSql(), "SELECT 2;");
    Statement bad (o.db, "SELEC nonsense");
    EXPECT_FALSE (o.db.prepare (bad));
    EXPECT_FALSE (bad.isPrepared());
    EXPECT_EQ (s.getDatabasePath(), o.folder.getChildFile ("w.db"));
}

TEST (SqliteDatabase, OpenCreatesFolderAndSetPathRules)
{
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("a/b/c.db");
    Database db (file.getFullPathName());
    EXPECT_FALSE (db.fileExisted());
    EXPECT_TRUE (db.setPath (file.getFullPathName())) << "same path, closed";
    ASSERT_TRUE (db.open());
    EXPECT_TRUE (file.getParentDirectory().isDirectory());
    ASSERT_TRUE (db.execute ("CREATE TABLE T (x);"));

    const auto other = folder.getChildFile ("other.db");
    ASSERT_TRUE (db.setPath (other.getFullPathName()));
    EXPECT_TRUE (db.isOpen()) << "reopened on the new file";
    EXPECT_FALSE (db.fileExisted());
    EXPECT_FALSE (db.execute ("INSERT INTO T VALUES (1);")) << "a different file";
    ASSERT_TRUE (db.setPath (file.getFullPathName()));
    EXPECT_TRUE (db.fileExisted());
    EXPECT_TRUE (db.execute ("INSERT INTO T VALUES (1);"));
    EXPECT_TRUE (db.close());
    EXPECT_TRUE (db.close());
    EXPECT_FALSE (db.isOpen());

    // An existing empty file counts as missing: its folder is "created" first.
    const auto empty = folder.getChildFile ("empty.db");
    ASSERT_TRUE (empty.create().wasOk());
    Database e (empty.getFullPathName());
    EXPECT_FALSE (e.fileExisted());
    EXPECT_TRUE (e.open());
}

TEST (SqliteDatabase, CloseRefusedWhileStatementsLive)
{
    OpenDatabase o;
    Statement s (o.db, "SELECT 1;");
    ASSERT_TRUE (o.db.prepare (s));
    EXPECT_FALSE (o.db.close());
    EXPECT_TRUE (o.db.isOpen());
    EXPECT_TRUE (s.finalize());
    EXPECT_TRUE (o.db.close());
}

TEST (SqliteDatabase, FolderThatCannotBeMadeFails)
{
    tandro::test::TempFolder folder;
    const auto blocker = folder.getChildFile ("file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    Database db (blocker.getChildFile ("x.db").getFullPathName());
    EXPECT_FALSE (db.open());
    EXPECT_FALSE (db.isOpen());
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
}

TEST (SqliteDatabase, TransactionsReportTheirResult)
{
    OpenDatabase o;
    ASSERT_TRUE (o.db.execute ("CREATE TABLE T (x);"));
    EXPECT_FALSE (o.db.commit()) << "no transaction";
    ASSERT_TRUE (o.db.beginTransaction (true));
    EXPECT_TRUE (o.db.execute ("INSERT INTO T VALUES (1);"));
    EXPECT_TRUE (o.db.commit());

    // A deferred foreign key makes COMMIT fail; the transaction is rolled
    // back rather than left open to swallow later writes.
    ASSERT_TRUE (o.db.execute ("PRAGMA foreign_keys = ON;"));
    ASSERT_TRUE (o.db.execute ("CREATE TABLE P (id INTEGER PRIMARY KEY);"));
    ASSERT_TRUE (o.db.execute ("CREATE TABLE C (p INTEGER REFERENCES P(id) DEFERRABLE INITIALLY DEFERRED);"));
    ASSERT_TRUE (o.db.beginTransaction (false));
    EXPECT_TRUE (o.db.execute ("INSERT INTO C VALUES (42);"));
    EXPECT_FALSE (o.db.commit());
    EXPECT_EQ (sqlite3_get_autocommit (o.db.getConnection()), 1) << "no open transaction";
    EXPECT_TRUE (o.db.execute ("INSERT INTO T VALUES (2);"));
    Statement count (o.db, "SELECT (SELECT count(*) FROM C), (SELECT count(*) FROM T);");
    ASSERT_TRUE (o.db.prepare (count));
    ASSERT_TRUE (count.step());
    EXPECT_EQ (count.columnInt(), 2) << "the later write stays";
    EXPECT_EQ (count.firstColumnInt(), 0) << "the refused batch is gone";
}

// A bracket begun inside another of the same thread is a savepoint: its
// commit leaves its rows to the outer commit, its rollback takes back only
// its own, and the outer rollback takes back everything.
TEST (SqliteDatabase, BracketsOfOneThreadNest)
{
    struct Case
    {
        const char* name;
        bool keepInner, keepOuter;
        int rowsAfter;
    };
    for (const auto& c : { Case { "both kept", true, true, 3 }, Case { "inner taken back", false, true, 2 },
                           Case { "outer taken back", true, false, 0 } })
    {
        SCOPED_TRACE (c.name);
        OpenDatabase o;
        ASSERT_TRUE (o.db.execute ("CREATE TABLE T (x);"));
        ASSERT_TRUE (o.db.beginTransaction (true));
        EXPECT_TRUE (o.db.execute ("INSERT INTO T VALUES (1);"));
        ASSERT_TRUE (o.db.beginTransaction (true));
        EXPECT_EQ (o.db.getBracketDepth(), 2);
        EXPECT_TRUE (o.db.execute ("INSERT INTO T VALUES (2);"));
        EXPECT_TRUE (c.keepInner ? o.db.commit() : o.db.rollback());
        EXPECT_EQ (sqlite3_get_autocommit (o.db.getConnection()), 0) << "the outer bracket is still open";
        EXPECT_TRUE (o.db.execute ("INSERT INTO T VALUES (3);"));
        EXPECT_TRUE (c.keepOuter ? o.db.commit() : o.db.rollback());
        EXPECT_EQ (o.db.getBracketDepth(), 0);
        EXPECT_EQ (tracks_db::test::text (o.db, "SELECT count(*) FROM T"), juce::String (c.rowsAfter));
    }
}

// A full file (its page limit reached) refuses the write: counted, with
// SQLite's code and the user's words for it.
TEST (SqliteDatabase, AFullFileCountsAsAWriteFailure)
{
    OpenDatabase o;
    ASSERT_TRUE (o.db.execute ("CREATE TABLE T (x);"));
    ASSERT_TRUE (o.db.execute ("INSERT INTO T VALUES (1);"));
    const auto pages = tracks_db::test::text (o.db, "SELECT page_count FROM pragma_page_count()");
    ASSERT_TRUE (o.db.execute ("PRAGMA max_page_count = " + pages + ";"));
    EXPECT_EQ (o.db.getNumWriteFailures(), 0);
    EXPECT_FALSE (o.db.execute ("INSERT INTO T VALUES (zeroblob (100000));"));
    EXPECT_EQ (o.db.getNumWriteFailures(), 1);
    EXPECT_EQ (o.db.getLastWriteFailure() & 0xff, SQLITE_FULL);
    EXPECT_EQ (Database::describeWriteFailure (o.db.getLastWriteFailure()), "The disk is full");
    EXPECT_EQ (tracks_db::test::text (o.db, "SELECT count(*) FROM T"), "1") << "what was in stays";
    EXPECT_FALSE (o.db.execute ("SELECT * FROM NoSuchTable;"));
    EXPECT_EQ (o.db.getNumWriteFailures(), 1) << "an error of the statement is no refused write";
}

TEST (SqliteDatabase, AWriteRefusedAfterAWritableOpeningIsReportedWithThePath)
{
    static std::vector<juce::String> reported;
    reported.clear();
    Database::setWriteRefusedHandler ([] (const juce::String& path) { reported.push_back (path); });
    OpenDatabase o;
    ASSERT_TRUE (o.db.execute ("CREATE TABLE Items (text TEXT);"));
    ASSERT_FALSE (o.db.isReadOnly());
    // Opened for writing, then refusing (as a file whose volume became
    // read-only does): each refused write is reported, reads are not.
    ASSERT_TRUE (o.db.execute ("PRAGMA query_only = 1;"));
    EXPECT_FALSE (o.db.execute ("INSERT INTO Items VALUES ('x');"));
    EXPECT_TRUE (o.db.execute ("SELECT count(*) FROM Items;"));
    EXPECT_FALSE (o.db.execute ("DELETE FROM Items;"));
    Database::setWriteRefusedHandler (nullptr);
    ASSERT_EQ (reported.size(), 2u);
    EXPECT_EQ (reported[0], o.db.getPath());
}

TEST (SqliteStatement, BusyRetriesAreBounded)
{
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("busy.db").getFullPathName();
    Database holder (path), other (path);
    ASSERT_TRUE (holder.open());
    ASSERT_TRUE (other.open());
    ASSERT_TRUE (holder.execute ("CREATE TABLE T (x);"));
    Statement insert (other, "INSERT INTO T VALUES (1);");
    ASSERT_TRUE (other.prepare (insert));
    ASSERT_TRUE (holder.beginTransaction (true));
    ASSERT_TRUE (holder.execute ("INSERT INTO T VALUES (0);"));
    other.setRetryLimitMs (200);
    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (insert.step());
    const auto waited = juce::Time::getMillisecondCounter() - started;
    EXPECT_GE (waited, 150u);
    EXPECT_LT (waited, 5000u);
    EXPECT_TRUE (holder.commit());
    insert.reset();
    EXPECT_TRUE (insert.step()) << "free again";
}

//==============================================================================
namespace
{
struct ItemsTable : Table
{
    explicit ItemsTable (Database& db) : Table (db, "Items")
    {
        addColumn (sqlite_wrapper::textColumn, "text", "UNIQUE");
        addColumn (sqlite_wrapper::integerColumn, "number");
    }
};
}

TEST (SqliteTable, TypeCodes)
{
    const struct { int code; const char* name; } cases[] = {
        { 0, "INTEGER" }, { 1, "REAL" }, { 2, "TEXT" }, { 3, "BLOB" }, { 4, "NULL" }, { 9, "NULL" }, { -1, "NULL" }
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_STREQ (sqlite_wrapper::getSqlTypeName (c.code), c.name);
    }
    EXPECT_EQ (sqlite_wrapper::getTypeCode ("BLOB"), 3);
    EXPECT_EQ (sqlite_wrapper::getTypeCode ("integer"), 4) << "case-sensitive";
    EXPECT_EQ (sqlite_wrapper::getTypeCode ("VARCHAR"), 4);
}

TEST (SqliteTable, CreateInsertSelectUpdateRemove)
{
    OpenDatabase o;
    ItemsTable table (o.db);
    EXPECT_EQ (table.getCreateSql(),
               "CREATE TABLE IF NOT EXISTS Items (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, text TEXT UNIQUE, number INTEGER);");
    ASSERT_TRUE (table.create());
    ASSERT_TRUE (table.create()) << "again: nothing changes";

    ItemRecord a, b;
    a.text = "a";
    a.number = 1;
    b.text = "b";
    b.number = 2;
    ASSERT_TRUE (table.insert (a));
    ASSERT_TRUE (table.insert (b));
    EXPECT_EQ (a.id, 1);
    EXPECT_EQ (b.id, 2);
    ItemRecord duplicate;
    duplicate.text = "a";
    EXPECT_FALSE (table.insert (duplicate));

    ASSERT_TRUE (table.select ("WHERE number > 100"));
    ItemRecord read;
    EXPECT_FALSE (table.next (read)) << "nothing matched";

    ASSERT_TRUE (table.select ("ORDER BY id"));
    ASSERT_TRUE (table.next (read));
    EXPECT_EQ (read.id, 1);
    EXPECT_EQ (read.text, "a");
    int32_t id = 0;
    ASSERT_TRUE (table.nextId (id));
    EXPECT_EQ (id, 2);
    EXPECT_FALSE (table.next (read));

    ItemUpdate change (2, "number", 20);
    EXPECT_TRUE (table.updateColumn (change));
    change.refuse = true;
    EXPECT_FALSE (table.updateColumn (change));

    SeveralUpdate none;
    EXPECT_FALSE (table.updateSeveralColumns (none)) << "no columns";
    SeveralUpdate several;
    several.names = { "text", "number" };
    EXPECT_TRUE (table.updateSeveralColumns (several));

    struct WholeRow : ItemUpdate
    {
        WholeRow() : ItemUpdate (2, {}, 0) {}
        bool bind (Statement& s) override { return s.bindText ("whole"); }
    } whole;
    EXPECT_TRUE (table.update (whole)) << "the unbound number becomes NULL";

    ASSERT_TRUE (table.select ("WHERE id=1"));
    ASSERT_TRUE (table.next (read));
    EXPECT_EQ (read.text, "several");
    EXPECT_EQ (read.number, 99);
    ASSERT_TRUE (table.select ("WHERE id=2"));
    ASSERT_TRUE (table.next (read));
    EXPECT_EQ (read.text, "whole");
    EXPECT_EQ (read.number, 0);

    EXPECT_TRUE (table.remove (1));
    EXPECT_TRUE (table.remove (12345)) << "no such row: still fine";
    EXPECT_TRUE (table.clear());
    ASSERT_TRUE (table.select());
    EXPECT_FALSE (table.nextId (id));
    EXPECT_TRUE (table.drop());
    EXPECT_FALSE (table.insert (a)) << "dropped";
    EXPECT_TRUE (table.create());
    EXPECT_TRUE (table.insert (a));
    table.finalizeStatements();
    EXPECT_TRUE (o.db.close());
}

TEST (SqliteTable, UpgradeAddsMissingColumnsOfOlderFiles)
{
    OpenDatabase o;
    ASSERT_TRUE (o.db.execute ("CREATE TABLE Items (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, text TEXT);"));
    ASSERT_TRUE (o.db.execute ("INSERT INTO Items VALUES (NULL, 'old');"));
    struct Wider : Table
    {
        explicit Wider (Database& db) : Table (db, "Items")
        {
            addColumn (sqlite_wrapper::textColumn, "text");
            addColumn (sqlite_wrapper::integerColumn, "number", "DEFAULT 11");
            addColumn (sqlite_wrapper::realColumn, "ratio");
        }
    } table (o.db);
    ASSERT_TRUE (table.create());
    Statement info (o.db, "SELECT 0, group_concat(name || ' ' || type || ' ' || ifnull(dflt_value, '-'), ',') FROM pragma_table_info('Items');");
    ASSERT_TRUE (o.db.prepare (info));
    ASSERT_TRUE (info.step());
    EXPECT_EQ (info.columnText(), "id INTEGER -,text TEXT -,number INTEGER 11,ratio REAL -");
    Statement old (o.db, "SELECT id, number FROM Items;");
    ASSERT_TRUE (o.db.prepare (old));
    ASSERT_TRUE (old.step());
    EXPECT_EQ (old.columnInt(), 11) << "existing rows get the default";
}

TEST (SqliteTable, UpgradeFailsForUniqueColumnAndCreateReportsIt)
{
    OpenDatabase o;
    ASSERT_TRUE (o.db.execute ("CREATE TABLE Items (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, number INTEGER);"));
    ItemsTable table (o.db); // "text" is UNIQUE: ALTER TABLE refuses it
    EXPECT_FALSE (table.upgradeColumns());
    EXPECT_FALSE (table.create());
}

TEST (SqliteTable, UpgradeAdoptsExtraColumnsOfNewerFiles)
{
    OpenDatabase o;
    ASSERT_TRUE (o.db.execute ("CREATE TABLE Items (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, text TEXT UNIQUE, number INTEGER, extra BLOB, later VARCHAR);"));
    ASSERT_TRUE (o.db.execute ("INSERT INTO Items VALUES (NULL, 'kept', 5, x'01', 'v');"));
    ItemsTable table (o.db);
    ASSERT_TRUE (table.create());
    ASSERT_EQ (table.getNumColumns(), 4);
    EXPECT_EQ (table.getColumnName (2), "extra");
    EXPECT_EQ (table.getColumnType (2), sqlite_wrapper::blobColumn);
    EXPECT_EQ (table.getColumnType (3), sqlite_wrapper::nullColumn);
    EXPECT_EQ (table.getColumnConstraint (3), "");

    ItemRecord r;
    r.text = "new";
    ASSERT_TRUE (table.insert (r));
    Statement row (o.db, "SELECT id, typeof(extra), typeof(later) FROM Items WHERE text='new';");
    ASSERT_TRUE (o.db.prepare (row));
    ASSERT_TRUE (row.step());
    EXPECT_EQ (row.columnText(), "null");
    EXPECT_EQ (row.columnText(), "null");

    ASSERT_TRUE (table.select ("WHERE text='kept'"));
    ItemRecord read;
    ASSERT_TRUE (table.next (read));
    EXPECT_EQ (read.number, 5) << "the extra columns do not disturb the read";
}

TEST (SqliteTable, ForeignKeysAndConstraintsInCreateText)
{
    OpenDatabase o;
    struct Links : Table
    {
        explicit Links (Database& db) : Table (db, "Links")
        {
            addColumn (sqlite_wrapper::integerColumn, "trackID");
            addForeignKey ("trackID", "Items", "id", "ON DELETE CASCADE");
            addForeignKey ("trackID", "Other", "id");
            addConstraint ("CONSTRAINT c UNIQUE(trackID)");
        }
    } links (o.db);
    EXPECT_EQ (links.getCreateSql(),
               "CREATE TABLE IF NOT EXISTS Links (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, trackID INTEGER, "
               "FOREIGN KEY (trackID) REFERENCES Items (id) ON DELETE CASCADE, FOREIGN KEY (trackID) REFERENCES Other (id), "
               "CONSTRAINT c UNIQUE(trackID));");
}
