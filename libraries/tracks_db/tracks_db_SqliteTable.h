#pragma once

// Tables of a database: declared columns in order, creation, upgrading of
// older or newer files, and the everyday statements over record objects.

#include <tracks_db/tracks_db_SqliteDatabase.h>

#include <vector>

namespace sqlite_wrapper
{
/** Column type codes. */
enum ColumnType : int
{
    integerColumn = 0,
    realColumn = 1,
    textColumn = 2,
    blobColumn = 3,
    nullColumn = 4
};

/** "INTEGER", "REAL", "TEXT", "BLOB"; "NULL" for any other code. */
const char* getSqlTypeName (int typeCode);
/** The reverse (exact, case-sensitive); 4 for any other text. */
int getTypeCode (const juce::String& sqlType);

/** A whole row: binds every declared column into the insert statement and
    reads them back from column 1 of a query. */
class Record
{
public:
    virtual ~Record() = default;
    virtual int64_t getId() const = 0;
    virtual void setId (int32_t id) = 0;
    virtual bool bind (Statement& statement) = 0;
    virtual bool read (Statement& statement) = 0;
};

/** One column of one row (updateColumn), or every declared column (update). */
class UpdateRecord
{
public:
    virtual ~UpdateRecord() = default;
    virtual int64_t getId() const = 0;
    virtual juce::String getColumnName() const = 0;
    virtual bool bind (Statement& statement) = 0;
};

/** Several columns of one row, bound in the order of the names. */
class UpdateSeveralColumnsRecord
{
public:
    virtual ~UpdateSeveralColumnsRecord() = default;
    virtual int64_t getId() const = 0;
    virtual juce::StringArray getColumnNames() const = 0;
    virtual bool bind (Statement& statement) = 0;
};

/** A table with a first column "id" (auto-increment integer primary key)
    and declared columns after it. Its query, insert and delete statements
    belong to one thread; the update operations build a statement per call. */
class Table
{
public:
    Table (Database& database, const juce::String& name);
    ~Table();

    void addColumn (int typeCode, const juce::String& name, const juce::String& constraint = {});
    void addConstraint (const juce::String& constraint);
    /** "FOREIGN KEY (column) REFERENCES table (refColumn)" and the clause. */
    void addForeignKey (const juce::String& column, const juce::String& referencedTable,
                        const juce::String& referencedColumn, const juce::String& clause = {});

    const juce::String& getName() const noexcept { return name; }
    int getNumColumns() const noexcept { return (int) columnNames.size(); }
    const juce::String& getColumnName (int index) const { return columnNames[(size_t) index]; }
    int getColumnType (int index) const { return columnTypes[(size_t) index]; }
    const juce::String& getColumnConstraint (int index) const { return columnConstraints[(size_t) index]; }
    const juce::StringArray& getTableConstraints() const noexcept { return tableConstraints; }

    /** The CREATE statement that create executes. */
    juce::String getCreateSql() const;

    /** Creates the table when missing, prepares insert and delete (upgrading
        the columns once when the insert does not fit the file), then
        prepareExtraStatements. */
    bool create();
    bool prepareInsert();
    /** Adds declared columns that an older file lacks; adopts the extra
        columns of a newer file (the file is left as it is). */
    bool upgradeColumns();

    /** Binds the record, steps, and gives it the new row id. */
    bool insert (Record& record);
    /** "SELECT * FROM name clause", stepped once. */
    bool select (const juce::String& clause = {});
    /** The current row into the record, then a step on; false when no row
        is left. A step that fails ends the rows (no row is repeated) and
        sets readFailed. */
    bool next (Record& record);
    bool nextId (int32_t& id);
    /** The last select, or a step of next/nextId since, failed (a damaged
        page, an I/O error): the rows delivered are not all of them. */
    bool hasReadFailed() const noexcept { return readFailed; }
    bool remove (int64_t id);
    bool clear();
    bool drop();

    bool updateColumn (UpdateRecord& record);
    bool update (UpdateRecord& record);
    bool updateSeveralColumns (UpdateSeveralColumnsRecord& record);

    bool beginTransaction (bool exclusive) { return database.beginTransaction (exclusive); }
    bool commit() { return database.commit(); }

    void finalizeStatements();

    Database& getDatabase() const noexcept { return database; }

protected:
    virtual bool finalizeExtraStatements() { return true; }
    virtual bool prepareExtraStatements() { return true; }

    Statement& getQueryStatement() noexcept { return query; }

private:
    void finalizeAll();
    bool runUpdate (const juce::String& assignments, int64_t id, const std::function<bool (Statement&)>& bind);

    Database& database;
    juce::String name;
    std::vector<int> columnTypes;
    std::vector<juce::String> columnNames;
    std::vector<juce::String> columnConstraints;
    juce::StringArray tableConstraints;
    Statement query, insertStatement, deleteStatement;
    bool readFailed = false;

    JUCE_DECLARE_NON_COPYABLE (Table)
};
}
