#include "lunet_TestSupport.h"
#include "CaseTable.h"

#include <lunet/lunet_Primitives.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace lunet;
using lunet::test::KernelSetTest;

namespace
{
class Primitives : public KernelSetTest {};

INSTANTIATE_TEST_SUITE_P (KernelSets, Primitives, ::testing::Values (0, 1, 2), lunet::test::kernelSetName);

struct FloatToInt16Case { float in; std::int16_t generic, accelerated; };
}

TEST_P (Primitives, FloatToInt16FollowsTheSetsRounding)
{
    const FloatToInt16Case cases[] = {
        { 1.0f, 32767, 32767 },   { -1.0f, -32767, -32768 }, { 0.5f, 16383, 16384 },
        { 0.0f, 0, 0 },           { 2.0f, 32767, 32767 },    { -2.0f, -32768, -32768 },
        // 1.5 / 32768: 1.49995 truncates to 1; 1.5 rounds away from zero to 2
        { 1.5f / 32768.0f, 1, 2 }, { -1.5f / 32768.0f, -1, -2 }, { 2.5f / 32768.0f, 2, 3 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        // Through a long buffer as well, so the vector path sees each case.
        std::vector<float> in (19, c.in);
        std::vector<std::int16_t> out (19, 99);
        convertFloatToInt16 (out.data(), in.data(), 19);
        for (auto v : out)
            EXPECT_EQ (v, accelerated() ? c.accelerated : c.generic) << c.in;
    }
}

TEST_P (Primitives, FloatToInt32FollowsTheSetsRounding)
{
    struct Case { float in; std::int32_t generic, accelerated; };
    const Case cases[] = {
        { 1.0f, 2147483647, 2147483647 },   { -1.0f, -2147483647 - 1, -2147483647 - 1 },
        { 4.0f, 2147483647, 2147483647 },   { -4.0f, -2147483647 - 1, -2147483647 - 1 },
        { 0.5f, 1073741824, 1073741824 },   { 0.0f, 0, 0 },
        { 2.5f / 2147483648.0f, 2, 3 },     { -2.5f / 2147483648.0f, -2, -3 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        std::vector<float> in (9, c.in);
        std::vector<std::int32_t> out (9, 99);
        convertFloatToInt32 (out.data(), in.data(), 9);
        for (auto v : out)
            EXPECT_EQ (v, accelerated() ? c.accelerated : c.generic) << c.in;
    }
}

TEST_P (Primitives, ExactConversionTable)
{
    const std::int16_t s16[] = { -32768, 32767, 0, 1 };
    float f[4];
    convertInt16ToFloat (f, s16, 4);
    EXPECT_EQ (f[0], -1.0f);
    EXPECT_EQ (f[1], 32767.0f / 32768.0f);
    EXPECT_EQ (f[3], 1.0f / 32768.0f);

    const std::int32_t s32[] = { std::numeric_limits<std::int32_t>::min(), 1 << 30 };
    convertInt32ToFloat (f, s32, 2);
    EXPECT_EQ (f[0], -1.0f);
    EXPECT_EQ (f[1], 0.5f);

    const std::int32_t wide[] = { 98304, 163840, 2147483647, -98304, -2147483647 - 1, 0x18000 + 0x10000, 0x8001 };
    std::int16_t narrow[7];
    convertInt32ToInt16 (narrow, wide, 7);
    EXPECT_EQ (narrow[0], 2);
    EXPECT_EQ (narrow[1], 2);
    EXPECT_EQ (narrow[2], 32767);
    EXPECT_EQ (narrow[3], -2);
    EXPECT_EQ (narrow[4], -32768);
    EXPECT_EQ (narrow[5], 2); // 2.5 -> 2
    EXPECT_EQ (narrow[6], 1); // just above a half

    const float to24[] = { 256.0f, 65536.0f, -65537.0f, 0.5f / 128.0f, 1.5f / 128.0f, -1.0f / 128.0f };
    std::uint8_t packed[18];
    convertFloatToInt24 (packed, to24, 6);
    const std::uint8_t expected[18] = { 0x00, 0x80, 0x00, 0xff, 0xff, 0x7f, 0x00, 0x00, 0x80,
                                        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0xff, 0xff, 0xff };
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ (packed[i], expected[i]) << i;

    const std::uint8_t in24[] = { 0xff, 0xff, 0xff, 0x00, 0x00, 0x80, 0xff, 0xff, 0x7f, 0x01, 0x00, 0x00 };
    std::int32_t out32[4];
    convertInt24ToInt32 (out32, in24, 4);
    EXPECT_EQ (out32[0], -1);
    EXPECT_EQ (out32[1], -8388608);
    EXPECT_EQ (out32[2], 8388607);
    EXPECT_EQ (out32[3], 1);
    convertInt24ToFloat (f, in24, 4);
    EXPECT_EQ (f[1], -1.0f);

    const std::uint8_t bytes[] = { 0, 255, 7 };
    convertUInt8ToFloat (f, bytes, 3);
    EXPECT_EQ (f[1], 255.0f);
    EXPECT_EQ (f[2], 7.0f);

    const double dbl[] = { 1e300, -1e300, 0.1 };
    convertDoubleToFloat (f, dbl, 3);
    EXPECT_EQ (f[0], std::numeric_limits<float>::max());
    EXPECT_EQ (f[1], -std::numeric_limits<float>::max());
    EXPECT_EQ (f[2], 0.1f);
}

TEST_P (Primitives, CountOfZeroTouchesNothing)
{
    float a[4] = { 1, 2, 3, 4 }, b[4] = { 5, 6, 7, 8 };
    std::int16_t s[4] = { 1, 2, 3, 4 };
    addFloat (a, b, 0);
    setFloat (a, 9.0f, 0);
    zeroFloat (a, 0);
    multiplyScalarFloat (a, 3.0f, 0);
    reverseFloat (a, 0);
    convertFloatToInt16 (s, a, 0);
    convertInt16ToFloat (a, s, 0);
    addDenormalGuard (a, 1, 0);
    copyFloat (a, b, 0);
    EXPECT_EQ (a[0], 1.0f);
    EXPECT_EQ (a[3], 4.0f);
    EXPECT_EQ (s[0], 1);
    EXPECT_EQ (sumFloat (a, 0), 0.0f);
}

TEST_P (Primitives, StrictSignTestsKeepSignedZeros)
{
    const float src[] = { -0.0f, 0.0f, -1.0f, 2.0f };
    float pos[4], neg[4];
    positivePartFloat (pos, src, 4);
    negativePartFloat (neg, src, 4);
    EXPECT_TRUE (std::signbit (pos[0]));
    EXPECT_FALSE (std::signbit (neg[1]));
    EXPECT_EQ (pos[2], 0.0f);
    EXPECT_EQ (pos[3], 2.0f);
    EXPECT_EQ (neg[2], -1.0f);
    EXPECT_EQ (neg[3], 0.0f);
}

TEST_P (Primitives, DenormalGuard)
{
    if (accelerated())
    {
        float v[] = { 0.0f, -1e-9f, 0.5f, -0.5f, 1e-7f, -0.0f };
        addDenormalGuard (v, 2, 3);
        EXPECT_EQ (v[0], 1e-6f);
        EXPECT_EQ (v[1], -1e-6f);
        EXPECT_EQ (v[2], 0.5f);
        EXPECT_EQ (v[3], -0.5f);
        EXPECT_EQ (v[4], 1e-6f);
        EXPECT_EQ (v[5], 1e-6f);
        return;
    }
    float mono[] = { 0, 0, 0 };
    addDenormalGuard (mono, 1, 3);
    EXPECT_EQ (mono[0], 1e-20f);
    EXPECT_EQ (mono[1], -1e-20f);
    EXPECT_EQ (mono[2], 1e-20f);
    float stereo[] = { 0, 0, 0, 0 };
    addDenormalGuard (stereo, 2, 2);
    EXPECT_EQ (stereo[0], 1e-20f);
    EXPECT_EQ (stereo[1], 1e-20f);
    EXPECT_EQ (stereo[2], -1e-20f);
    EXPECT_EQ (stereo[3], -1e-20f);
}

TEST_P (Primitives, ReadingInterleaved16Bit)
{
    const int frames = 11;
    std::vector<std::int16_t> stereo;
    for (int f = 0; f < frames; ++f)
    {
        stereo.push_back (f == 0 ? 32767 : static_cast<std::int16_t> (f * 1000));
        stereo.push_back (f == 0 ? -32768 : static_cast<std::int16_t> (-f * 999));
    }
    std::vector<float> l (frames, 9.0f), r (frames, 9.0f);

    // Two outputs, two channels: plain de-interleave with scaling.
    float* both[] = { l.data(), r.data(), nullptr };
    convertInt16InterleavedToFloat (both, stereo.data(), 2, frames);
    if (accelerated())
    {
        EXPECT_EQ (l[0], 32767.0f / 32768.0f);
        EXPECT_EQ (r[0], -1.0f);
        EXPECT_EQ (l[5], 5000.0f / 32768.0f);
    }
    else
    {
        EXPECT_EQ (l[0], 1.0f);
        EXPECT_EQ (r[0], -1.0f);
        EXPECT_EQ (l[5], static_cast<float> (5000.0 / 32767.0));
        EXPECT_EQ (r[5], static_cast<float> (-4995.0 / 32768.0));
    }

    // One output, two channels: mixed down.
    float* one[] = { l.data(), nullptr };
    convertInt16InterleavedToFloat (one, stereo.data(), 2, frames);
    if (accelerated())
        EXPECT_EQ (l[0], -0.5f / 32768.0f);
    else
        EXPECT_EQ (l[0], -0.5f / 32768.0f);
    EXPECT_NEAR (l[7], (7000 - 6993) * 0.5f / 32768.0f, 1e-7f);

    // Mono source into two outputs: the same values in both.
    const std::int16_t mono[] = { 100, -200, 300, 32767, -32768 };
    float* out2[] = { l.data(), r.data(), nullptr };
    convertInt16InterleavedToFloat (out2, mono, 1, 5);
    for (std::size_t f = 0; f < 5; ++f)
        EXPECT_EQ (l[f], r[f]);
    EXPECT_EQ (r[4], -1.0f);

    // An empty list does nothing.
    float* none[] = { nullptr };
    convertInt16InterleavedToFloat (none, mono, 1, 5);
}

TEST (PrimitivesAccelerated, ReadingMoreChannelsThanOutputsMixesDown)
{
    ASSERT_TRUE (Library::initDispatchTable (Library::kernelsAccelerated));
    const std::int16_t six[] = { 600, 0, 0, 0, 0, 0, -6, -6, -6, -6, -6, -6 };
    float a[2] {}, b[2] {};
    float* one[] = { a, nullptr };
    convertInt16InterleavedToFloat (one, six, 6, 2);
    EXPECT_FLOAT_EQ (a[0], 100.0f / 32768.0f);
    EXPECT_FLOAT_EQ (a[1], -6.0f / 32768.0f);
    float* two[] = { a, b, nullptr };
    convertInt16InterleavedToFloat (two, six, 6, 2);
    EXPECT_EQ (a[0], 600.0f / 32768.0f);
    EXPECT_EQ (b[0], 0.0f);

    // More outputs than channels: further outputs copy the last channel.
    const std::int16_t st[] = { 1, 2 };
    float c[1] {}, d[1] {}, e[1] {};
    float* three[] = { c, d, e, nullptr };
    convertInt16InterleavedToFloat (three, st, 2, 1);
    EXPECT_EQ (e[0], d[0]);
    EXPECT_EQ (d[0], 2.0f / 32768.0f);
}

TEST_P (Primitives, AllocationIsAlignedAndReleasable)
{
    void* block = allocateBytes (100, 32);
    ASSERT_NE (block, nullptr);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (block) % 32, 0u);
    freeAligned (block);
    float* f = allocateFloat (1000, 32);
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (f) % 32, 0u);
    freeAligned (f);
    freeAligned (nullptr);
    EXPECT_EQ (allocateFloat (0, 32), nullptr);
    EXPECT_EQ (allocateInt16 (-4, 32), nullptr);
}

