#pragma once

// The row lists of track repositories: the base with the track columns, the
// ordered list whose entries may repeat a track (positions 1 ... n in
// "trackNo"), and the set that holds each track at most once.

#include <tracks/tracks_Track.h>
#include <tracks/tracks_TrackListTrack.h>

#include <stuff/stuff_FilteredRows.h>
#include <stuff/stuff_NodeRows.h>

namespace tracks
{
/** "Tracks" / "Track", the track columns, insertions and removals allowed. */
class Tracks : public stuff::NodeRows
{
public:
    explicit Tracks (stuff::Node* node);
    ~Tracks() override;

    void getTypeNames (juce::String& plural, juce::String& singular) const override;
    /** The 41 track columns, each with its type's empty value; "artwork",
        "artworkStatus" and "dateModified" carry column flag 1. */
    void fillColumns (lube::Columns& columns) const override;
    bool canInsertRows() const override { return true; }
    bool canRemoveRows() const override { return true; }

    /** Whether a track of the file is in the list; false here. */
    virtual bool containsFile (const juce::String& path) const;

    /** The column ids of fillColumns, in order. */
    static const std::vector<uint64_t>& getColumnIds();
    /** The empty value of each column of fillColumns, in order. */
    static std::vector<std::pair<uint64_t, lube::Value>> makeColumnPrototypes();
};

/** A list that the list or set listens to for removed source tracks: the
    bottom list of a source view. */
stuff::NodeRows* notifyingRowsOf (stuff::Rows* rows);

/** A list over source tracks: it holds the source view, passes update
    brackets on to it and listens to the list below it for removed tracks. */
class SourcedTracks : public Tracks, public stuff::RowsListener
{
public:
    SourcedTracks (stuff::Node* node, stuff::FilteredRows* source);
    ~SourcedTracks() override;

    stuff::FilteredRows* getSource() const noexcept { return source.get(); }

    void beginUpdate() override;
    void endUpdate() override;
    void settleUpdate() override;

    /** Takes out the rows over the removed source tracks. */
    virtual void sourceRowsRemoved (const lube::IdSelection& ids) = 0;

    // stuff::RowsListener of the source
    void rowsChanged (stuff::Rows*) override {}
    void rowsRemoved (stuff::Rows*, const lube::IdSelection& ids) override { sourceRowsRemoved (ids); }

protected:
    core::Ref<stuff::FilteredRows> source;

private:
    stuff::NodeRows* notifying = nullptr;
};

/** The ordered entries of a list over source tracks. Entries are made and
    deleted in the store by the subclass; the list keeps positions 1 ... n
    without gaps. Listens to the source for removed tracks. */
class TrackListTracks : public SourcedTracks
{
public:
    using SourcedTracks::SourcedTracks;
    /** The source's columns, then "trackNo" (an integer). */
    void fillColumns (lube::Columns& columns) const override;
    lube::Id getOrderColumn() const override;

    /** A list track over the row's source track at the end (position n + 1). */
    stuff::RowsInsertResult insertAnyRow (const stuff::RowsNotification& notification) override;
    void beginRemove() override;
    void endRemove() override;
    /** A list track whose entry the subclass deleted; the renumbering then
        starts at its place at the latest. */
    bool removeAnyRow (stuff::Row* row) override;

    /** Positions from the start (0-based) to the end become start + 1 ...
        n, in the order of "trackNo"; rows before it are not written. */
    void renumber (lube::Index start);

    /** A new list track over the source at the position whose entry is
        stored, or null when the store refuses. */
    virtual TrackListTrack* createListTrack (Track* sourceTrack, int32_t position) = 0;
    /** True when the track's stored entry was deleted. */
    virtual bool removeListTrack (TrackListTrack* track) = 0;

    /** Removes every entry of the removed source tracks, renumbers, and tells
        the listeners. */
    void sourceRowsRemoved (const lube::IdSelection& ids) override;

private:
    /** Only meaningful inside a batch of removals. */
    lube::Index renumberStart { lube::Index (-1) };
    int removalDepth = 0;
};

class TrackSetTracks;

/** The row of a track in a set: its id is its own cell's, every value but
    the status is the source's, and stores go to the source. */
class TrackSetTrack : public Track, public stuff::RowListener
{
public:
    /** Takes the id cell (allocated by the creator) and a reference to the
        source, listens to it and starts with its status. */
    TrackSetTrack (stuff::Rows* rows, Track* sourceTrack, int32_t* idCell);
    ~TrackSetTrack() override;

    lube::Id getId() const override;
    juce::String getLabel() const override;
    bool isEditable() const override;
    bool isColumnEditable (lube::Id column) const override;
    const lube::Value& getValue (lube::Id column) const override;
    bool storeValue (lube::Id column, const lube::Value& value) override;

    stuff::Row* getSourceRow() override { return source.get(); }
    Track* getSourceTrack() override { return source.get(); }
    void setBeatGrid (const BeatGridBase&) override {}
    void setCueLoops (const CueLoops&) override {}
    void setArtwork (const lube::Value&, int) override {}

    void rowChanged (stuff::Row* row, lube::Id column, const lube::Value& value) override;

private:
    core::Ref<Track> source;
    std::unique_ptr<int32_t> id;
};

/** Each source track at most once; no order column. */
class TrackSetTracks : public SourcedTracks
{
public:
    using SourcedTracks::SourcedTracks;
    void fillColumns (lube::Columns& columns) const override;

    /** A track the set has (a row over the same source track) is accepted
        without change and without notification; the answer names that row. */
    stuff::RowsInsertResult insertAnyRow (const stuff::RowsNotification& notification) override;
    bool removeAnyRow (stuff::Row* row) override;

    virtual TrackSetTrack* createSetTrack (Track* sourceTrack) = 0;
    virtual bool removeSetTrack (TrackSetTrack* track) = 0;

    void sourceRowsRemoved (const lube::IdSelection& ids) override;
};
}
