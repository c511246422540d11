#include <quorvel/quorvel_AliasRegistry.h>
#include <quorvel/quorvel_MessageMemoryPoolFactory.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

// Steady-state posting: a burst of messages allocated, then all released.
static void BM_PoolAllocateRelease (benchmark::State& state)
{
    quorvel::MessageMemoryPoolFactory factory;
    const auto burst = (size_t) state.range (0);
    std::vector<void*> blocks (burst);
    for (auto _ : state)
    {
        for (auto& b : blocks)
            b = factory.allocate (28);
        for (auto* b : blocks)
            factory.release (b);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * (int64_t) burst);
}
BENCHMARK (BM_PoolAllocateRelease)->Arg (1)->Arg (16)->Arg (256);

static void BM_HeapAllocateRelease (benchmark::State& state)
{
    const auto burst = (size_t) state.range (0);
    std::vector<void*> blocks (burst);
    for (auto _ : state)
    {
        for (auto& b : blocks)
            b = std::malloc (28);
        benchmark::DoNotOptimize (blocks.data());
        for (auto* b : blocks)
            std::free (b);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * (int64_t) burst);
}
BENCHMARK (BM_HeapAllocateRelease)->Arg (1)->Arg (16)->Arg (256);

// Name lookups in a registry of the size a full control set gives.
static void BM_AliasLookup (benchmark::State& state)
{
    quorvel::AliasRegistry registry;
    std::vector<juce::String> names;
    for (int family = 1; family <= 9; ++family)
        for (int index = 1; index <= 4; ++index)
            for (int control = 1; control <= 120; ++control)
            {
                const control::ControlAddress address ((juce::uint8) family, (juce::uint8) index, (juce::uint8) control);
                const auto name = quorvel::AliasRegistry::makeControlText (address, "Control" + juce::String (control));
                registry.addAlias (name, address);
                names.push_back (name);
            }

    size_t i = 0;
    control::ControlAddress out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (registry.aliasToAddress (names[i], out));
        i = (i + 97) % names.size();
    }
}
BENCHMARK (BM_AliasLookup);
