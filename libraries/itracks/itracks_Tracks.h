#pragma once

// The rows of the iTunes nodes: read-only track rows over the models read
// from the library file. "Music" holds one row per track; a playlist one row
// per item, numbered from 1 in "trackNo".

#include <itracks/itracks_Library.h>

#include <tracks/tracks_Tracks.h>

namespace itracks
{
class ITunesCollectionTrack : public tracks::Track
{
public:
    ITunesCollectionTrack (stuff::Rows* owner, ITunesTrackModel* model);
    ~ITunesCollectionTrack() override;

    ITunesTrackModel& getModel() const noexcept { return *model; }

    /** The model's persistent id. */
    lube::Id getId() const override { return lube::Id ((uint64_t) model->persistentId); }
    juce::String getLabel() const override;
    bool isEditable() const override { return false; }
    bool isColumnEditable (lube::Id) const override { return false; }
    const lube::Value& getValue (lube::Id column) const override;
    /** iTunes owns these values: every store is refused. */
    bool storeValue (lube::Id, const lube::Value&) override { return false; }
    void setBeatGrid (const tracks::BeatGridBase&) override {}
    void setCueLoops (const tracks::CueLoops&) override {}
    void setArtwork (const lube::Value& artwork, int artworkStatus) override;
    /** Read from the audio file on demand, fitted to 100 x 100. */
    void loadArtwork (lube::Value& artwork) override;

    /** "playing" set on the row shows the playing mark; removed, hides it. */
    void propertyChanged (lube::DynamicPropertyContainer*, const juce::String& name) override;
    void propertyRemoved (lube::DynamicPropertyContainer*, const juce::String& name) override;

private:
    core::Ref<ITunesTrackModel> model;
    lube::Value artwork;
};

class ITunesPlaylistTrack : public ITunesCollectionTrack
{
public:
    ITunesPlaylistTrack (stuff::Rows* owner, int64_t rowId, ITunesTrackModel* model, int64_t position);

    lube::Id getId() const override { return lube::Id ((uint64_t) rowId); }
    const lube::Value& getValue (lube::Id column) const override;

private:
    const int64_t rowId;
    const lube::Value position;
};

/** The rows of "Music". */
class ITunesCollectionTracks : public tracks::Tracks
{
public:
    using tracks::Tracks::Tracks;

    void fillColumns (lube::Columns& columns) const override;
    bool canInsertRows() const override { return false; }
    bool canRemoveRows() const override { return false; }
    bool containsFile (const juce::String& path) const override;

    /** Appends a row for the model; nobody is told. */
    void addTrack (ITunesTrackModel* model);
};

/** The rows of one playlist: one per item, ids from the playlist id + 1. */
class ITunesPlaylistTracks : public ITunesCollectionTracks
{
public:
    ITunesPlaylistTracks (stuff::Node* node, ITunesPlaylistModel* playlist);

    void fillColumns (lube::Columns& columns) const override;
    lube::Id getOrderColumn() const override;

    /** Appends one row per item of the playlist; nobody is told. */
    void fill();

private:
    ITunesPlaylistModel* const playlist;
};
} // namespace itracks
