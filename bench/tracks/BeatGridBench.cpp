// Speed of grid points, asked by the audio thread for quantised actions:
// a straight grid computes them arithmetically, a generic one by bisection
// of its beats. (That they never allocate is shown by the tracks tests.)

#include <tracks/tracks_BeatGrid.h>

#include <benchmark/benchmark.h>

namespace
{
/** Positions spread over ten minutes, walked round-robin. */
std::vector<double> positions()
{
    std::vector<double> p;
    for (int i = 0; i < 1024; ++i)
        p.push_back (37.0 + i * 586.3);
    return p;
}

void gridPoints (benchmark::State& state, const tracks::BeatGridBase& grid)
{
    const auto p = positions();
    const int resolution = (int) state.range (0);
    size_t i = 0;
    for (auto _ : state)
    {
        const double x = p[i++ & 1023];
        benchmark::DoNotOptimize (grid.getPreviousBeat (x, resolution, 0.0));
        benchmark::DoNotOptimize (grid.getNextBeat (x, resolution, 0.0));
    }
    state.SetItemsProcessed (state.iterations() * 2);
}

void straightGridPoints (benchmark::State& state)
{
    tracks::StraightBeatGrid grid (124.0, 83.0, 600000.0, 0.0);
    grid.setMasterDownBeatAt (83.0);
    gridPoints (state, grid);
}
BENCHMARK (straightGridPoints)->DenseRange (0, 6);

void genericGridPoints (benchmark::State& state)
{
    tracks::GenericBeatGrid grid (124.0, 600000.0, 0.0, 4);
    for (int i = 0; i < 2000; ++i)
        grid.addBeat (83.0 + i * (60000.0 / 124.0) + (i % 7) * 0.3, 0);
    grid.markMasterDownBeat (83.0, true);
    gridPoints (state, grid);
}
BENCHMARK (genericGridPoints)->DenseRange (0, 6);
}
