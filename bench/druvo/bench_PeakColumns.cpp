// Peak timeline columns: 1920 columns filled from 200,000 peak bytes (about
// 17 minutes of 5 ms grains), filtered, keeping each column's maximum, as a
// timeline does for each of its two rows whenever a row needs recomputing.
// Goal: under 0.3 ms per call ("msPerCall", in ms although printed with an
// "s"; two rows per deck at 60 frames a second), and one allocation per call
// ("allocations": the filtered row held while it is turned into columns).
// Run with the kernels the program starts with ("kernels:1": the AVX2
// variants where the processor has them) and with the SSE2 kernels alone
// ("kernels:2").

#include <druvo/waveform/druvo_PeakColumns.h>

#include <lunet/lunet_KernelTable.h>
#include <lunet/lunet_Library.h>

#include "RealtimeCheck.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
void BM_PeakColumnsFilteredMaxima (benchmark::State& state)
{
    lunet::Library::initialise(); // as the program starts
    if (state.range (0) == 2)
        lunet::detail::kernelTable = lunet::detail::acceleratedKernelsBaseline();
    const int peaks = 200000, columns = 1920;
    std::vector<std::uint8_t> bytes ((size_t) peaks);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (std::uint8_t) ((i * 2654435761u) >> 24); // a rough, repeatable row
    std::vector<float> out ((size_t) columns);
    auto filter = lunet::IIRFilter::create();
    const float ratio = (float) peaks / (float) columns;
    long allocations = 0, calls = 0;
    for (auto _ : state)
    {
        tandro::test::ScopedRealtimeCheck check;
        druvo::resamplePeakColumns (bytes.data(), peaks, out.data(), columns, ratio, *filter, true, true);
        allocations += check.allocations();
        ++calls;
        benchmark::DoNotOptimize (out.data());
    }
    lunet::Library::initialise();
    state.counters["allocations"] = benchmark::Counter ((double) allocations / (double) std::max (1L, calls));
    state.counters["msPerCall"] = benchmark::Counter ((double) calls / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_PeakColumnsFilteredMaxima)->Arg (1)->Arg (2)->ArgName ("kernels")->Unit (benchmark::kMicrosecond);
} // namespace
