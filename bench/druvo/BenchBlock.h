#pragma once

// The block the engine benchmarks render, and its period as a counter; the
// calling thread's CPU time for per-frame goals.

#include <benchmark/benchmark.h>

#include <ctime>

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

/** CPU time of the calling thread in milliseconds, so that a loaded
    machine's waits do not count as frame time. */
inline double threadMs() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}
}
