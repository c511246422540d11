// Selection algebra and text forms over large selections.

#include <lube/selections/lube_IdSelection.h>
#include <lube/selections/lube_IndexSelection.h>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
lube::IndexSelection makeScattered (int64_t rows, int runs, unsigned seed)
{
    std::mt19937_64 random (seed);
    std::uniform_int_distribution<int64_t> row (0, rows - 1);
    lube::IndexSelection s { lube::Index (rows) };
    for (int i = 0; i < runs; ++i)
    {
        const auto first = row (random);
        s.addRange (lube::Index (first), lube::Index (first + (int64_t) (random() % 8)));
    }
    return s;
}

void indexUnion (benchmark::State& state)
{
    const auto a = makeScattered (1000000, (int) state.range (0), 1);
    const auto b = makeScattered (1000000, (int) state.range (0), 2);
    for (auto _ : state)
    {
        lube::IndexSelection u (a);
        u.addAll (b);
        benchmark::DoNotOptimize (u.getNumRanges());
    }
}
BENCHMARK (indexUnion)->Arg (100)->Arg (10000);

void indexIntersectAndInvert (benchmark::State& state)
{
    const auto a = makeScattered (1000000, (int) state.range (0), 3);
    const auto b = makeScattered (1000000, (int) state.range (0), 4);
    for (auto _ : state)
    {
        lube::IndexSelection n (a);
        n.intersect (b);
        n.invert();
        benchmark::DoNotOptimize (n.getNumRanges());
    }
}
BENCHMARK (indexIntersectAndInvert)->Arg (100)->Arg (10000);

void indexAddOneByOne (benchmark::State& state)
{
    for (auto _ : state)
    {
        lube::IndexSelection s { lube::Index (state.range (0)) };
        for (int64_t i = 0; i < state.range (0); i += 2)
            s.add (lube::Index (i));
        benchmark::DoNotOptimize (s.getNumRanges());
    }
}
BENCHMARK (indexAddOneByOne)->Arg (1000)->Arg (20000);

void indexTextRoundTrip (benchmark::State& state)
{
    const auto s = makeScattered (1000000, (int) state.range (0), 5);
    for (auto _ : state)
    {
        lube::IndexSelection back;
        benchmark::DoNotOptimize (back.parseText (s.serialize()));
    }
}
BENCHMARK (indexTextRoundTrip)->Arg (100)->Arg (5000);

void idTextRoundTrip (benchmark::State& state)
{
    lube::IdSelection s;
    std::mt19937_64 random (6);
    for (int i = 0; i < state.range (0); ++i)
        s.add (random());
    for (auto _ : state)
    {
        lube::IdSelection back;
        benchmark::DoNotOptimize (back.parseText (s.serialize()));
    }
}
BENCHMARK (idTextRoundTrip)->Arg (100)->Arg (5000);

void idWalkByPosition (benchmark::State& state)
{
    lube::IdSelection s;
    for (int i = 0; i < state.range (0); ++i)
        s.add ((uint64_t) i * 2654435761u);
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (int i = 0; i < s.getNumIds(); ++i)
            sum += s.getId (i).get();
        benchmark::DoNotOptimize (sum);
    }
}
BENCHMARK (idWalkByPosition)->Arg (10000);
}

namespace
{
void indexSerialize (benchmark::State& state)
{
    const auto s = makeScattered (1000000, (int) state.range (0), 7);
    for (auto _ : state)
        benchmark::DoNotOptimize (s.serialize());
}
BENCHMARK (indexSerialize)->Arg (100)->Arg (5000);

void idSerialize (benchmark::State& state)
{
    lube::IdSelection s;
    std::mt19937_64 random (8);
    for (int i = 0; i < state.range (0); ++i)
        s.add (random());
    for (auto _ : state)
        benchmark::DoNotOptimize (s.serialize());
}
BENCHMARK (idSerialize)->Arg (100)->Arg (5000);
}
