// The albums of a collection of 100,000 tracks in 8,000 albums. Goals: a
// synchronise under 300 ms (the table made from nothing, and one that finds
// it in step); the albums of all 100,000 rows, and the rows of ten chosen
// albums, each under 50 ms.

#include <tracks_db/tracks_db_Albums.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <tracks/tracks_TrackProperties.h>

#include "BenchCollection.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

namespace albumsBench
{
using namespace tracks_db;
namespace p = tracks::property;

constexpr int numTracks = 100000, numAlbums = 8000;

struct AlbumsCollection
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("albums_bench", {});
    juce::File file = folder.getChildFile ("main.tandrodb");
    core::Ref<Collection> collection;
    core::Ref<stuff::Rows> tracks;
    Albums* albums = nullptr;

    AlbumsCollection()
    {
        collection = bench::openNewCollection (file, numTracks, [] (int i)
        {
            PlainMusicTrack t;
            const int album = i % numAlbums;
            t.setMusicValue (p::name, MusicValue::ofText ("Song " + juce::String (i)));
            t.setMusicValue (p::album, MusicValue::ofText ("Album " + juce::String (album)));
            if (album % 10 != 0) // some albums without an album artist
                t.setMusicValue (p::albumArtist, MusicValue::ofText ("Artist " + juce::String (album % 997)));
            t.setMusicValue (p::fullpath, MusicValue::ofText ("/music/" + juce::String (i) + ".mp3"));
            return t;
        });
        tracks = collection != nullptr ? collection->getMusicRows() : nullptr;
        auto made = collection != nullptr ? collection->getAlbumsRows() : nullptr;
        albums = dynamic_cast<Albums*> (made.get());
        if (albums != nullptr)
            albums->synchronise();
    }

    bool ok() const { return albums != nullptr && tracks != nullptr && tracks->getSize().get() == numTracks; }

    static AlbumsCollection& get()
    {
        bench::keepFrameworkForTheRun();
        static auto* one = new AlbumsCollection();
        return *one;
    }
};

void synchroniseFromNothing (benchmark::State& state)
{
    auto& c = AlbumsCollection::get();
    if (! c.ok())
        return state.SkipWithError ("the collection could not be made");
    for (auto _ : state)
    {
        state.PauseTiming();
        c.albums->getDatabase().execute ("DELETE FROM Albums;");
        state.ResumeTiming();
        if (! c.albums->synchronise() || c.albums->getSize().get() != numAlbums)
            return state.SkipWithError ("synchronise failed");
    }
}
BENCHMARK (synchroniseFromNothing)->Unit (benchmark::kMillisecond)->Iterations (3);

void synchroniseInStep (benchmark::State& state)
{
    auto& c = AlbumsCollection::get();
    if (! c.ok())
        return state.SkipWithError ("the collection could not be made");
    for (auto _ : state)
        if (! c.albums->synchronise() || c.albums->getSize().get() != numAlbums)
            return state.SkipWithError ("synchronise failed");
}
BENCHMARK (synchroniseInStep)->Unit (benchmark::kMillisecond)->Iterations (5);

void albumsOfAllRows (benchmark::State& state)
{
    auto& c = AlbumsCollection::get();
    if (! c.ok())
        return state.SkipWithError ("the collection could not be made");
    core::Ref<DatabaseSelectAlbumsFilter> filter (new DatabaseSelectAlbumsFilter());
    stuff::RowsPort albumSource, trackSource;
    filter->albumRows.connect (&albumSource, false);
    filter->trackRows.connect (&trackSource, false);
    albumSource.setReference (c.albums);
    trackSource.setReference (c.tracks);
    filter->enabled.setValue (true);
    for (auto _ : state)
    {
        filter->invalidate();
        if (filter->albums.getValue().size() != numAlbums)
            return state.SkipWithError ("not every album was found");
    }
    state.SetItemsProcessed (state.iterations() * numTracks);
}
BENCHMARK (albumsOfAllRows)->Unit (benchmark::kMillisecond)->Iterations (5);

void rowsOfTenAlbums (benchmark::State& state)
{
    auto& c = AlbumsCollection::get();
    if (! c.ok())
        return state.SkipWithError ("the collection could not be made");
    lube::Values chosen;
    for (int i = 0; i < 10; ++i)
        if (auto* row = dynamic_cast<tracks::AlbumRow*> (c.albums->getRow (lube::Index (i * 700)).get()))
            chosen.add (lube::Value::of<tracks::AlbumType> (core::Ref<tracks::AlbumObject> (new tracks::AlbumObject (tracks::AlbumModelRef (&row->getModel())))));
    core::Ref<DatabaseFilterTracksByAlbums> filter (new DatabaseFilterTracksByAlbums());
    stuff::RowsPort trackSource;
    lube::ValuesPort selected;
    filter->trackRows.connect (&trackSource, false);
    filter->selectedAlbums.connect (&selected, false);
    trackSource.setReference (c.tracks);
    selected.setValue (chosen);
    filter->enabled.setValue (true);
    filter->allAlbums.setValue (false);
    for (auto _ : state)
    {
        filter->invalidate();
        if (filter->rowsOut.getReference()->getSize().get() < 10 * (numTracks / numAlbums))
            return state.SkipWithError ("the chosen albums' rows were not found");
    }
    state.SetItemsProcessed (state.iterations() * numTracks);
}
BENCHMARK (rowsOfTenAlbums)->Unit (benchmark::kMillisecond)->Iterations (5);
}
