// The gain unit on a stereo block, steady and ramping, in frames per second.

#include <audio/audio_GainUnit.h>

#include <lunet/lunet_Library.h>

#include <benchmark/benchmark.h>

namespace
{
void gainUnit (benchmark::State& state, bool ramping)
{
    lunet::Library::initialise();
    const int block = 512;
    audio::GainUnit unit (2);
    unit.prepare ({ 44100.0, block });
    juce::AudioSampleBuffer buffer (2, block);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, block);
    audio::ProcessContext context { &buffer };
    double target = 0.5;
    unit.setTargetGain (target);
    for (auto _ : state)
    {
        if (ramping)
        {
            target = target == 0.5 ? 2.0 : 0.5; // keeps the gain moving
            unit.setTargetGain (target);
        }
        unit.process (context);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations()) * block);
}
}

BENCHMARK_CAPTURE (gainUnit, steady, false);
BENCHMARK_CAPTURE (gainUnit, ramping, true);