// The two sets agree on random input wherever their definitions are the same.
TEST (PrimitivesAgreement, GenericAndAcceleratedMatchOnRandomInput)
{
    for (int n : { 1, 3, 4, 7, 8, 15, 16, 33, 257, 1001 })
    {
        const auto a = lunet::test::randomFloats (n, -1.5f, 1.5f, 7u + static_cast<unsigned> (n));
        const auto b = lunet::test::randomFloats (n, -1.5f, 1.5f, 99u + static_cast<unsigned> (n));
        std::vector<std::int16_t> s16 (static_cast<std::size_t> (n));
        std::vector<std::int32_t> s32 (static_cast<std::size_t> (n));
        std::vector<std::uint8_t> u8 (static_cast<std::size_t> (3 * n));
        std::mt19937 rng (static_cast<unsigned> (n));
        for (auto& v : s16) v = static_cast<std::int16_t> (rng());
        for (auto& v : s32) v = static_cast<std::int32_t> (rng());
        for (auto& v : u8) v = static_cast<std::uint8_t> (rng());

        struct Result
        {
            std::vector<std::vector<float>> floats;
            std::vector<std::vector<std::int32_t>> ints;
            std::vector<float> scalars;
        };
        auto run = [&] (int set)
        {
            lunet::test::useKernelSet (set);
            Result r;
            auto f = [&] { return std::vector<float> (static_cast<std::size_t> (n), 0.0f); };
            std::vector<float> d = a;
            addFloat (d.data(), b.data(), n); r.floats.push_back (d);
            d = a; multiplyScalarFloat (d.data(), 0.37f, n); r.floats.push_back (d);
            d = a; addProductScalarFloat (d.data(), b.data(), -0.61f, n); r.floats.push_back (d);
            d = f(); multiplyFloat (d.data(), a.data(), b.data(), n); r.floats.push_back (d);
            d = a; addProductFloat (d.data(), a.data(), b.data(), n); r.floats.push_back (d);
            d = f(); squareFloat (d.data(), a.data(), n); r.floats.push_back (d);
            d = f(); absFloat (d.data(), a.data(), n); r.floats.push_back (d);
            d = f(); positivePartFloat (d.data(), a.data(), n); r.floats.push_back (d);
            d = f(); negativePartFloat (d.data(), a.data(), n); r.floats.push_back (d);
            d = a; reverseFloat (d.data(), n); r.floats.push_back (d);
            d = f(); setFloat (d.data(), 0.25f, n); r.floats.push_back (d);
            d = a; zeroFloat (d.data(), n); r.floats.push_back (d);
            d = f(); copyFloat (d.data(), a.data(), n); r.floats.push_back (d);
            d = f(); convertInt16ToFloat (d.data(), s16.data(), n); r.floats.push_back (d);
            d = f(); convertInt32ToFloat (d.data(), s32.data(), n); r.floats.push_back (d);
            d = f(); convertUInt8ToFloat (d.data(), u8.data(), n); r.floats.push_back (d);
            d = f(); convertInt24ToFloat (d.data(), u8.data(), n); r.floats.push_back (d);
            d = a; addDenormalGuard (d.data(), 1, 0); r.floats.push_back (d);
            std::vector<double> wide (static_cast<std::size_t> (n));
            convertFloatToDouble (wide.data(), a.data(), n);
            d = f(); convertDoubleToFloat (d.data(), wide.data(), n); r.floats.push_back (d);

            // interleave / deinterleave with 1, 2 and 3 channels
            for (int ch : { 1, 2, 3 })
            {
                std::vector<float> inter (static_cast<std::size_t> (n * ch));
                std::vector<std::vector<float>> chans (static_cast<std::size_t> (ch), a);
                for (int c = 0; c < ch; ++c)
                    for (auto& x : chans[static_cast<std::size_t> (c)]) x += static_cast<float> (c);
                std::vector<const float*> in;
                for (auto& c : chans) in.push_back (c.data());
                interleave (inter.data(), in.data(), ch, n);
                r.floats.push_back (inter);
                std::vector<std::vector<float>> outs (static_cast<std::size_t> (ch), f());
                std::vector<float*> op;
                for (auto& c : outs) op.push_back (c.data());
                deinterleave (op.data(), inter.data(), ch, n);
                for (auto& c : outs) r.floats.push_back (c);
            }

            std::vector<std::int16_t> o16 (static_cast<std::size_t> (n));
            convertInt32ToInt16 (o16.data(), s32.data(), n);
            r.ints.emplace_back (o16.begin(), o16.end());
            std::vector<std::uint8_t> o24 (static_cast<std::size_t> (3 * n));
            convertFloatToInt24 (o24.data(), a.data(), n);
            r.ints.emplace_back (o24.begin(), o24.end());
            std::vector<std::int32_t> o32 (static_cast<std::size_t> (n));
            convertInt24ToInt32 (o32.data(), u8.data(), n);
            r.ints.push_back (o32);
            o32 = s32; swapBytesInt32 (o32.data(), n); r.ints.push_back (o32);
            o32 = s32; swapBytesInt16 (o32.data(), n); r.ints.push_back (o32);
            o32 = s32; swapBytesInt64 (o32.data(), n / 2); r.ints.push_back (o32);
            o32 = s32; shiftLeftInt32 (o32.data(), 5, n); r.ints.push_back (o32);
            o32 = s32; shiftRightInt32 (o32.data(), 7, n); r.ints.push_back (o32);
            std::uint8_t lo = 0, hi = 0;
            minMaxUInt8 (u8.data(), 3 * n, &lo, &hi);
            r.ints.push_back ({ lo, hi });

            r.scalars.push_back (sumFloat (a.data(), n));
            r.scalars.push_back (maxFloat (a.data(), n));
            float mn = 0, mx = 0;
            minMaxFloat (a.data(), n, &mn, &mx);
            r.scalars.push_back (mn);
            r.scalars.push_back (mx);
            return r;
        };
        const Result g = run (0);
        for (int set : { 1, lunet::test::acceleratedSse2 })
        {
        const Result x = run (set);
        SCOPED_TRACE (set);
        ASSERT_EQ (g.floats.size(), x.floats.size());
        for (std::size_t k = 0; k < g.floats.size(); ++k)
            for (std::size_t i = 0; i < g.floats[k].size(); ++i)
                ASSERT_NEAR (g.floats[k][i], x.floats[k][i], 1e-6f * (1.0f + std::fabs (g.floats[k][i]))) << "output " << k << " n " << n;
        for (std::size_t k = 0; k < g.ints.size(); ++k)
            ASSERT_EQ (g.ints[k], x.ints[k]) << "int output " << k << " n " << n;
        EXPECT_NEAR (g.scalars[0], x.scalars[0], 1e-4f * n);
        for (std::size_t k = 1; k < g.scalars.size(); ++k)
            EXPECT_EQ (g.scalars[k], x.scalars[k]);
        }
    }
    Library::initDispatchTable (Library::kernelsAccelerated);
}

