// The generic kernel set: plain portable loops, four elements per step and the
// remainder one by one. Arithmetic is done in double and rounded to float once
// per element. This set is the reference the accelerated set is checked
// against, and the fallback when the accelerated set cannot be used.

// The compiler is kept from vectorising this file: the set stays the plain
// element-by-element code that the accelerated set is measured against.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC optimize ("no-tree-vectorize")
#endif

#include <lunet/lunet_KernelTable.h>

#include <lunet/lunet_SampleMath.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace lunet
{
namespace
{
    template <typename Fn>
    inline void forEach4 (int n, Fn&& fn)
    {
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            fn (i);
            fn (i + 1);
            fn (i + 2);
            fn (i + 3);
        }
        for (; i < n; ++i)
            fn (i);
    }

    void* allocateBytes (int bytes, int alignment)
    {
        if (bytes <= 0)
            return nullptr;

        // The C runtime needs a power of two that is a multiple of the pointer size.
        std::size_t align = sizeof (void*);
        while (align < static_cast<std::size_t> (alignment > 0 ? alignment : 1) && align < 4096)
            align <<= 1;

        void* block = nullptr;
        if (posix_memalign (&block, align, static_cast<std::size_t> (bytes)) != 0)
            return nullptr;
        return block;
    }

    template <typename T>
    T* allocateElements (int n, int alignment)
    {
        if (n <= 0 || static_cast<long long> (n) * static_cast<long long> (sizeof (T)) > std::numeric_limits<int>::max())
            return nullptr;
        return static_cast<T*> (allocateBytes (n * static_cast<int> (sizeof (T)), alignment));
    }

    std::int16_t* allocateInt16 (int n, int alignment) { return allocateElements<std::int16_t> (n, alignment); }
    std::int32_t* allocateInt32 (int n, int alignment) { return allocateElements<std::int32_t> (n, alignment); }
    float* allocateFloat (int n, int alignment) { return allocateElements<float> (n, alignment); }
    void freeAligned (void* block) { std::free (block); }

    void copyBytes (void* dst, const void* src, int bytes)
    {
        if (bytes > 0)
            std::memmove (dst, src, static_cast<std::size_t> (bytes));
    }

    void setBytes (void* dst, int value, int bytes)
    {
        if (bytes > 0)
            std::memset (dst, value & 0xff, static_cast<std::size_t> (bytes));
    }

    void zeroBytes (void* dst, int bytes) { setBytes (dst, 0, bytes); }

    void copyInt16 (std::int16_t* dst, const std::int16_t* src, int n)
    {
        if (n > 0)
            std::memmove (dst, src, static_cast<std::size_t> (n) * sizeof (std::int16_t));
    }

    void moveInt16 (std::int16_t* dst, const std::int16_t* src, int n) { copyInt16 (dst, src, n); }

    void zeroInt16 (std::int16_t* dst, int n)
    {
        forEach4 (n, [=] (int i) { dst[i] = 0; });
    }

    void zeroInt32 (void* dst, int n)
    {
        auto* d = static_cast<std::int32_t*> (dst);
        forEach4 (n, [=] (int i) { d[i] = 0; });
    }

    void copyFloat (float* dst, const float* src, int n)
    {
        if (n > 0)
            std::memmove (dst, src, static_cast<std::size_t> (n) * sizeof (float));
    }

    void moveFloat (float* dst, const float* src, int n) { copyFloat (dst, src, n); }

    void setFloat (float* dst, float value, int n)
    {
        forEach4 (n, [=] (int i) { dst[i] = value; });
    }

    void zeroFloat (float* dst, int n) { setFloat (dst, 0.0f, n); }

    void addFloat (float* dst, const float* src, int n)
    {
        forEach4 (n, [=] (int i) { dst[i] = static_cast<float> (static_cast<double> (dst[i]) + src[i]); });
    }

    void multiplyScalarFloat (float* dst, float value, int n)
    {
        forEach4 (n, [=] (int i) { dst[i] = static_cast<float> (static_cast<double> (value) * dst[i]); });
    }

    void addProductScalarFloat (float* dst, const float* src, float value, int n)
    {
        forEach4 (n, [=] (int i) { dst[i] = static_cast<float> (dst[i] + static_cast<double> (value) * src[i]); });
    }

    void multiplyFloat (float* dst, const float* a, const float* b, int n)
    {
        forEach4 (n, [=] (int i) { dst[i] = static_cast<float> (static_cast<double> (a[i]) * b[i]); });
    }

    void addProductFloat (float* dst, const float* a, const float* b, int n)
    {
        forEach4 (n, [=] (int i) { dst[i] = static_cast<float> (dst[i] + static_cast<double> (a[i]) * b[i]); });
    }

    void squareFloat (float* dst, const float* src, int n)
    {
        forEach4 (n, [=] (int i) { dst[i] = static_cast<float> (static_cast<double> (src[i]) * src[i]); });
    }

    void absFloat (float* dst, const float* src, int n)
    {
        forEach4 (n, [=] (int i) { dst[i] = std::fabs (src[i]); });
    }

    void positivePartFloat (float* dst, const float* src, int n)
    {
        forEach4 (n, [=] (int i) { dst[i] = src[i] >= 0.0f ? src[i] : 0.0f; });
    }

    void negativePartFloat (float* dst, const float* src, int n)
    {
        forEach4 (n, [=] (int i) { dst[i] = src[i] <= 0.0f ? src[i] : 0.0f; });
    }

    void reverseFloat (float* buffer, int n)
    {
        for (int i = 0, j = n - 1; i < j; ++i, --j)
        {
            const float t = buffer[i];
            buffer[i] = buffer[j];
            buffer[j] = t;
        }
    }

    float sumFloat (const float* src, int n)
    {
        float sum = 0.0f;
        for (int i = 0; i < n; ++i)
            sum += src[i];
        return sum;
    }

    // The statistics need one element at least; with none they read nothing.
    float maxFloat (const float* src, int n)
    {
        if (src == nullptr || n <= 0)
            return 0.0f;
        float m = src[0];
        for (int i = 1; i < n; ++i)
            if (src[i] > m)
                m = src[i];
        return m;
    }

    void minMaxFloat (const float* src, int n, float* min, float* max)
    {
        if (src == nullptr || n <= 0 || min == nullptr || max == nullptr)
            return;
        float lo = src[0], hi = src[0];
        for (int i = 1; i < n; ++i)
        {
            if (src[i] < lo) lo = src[i];
            if (src[i] > hi) hi = src[i];
        }
        *min = lo;
        *max = hi;
    }

    void minMaxUInt8 (const std::uint8_t* src, int n, std::uint8_t* min, std::uint8_t* max)
    {
        if (src == nullptr || n <= 0 || min == nullptr || max == nullptr)
            return;
        std::uint8_t lo = src[0], hi = src[0];
        for (int i = 1; i < n; ++i)
        {
            if (src[i] < lo) lo = src[i];
            if (src[i] > hi) hi = src[i];
        }
        *min = lo;
        *max = hi;
    }

    void convertInt16ToFloat (float* dst, const std::int16_t* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        forEach4 (n, [=] (int i) { dst[i] = static_cast<float> (src[i] * (1.0 / 32768.0)); });
    }

    void convertFloatToInt16 (std::int16_t* dst, const float* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        forEach4 (n, [=] (int i) { dst[i] = static_cast<std::int16_t> (sample::truncateSaturate (src[i] * 32767.0, -32768.0, 32767.0)); });
    }

    void convertInt32ToFloat (float* dst, const std::int32_t* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        forEach4 (n, [=] (int i) { dst[i] = static_cast<float> (src[i] * (1.0 / 2147483648.0)); });
    }

    void convertFloatToInt32 (std::int32_t* dst, const float* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        forEach4 (n, [=] (int i) { dst[i] = static_cast<std::int32_t> (sample::truncateSaturate (src[i] * 2147483648.0, -2147483648.0, 2147483647.0)); });
    }

    void convertInt32ToInt16 (std::int16_t* dst, const std::int32_t* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        forEach4 (n, [=] (int i) { dst[i] = sample::int32ToInt16Rounded (src[i]); });
    }

    void convertFloatToDouble (double* dst, const float* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        forEach4 (n, [=] (int i) { dst[i] = src[i]; });
    }

    void convertDoubleToFloat (float* dst, const double* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        forEach4 (n, [=] (int i) { dst[i] = sample::doubleToFloatSaturated (src[i]); });
    }

    void convertUInt8ToFloat (float* dst, const std::uint8_t* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        forEach4 (n, [=] (int i) { dst[i] = static_cast<float> (src[i]); });
    }

    void convertFloatToInt24 (std::uint8_t* dst, const float* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        forEach4 (n, [=] (int i) { sample::storeInt24 (dst + 3 * i, sample::floatToInt24Value (src[i])); });
    }

    void convertInt24ToInt32 (std::int32_t* dst, const std::uint8_t* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        forEach4 (n, [=] (int i) { dst[i] = sample::loadInt24 (src + 3 * i); });
    }

    void convertInt24ToFloat (float* dst, const std::uint8_t* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        forEach4 (n, [=] (int i) { dst[i] = static_cast<float> (sample::loadInt24 (src + 3 * i) * (1.0 / 8388608.0)); });
    }

    void swapBytesInt16 (void* buffer, int n)
    {
        auto* b = static_cast<std::uint16_t*> (buffer);
        forEach4 (n, [=] (int i) { b[i] = __builtin_bswap16 (b[i]); });
    }

    void swapBytesInt32 (void* buffer, int n)
    {
        auto* b = static_cast<std::uint32_t*> (buffer);
        forEach4 (n, [=] (int i) { b[i] = __builtin_bswap32 (b[i]); });
    }

    void swapBytesInt64 (void* buffer, int n)
    {
        auto* b = static_cast<std::uint64_t*> (buffer);
        forEach4 (n, [=] (int i) { b[i] = __builtin_bswap64 (b[i]); });
    }

    void shiftLeftInt32 (std::int32_t* buffer, int bits, int n)
    {
        if (bits < 0 || bits > 31)
            return;
        forEach4 (n, [=] (int i) { buffer[i] = static_cast<std::int32_t> (static_cast<std::uint32_t> (buffer[i]) << bits); });
    }

    void shiftRightInt32 (std::int32_t* buffer, int bits, int n)
    {
        if (bits < 0 || bits > 31)
            return;
        forEach4 (n, [=] (int i) { buffer[i] = buffer[i] >> bits; });
    }

    void interleave (float* dst, const float* const* channels, int channelCount, int frames)
    {
        for (int c = 0; c < channelCount; ++c)
        {
            const float* src = channels[c];
            forEach4 (frames, [=] (int f) { dst[f * channelCount + c] = src[f]; });
        }
    }

    void deinterleave (float* const* channels, const float* src, int channelCount, int frames)
    {
        for (int c = 0; c < channelCount; ++c)
        {
            float* d = channels[c];
            forEach4 (frames, [=] (int f) { d[f] = src[f * channelCount + c]; });
        }
    }

    // v / 32767 for v >= 0, v / 32768 below: both ends map to exactly +-1.
    inline float scale16 (double v) { return static_cast<float> (v >= 0.0 ? v / 32767.0 : v / 32768.0); }

    void convertInt16InterleavedToFloat (float* const* outputs, const std::int16_t* src, int sourceChannels, int frames)
    {
        if (outputs == nullptr || outputs[0] == nullptr || src == nullptr || frames <= 0)
            return;

        const bool twoOutputs = outputs[1] != nullptr;
        if (twoOutputs && outputs[2] != nullptr)
            return; // only one or two outputs are served

        float* out0 = outputs[0];
        if (! twoOutputs)
        {
            if (sourceChannels == 2)
                forEach4 (frames, [=] (int f)
                {
                    const float mid = static_cast<float> ((src[2 * f] + src[2 * f + 1]) * 0.5);
                    out0[f] = scale16 (mid);
                });
            else
                forEach4 (frames, [=] (int f) { out0[f] = scale16 (src[f]); });
            return;
        }

        float* out1 = outputs[1];
        if (sourceChannels == 2)
            forEach4 (frames, [=] (int f)
            {
                out0[f] = scale16 (src[2 * f]);
                out1[f] = scale16 (src[2 * f + 1]);
            });
        else
            forEach4 (frames, [=] (int f) { out0[f] = out1[f] = scale16 (src[f]); });
    }

    void addDenormalGuard (float* buffer, int channels, int frames)
    {
        if (buffer == nullptr || channels <= 0 || frames <= 0)
            return;

        const int total = channels * frames;
        float offset = 1e-20f;
        if (channels == 1)
        {
            for (int i = 0; i < total; ++i)
            {
                buffer[i] += offset;
                offset = -offset;
            }
            return;
        }

        int i = 0;
        for (; i + 2 <= total; i += 2)
        {
            buffer[i] += offset;
            buffer[i + 1] += offset;
            offset = -offset;
        }
        if (i < total)
            buffer[i] += offset;
    }

#define LUNET_IIR_SECTION_PAIRS 0
#define LUNET_IIR_SECTION_LANES 0
#include "lunet_IirSection.inc"
#undef LUNET_IIR_SECTION_PAIRS
#undef LUNET_IIR_SECTION_LANES

    // The generic filters never run side by side.
    bool runIirStereoChain (const IirChainStage*, const IirChainStage*, int, float*, float*, int) { return false; }

    constexpr KernelTable makeGenericTable()
    {
        return KernelTable {
            allocateBytes, allocateBytes, allocateInt16, allocateInt32, allocateFloat, freeAligned,
            copyBytes, setBytes, zeroBytes, copyInt16, moveInt16, zeroInt16, zeroInt32,
            copyFloat, moveFloat, setFloat, zeroFloat, addFloat, multiplyScalarFloat, addProductScalarFloat,
            multiplyFloat, addProductFloat, squareFloat, absFloat, positivePartFloat, negativePartFloat,
            reverseFloat, sumFloat, maxFloat, minMaxFloat, minMaxUInt8,
            convertInt16ToFloat, convertFloatToInt16, convertInt32ToFloat, convertFloatToInt32,
            convertInt32ToInt16, convertFloatToDouble, convertDoubleToFloat, convertUInt8ToFloat,
            convertFloatToInt24, convertInt24ToInt32, convertInt24ToFloat,
            swapBytesInt16, swapBytesInt32, swapBytesInt64, shiftLeftInt32, shiftRightInt32,
            interleave, deinterleave, convertInt16InterleavedToFloat, addDenormalGuard,
            runIirSection, runIirStereoChain
        };
    }

    constinit const KernelTable genericTable = makeGenericTable();
}

const KernelTable& detail::genericKernels() noexcept
{
    return genericTable;
}
}
