// Speed of the track model's cue records: packing and unpacking a full set.

#include <tracks/tracks_CueLoops.h>

#include <benchmark/benchmark.h>

namespace
{
tracks::CueLoops fullSet()
{
    tracks::CueLoops set;
    for (int i = 0; i < tracks::CueLoops::numSlots; ++i)
    {
        set.setCueLoop (i, i * 1000.25, i % 2 == 0 ? i * 1000.25 : i * 1000.25 + 480.0);
        set.setName (i, "Slot " + juce::String (i));
    }
    return set;
}

void packFullCueSet (benchmark::State& state)
{
    const auto set = fullSet();
    std::vector<uint8_t> bytes;
    bytes.reserve (2048);
    for (auto _ : state)
    {
        bytes.clear();
        binary::ByteVectorOutput output (bytes);
        set.pack (output);
        benchmark::DoNotOptimize (bytes.data());
    }
    state.counters["bytes"] = (double) bytes.size();
}
BENCHMARK (packFullCueSet);

void unpackFullCueSet (benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    binary::ByteVectorOutput output (bytes);
    fullSet().pack (output);

    for (auto _ : state)
    {
        tracks::CueLoops set;
        binary::RawBytesInput input (bytes.data(), bytes.size());
        benchmark::DoNotOptimize (set.unpack (input));
    }
}
BENCHMARK (unpackFullCueSet);
}
