// The additional relocations over 20,000 missing tracks of a collection,
// their locations those of a Windows library: "Yes" after one track was
// relocated. Goal: under 2 s, whether every track's file is found in the
// new folder (each candidate judged by the collection's door, each track
// given its file) or none is. Run under a display (Xvfb): the step shows its
// progress window.

#include "BenchCollection.h"

#include <tracks_db/tracks_db_MissingTracks.h>

#include <tracks/tracks_TrackProperties.h>

#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>

#include "../BareDisplay.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace tracks_db;
namespace p = tracks::property;

constexpr int numMissing = 20000;

juce::String nameOf (int i) { return "Artist " + juce::String (i % 200) + "/t" + juce::String (i) + ".wav"; }

struct RelocationWorld
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("relocation_bench", {});
    core::Ref<Collection> collection;

    RelocationWorld()
    {
        bench::keepFrameworkForTheRun();
        tandro::bench::ignoreXErrorsOfBareServer();
        tracks::registerTrackPropertyNames();
        // Two copies of the library's folder here, the tracks moved from one to the other in turn.
        for (auto* copy : { "One", "Two" })
            for (int i = 0; i < numMissing; ++i)
            {
                const auto file = folder.getChildFile (copy).getChildFile ("Set/A").getChildFile (nameOf (i));
                if (i % 200 == 0 || ! file.getParentDirectory().isDirectory())
                    file.getParentDirectory().createDirectory();
                file.replaceWithText ("sound");
            }
        folder.getChildFile ("Empty/Set/A").createDirectory();
        collection = bench::openNewCollection (folder.getChildFile ("main.tandrodb"), numMissing,
                                               [] (int i)
                                               {
                                                   PlainMusicTrack t;
                                                   t.setMusicValue (p::name, MusicValue::ofText ("Track " + juce::String (i)));
                                                   t.setMusicValue (p::fullpath, MusicValue::ofText ("C:/Music/Set/A/" + nameOf (i)));
                                                   t.setMusicValue (p::fileName, MusicValue::ofText ("t" + juce::String (i) + ".wav"));
                                                   return t;
                                               });
    }
    ~RelocationWorld()
    {
        if (collection != nullptr)
            collection->close();
        collection = nullptr;
        folder.deleteRecursively();
    }
    stuff::Uri allRows() const
    {
        return stuff::makeAllRowsUri (stuff::RepositoryRegistry::getNode (collection->getMusicUri())->getUri());
    }
};

void additionalRelocations (benchmark::State& state)
{
    const bool found = state.range (0) != 0;
    RelocationWorld world;
    if (world.collection == nullptr)
        return state.SkipWithError ("no collection");
    const auto rows = world.allRows();
    juce::String from ("C:/Music/Set/A");
    bool toOne = true;
    for (auto _ : state)
    {
        const auto to = world.folder.getChildFile (found ? (toOne ? "One/Set/A" : "Two/Set/A") : "Empty/Set/A");
        const int moved = attemptAdditionalRelocations (rows, from, to);
        if (moved != (found ? numMissing : 0))
            return state.SkipWithError (("relocated " + juce::String (moved)).toRawUTF8());
        if (found)
        {
            from = to.getFullPathName();
            toOne = ! toOne;
        }
    }
    state.SetItemsProcessed (state.iterations() * numMissing);
}
BENCHMARK (additionalRelocations)->ArgName ("found")->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
} // namespace
