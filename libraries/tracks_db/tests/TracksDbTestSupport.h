#pragma once

// Helpers of the collection tests: a track row that keeps whatever it is
// given, and plain SQL on a collection file.

#include <tracks/tracks_Track.h>
#include <tracks_db/tracks_db_SqliteDatabase.h>

#include <juce_core/juce_core.h>
#include <sqlite3.h>

#include <map>

namespace tracks_db::test
{
/** A track from outside the collection (a file row, a test row). */
class HeldTrack : public tracks::Track
{
public:
    HeldTrack() : Track (nullptr) {}
    lube::Id getId() const override { return lube::Id (1); }
    juce::String getLabel() const override { return "held"; }
    bool isColumnEditable (lube::Id) const override { return true; }
    const lube::Value& getValue (lube::Id column) const override
    {
        const auto found = values.find (column.get());
        return found != values.end() ? found->second : getEmptyValue();
    }
    bool storeValue (lube::Id column, const lube::Value& value) override
    {
        values[column.get()] = value;
        return true;
    }
    std::map<uint64_t, lube::Value> values;
};

/** The one value of a query on an open database as text, or "<failed: ...>". */
inline juce::String text (sqlite_wrapper::Database& db, const juce::String& sql)
{
    sqlite_wrapper::Statement s (db, "SELECT 0, (" + sql + ");");
    if (! db.prepare (s) || ! s.step() || ! s.hasRow())
        return "<failed: " + db.getLastError() + ">";
    return s.columnText();
}

/** The rows of the query as "a|b|c" texts (NULL for null), on its own connection. */
inline juce::StringArray query (const juce::File& file, const char* sql, bool readOnly = true)
{
    juce::StringArray out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE,
                         nullptr) == SQLITE_OK)
        sqlite3_exec (db, sql, [] (void* o, int n, char** v, char**)
                      {
                          juce::StringArray row;
                          for (int i = 0; i < n; ++i)
                              row.add (v[i] != nullptr ? v[i] : "NULL");
                          static_cast<juce::StringArray*> (o)->add (row.joinIntoString ("|"));
                          return 0;
                      }, &out, nullptr);
    sqlite3_close (db);
    return out;
}
}

#include <tracks/tracks_TrackStatusFactory.h>
#include <tracks/tracks_TrackStatusItem.h>
#include <tracks_db/tracks_db_TrackStatusItems.h>

namespace tracks_db::test
{
/** A status item that only carries its kind and parameter. */
class KindItem : public tracks::TrackStatusItem
{
public:
    explicit KindItem (int32_t kind) : TrackStatusItem (kind) {}
    KindItem* clone() const override { return new KindItem (*this); }
};

/** The task-running item (kind 3) and a deck item (kind 8), unless the
    factory holds them already. */
inline void registerTaskAndDeckItems()
{
    auto* factory = tracks::TrackStatusFactory::getInstance();
    if (factory == nullptr)
        return;
    if (! factory->isRegistered (TaskRunningTrackStatusItem::kind))
        factory->addItem (new TaskRunningTrackStatusItem());
    if (! factory->isRegistered (8))
        factory->addItem (new KindItem (8));
}
}
