// Each vector primitive and a four-band filter chain, generic kernels against
// accelerated kernels, side by side. items_per_second is samples per second.

#include <lunet/lunet_IIRFilter.h>
#include <lunet/lunet_KernelTable.h>
#include <lunet/lunet_Library.h>
#include <lunet/lunet_NoiseGenerator.h>
#include <lunet/lunet_Primitives.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int blockSize = 512;

struct Buffers
{
    Buffers()
    {
        std::mt19937 rng (1);
        std::uniform_real_distribution<float> d (-1.0f, 1.0f);
        for (auto* v : { &a, &b, &c })
        {
            v->resize (4 * blockSize);
            for (auto& x : *v) x = d (rng);
        }
        s16.resize (4 * blockSize);
        s32.resize (4 * blockSize);
        u8.resize (12 * blockSize);
        for (auto& x : s16) x = static_cast<std::int16_t> (rng());
        for (auto& x : s32) x = static_cast<std::int32_t> (rng());
        for (auto& x : u8) x = static_cast<std::uint8_t> (rng());
        wide.resize (4 * blockSize, 0.25);
        o16.resize (4 * blockSize);
        o32.resize (4 * blockSize);
        o8.resize (12 * blockSize);
    }
    std::vector<float> a, b, c;
    std::vector<std::int16_t> s16, o16;
    std::vector<std::int32_t> s32, o32;
    std::vector<std::uint8_t> u8, o8;
    std::vector<double> wide;
};

Buffers& buffers()
{
    static Buffers b;
    return b;
}

// 0 generic, 1 accelerated (AVX2 variants where the processor has them),
// 2 accelerated without the AVX2 variants.
void useSet (int set)
{
    lunet::Library::initDispatchTable (set == 2 ? 1 : set);
    if (set == 2)
        lunet::detail::kernelTable = lunet::detail::acceleratedKernelsBaseline();
}

const char* setSuffix (int set)
{
    return set == 0 ? "/generic" : (set == 1 ? "/accelerated" : "/sse2");
}

void runPrimitive (benchmark::State& state, int set, const std::function<void (Buffers&, int)>& fn)
{
    useSet (set);
    auto& b = buffers();
    for (auto _ : state)
    {
        fn (b, blockSize);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations()) * blockSize);
}

void runFilterChain (benchmark::State& state, int set)
{
    lunet::Library::initDispatchTable (set);
    std::vector<lunet::IIRFilterDesc> bands;
    bands.push_back (lunet::IIRShelfDesc (44100.0, 200.0, 0.9999, 1.2, lunet::IIRFilterDesc::lowShelf));
    bands.push_back (lunet::IIRPeakingDesc (44100.0, 1000.0, 0.9999, 0.8));
    bands.push_back (lunet::IIRPeakingDesc (44100.0, 3000.0, 0.9999, 1.1));
    bands.push_back (lunet::IIRShelfDesc (44100.0, 5000.0, 0.9999, 0.9, lunet::IIRFilterDesc::highShelf));
    std::vector<std::unique_ptr<lunet::IIRFilter>> filters;
    for (auto& d : bands)
        filters.push_back (lunet::IIRFilter::create (&d));
    auto x = buffers().a;
    for (auto _ : state)
    {
        for (auto& f : filters)
            f->process (x.data(), blockSize);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations()) * blockSize);
}

void runDirectForm (benchmark::State& state, int set)
{
    lunet::Library::initDispatchTable (set);
    lunet::RiaaFilterDesc d (44100.0, 10, 1, lunet::IIRFilterDesc::replayGainYuleWalk);
    auto f = lunet::IIRFilter::create (&d);
    auto x = buffers().a;
    for (auto _ : state)
    {
        f->process (x.data(), blockSize);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations()) * blockSize);
}

