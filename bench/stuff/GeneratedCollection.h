#pragma once

// The generated collection of the stuff benchmarks: 100,000 tracks in a real
// "main.tandrodb" (fixed seed; 9,000 artists, 15,000 albums, 40 genres),
// made once per program.

#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_TracksTable.h>

#include <tracks/tracks_TrackProperties.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <random>

namespace tandro::bench::stuff_collection
{
using namespace tracks_db;
namespace p = tracks::property;

constexpr int numTracks = 100000;

inline juce::String word (std::mt19937& random)
{
    static const char* syllables[] = { "ka", "lo", "mi", "ne", "ra", "su", "to", "vi", "da", "an", "el", "or", "un", "be", "fa" };
    juce::String w;
    const auto n = 1 + random() % 3;
    for (unsigned i = 0; i < n; ++i)
        w << syllables[random() % 15];
    return w.substring (0, 1).toUpperCase() + w.substring (1);
}

/** The name of artist n: a word of its own (seeded by n) and the number. */
inline juce::String artistName (int n)
{
    std::mt19937 own ((unsigned) n);
    return "Artist " + word (own) + " " + juce::String (n);
}

/** Writes the 100,000 tracks into a new collection file (fixed seed). */
inline bool writeCollectionFile (const juce::File& file)
{
    std::mt19937 random (38);
    CollectionDatabase db;
    bool isNew = false;
    if (! openCollectionDatabase (db, file, isNew) || ! db.beginTransaction (true))
        return false;
    for (int i = 0; i < numTracks; ++i)
    {
        PlainMusicTrack t;
        t.setMusicValue (p::name, MusicValue::ofText (word (random) + " " + word (random) + " " + word (random)));
        // The artist's word is drawn as before (the other columns keep their
        // texts) but the name comes from the artist's number alone, so that
        // the collection holds 9,000 artists, not one per track.
        word (random);
        t.setMusicValue (p::artist, MusicValue::ofText (artistName ((int) (random() % 9000))));
        t.setMusicValue (p::album, MusicValue::ofText ("Album " + juce::String ((int) (random() % 15000))));
        t.setMusicValue (p::genre, MusicValue::ofText ("Genre " + juce::String ((int) (random() % 40))));
        t.setMusicValue (p::fullpath, MusicValue::ofText ("/music/" + juce::String (i) + ".mp3"));
        TracksRecord record (t);
        if (! db.getTracksTable().insert (record))
            return false;
    }
    return db.commit();
}

struct Generated
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("track_table_bench", {});
    juce::File file = folder.getChildFile ("main.tandrodb");
    core::Ref<Collection> collection;
    core::Ref<stuff::Rows> rows;
    bool ok = false;

    Generated()
    {
        static auto* gui = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (gui);
        // The desktop exists before the collection, as in the application:
        // making it starts a helper process, after which every page the
        // process writes first takes a copy-on-write fault.
        juce::Desktop::getInstance();
        tracks_db::initialise();
        if (! writeCollectionFile (file))
            return;
        collection = Collection::create (file);
        rows = collection != nullptr ? collection->getMusicRows() : nullptr;
        ok = rows != nullptr && rows->getSize().get() == numTracks;
    }

    static Generated& get()
    {
        static auto* generated = new Generated();
        return *generated;
    }
};
}
