// What the watch for a lost JACK device costs while its server stays away:
// one question to a server that does not run (a client open refused without
// starting a server), as each watch period (1.5 s) asks it. Goal: under
// 1.5 ms of CPU time a question, which keeps the watch under 0.1 % of a
// core (measured: about 0.45 ms of CPU in 3.7 ms); the "questions" counter
// must equal the iterations (no answer reused).

#include <druvo/device/druvo_JackDeviceType.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
void questionToAnAbsentServer (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const char* previous = std::getenv ("JACK_DEFAULT_SERVER");
    const juce::String restore = previous != nullptr ? previous : "";
    setenv ("JACK_DEFAULT_SERVER", "tandro-bench-no-server", 1);
    {
        druvo::JackDeviceType type;
        for (auto _ : state)
            benchmark::DoNotOptimize (type.askServer());
        state.counters["questions"] = type.getQuestionCount();
        if (type.getLastAnswer() != druvo::JackDeviceType::Server::absent)
            state.SkipWithError ("a server answered under the benchmark's name");
    }
    if (restore.isNotEmpty())
        setenv ("JACK_DEFAULT_SERVER", restore.toRawUTF8(), 1);
    else
        unsetenv ("JACK_DEFAULT_SERVER");
}
BENCHMARK (questionToAnAbsentServer)->Unit (benchmark::kMicrosecond);
} // namespace
