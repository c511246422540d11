#pragma once

// The stored entry of a track in a list: which list, which track, where.

#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_Value.h>

namespace tracks
{
/** Owned by the list row that shows the entry. Every field is -1 until set.
    Kinds of list derive to keep more per entry. */
class TrackListTrackModel
{
public:
    TrackListTrackModel() = default;
    virtual ~TrackListTrackModel() = default;

    int32_t entryId = -1;
    int32_t listId = -1;
    /** The collection track's id. */
    int32_t trackId = -1;
    /** The entry's place in its list, the value of "trackNo". */
    lube::Value position { lube::Value::of<lube::Int32Type> (-1) };

    JUCE_DECLARE_NON_COPYABLE (TrackListTrackModel)
};
}
