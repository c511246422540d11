// The deck panel's pending jog events: one thread merges about 1000 jog events
// a second, as a controller sends them, while the benchmark thread fetches as
// the audio thread does once per block. Goal: each fetch well under 1 us.

#include <druvo/deck_panel/druvo_PlayerJogSlots.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
druvo::ControllerState jogEvent (druvo::PlayerJogSlots::Slot slot, double stamp)
{
    control::ControlValue::ScratchRecord r;
    r.touch = true;
    r.move = true;
    r.speed = 1.0 + 0.001 * (double) ((int) stamp % 100);
    r.timeStamp = stamp;
    return druvo::PlayerJogSlots::makeEvent (slot, r);
}

void BM_FetchWhileMerging (benchmark::State& state)
{
    druvo::PlayerJogSlots slots;
    std::atomic<bool> stop { false };
    std::thread controller ([&] {
        double stamp = 0.0;
        while (! stop.load())
        {
            slots.merge (druvo::PlayerJogSlots::scratchSlot, jogEvent (druvo::PlayerJogSlots::scratchSlot, stamp += 1.0));
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    druvo::ControllerState out;
    std::int64_t taken = 0;
    for (auto _ : state)
    {
        taken += slots.fetch (out) ? 1 : 0;
        benchmark::DoNotOptimize (out);
    }
    stop = true;
    controller.join();
    state.counters["taken"] = (double) taken;
}
BENCHMARK (BM_FetchWhileMerging)->UseRealTime();

void BM_FetchPending (benchmark::State& state)
{
    druvo::PlayerJogSlots slots;
    druvo::ControllerState out;
    double stamp = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        slots.merge (druvo::PlayerJogSlots::pitchBendSlot, jogEvent (druvo::PlayerJogSlots::pitchBendSlot, stamp += 1.0));
        state.ResumeTiming();
        benchmark::DoNotOptimize (slots.fetch (out));
    }
}
BENCHMARK (BM_FetchPending);

void BM_Merge (benchmark::State& state)
{
    druvo::PlayerJogSlots slots;
    double stamp = 0.0;
    for (auto _ : state)
        slots.merge (druvo::PlayerJogSlots::comboSlot, jogEvent (druvo::PlayerJogSlots::comboSlot, stamp += 1.0));
}
BENCHMARK (BM_Merge);
} // namespace
