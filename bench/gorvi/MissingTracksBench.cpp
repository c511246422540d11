// The missing tracks resolver's filter over the generated collection of
// 100,000 tracks. Goal: the filter's pass over the 100,000 rows under 10 ms
// with the missing tracks in folders (runs of 100 rows, one in ten missing);
// every other row missing is the worst case, measured beside it.

#include <gorvi/gorvi_MissingTracksEditor.h>
#include <gorvi/gorvi_Module.h>

#include <lube/lube_Library.h>
#include <stuff/stuff_ColumnKinds.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>

#include "BrowserBench.h"
#include "../stuff/GeneratedCollection.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
struct MarkedCollection
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("missing_tracks_bench", {});
    juce::File file = folder.getChildFile ("collection.tandrodb");
    core::Ref<tracks_db::Collection> collection;
    core::Ref<stuff::Rows> rows;

    MarkedCollection()
    {
        tandro::bench::initialiseBrowser();
        if (! tandro::bench::stuff_collection::writeCollectionFile (file))
            return;
        collection = tracks_db::Collection::create (file);
        rows = collection != nullptr ? collection->getMusicRows() : nullptr;
    }

    /** Marks the rows for which the rule holds, clears the others. */
    void mark (const std::function<bool (int64_t)>& missing)
    {
        for (int64_t i = 0; rows != nullptr && i < rows->getSize().get(); ++i)
            if (auto* track = dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (i)).get()))
                tracks_db::setMissing (*track, missing (i));
    }

    static MarkedCollection& get()
    {
        static auto* made = new MarkedCollection();
        return *made;
    }
};

void missingFilterPass (benchmark::State& state, bool everyOther)
{
    auto& made = MarkedCollection::get();
    if (made.rows == nullptr)
        return state.SkipWithError ("generation failed");
    if (everyOther)
        made.mark ([] (int64_t i) { return i % 2 == 0; });
    else
        made.mark ([] (int64_t i) { return (i / 100) % 10 == 0; });
    int64_t expected = 0;
    for (int64_t i = 0; i < made.rows->getSize().get(); ++i)
        expected += everyOther ? (i % 2 == 0) : ((i / 100) % 10 == 0);
    core::Ref<gorvi::MissingFilter> filter (new gorvi::MissingFilter());
    filter->rowsIn.setReference (made.rows.get());
    for (auto _ : state)
    {
        filter->invalidate();
        auto* out = filter->rowsOut.getPointer();
        if (out == nullptr || out->getSize().get() != expected)
            return state.SkipWithError ("wrong rows");
    }
    filter->rowsIn.setReference (nullptr);
    state.SetItemsProcessed (state.iterations() * made.rows->getSize().get());
}
BENCHMARK_CAPTURE (missingFilterPass, inFolders, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (missingFilterPass, everyOther, true)->Unit (benchmark::kMillisecond);
} // namespace
