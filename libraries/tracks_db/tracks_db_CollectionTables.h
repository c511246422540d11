#pragma once

// The tables of the collection file besides "Music": their columns and
// constraints. The list models that fill them live with their lists.

#include <tracks_db/tracks_db_SqliteTable.h>

namespace tracks_db
{
/** "DBInfo": one row (id 0) with the creating program's version, the
    creation time and the time of the last opening (ms since 1970). */
class DatabaseInfoTable : public sqlite_wrapper::Table
{
public:
    DatabaseInfoTable (sqlite_wrapper::Database& database, const juce::String& name = "DBInfo");
};

/** A tree of named lists: "folder" (1 for a folder), "parentID", "name".
    "Playlists"; the base of the smart-playlist and history tables. */
class TrackListTable : public sqlite_wrapper::Table
{
public:
    TrackListTable (sqlite_wrapper::Database& database, const juce::String& name);
};

/** List-to-track links with a position: "trackID" (cascading from "Music"),
    "playlistID" (cascading from the list table when one is named), "trackNo". */
class TrackListTracksTable : public sqlite_wrapper::Table
{
public:
    TrackListTracksTable (sqlite_wrapper::Database& database, const juce::String& name,
                          const juce::String& listTableName);

    const juce::String& getListTableName() const noexcept { return listTable; }
    /** The index of "playlistID" when the file lacks it: a list's entries
        are read through it, and a deleted list's entries found by it (the
        cascade would read the whole table for every list). False when it
        cannot be made. (The schema then still fits the file's first page,
        which a collection cut short keeps.) */
    bool createIndexes();

private:
    juce::String listTable;
};

/** "SmartPlaylists": the list tree plus the "rules" blob. */
class SmartPlaylistTable : public TrackListTable
{
public:
    SmartPlaylistTable (sqlite_wrapper::Database& database, const juce::String& name = "SmartPlaylists");
};

/** "SampleBanks": a flat list of named banks. */
class SampleBanksTable : public sqlite_wrapper::Table
{
public:
    SampleBanksTable (sqlite_wrapper::Database& database, const juce::String& name = "SampleBanks");
};

/** "SampleTracks": the pads of the banks; one track per pad of a bank. */
class SampleTracksTable : public sqlite_wrapper::Table
{
public:
    SampleTracksTable (sqlite_wrapper::Database& database, const juce::String& name = "SampleTracks",
                       const juce::String& bankTableName = {});
};

/** "History": the list tree plus "creationTime". */
class HistoryTable : public TrackListTable
{
public:
    HistoryTable (sqlite_wrapper::Database& database, const juce::String& name = "History");
};

/** "HistoryTracks": links into "History" plus the play details. */
class HistoryTracksTable : public TrackListTracksTable
{
public:
    HistoryTracksTable (sqlite_wrapper::Database& database, const juce::String& name = "HistoryTracks");
};

/** "Albums": unique (title, artist), cover and rating. */
class AlbumsTable : public sqlite_wrapper::Table
{
public:
    AlbumsTable (sqlite_wrapper::Database& database, const juce::String& name = "Albums");
};

/** "Docks": docked browser places by address. */
class DocksTable : public sqlite_wrapper::Table
{
public:
    DocksTable (sqlite_wrapper::Database& database, const juce::String& name = "Docks");
};

/** "PrepareTracks": each track at most once. */
class PrepareTracksTable : public sqlite_wrapper::Table
{
public:
    PrepareTracksTable (sqlite_wrapper::Database& database, const juce::String& name = "PrepareTracks");
};

/** The name of the tracks table the link tables reference. */
inline constexpr const char* musicTableName = "Music";
}
