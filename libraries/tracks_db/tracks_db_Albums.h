#pragma once

// The collection's albums: the records of the "Albums" table, the album rows
// kept in step with the tracks (an album is a pair of album title and album
// artist found in "Music"), and the dataflow stages that find the albums of
// some track rows and narrow track rows to the tracks of chosen albums.
//
// A track without an album artist counts as the album artist "" (the
// collection stores an empty text as NULL, which the Albums table would
// refuse): every statement here compares COALESCE(albumArtist, '').

#include <tracks_db/tracks_db_ArtworkRetrieval.h>
#include <tracks_db/tracks_db_SqliteTable.h>

#include <tracks/tracks_Albums.h>
#include <tracks/tracks_TracksFilterPipeline.h>

#include <lube/types/lube_ValuesPort.h>
#include <pipes/pipes_BoolPort.h>
#include <pipes/pipes_Filter.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_Output.h>
#include <stuff/stuff_RowsFilter.h>

#include <juce_events/juce_events.h>

#include <memory>

namespace tracks_db
{
class CollectionDatabase;

/** Reads one row of "Albums" into an album model (not owned): title (1),
    artist (2), cover state (3) and rating (5, NULL reads 0). The cover (4) is
    left to the album cover cache. Albums are never written whole: bind
    answers false. */
class AlbumRecord : public sqlite_wrapper::Record
{
public:
    explicit AlbumRecord (tracks::AlbumModel& modelToUse) : model (modelToUse) {}
    int64_t getId() const override { return (int64_t) model.id.get(); }
    void setId (int32_t id) override { model.id = lube::Id ((uint64_t) (int64_t) id); }
    bool bind (sqlite_wrapper::Statement&) override { return false; }
    bool read (sqlite_wrapper::Statement& statement) override;

private:
    tracks::AlbumModel& model;
};

/** Writes one column of an album's row: rating (8) as an integer, the cover
    (27) as PNG (NULL without a picture) or the cover state (28) as an
    integer. Any other property binds nothing and answers false. */
class AlbumUpdateRecord : public sqlite_wrapper::UpdateRecord
{
public:
    AlbumUpdateRecord (tracks::AlbumModel& modelToUse, uint64_t propertyToUse);
    int64_t getId() const override { return (int64_t) model.id.get(); }
    juce::String getColumnName() const override { return column; }
    bool bind (sqlite_wrapper::Statement& statement) override;

private:
    tracks::AlbumModel& model;
    uint64_t property;
    juce::String column;
};

/** The statements that bring "Albums" in step with "Music": every pair of a
    title and album artist gets a row, rows no track names go. */
juce::String insertMissingAlbumsSql();
/** An album without a cover yet takes the stored picture of one of its tracks. */
juce::String copyTrackCoversSql();
juce::String deleteUnusedAlbumsSql();

/** The rows of the "Albums" node: read from the table and kept in step with
    the collection's tracks. Rows added or removed, or a change of a track's
    album (4) or album artist (29), ask for one synchronise on the message
    thread (requests meanwhile join it). */
class Albums : public tracks::AlbumRows, private juce::AsyncUpdater
{
public:
    /** Reads the table, then hears the track rows (held until destruction);
        one synchronise follows on the message loop. */
    Albums (stuff::Node* node, stuff::Rows* trackRows, std::shared_ptr<CollectionDatabase> database);
    ~Albums() override;

    /** Reads "Albums" into the rows; an album already shown keeps its row
        object. False, with the rows as they were, when the query fails. */
    bool reload();
    /** Brings the table in step with the tracks in one exclusive transaction,
        reloads and tells the listeners. Pending track edits are written
        first, so that the table sees them. */
    bool synchronise();
    /** Whether a synchronise is waiting for the message loop. */
    bool isSynchronisePending() const { return isUpdatePending(); }

    /** The row's cover (27) and then its state (28) go into the table. */
    void artworkChanged (tracks::AlbumRow* row);
    /** The row's rating (8) goes into the table. */
    void ratingChanged (tracks::AlbumRow* row);

