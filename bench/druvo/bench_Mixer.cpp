// The DJ mixer per 256-frame block at 44100 Hz (a block period of 5.8 ms):
// four channels with the equaliser away from flat and the channel filters
// on, in cue-mix mode, no effect sides. The "periodPercent" counter is the
// share of the block period one block takes (goal: under 1 %).

#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>

#include "BenchBlock.h"

#include <benchmark/benchmark.h>

#include <lunet/lunet_Library.h>

#include <cmath>

namespace
{
using tandro::bench::blockSize;
using tandro::bench::sampleRate;

void MixerPerBlock (benchmark::State& state)
{
    lunet::Library::initialise();
    druvo::DJMixerAudioProcessor mixer;
    mixer.prepareToPlay (sampleRate, blockSize);
    const int pairs[4] = { 12, 14, 16, 2 };
    for (int ch = 1; ch <= 4; ++ch)
    {
        mixer.setInputPairs (0, { pairs[ch - 1], pairs[ch - 1] + 1 }, ch);
        mixer.setInputMode (0, ch);
        mixer.setLowGain (0.7f, ch);
        mixer.setMidGain (0.4f, ch);
        mixer.setHighGain (0.6f, ch);
        mixer.setFilterAmount (ch % 2 == 0 ? 0.3 : 0.7, ch);
    }
    juce::AudioSampleBuffer input (18, blockSize), io (18, blockSize);
    for (int c = 0; c < 18; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, 0.5f * std::sin (0.013f * (float) (i + 41 * c)));
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        for (int c = 0; c < 18; ++c)
            io.copyFrom (c, 0, input, c, 0, blockSize);
        mixer.processBlock (io, midi);
        benchmark::DoNotOptimize (io.getReadPointer (2));
    }
    const double periodSeconds = blockSize / sampleRate;
    state.counters["periodPercent"] = benchmark::Counter ((double) state.iterations() * periodSeconds / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (MixerPerBlock);
