// The mini-effect presets per 512-frame stereo block at 44100 Hz (a block
// period of 11.6 ms): each preset of catalogue 0 on, both controls at 0.5,
// and all fourteen in series on one deck. Goal: the fourteen together under
// 2 % of one core (232 us per block); "periodPercent" is the share of the
// block period one block takes.

#include <druvo/mixer/druvo_MiniFxFactory.h>

#include <lunet/lunet_Library.h>

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace
{
constexpr int fxBlockSize = 512;
constexpr double fxSampleRate = 44100.0;
constexpr double blockPeriodUs = fxBlockSize / fxSampleRate * 1.0e6;

struct Offer
{
    int kind;
    const druvo::MiniFxPreset* preset;
};

std::vector<Offer> offers()
{
    lunet::Library::initialise();
    static std::array<druvo::MiniFxCatalogue, 2> catalogues;
    static druvo::MiniFxFactory factory (catalogues.data());
    std::vector<Offer> list;
    for (const auto& [kind, entry] : factory.getCatalogue (0))
        for (int i = 0; i < entry.count; ++i)
            list.push_back ({ kind, entry.presets + i });
    return list;
}

core::Ref<fx::MultiMicroFx<2>> switchedOn (const Offer& offer)
{
    std::array<druvo::MiniFxCatalogue, 2> catalogues;
    druvo::MiniFxFactory factory (catalogues.data());
    auto holder = factory.createMicroFx (offer.kind);
    factory.applyPreset (*holder, offer.preset->sheet, offer.preset->sheetSize);
    holder->setIdle (false);
    holder->prepare ({ fxSampleRate, fxBlockSize });
    fx::MultiTweak<1> power (1.0);
    holder->setTweak (0, power);
    fx::MultiTweak<2> amount;
    amount.setValue (0.5, 0);
    amount.setValue (0.5, 1);
    holder->setTweak (1, amount);
    return holder;
}

juce::AudioSampleBuffer input()
{
    juce::AudioSampleBuffer b (2, fxBlockSize);
    juce::Random random (5);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < fxBlockSize; ++i)
            b.setSample (c, i, random.nextFloat() - 0.5f);
    return b;
}

void runBlocks (benchmark::State& state, std::vector<core::Ref<fx::MultiMicroFx<2>>>& chain)
{
    const auto dry = input();
    juce::AudioSampleBuffer block (2, fxBlockSize);
    for (auto _ : state)
    {
        block.makeCopyOf (dry, true);
        audio::ProcessContext context { &block };
        for (auto& holder : chain)
            holder->process (context);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    // iterations x period / 100 per second, inverted: one block's time in percent of the period.
    state.counters["periodPercent"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockPeriodUs * 1.0e-6 / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Preset (benchmark::State& state)
{
    const auto list = offers();
    const auto& offer = list[static_cast<std::size_t> (state.range (0))];
    state.SetLabel (offer.preset->name);
    std::vector<core::Ref<fx::MultiMicroFx<2>>> chain { switchedOn (offer) };
    runBlocks (state, chain);
}
BENCHMARK (BM_Preset)->DenseRange (0, 13)->Unit (benchmark::kMicrosecond);

void BM_AllFourteenInSeries (benchmark::State& state)
{
    std::vector<core::Ref<fx::MultiMicroFx<2>>> chain;
    for (const auto& offer : offers())
        chain.push_back (switchedOn (offer));
    runBlocks (state, chain);
}
BENCHMARK (BM_AllFourteenInSeries)->Unit (benchmark::kMicrosecond);
} // namespace