    void storeArtwork (tracks::AlbumRow* row) override { artworkChanged (row); }
    void storeRating (tracks::AlbumRow* row) override { ratingChanged (row); }

    CollectionDatabase& getDatabase() const noexcept { return *database; }

private:
    /** What the albums hear of the track rows. */
    struct TracksListener : public stuff::RowsListener
    {
        explicit TracksListener (Albums& a) : albums (a) {}
        void rowsChanged (stuff::Rows*) override {}
        void rowsRemoved (stuff::Rows*, const lube::IdSelection& ids) override;
        void rowsAdded (stuff::Rows*, const lube::IdSelection& ids) override;
        void rowChanged (stuff::Rows*, stuff::Row*, lube::Id column) override;
        Albums& albums;
    };

    void handleAsyncUpdate() override { synchronise(); }
    void writeColumn (tracks::AlbumRow* row, uint64_t property);

    std::shared_ptr<CollectionDatabase> database;
    core::Ref<stuff::Rows> watched;
    core::Ref<stuff::NodeRows> heard;
    TracksListener tracksListener { *this };
};

/** The albums present in some track rows, as album values (the album object
    of each row), in title then artist order. Nothing is asked of the
    database while switched off or without rows. */
class DatabaseSelectAlbumsFilter : public pipes::Filter
{
public:
    DatabaseSelectAlbumsFilter();
    juce::String getFilterName() const override { return "DatabaseSelectAlbumsFilter"; }
    void process() override;

    pipes::Input<pipes::BoolPort> enabled { *this };
    pipes::Input<stuff::RowsPort> albumRows { *this };
    pipes::Input<stuff::RowsPort> trackRows { *this };
    pipes::Output<lube::ValuesPort> albums { *this };
};

/** The track rows of the chosen albums, in the rows' own order. Switched
    off, or with all albums chosen, the rows themselves pass. The temporary
    table stays, empty, for the connection's life. */
class DatabaseFilterTracksByAlbums : public pipes::Filter
{
public:
    DatabaseFilterTracksByAlbums();
    juce::String getFilterName() const override { return "DatabaseFilterTracksByAlbums"; }
    void process() override;

    pipes::Input<pipes::BoolPort> enabled { *this };
    pipes::Input<pipes::BoolPort> allAlbums { *this };
    pipes::Input<stuff::RowsPort> trackRows { *this };
    pipes::Input<lube::ValuesPort> selectedAlbums { *this };
    pipes::Output<stuff::RowsPort> rowsOut { *this };
};

/** The album stage of the collection's track lists: the albums of the
    shown rows (for the album browser) and the rows of the albums chosen
    there. */
class AlbumFilterPipeline : public tracks::AlbumFilterPipeline
{
public:
    AlbumFilterPipeline();
    ~AlbumFilterPipeline() override;

    void connectAlbumStages() override;
    /** The albums found in the rows: the album browser's list. */
    lube::ValuesPort* getAlbumsPort() override { return &selectAlbums->albums; }

    DatabaseSelectAlbumsFilter& getSelectFilter() noexcept { return *selectAlbums; }
    DatabaseFilterTracksByAlbums& getTracksFilter() noexcept { return *byAlbums; }

private:
    core::Ref<DatabaseSelectAlbumsFilter> selectAlbums { new DatabaseSelectAlbumsFilter() };
    core::Ref<DatabaseFilterTracksByAlbums> byAlbums { new DatabaseFilterTracksByAlbums() };
};

/** The album rows that hold at least one of the selected tracks, in the
    album rows' order; all album rows while switched off or with no track
    selected. */
class SelectAlbumFilter : public pipes::Filter
{
public:
    SelectAlbumFilter();
    juce::String getFilterName() const override { return "SelectAlbumFilter"; }
    void process() override;

    pipes::Input<pipes::BoolPort> enabled;
    pipes::Input<stuff::RowsPort> albums { *this };
    pipes::Input<stuff::RowsPort> tracks { *this };
    pipes::Output<stuff::RowsPort> result { *this };
};
}
