// The row filter stages over the generated 100,000-track collection. Goals:
// a two-word spotlight search over six columns under 50 ms; a sort by one
// column under 30 ms and by two under 60 ms; a snapshot of the rows under
// 5 ms; three stacked filtered views reduced to one under 5 ms; the index
// of an id in a snapshot of all rows under 1 ms.

#include <stuff/stuff_CachedRows.h>
#include <stuff/stuff_RowFilterStages.h>
#include <stuff/stuff_RowsSortByColumnsFilter.h>

#include "GeneratedCollection.h"

#include <lube/objects/lube_PropertyNames.h>

#include <benchmark/benchmark.h>

namespace
{
namespace p = tracks::property;
using tandro::bench::stuff_collection::Generated;

stuff::Rows& rows()
{
    tracks::registerTrackPropertyNames();
    auto& g = Generated::get();
    if (! g.ok)
        std::abort();
    return *g.rows;
}

void spotlightTwoWords (benchmark::State& state)
{
    core::Ref<stuff::SpotlightFilter> search (new stuff::SpotlightFilter());
    search->rowsIn.setReference (&rows());
    search->searchColumns.setValue ({ "name", "artist", "album", "genre", "comments", "fullpath" });
    int64_t found = 0;
    for (auto _ : state)
    {
        search->searchText.setValue ("kalo mi");
        found = search->rowsOut.getPointer()->getSize().get();
        search->searchText.setValue ({});
        (void) search->rowsOut.getPointer();
    }
    state.counters["found"] = (double) found;
}
BENCHMARK (spotlightTwoWords)->Unit (benchmark::kMillisecond)->Iterations (10);

void sortByOneColumn (benchmark::State& state)
{
    stuff::RowOrder order;
    auto& all = rows(); // made before the clock runs
    for (auto _ : state)
        stuff::SortedRows::sortOrder (all, lube::Id (p::name), true, order);
}
BENCHMARK (sortByOneColumn)->Unit (benchmark::kMillisecond)->Iterations (10);

void sortByTwoColumns (benchmark::State& state)
{
    stuff::RowOrder order;
    const std::vector<lube::Id> columns { lube::Id (p::genre), lube::Id (p::name) };
    auto& all = rows();
    for (auto _ : state)
        stuff::RowsSortByColumnsFilter::sortOrder (all, columns, true, order);
}
BENCHMARK (sortByTwoColumns)->Unit (benchmark::kMillisecond)->Iterations (5);

void snapshot (benchmark::State& state)
{
    auto& all = rows();
    for (auto _ : state)
    {
        core::Ref<stuff::CachedRows> cached (new stuff::CachedRows (&all));
        benchmark::DoNotOptimize (cached->getSize());
    }
}
BENCHMARK (snapshot)->Unit (benchmark::kMillisecond)->Iterations (10);

void threeViewsReduced (benchmark::State& state)
{
    core::Ref<stuff::FilteredRows> view (new stuff::FilteredRows (&rows()));
    core::Ref<stuff::Rows> top = view;
    for (int level = 0; level < 3; ++level)
    {
        core::Ref<stuff::FilteredRows> next (new stuff::FilteredRows (top.get()));
        for (int64_t i = level; i < next->getFilter().getSize().get(); i += 7)
            next->getFilter().add (lube::Index (i));
        top = next;
    }
    core::Ref<stuff::FilteredRowsReducer> reducer (new stuff::FilteredRowsReducer());
    for (auto _ : state)
    {
        reducer->rowsIn.setReference (top.get());
        benchmark::DoNotOptimize (reducer->rowsOut.getPointer());
        reducer->rowsIn.setReference (nullptr);
        (void) reducer->rowsOut.getPointer();
    }
}
BENCHMARK (threeViewsReduced)->Unit (benchmark::kMillisecond)->Iterations (10);

void indexOfIdInASnapshot (benchmark::State& state)
{
    core::Ref<stuff::CachedRows> cached (new stuff::CachedRows (&rows()));
    const auto last = cached->getRow (cached->getSize().get() - 1)->getId();
    for (auto _ : state)
        benchmark::DoNotOptimize (cached->indexOfId (last));
}
BENCHMARK (indexOfIdInASnapshot)->Unit (benchmark::kMillisecond)->Iterations (20);
} // namespace