// The analysers' two-stage chains over a stereo block: the loudness chain
// (order 10, then a biquad) and the band of the waveform (two order-6 band
// edges), each filter in turn or both channels side by side.
void runStereoChain (benchmark::State& state, bool loudness, bool sideBySide)
{
    lunet::Library::initDispatchTable (1);
    std::vector<std::unique_ptr<lunet::IIRFilter>> filters;
    for (int side = 0; side < 2; ++side)
    {
        if (loudness)
        {
            lunet::RiaaFilterDesc yule (44100.0, 10, 1, lunet::IIRFilterDesc::replayGainYuleWalk);
            lunet::RiaaFilterDesc high (44100.0, 2, 1, lunet::IIRFilterDesc::replayGainHighPass);
            filters.push_back (lunet::IIRFilter::create (&yule));
            filters.push_back (lunet::IIRFilter::create (&high));
        }
        else
        {
            lunet::IIRBandCutDesc low (44100.0, 6, 500.0, lunet::IIRFilterDesc::butterworthLowPass);
            lunet::IIRBandCutDesc high (44100.0, 6, 100.0, lunet::IIRFilterDesc::butterworthHighPass);
            filters.push_back (lunet::IIRFilter::create (&low));
            filters.push_back (lunet::IIRFilter::create (&high));
        }
    }
    lunet::IIRFilter* left[] = { filters[0].get(), filters[1].get() };
    lunet::IIRFilter* right[] = { filters[2].get(), filters[3].get() };
    auto l = buffers().a, r = buffers().b;
    for (auto _ : state)
    {
        if (sideBySide)
            lunet::IIRFilter::processStereoChain (left, right, 2, l.data(), r.data(), blockSize);
        else
            for (int k = 0; k < 2; ++k)
            {
                left[k]->process (l.data(), blockSize);
                right[k]->process (r.data(), blockSize);
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations()) * blockSize);
}

void runNoise (benchmark::State& state, bool gaussian)
{
    lunet::Library::initDispatchTable (1);
    auto g = lunet::NoiseGenerator::create();
    if (gaussian)
        g->setDescription (lunet::GaussianNoiseGeneratorDesc (0.0f, 1.0f));
    else
        g->setDescription (lunet::UniformNoiseGeneratorDesc (-1.0f, 1.0f));
    auto x = buffers().a;
    for (auto _ : state)
    {
        g->generate (x.data(), blockSize);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations()) * blockSize);
}

struct Entry
{
    const char* name;
    std::function<void (Buffers&, int)> fn;
};

