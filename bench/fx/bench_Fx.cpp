// The output limiter on 256-frame stereo blocks at 48 kHz (goal: under 0.5 %
// of the block period, 26.7 us), and the on/off protocol around a unit that
// does nothing.

#include <fx/fx_UnitFx.h>
#include <fx/fx_W1LimiterFx.h>

#include "bench_FxBlock.h"

#include <benchmark/benchmark.h>

#include <juce_core/juce_core.h>

namespace
{
using fxbench::blockFrames;
using fxbench::sampleRate;

void fill (juce::AudioSampleBuffer& block, float amplitude)
{
    juce::Random random (7);
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (c, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
}

void limiterBlock (benchmark::State& state, float amplitude)
{
    fx::W1LimiterFx limiter;
    limiter.prepare ({ sampleRate, blockFrames });
    limiter.setState (2);
    juce::AudioSampleBuffer source (2, blockFrames), block (2, blockFrames);
    fill (source, amplitude);
    audio::ProcessContext context { &block };
    for (auto _ : state)
    {
        state.PauseTiming();
        block.makeCopyOf (source, true);
        state.ResumeTiming();
        limiter.process (context);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations()) * blockFrames);
    // Share of the block period used, in percent (goal: < 0.5).
    state.counters["blockPeriodPercent"] = benchmark::Counter (
        static_cast<double> (state.iterations()) / (100.0 * sampleRate / blockFrames),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

class EmptyUnit : public audio::Unit
{
public:
    void configureBuses (audio::BusLayout&) override {}
    void prepare (const audio::ProcessSetup&) override {}
    void process (audio::ProcessContext&) override {}
    void release() override {}
};

class EmptyFx : public fx::UnitFx
{
public:
    EmptyFx() : UnitFx ("Empty", std::make_unique<EmptyUnit>(), std::make_unique<fx::EmptyParametersWrapper>()) {}
    int getNumParameters() const override { return 0; }
    const fx::TweakInfo& getParameterInfo (int) const override { throw std::out_of_range ("none"); }
    fx::Tweak& getParameter (int) override { return fx::InvalidTweak::instance; }
    void setParameter (int, const fx::Tweak&) override {}
};

void switchingProtocol (benchmark::State& state)
{
    EmptyFx effect;
    effect.setIdle (false);
    effect.prepare ({ sampleRate, blockFrames });
    juce::AudioSampleBuffer block (2, blockFrames);
    block.clear();
    audio::ProcessContext context { &block };
    int i = 0;
    for (auto _ : state)
    {
        effect.setState ((++i & 1) != 0 ? 2 : 0);
        effect.process (context);
        benchmark::DoNotOptimize (effect.getState());
    }
}
}

BENCHMARK_CAPTURE (limiterBlock, belowThreshold, 0.5f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (limiterBlock, limiting, 4.0f)->Unit (benchmark::kMicrosecond);
BENCHMARK (switchingProtocol);
