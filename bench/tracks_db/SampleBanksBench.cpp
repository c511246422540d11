// A sample bank of 64 samples over a collection of 100,000 tracks. Goal:
// loading the bank (its stored entries read, each over its collection track,
// with its pad and sample settings) under 5 ms.

#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_SampleBanks.h>
#include <tracks_db/tracks_db_TrackLists.h>

#include <tracks/tracks_TrackProperties.h>

#include "BenchCollection.h"

#include <benchmark/benchmark.h>

namespace sampleBanksBench
{
using namespace tracks_db;
namespace p = tracks::property;

constexpr int numTracks = 100000, numSamples = 64;

struct BankCollection
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("banks_bench", {});
    juce::File file = folder.getChildFile ("main.tandrodb");
    core::Ref<Collection> collection;
    core::Ref<stuff::Rows> tracks;
    core::Ref<stuff::Node> banksNode;
    tracks::TrackListModelRef bank;

    BankCollection()
    {
        bench::keepFrameworkForTheRun();
        tracks::registerTrackPropertyNames();
        tracks::registerSampleTrackPropertyNames();
        collection = bench::openNewCollection (file, numTracks, [] (int i)
        {
            PlainMusicTrack t;
            t.setMusicValue (p::name, MusicValue::ofText ("Sample " + juce::String (i)));
            t.setMusicValue (p::fullpath, MusicValue::ofText ("/samples/" + juce::String (i) + ".wav"));
            t.setMusicValue (p::isSample, MusicValue::ofInteger (1));
            return t;
        });
        tracks = collection != nullptr ? collection->getMusicRows() : nullptr;
        banksNode = collection != nullptr ? collection->getRootNode()->findChild ("SampleBanks") : nullptr;
        auto* banks = tracks::trackListFolderModelOf (banksNode.get());
        bank = banks != nullptr ? banks->createChild ("Bench", false, {}) : nullptr;
        auto made = bank != nullptr ? bank->createRows (banksNode.get()) : nullptr;
        auto* rows = dynamic_cast<SampleTracks*> (made.get());
        if (rows == nullptr || tracks == nullptr)
        {
            bank = nullptr;
            return;
        }
        // Spread over the whole collection: the first eight take pads 1-8.
        rows->beginInsert();
        for (int i = 0; i < numSamples; ++i)
            rows->insertRow (tracks->getRow (lube::Index ((int64_t) i * (numTracks / numSamples))).get(), false);
        rows->endInsert();
    }

    ~BankCollection()
    {
        bank = nullptr;
        banksNode = nullptr;
        tracks = nullptr;
        collection = nullptr;
        folder.deleteRecursively();
    }

    bool ok() const { return bank != nullptr && tracks != nullptr && tracks->getSize().get() == numTracks; }
};

void loadSampleBank (benchmark::State& state)
{
    BankCollection open;
    if (! open.ok())
        return state.SkipWithError ("the collection did not open");
    for (auto _ : state)
    {
        auto rows = open.bank->createRows (open.banksNode.get());
        auto* samples = dynamic_cast<SampleTracks*> (rows.get());
        if (samples == nullptr || samples->getSize().get() != numSamples)
            return state.SkipWithError ("the bank did not load its 64 samples");
        if (samples->findByPadIndex (8) == nullptr)
            return state.SkipWithError ("pad 8 is not taken");
    }
    state.SetItemsProcessed (state.iterations() * numSamples);
}
BENCHMARK (loadSampleBank)->Unit (benchmark::kMillisecond)->Iterations (50);
} // namespace sampleBanksBench