const int registered = []
{
    using B = Buffers;
    const std::vector<Entry> entries = {
        { "copyFloat", [] (B& b, int n) { lunet::copyFloat (b.c.data(), b.a.data(), n); } },
        { "setFloat", [] (B& b, int n) { lunet::setFloat (b.c.data(), 0.5f, n); } },
        { "zeroFloat", [] (B& b, int n) { lunet::zeroFloat (b.c.data(), n); } },
        { "addFloat", [] (B& b, int n) { lunet::addFloat (b.c.data(), b.a.data(), n); } },
        { "multiplyScalarFloat", [] (B& b, int n) { lunet::multiplyScalarFloat (b.c.data(), 0.999f, n); } },
        { "addProductScalarFloat", [] (B& b, int n) { lunet::addProductScalarFloat (b.c.data(), b.a.data(), 0.5f, n); } },
        { "multiplyFloat", [] (B& b, int n) { lunet::multiplyFloat (b.c.data(), b.a.data(), b.b.data(), n); } },
        { "addProductFloat", [] (B& b, int n) { lunet::addProductFloat (b.c.data(), b.a.data(), b.b.data(), n); } },
        { "squareFloat", [] (B& b, int n) { lunet::squareFloat (b.c.data(), b.a.data(), n); } },
        { "absFloat", [] (B& b, int n) { lunet::absFloat (b.c.data(), b.a.data(), n); } },
        { "positivePartFloat", [] (B& b, int n) { lunet::positivePartFloat (b.c.data(), b.a.data(), n); } },
        { "reverseFloat", [] (B& b, int n) { lunet::reverseFloat (b.c.data(), n); } },
        { "sumFloat", [] (B& b, int n) { benchmark::DoNotOptimize (lunet::sumFloat (b.a.data(), n)); } },
        { "maxFloat", [] (B& b, int n) { benchmark::DoNotOptimize (lunet::maxFloat (b.a.data(), n)); } },
        { "minMaxFloat", [] (B& b, int n) { float lo, hi; lunet::minMaxFloat (b.a.data(), n, &lo, &hi); benchmark::DoNotOptimize (lo + hi); } },
        { "minMaxUInt8", [] (B& b, int n) { std::uint8_t lo, hi; lunet::minMaxUInt8 (b.u8.data(), n, &lo, &hi); benchmark::DoNotOptimize (lo + hi); } },
        { "convertInt16ToFloat", [] (B& b, int n) { lunet::convertInt16ToFloat (b.c.data(), b.s16.data(), n); } },
        { "convertFloatToInt16", [] (B& b, int n) { lunet::convertFloatToInt16 (b.o16.data(), b.a.data(), n); } },
        { "convertInt32ToFloat", [] (B& b, int n) { lunet::convertInt32ToFloat (b.c.data(), b.s32.data(), n); } },
        { "convertFloatToInt32", [] (B& b, int n) { lunet::convertFloatToInt32 (b.o32.data(), b.a.data(), n); } },
        { "convertInt32ToInt16", [] (B& b, int n) { lunet::convertInt32ToInt16 (b.o16.data(), b.s32.data(), n); } },
        { "convertFloatToDouble", [] (B& b, int n) { lunet::convertFloatToDouble (b.wide.data(), b.a.data(), n); } },
        { "convertDoubleToFloat", [] (B& b, int n) { lunet::convertDoubleToFloat (b.c.data(), b.wide.data(), n); } },
        { "convertUInt8ToFloat", [] (B& b, int n) { lunet::convertUInt8ToFloat (b.c.data(), b.u8.data(), n); } },
        { "convertFloatToInt24", [] (B& b, int n) { lunet::convertFloatToInt24 (b.o8.data(), b.a.data(), n); } },
        { "convertInt24ToInt32", [] (B& b, int n) { lunet::convertInt24ToInt32 (b.o32.data(), b.u8.data(), n); } },
        { "convertInt24ToFloat", [] (B& b, int n) { lunet::convertInt24ToFloat (b.c.data(), b.u8.data(), n); } },
        { "swapBytesInt16", [] (B& b, int n) { lunet::swapBytesInt16 (b.o16.data(), n); } },
        { "swapBytesInt32", [] (B& b, int n) { lunet::swapBytesInt32 (b.o32.data(), n); } },
        { "swapBytesInt64", [] (B& b, int n) { lunet::swapBytesInt64 (b.o32.data(), n / 2); } },
        { "shiftLeftInt32", [] (B& b, int n) { lunet::shiftLeftInt32 (b.o32.data(), 1, n); } },
        { "shiftRightInt32", [] (B& b, int n) { lunet::shiftRightInt32 (b.o32.data(), 1, n); } },
        { "interleaveStereo", [] (B& b, int n) { const float* ch[] = { b.a.data(), b.b.data() }; lunet::interleave (b.c.data(), ch, 2, n); } },
        { "deinterleaveStereo", [] (B& b, int n) { float* ch[] = { b.a.data(), b.b.data() }; lunet::deinterleave (ch, b.c.data(), 2, n); } },
        { "read16StereoToStereo", [] (B& b, int n) { float* ch[] = { b.a.data(), b.b.data(), nullptr }; lunet::convertInt16InterleavedToFloat (ch, b.s16.data(), 2, n); } },
        { "read16StereoToMono", [] (B& b, int n) { float* ch[] = { b.c.data(), nullptr }; lunet::convertInt16InterleavedToFloat (ch, b.s16.data(), 2, n); } },
        { "addDenormalGuard", [] (B& b, int n) { lunet::addDenormalGuard (b.c.data(), 1, n); } },
    };
    for (const auto& e : entries)
        for (int set : { 0, 1, 2 })
        {
            const std::string name = std::string (e.name) + setSuffix (set);
            benchmark::RegisterBenchmark (name.c_str(), [set, fn = e.fn] (benchmark::State& s) { runPrimitive (s, set, fn); });
        }
    for (int set : { 0, 1 })
    {
        const std::string suffix = set == 0 ? "/generic" : "/accelerated";
        benchmark::RegisterBenchmark (("filterChain4Bands" + suffix).c_str(), [set] (benchmark::State& s) { runFilterChain (s, set); });
        benchmark::RegisterBenchmark (("directFormOrder10" + suffix).c_str(), [set] (benchmark::State& s) { runDirectForm (s, set); });
    }
    for (bool loudness : { true, false })
        for (bool sideBySide : { false, true })
        {
            const std::string name = std::string (loudness ? "stereoLoudnessChain" : "stereoBandChain")
                                     + (sideBySide ? "/sideBySide" : "/eachInTurn");
            benchmark::RegisterBenchmark (name.c_str(), [loudness, sideBySide] (benchmark::State& s)
                                          { runStereoChain (s, loudness, sideBySide); });
        }
    benchmark::RegisterBenchmark ("noiseUniform/accelerated", [] (benchmark::State& s) { runNoise (s, false); });
    benchmark::RegisterBenchmark ("noiseGaussian/accelerated", [] (benchmark::State& s) { runNoise (s, true); });
    return 0;
}();
}