// The AVX2 variants give the results of the SSE2 kernels.
TEST (PrimitivesAgreement, AcceleratedVariantsMatchExactly)
{
    const int n = 1037;
    auto a = lunet::test::randomFloats (n, -1.2f, 1.2f, 3u);
    // ties and range ends
    a[0] = 0.5f / 32768.0f; a[1] = -0.5f / 32768.0f; a[2] = 1.0f; a[3] = -1.0f; a[4] = 2.5f / 2147483648.0f;
    std::vector<std::int32_t> s32 (n);
    std::mt19937 rng (4);
    for (auto& v : s32) v = static_cast<std::int32_t> (rng());
    s32[0] = 98304; s32[1] = 163840; s32[2] = 2147483647; s32[3] = -98304;
    auto b24 = lunet::test::randomFloats (n, -70000.0f, 70000.0f, 8u);
    b24[0] = 256.0f; b24[1] = 0.5f / 128.0f; b24[2] = 1.5f / 128.0f; b24[3] = -2.5f / 128.0f;
    std::vector<std::int16_t> s16 (2 * n);
    for (auto& v : s16) v = static_cast<std::int16_t> (rng());

    auto run = [&] (int set)
    {
        lunet::test::useKernelSet (set);
        std::vector<std::int32_t> out;
        std::vector<std::int16_t> o16 (n);
        convertFloatToInt16 (o16.data(), a.data(), n);
        out.insert (out.end(), o16.begin(), o16.end());
        std::vector<std::int32_t> o32 (n);
        convertFloatToInt32 (o32.data(), a.data(), n);
        out.insert (out.end(), o32.begin(), o32.end());
        convertInt32ToInt16 (o16.data(), s32.data(), n);
        out.insert (out.end(), o16.begin(), o16.end());
        std::vector<float> f (2 * n), g (n);
        float* two[] = { f.data(), g.data(), nullptr };
        convertInt16InterleavedToFloat (two, s16.data(), 2, n);
        float* one[] = { f.data() + n, nullptr };
        convertInt16InterleavedToFloat (one, s16.data(), 2, n);
        std::vector<std::uint8_t> packed (3 * n);
        convertFloatToInt24 (packed.data(), b24.data(), n);
        out.insert (out.end(), packed.begin(), packed.end());
        convertInt24ToInt32 (o32.data(), packed.data(), n);
        out.insert (out.end(), o32.begin(), o32.end());
        std::vector<float> h (n);
        convertInt24ToFloat (h.data(), packed.data(), n);
        for (float x : h) out.push_back (static_cast<std::int32_t> (x * 8388608.0f));
        convertUInt8ToFloat (h.data(), packed.data(), n);
        for (float x : h) out.push_back (static_cast<std::int32_t> (x));
        auto tiny = lunet::test::randomFloats (n, -3e-6f, 3e-6f, 12u);
        tiny[5] = 0.0f; tiny[6] = -0.0f; tiny[7] = -1e-9f;
        addDenormalGuard (tiny.data(), 1, n);
        for (float x : tiny) out.push_back (static_cast<std::int32_t> (x * 1e12f));
        for (float x : f) out.push_back (static_cast<std::int32_t> (x * 65536.0f * 32768.0f));
        for (float x : g) out.push_back (static_cast<std::int32_t> (x * 65536.0f * 32768.0f));
        return out;
    };
    EXPECT_EQ (run (1), run (lunet::test::acceleratedSse2));
    Library::initDispatchTable (Library::kernelsAccelerated);
}
