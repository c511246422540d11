// The mixer's channel filters: four of them per 256-frame stereo block at
// 48 kHz, steady and while switching (goal: together under 1 % of the block
// period, 53.3 us), and one knob move through the modulation layer (goal:
// under 20 us, no allocation; the "allocations" counter is counted after the
// timed loop).

#include <fx/fx_ChannelFilter.h>

#include "bench_FxBlock.h"

#include <benchmark/benchmark.h>

#include <RealtimeCheck.h>

#include <lunet/lunet_Library.h>

#include <juce_core/juce_core.h>

#include <array>

namespace
{
using fxbench::blockFrames;
using fxbench::sampleRate;
constexpr int filterCount = 4;

void setKnob (fx::Fx& filter, double position)
{
    fx::MultiTweak<2> knob;
    knob.setValue (position, 0);
    filter.setTweak (1, knob);
}

void setPower (fx::Fx& filter, bool on)
{
    filter.setTweak (0, fx::MultiTweak<1> (on ? 1.0 : 0.0));
}

struct Filters
{
    Filters()
    {
        lunet::Library::initialise();
        juce::Random random (7);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockFrames; ++i)
                source.setSample (c, i, random.nextFloat() - 0.5f);
        for (int f = 0; f < filterCount; ++f)
        {
            filters[static_cast<std::size_t> (f)] = fx::createChannelFilter();
            auto& filter = *filters[static_cast<std::size_t> (f)];
            filter.prepare ({ sampleRate, blockFrames });
            setPower (filter, true);
            setKnob (filter, f % 2 == 0 ? 0.2 : 0.8);
        }
        for (int settle = 0; settle < 100; ++settle) // past the section fades
            run();
    }

    void run()
    {
        for (auto& filter : filters)
        {
            block.makeCopyOf (source, true);
            audio::ProcessContext context { &block };
            filter->process (context);
        }
    }

    std::array<core::Ref<fx::MultiMicroFx<2>>, filterCount> filters;
    juce::AudioSampleBuffer source { 2, blockFrames }, block { 2, blockFrames };
};

void blockPeriodCounter (benchmark::State& state)
{
    // Share of the block period used by the four filters, in percent (goal: < 1).
    state.counters["blockPeriodPercent"] = benchmark::Counter (
        static_cast<double> (state.iterations()) / (100.0 * sampleRate / blockFrames),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void channelFiltersSteady (benchmark::State& state)
{
    Filters f;
    for (auto _ : state)
    {
        f.run();
        benchmark::ClobberMemory();
    }
    blockPeriodCounter (state);
}

// Every block switches: the filters go on and off in turn (a one-block fade
// each time), while the knob crosses the middle so that the sections fade.
void channelFiltersSwitching (benchmark::State& state)
{
    Filters f;
    bool on = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        on = ! on;
        for (std::size_t i = 0; i < f.filters.size(); ++i)
        {
            setPower (*f.filters[i], on || i % 2 == 0);
            setKnob (*f.filters[i], on ? 0.2 : 0.8);
        }
        state.ResumeTiming();
        f.run();
        benchmark::ClobberMemory();
    }
    blockPeriodCounter (state);
}

void knobMove (benchmark::State& state)
{
    lunet::Library::initialise();
    auto filter = fx::createChannelFilter();
    filter->prepare ({ sampleRate, blockFrames });
    setPower (*filter, true);
    int i = 0;
    for (auto _ : state)
        setKnob (*filter, (++i % 100) / 100.0);

    tandro::test::ScopedRealtimeCheck check;
    for (int k = 0; k <= 100; ++k)
        setKnob (*filter, k / 100.0);
    state.counters["allocations"] = static_cast<double> (check.allocations());
}
}

BENCHMARK (channelFiltersSteady);
BENCHMARK (channelFiltersSwitching);
BENCHMARK (knobMove);
