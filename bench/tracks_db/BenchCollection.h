#pragma once

// What the collection benchmarks share: a collection file written at once
// and opened, and the framework started once for the whole run.

#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <juce_events/juce_events.h>

#include <functional>

namespace tracks_db::bench
{
/** A new collection file of the tracks the function makes, in one transaction. */
inline bool writeCollectionFile (const juce::File& file, int numTracks, const std::function<PlainMusicTrack (int)>& makeTrack)
{
    CollectionDatabase db;
    bool isNew = false;
    if (! openCollectionDatabase (db, file, isNew) || ! db.beginTransaction (true))
        return false;
    for (int i = 0; i < numTracks; ++i)
    {
        auto track = makeTrack (i);
        TracksRecord record (track);
        if (! db.getTracksTable().insert (record))
            return false;
    }
    const bool written = db.commit();
    db.close();
    return written;
}

/** A collection opened on a new file of the tracks the function makes; none
    when the file cannot be written. */
inline core::Ref<Collection> openNewCollection (const juce::File& file, int numTracks, const std::function<PlainMusicTrack (int)>& makeTrack)
{
    if (! writeCollectionFile (file, numTracks, makeTrack))
        return nullptr;
    tracks_db::initialise();
    return Collection::create (file);
}

/** Starts the framework on first use and keeps it to the end of the
    process: it is not torn down under the benchmark library's own exit. */
inline void keepFrameworkForTheRun()
{
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (gui);
}
} // namespace tracks_db::bench
