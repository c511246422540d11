// The device callback of the output stage per 256-frame block at 44100 Hz
// (a block period of 5.8 ms): the audio interface, the block-splitting stage
// with a pass-through graph, with the limiters off and on. The
// "periodPercent" counter is the share of the block period one callback takes
// (goals: under 1 % pass-through, under 3 % with the limiters).

#include <druvo/device/druvo_AudioIO.h>
#include <druvo/session/druvo_SessionRoutingAudioProcessor.h>
#include <druvo/device/druvo_VirtualAudioIO.h>

#include "BenchAudioDevice.h"
#include "BenchBlock.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <vector>

namespace
{
using tandro::bench::blockSize;
using tandro::bench::sampleRate;

struct PassThrough : druvo::DruvoAudioProcessor
{
    PassThrough() : druvo::DruvoAudioProcessor ("Session", 12, 12) {}
    void prepareToPlay (double rate, int block) override { routing.prepareToPlay (rate, block); }
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override { routing.processBlock (buffer, midi); }
    druvo::SessionRoutingAudioProcessor routing { nullptr };
};

void runCallback (benchmark::State& state, bool limiters)
{
    juce::ScopedJuceInitialiser_GUI juce;
    {
        PassThrough graph;
        druvo::VirtualAudioIO stage (nullptr);
        stage.setLimiterEnabled (limiters);
        stage.setProcessor (&graph);
        tandro::bench::StandInDevice device (sampleRate, blockSize);
        stage.audioDeviceAboutToStart (&device);

        std::vector<float> in (6 * blockSize), out (6 * blockSize);
        std::vector<const float*> inputs;
        std::vector<float*> outputs;
        for (int c = 0; c < 6; ++c)
        {
            for (int i = 0; i < blockSize; ++i)
                in[(std::size_t) (c * blockSize + i)] = 0.8f * std::sin (0.01f * (float) (i + 37 * c));
            inputs.push_back (in.data() + c * blockSize);
            outputs.push_back (out.data() + c * blockSize);
        }

        juce::AudioIODeviceCallbackContext context;
        for (auto _ : state)
        {
            stage.audioDeviceIOCallbackWithContext (inputs.data(), 6, outputs.data(), 6, blockSize, context);
            benchmark::DoNotOptimize (out.data());
        }
        stage.audioDeviceStopped();
    }
    const double periodSeconds = blockSize / sampleRate;
    // iterations × period / 100 per second, inverted: the time of one
    // callback in percent of the block period.
    state.counters["periodPercent"] = benchmark::Counter ((double) state.iterations() * periodSeconds / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void PassThroughPerBlock (benchmark::State& state) { runCallback (state, false); }
void WithLimitersPerBlock (benchmark::State& state) { runCallback (state, true); }
} // namespace

BENCHMARK (PassThroughPerBlock);
BENCHMARK (WithLimitersPerBlock);
