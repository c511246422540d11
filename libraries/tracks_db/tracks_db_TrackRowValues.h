#pragma once

// The Music table's view of a track row: the row's values by property id,
// converted between the row's value objects and the stored forms.

#include <tracks_db/tracks_db_TracksTable.h>

#include <tracks/tracks_Track.h>

namespace tracks_db
{
/** Reads and writes the values of a tracks::Track. The row id lives here
    (the collection's own track keeps it itself); values read from a row are
    set through the row's setValue, so its listeners hear of each. */
class TrackRowValues : public MusicTrack
{
public:
    explicit TrackRowValues (tracks::Track& trackToUse, int64_t rowIdToUse = 0) : track (trackToUse), rowId (rowIdToUse) {}

    int64_t getRowId() const override { return rowId; }
    void setRowId (int64_t id) override { rowId = id; }
    bool getMusicValue (uint64_t property, MusicValue& value) const override;
    void setMusicValue (uint64_t property, MusicValue value) override;

    /** The value a row holds for a stored value of the property. */
    static lube::Value toValue (uint64_t property, const MusicValue& value);
    /** The stored value of a row's value; false for a void value or one the
        property cannot store. */
    static bool fromValue (uint64_t property, const lube::Value& source, MusicValue& value);

private:
    tracks::Track& track;
    int64_t rowId;
};
}
