#pragma once

// The row of a track inside an ordered track list (playlist, history,
// autoplay, sample bank ...): it shows a source track and adds its place in
// the list, "trackNo". Everything else is read from and written to the source.

#include <tracks/tracks_Track.h>
#include <tracks/tracks_TrackListTrackModel.h>

#include <memory>

namespace tracks
{
class TrackListTrack : public Track, public stuff::RowListener
{
public:
    /** Keeps a reference to the source, owns the entry, listens to the
        source and starts with the source's status. */
    TrackListTrack (stuff::Rows* owner, Track* source, std::unique_ptr<TrackListTrackModel> entry);
    ~TrackListTrack() override;

    /** Called after "trackNo" changed; nothing in the base. */
    virtual void positionChanged (int32_t newPosition);

    /** The entry id. */
    lube::Id getId() const override;
    juce::String getLabel() const override;
    /** Never "trackNo"; otherwise what the source says. */
    bool isColumnEditable (lube::Id column) const override;
    /** The status: this row's own; "trackNo": the entry's position; ids
        outside the track vocabulary: void; others: the source's. */
    const lube::Value& getValue (lube::Id column) const override;
    /** "trackNo": a new whole number within 32 bits moves the entry (and
        calls positionChanged); the current one is accepted unchanged; a value
        that is no such number is refused. Others go to the source through
        its notifying setValue. */
    bool storeValue (lube::Id column, const lube::Value& value) override;

    stuff::Row* getSourceRow() override { return source.get(); }
    Track* getSourceTrack() override { return source.get(); }
    /** Shows another track from now on (listening to it instead; the status
        follows it). Null is refused. */
    void setSourceTrack (Track* newSource);

    int32_t getPositionValue() const;
    TrackListTrackModel& getEntry() noexcept { return *entry; }
    const TrackListTrackModel& getEntry() const noexcept { return *entry; }

    // stuff::RowListener of the source: the status is merged into this row's
    // own; any other change is passed on as this row's.
    void rowChanged (stuff::Row* row, lube::Id column, const lube::Value& value) override;

    const juce::String& getClassName() const override;

private:
    core::Ref<Track> source;
    std::unique_ptr<TrackListTrackModel> entry;
};
}
