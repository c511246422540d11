#pragma once

// The block the engine benchmarks render, and its period as a counter.

#include <benchmark/benchmark.h>

namespace tandro::bench
{
constexpr int blockSize = 256;
constexpr double sampleRate = 44100.0;
constexpr double blockPeriodNs = blockSize / sampleRate * 1.0e9;

/** Counts iterations × period / 100 per second, inverted: the time of one
    block in percent of the block period. */
inline void reportPeriod (benchmark::State& state)
{
    state.counters["periodPercent"] = benchmark::Counter ((double) state.iterations() * blockPeriodNs * 1.0e-9 / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}
