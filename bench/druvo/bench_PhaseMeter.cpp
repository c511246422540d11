// One refresh tick of a control deck's phase scope with a full buffer: 8192
// frames of a stereo timecode-like signal (1 kHz, right 90 degrees behind
// left) plotted on a 200 x 200 scope at 44100 Hz, so through the resampler,
// the trail faded and merged. Goal: under 1 ms (the counter tick_ms).

#include <druvo/deck_panel/druvo_PhaseMeterDisplay.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{
void BM_PhaseScopeTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    druvo::PhaseMeterDisplay scope (juce::Colour (0xfff0c830), 0.15f);
    scope.setSize (200, 200);
    scope.sampleRate = (double) state.range (0);
    scope.decay = 0.02f;

    const int frames = druvo::PhaseMeterDisplay::maxFrames;
    std::vector<float> left ((size_t) frames), right ((size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = 2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 44100.0;
        left[(size_t) i] = (float) (0.5 * std::sin (t));
        right[(size_t) i] = (float) (0.5 * std::sin (t - juce::MathConstants<double>::halfPi));
    }

    double seconds = 0.0;
    for (auto _ : state)
    {
        scope.pushAudio (left.data(), right.data(), frames);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (scope.render());
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    state.counters["tick_ms"] = 1000.0 * seconds / (double) state.iterations();
}
BENCHMARK (BM_PhaseScopeTick)->Arg (44100)->Arg (48000)->Unit (benchmark::kMicrosecond);
} // namespace
