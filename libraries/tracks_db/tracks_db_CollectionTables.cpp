#include <tracks_db/tracks_db_CollectionTables.h>

#include <tracks/tracks_TrackProperties.h>

namespace tracks_db
{
namespace
{
using namespace sqlite_wrapper;
namespace p = tracks::property;

constexpr const char* cascade = "ON DELETE CASCADE";

juce::String nameOf (uint64_t property) { return tracks::getTrackPropertyName (property); }
}

DatabaseInfoTable::DatabaseInfoTable (Database& db, const juce::String& nameToUse) : Table (db, nameToUse)
{
    addColumn (textColumn, "version");
    addColumn (integerColumn, "creationTime");
    addColumn (integerColumn, "accessTime");
}

TrackListTable::TrackListTable (Database& db, const juce::String& nameToUse) : Table (db, nameToUse)
{
    addColumn (integerColumn, "folder");
    addColumn (integerColumn, "parentID");
    addColumn (textColumn, "name");
}

TrackListTracksTable::TrackListTracksTable (Database& db, const juce::String& nameToUse, const juce::String& listTableName)
    : Table (db, nameToUse), listTable (listTableName)
{
    addColumn (integerColumn, "trackID");
    addColumn (integerColumn, "playlistID");
    addColumn (integerColumn, nameOf (p::trackNo));
    addForeignKey ("trackID", musicTableName, "id", cascade);
    if (listTable.isNotEmpty())
        addForeignKey ("playlistID", listTable, "id", cascade);
}

bool TrackListTracksTable::createIndexes()
{
    return getDatabase().execute ("CREATE INDEX IF NOT EXISTS " + getName() + "ListIndex ON " + getName() + " (playlistID);");
}

SmartPlaylistTable::SmartPlaylistTable (Database& db, const juce::String& nameToUse) : TrackListTable (db, nameToUse)
{
    addColumn (blobColumn, "rules");
}

SampleBanksTable::SampleBanksTable (Database& db, const juce::String& nameToUse) : Table (db, nameToUse)
{
    addColumn (textColumn, "name");
}

SampleTracksTable::SampleTracksTable (Database& db, const juce::String& nameToUse, const juce::String& bankTableName)
    : Table (db, nameToUse)
{
    addColumn (integerColumn, "trackID");
    addColumn (integerColumn, "sampleBankID");
    addColumn (integerColumn, nameOf (p::padIndex));
    addColumn (integerColumn, nameOf (p::warpMode));
    addColumn (textColumn, nameOf (p::type));
    addColumn (textColumn, nameOf (p::instrument));
    addColumn (integerColumn, nameOf (p::rollingFrequency), "DEFAULT 11");
    addColumn (integerColumn, nameOf (p::playbackMode), "DEFAULT 0");
    addForeignKey ("trackID", musicTableName, "id", cascade);
    if (bankTableName.isNotEmpty())
        addForeignKey ("sampleBankID", bankTableName, "id", cascade);
    addConstraint ("CONSTRAINT uc_padIndex UNIQUE(sampleBankID, " + nameOf (p::padIndex) + ")");
}

HistoryTable::HistoryTable (Database& db, const juce::String& nameToUse) : TrackListTable (db, nameToUse)
{
    addColumn (textColumn, "creationTime");
}

HistoryTracksTable::HistoryTracksTable (Database& db, const juce::String& nameToUse)
    : TrackListTracksTable (db, nameToUse, "History")
{
    addColumn (integerColumn, nameOf (p::startTime));
    addColumn (integerColumn, nameOf (p::stopTime));
    addColumn (realColumn, nameOf (p::playDuration));
    addColumn (textColumn, nameOf (p::player));
    addColumn (textColumn, nameOf (p::mixMode));
}

AlbumsTable::AlbumsTable (Database& db, const juce::String& nameToUse) : Table (db, nameToUse)
{
    addColumn (textColumn, "title", "NOT NULL ON CONFLICT IGNORE COLLATE NOCASE");
    addColumn (textColumn, "artist", "NOT NULL ON CONFLICT IGNORE COLLATE NOCASE");
    addColumn (integerColumn, nameOf (p::artworkStatus));
    addColumn (blobColumn, nameOf (p::artwork));
    addColumn (integerColumn, nameOf (p::rating));
    addConstraint ("UNIQUE (title, artist) ON CONFLICT FAIL");
}

DocksTable::DocksTable (Database& db, const juce::String& nameToUse) : Table (db, nameToUse)
{
    addColumn (textColumn, "address", "UNIQUE");
    addColumn (integerColumn, "flags");
}

PrepareTracksTable::PrepareTracksTable (Database& db, const juce::String& nameToUse) : Table (db, nameToUse)
{
    addColumn (integerColumn, "trackID", "UNIQUE");
    addForeignKey ("trackID", musicTableName, "id", cascade);
}
}
