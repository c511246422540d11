// The DJ mixer per 256-frame block with the stand-in video plug-in attached
// and holding the crossfader (its gains asked once a block), against the
// same block with no plug-in (goal: under 1 us more per block). The
// "allocations" counter is per block, under the real-time check (goal: 0).

#include <druvo/base/druvo_PluginLoading.h>
#include <druvo/druvo_Engine.h>
#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>
#include <druvo/video/druvo_VideoPluginManager.h>

#include "BenchBlock.h"

#include <RealtimeCheck.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace tandro::test
{
const char* ondrixStandinFolderPath() noexcept;
}

namespace
{
using tandro::bench::blockSize;
using tandro::bench::sampleRate;

void MixerBlockWithVideoPlugin (benchmark::State& state)
{
    const bool attached = state.range (0) != 0;
    juce::ScopedJuceInitialiser_GUI framework;
    druvo::Engine engine;
    auto* plugins = druvo::VideoPluginManager::getInstance();
    if (plugins == nullptr)
    {
        state.SkipWithError ("the engine made no video plug-in manager");
        return;
    }
    if (attached)
    {
        const auto folder = juce::File (tandro::test::ondrixStandinFolderPath()).getChildFile ("full");
        ::setenv ("TANDRO_VIDEO_PLUGIN_FOLDER", folder.getFullPathName().toRawUTF8(), 1);
        plugins->loadPlugin (folder.getChildFile (druvo::getVideoPluginFileName()).getFullPathName(), {}, false);
        plugins->setAllPluginsActive();
        // The stand-in's crossfader take-over: its gains are used every block.
        if (plugins->getNumLoadedPlugins() != 1 || ! plugins->performCommand (0x20101))
        {
            state.SkipWithError ("the stand-in plug-in did not load");
            return;
        }
    }

    druvo::DJMixerAudioProcessor mixer;
    mixer.prepareToPlay (sampleRate, blockSize);
    juce::AudioSampleBuffer input (18, blockSize), io (18, blockSize);
    for (int c = 0; c < 18; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, 0.5f * std::sin (0.013f * (float) (i + 41 * c)));
    juce::MidiBuffer midi;
    long allocations = 0, blocks = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 18; ++c)
            io.copyFrom (c, 0, input, c, 0, blockSize);
        tandro::test::ScopedRealtimeCheck check;
        mixer.processBlock (io, midi);
        allocations += check.allocations() + check.mallocCalls();
        ++blocks;
        benchmark::DoNotOptimize (io.getReadPointer (2));
    }
    state.counters["allocations"] = blocks > 0 ? (double) allocations / (double) blocks : 0.0;
    plugins->unloadAll();
    ::unsetenv ("TANDRO_VIDEO_PLUGIN_FOLDER");
}
} // namespace

BENCHMARK (MixerBlockWithVideoPlugin)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
