#include <tracks_db/tracks_db_SqliteTable.h>

#include <sqlite3.h>

#include <algorithm>

namespace sqlite_wrapper
{
const char* getSqlTypeName (int typeCode)
{
    switch (typeCode)
    {
        case integerColumn: return "INTEGER";
        case realColumn:    return "REAL";
        case textColumn:    return "TEXT";
        case blobColumn:    return "BLOB";
        default:            return "NULL";
    }
}

int getTypeCode (const juce::String& sqlType)
{
    for (int code = integerColumn; code <= blobColumn; ++code)
        if (sqlType == getSqlTypeName (code))
            return code;
    return nullColumn;
}

//==============================================================================
Table::Table (Database& db, const juce::String& tableName)
    : database (db), name (tableName), query (db), insertStatement (db), deleteStatement (db)
{
}

Table::~Table()
{
    query.finalize();
    insertStatement.finalize();
    deleteStatement.finalize();
}

void Table::addColumn (int typeCode, const juce::String& columnName, const juce::String& constraint)
{
    columnTypes.push_back (typeCode);
    columnNames.push_back (columnName);
    columnConstraints.push_back (constraint);
}

void Table::addConstraint (const juce::String& constraint) { tableConstraints.add (constraint); }

void Table::addForeignKey (const juce::String& column, const juce::String& referencedTable,
                           const juce::String& referencedColumn, const juce::String& clause)
{
    auto text = "FOREIGN KEY (" + column + ") " + "REFERENCES " + referencedTable + " (" + referencedColumn + ")";
    if (clause.isNotEmpty())
        text << " " << clause;
    addConstraint (text);
}

juce::String Table::getCreateSql() const
{
    juce::String sql ("CREATE TABLE IF NOT EXISTS ");
    sql << name << " (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, ";
    for (size_t i = 0; i < columnNames.size(); ++i)
    {
        if (i > 0)
            sql << ", ";
        sql << columnNames[i] << " " << getSqlTypeName (columnTypes[i]);
        if (columnConstraints[i].isNotEmpty())
            sql << " " << columnConstraints[i];
    }
    if (! tableConstraints.isEmpty())
        sql << ", " << tableConstraints.joinIntoString (", ");
    sql << ");";
    return sql;
}

bool Table::create()
{
    if (! database.execute (getCreateSql()))
        return false;

    if (! prepareInsert())
    {
        upgradeColumns();
        if (! prepareInsert())
            return false;
    }

    if (! deleteStatement.setSql ("DELETE FROM " + name + " WHERE id=?;") || ! database.prepare (deleteStatement))
        return false;

    return prepareExtraStatements();
}

bool Table::prepareInsert()
{
    juce::String sql ("INSERT INTO ");
    sql << name << " VALUES (NULL, ";
    for (size_t i = 0; i < columnNames.size(); ++i)
        sql << (i > 0 ? ", ?" : "?");
    sql << ");";
    return insertStatement.setSql (sql) && database.prepare (insertStatement);
}

void Table::finalizeAll()
{
    finalizeExtraStatements();
    query.finalize();
    insertStatement.finalize();
    deleteStatement.finalize();
}

bool Table::upgradeColumns()
{
    if (! query.setSql ("PRAGMA table_info(" + name + ");") || ! database.prepare (query))
        return false;

    std::vector<juce::String> fileNames, fileTypes;
    bool ok = query.step() && query.step();
    while (ok && query.hasRow())
    {
        fileNames.push_back (query.columnText());
        fileTypes.push_back (query.columnText());
        ok = query.step();
    }
    finalizeAll();
    if (! ok)
        return false;

    const auto contains = [] (const std::vector<juce::String>& names, const juce::String& n)
    { return std::find (names.begin(), names.end(), n) != names.end(); };

    if (columnNames.size() == fileNames.size())
        return true;

    if (columnNames.size() > fileNames.size())
    {
        for (size_t i = 0; i < columnNames.size(); ++i)
        {
            if (contains (fileNames, columnNames[i]))
                continue;
            juce::String sql ("ALTER TABLE ");
            sql << name << " ADD COLUMN " << columnNames[i] << " " << getSqlTypeName (columnTypes[i]);
            if (columnConstraints[i].isNotEmpty())
                sql << " " << columnConstraints[i];
            sql << ";";
            if (! database.execute (sql))
                return false;
        }
        return true;
    }

    const auto declared = columnNames;
    for (size_t i = 0; i < fileNames.size(); ++i)
        if (! contains (declared, fileNames[i]))
            addColumn (getTypeCode (fileTypes[i]), fileNames[i]);
    return true;
}

bool Table::insert (Record& record)
{
    insertStatement.reset();
    if (! record.bind (insertStatement))
        return false;
    if (! insertStatement.step())
        return false;
    record.setId ((int32_t) sqlite3_last_insert_rowid (database.getConnection()));
    return true;
}

bool Table::select (const juce::String& clause)
{
    readFailed = false;
    if (! query.setSql ("SELECT * FROM " + name + " " + clause) || ! database.prepare (query))
    {
        readFailed = true;
        return false;
    }
    readFailed = ! query.step();
    return ! readFailed;
}

bool Table::next (Record& record)
{
    if (! query.hasRow())
        return false;
    record.setId (query.firstColumnInt());
    record.read (query);
    // A step that fails leaves no row: this one is the last delivered.
    if (! query.step())
        readFailed = true;
    return true;
}

bool Table::nextId (int32_t& id)
{
    if (! query.hasRow())
        return false;
    id = query.firstColumnInt();
    if (! query.step())
        readFailed = true;
    return true;
}

bool Table::remove (int64_t id)
{
    deleteStatement.reset();
    return deleteStatement.bindInt64 (id) && deleteStatement.step();
}

bool Table::clear() { return database.execute ("DELETE FROM " + name + ";"); }

bool Table::drop()
{
    finalizeAll();
    return database.execute ("DROP TABLE IF EXISTS " + name + ";");
}

bool Table::runUpdate (const juce::String& assignments, int64_t id, const std::function<bool (Statement&)>& bind)
{
    juce::String sql ("UPDATE ");
    sql << name << " SET " << assignments << " WHERE id=" << juce::String ((juce::int64) id) << ";";
    Statement statement (database, sql);
    if (! database.prepare (statement))
        return false;
    if (! bind (statement))
        return false;
    return statement.step();
}

bool Table::updateColumn (UpdateRecord& record)
{
    return runUpdate (record.getColumnName() + "=?", record.getId(), [&] (Statement& s) { return record.bind (s); });
}

bool Table::update (UpdateRecord& record)
{
    juce::StringArray assignments;
    for (const auto& column : columnNames)
        assignments.add (column + "=?");
    return runUpdate (assignments.joinIntoString (", "), record.getId(), [&] (Statement& s) { return record.bind (s); });
}

bool Table::updateSeveralColumns (UpdateSeveralColumnsRecord& record)
{
    const auto names = record.getColumnNames();
    if (names.isEmpty())
        return false;
    juce::StringArray assignments;
    for (const auto& column : names)
        assignments.add (column + "=?");
    return runUpdate (assignments.joinIntoString (", "), record.getId(), [&] (Statement& s) { return record.bind (s); });
}

void Table::finalizeStatements() { finalizeAll(); }
}
