// The collection browser panel over a generated collection of 100,000
// tracks (fixed seed). Goal: from the open collection set into the
// collection port to the first page of the "Music" rows painted, under
// 100 ms. The panel is on the desktop (run under a display, e.g. Xvfb).

#include <gorvi/gorvi_CollectionComponent.h>
#include <gorvi/gorvi_Module.h>

#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/deck/druvo_DeckAccess.h>
#include <lube/lube_Library.h>
#include <stuff/stuff_ColumnKinds.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_TracksTable.h>

#include "BrowserBench.h"
#include "../stuff/GeneratedCollection.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
using namespace tracks_db;
namespace p = tracks::property;
using tandro::bench::stuff_collection::numTracks;

struct PanelCollection
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("collection_panel_bench", {});
    juce::File file = folder.getChildFile ("collection.tandrodb");
    core::Ref<Collection> collection;
    bool ok = false;

    PanelCollection()
    {
        tandro::bench::initialiseBrowser();
        if (! tandro::bench::stuff_collection::writeCollectionFile (file))
            return;
        collection = Collection::create (file);
        ok = collection != nullptr && collection->getMusicRows() != nullptr;
    }

    static PanelCollection& get()
    {
        static auto* made = new PanelCollection();
        return *made;
    }
};

// Decks that load nothing: the bench times the panel's showing only.
struct NoDecks final : druvo::DeckAccess
{
    bool loadSelection (const stuff::Uri&, int, const druvo::DeckLoadOptions&) override { return false; }
    bool isLoadedInBusyDeck (stuff::Rows&) override { return false; }
};

void collectionSetToMusicRowsPainted (benchmark::State& state)
{
    auto& made = PanelCollection::get();
    if (! made.ok)
        return state.SkipWithError ("generation failed");
    NoDecks decks;
    gorvi::CollectionComponent panel (decks);
    panel.setSize (1200, 700);
    panel.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    panel.setVisible (true);
    panel.collectionInput.connect (&druvo::getCollectionPort(), false);
    juce::Image image (juce::Image::ARGB, 1200, 700, true);
    const auto musicShown = [&panel]
    {
        return panel.getCollection() != nullptr
               && panel.getRepositoryEditor().getContentEditor() == &panel.getTrackListEditor()
               && panel.getTrackListEditor().getTable().getNumRows() == numTracks;
    };
    for (auto _ : state)
    {
        druvo::getCollectionPort().setReference (made.collection);
        if (! tandro::bench::runLoopUntil (musicShown))
            return state.SkipWithError ("the music rows were not shown");
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);

        state.PauseTiming();
        druvo::getCollectionPort().clear();
        tandro::bench::runLoopUntil ([&panel] { return panel.getCollection() == nullptr; });
        state.ResumeTiming();
    }
    panel.collectionInput.disconnect();
}
BENCHMARK (collectionSetToMusicRowsPainted)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
