// The program's start before its window: the pre-interface steps with the
// module start-up, then the shut-down, without a collection or a sound card
// (the program's engine gets an audio interface without device types).
// Singletons are ended for good by the shut-down, so the pair runs once per
// process.

#include <quorvel_DevicelessProgram.h>

#include <druvo/druvo_Modules.h>

#include <benchmark/benchmark.h>

#include <memory>

static void BM_PreInterfaceStartAndShutDown (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    for (auto _ : state)
    {
        // The program object (its worker threads and message pool) is made
        // and destroyed outside the measured steps.
        state.PauseTiming();
        auto program = std::make_unique<quorvel::test::DevicelessProgram>();
        state.ResumeTiming();
        benchmark::DoNotOptimize (program->initialiseBeforeInterface());
        program->shutdown();
        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_PreInterfaceStartAndShutDown)->Iterations (1)->Unit (benchmark::kMillisecond);

// The module start and end alone (they may run again: the presets stay registered once).
static void BM_ModuleStartAndEnd (benchmark::State& state)
{
    for (auto _ : state)
    {
        druvo::initialiseModules();
        druvo::shutdownModules();
    }
}
BENCHMARK (BM_ModuleStartAndEnd)->Unit (benchmark::kMillisecond);
