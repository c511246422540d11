// AVX2 variants of the hottest accelerated kernels (mixing, the sample-format
// conversions, stereo channel layout), chosen at start-up only when the
// processor has AVX2 and FMA. Same results as the SSE2 kernels, except the
// IIR kernels, where a product and a sum may be fused into one rounding.
//
// This file is compiled for AVX2 as a whole, so it must not instantiate any
// inline function that other files also use (the linker could pick this copy
// for them): it includes no library headers besides the kernel table and the
// intrinsics, and every helper is local to the file.

#if defined(__x86_64__) || defined(__i386__)

#pragma GCC target("avx2,fma")

#include <lunet/lunet_KernelTable.h>

#include <immintrin.h>

namespace lunet
{
namespace
{
    // --- mixing --------------------------------------------------------------

    void addFloat (float* dst, const float* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        int i = 0;
        for (; i + 16 <= n; i += 16)
        {
            _mm256_storeu_ps (dst + i, _mm256_add_ps (_mm256_loadu_ps (dst + i), _mm256_loadu_ps (src + i)));
            _mm256_storeu_ps (dst + i + 8, _mm256_add_ps (_mm256_loadu_ps (dst + i + 8), _mm256_loadu_ps (src + i + 8)));
        }
        for (; i < n; ++i)
            dst[i] += src[i];
    }

    void multiplyScalarFloat (float* dst, float value, int n)
    {
        if (dst == nullptr)
            return;
        const __m256 v = _mm256_set1_ps (value);
        int i = 0;
        for (; i + 16 <= n; i += 16)
        {
            _mm256_storeu_ps (dst + i, _mm256_mul_ps (_mm256_loadu_ps (dst + i), v));
            _mm256_storeu_ps (dst + i + 8, _mm256_mul_ps (_mm256_loadu_ps (dst + i + 8), v));
        }
        for (; i < n; ++i)
            dst[i] *= value;
    }

    void addProductScalarFloat (float* dst, const float* src, float value, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        const __m256 v = _mm256_set1_ps (value);
        int i = 0;
        for (; i + 16 <= n; i += 16)
        {
            _mm256_storeu_ps (dst + i, _mm256_fmadd_ps (_mm256_loadu_ps (src + i), v, _mm256_loadu_ps (dst + i)));
            _mm256_storeu_ps (dst + i + 8, _mm256_fmadd_ps (_mm256_loadu_ps (src + i + 8), v, _mm256_loadu_ps (dst + i + 8)));
        }
        for (; i < n; ++i)
            dst[i] += value * src[i];
    }

    void setFloat (float* dst, float value, int n)
    {
        if (dst == nullptr)
            return;
        const __m256 v = _mm256_set1_ps (value);
        int i = 0;
        for (; i + 16 <= n; i += 16)
        {
            _mm256_storeu_ps (dst + i, v);
            _mm256_storeu_ps (dst + i + 8, v);
        }
        for (; i < n; ++i)
            dst[i] = value;
    }

    void multiplyFloat (float* dst, const float* a, const float* b, int n)
    {
        if (dst == nullptr || a == nullptr || b == nullptr)
            return;
        int i = 0;
        for (; i + 16 <= n; i += 16)
        {
            _mm256_storeu_ps (dst + i, _mm256_mul_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (b + i)));
            _mm256_storeu_ps (dst + i + 8, _mm256_mul_ps (_mm256_loadu_ps (a + i + 8), _mm256_loadu_ps (b + i + 8)));
        }
        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps (dst + i, _mm256_mul_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (b + i)));
        for (; i < n; ++i)
            dst[i] = a[i] * b[i];
    }

    void addProductFloat (float* dst, const float* a, const float* b, int n)
    {
        if (dst == nullptr || a == nullptr || b == nullptr)
            return;
        int i = 0;
        for (; i + 16 <= n; i += 16)
        {
            _mm256_storeu_ps (dst + i, _mm256_fmadd_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (b + i), _mm256_loadu_ps (dst + i)));
            _mm256_storeu_ps (dst + i + 8, _mm256_fmadd_ps (_mm256_loadu_ps (a + i + 8), _mm256_loadu_ps (b + i + 8), _mm256_loadu_ps (dst + i + 8)));
        }
        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps (dst + i, _mm256_fmadd_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (b + i), _mm256_loadu_ps (dst + i)));
        for (; i < n; ++i)
            dst[i] += a[i] * b[i];
    }

    void squareFloat (float* dst, const float* src, int n)
    {
        multiplyFloat (dst, src, src, n);
    }

    void absFloat (float* dst, const float* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        const __m256 mask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        int i = 0;
        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps (dst + i, _mm256_and_ps (_mm256_loadu_ps (src + i), mask));
        for (; i < n; ++i)
            dst[i] = src[i] < 0.0f ? -src[i] : (src[i] == 0.0f ? 0.0f : src[i]);
    }

    // Strict tests, so -0.0 passes the positive part and +0.0 the negative part.
    void positivePartFloat (float* dst, const float* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        const __m256 zero = _mm256_setzero_ps();
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const __m256 v = _mm256_loadu_ps (src + i);
            _mm256_storeu_ps (dst + i, _mm256_and_ps (v, _mm256_cmp_ps (v, zero, _CMP_GE_OQ)));
        }
        for (; i < n; ++i)
            dst[i] = src[i] >= 0.0f ? src[i] : 0.0f;
    }

    void negativePartFloat (float* dst, const float* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        const __m256 zero = _mm256_setzero_ps();
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const __m256 v = _mm256_loadu_ps (src + i);
            _mm256_storeu_ps (dst + i, _mm256_and_ps (v, _mm256_cmp_ps (v, zero, _CMP_LE_OQ)));
        }
        for (; i < n; ++i)
            dst[i] = src[i] <= 0.0f ? src[i] : 0.0f;
    }

    float maxFloat (const float* src, int n)
    {
        if (src == nullptr || n <= 0)
            return 0.0f;
        int i = 0;
        float m = src[0];
        if (n >= 8)
        {
            __m256 v = _mm256_loadu_ps (src);
            for (i = 8; i + 8 <= n; i += 8)
                v = _mm256_max_ps (v, _mm256_loadu_ps (src + i));
            alignas (32) float parts[8];
            _mm256_store_ps (parts, v);
            for (float x : parts)
                m = x > m ? x : m;
        }
        for (; i < n; ++i)
            m = src[i] > m ? src[i] : m;
        return m;
    }

    void minMaxFloat (const float* src, int n, float* min, float* max)
    {
        if (src == nullptr || n <= 0 || min == nullptr || max == nullptr)
            return;
        int i = 0;
        float lo = src[0], hi = src[0];
        if (n >= 8)
        {
            __m256 vlo = _mm256_loadu_ps (src), vhi = vlo;
            for (i = 8; i + 8 <= n; i += 8)
            {
                const __m256 v = _mm256_loadu_ps (src + i);
                vlo = _mm256_min_ps (vlo, v);
                vhi = _mm256_max_ps (vhi, v);
            }
            alignas (32) float l[8], h[8];
            _mm256_store_ps (l, vlo);
            _mm256_store_ps (h, vhi);
            for (int k = 0; k < 8; ++k)
            {
                lo = l[k] < lo ? l[k] : lo;
                hi = h[k] > hi ? h[k] : hi;
            }
        }
        for (; i < n; ++i)
        {
            lo = src[i] < lo ? src[i] : lo;
            hi = src[i] > hi ? src[i] : hi;
        }
        *min = lo;
        *max = hi;
    }

    // Values below 1e-6 in magnitude become +-1e-6 (sign kept, zero positive).
    void addDenormalGuard (float* buffer, int channels, int frames)
    {
        if (buffer == nullptr || channels <= 0 || frames <= 0)
            return;
        const long long total = static_cast<long long> (channels) * frames;
        if (total > 0x7fffffff)
            return;
        const int n = static_cast<int> (total);
        const __m256 tiny = _mm256_set1_ps (1e-6f), zero = _mm256_setzero_ps();
        const __m256 absMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        const __m256 signMask = _mm256_castsi256_ps (_mm256_set1_epi32 (static_cast<int> (0x80000000u)));
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const __m256 v = _mm256_loadu_ps (buffer + i);
            const __m256 small = _mm256_cmp_ps (_mm256_and_ps (v, absMask), tiny, _CMP_LT_OQ);
            const __m256 replacement = _mm256_or_ps (tiny, _mm256_and_ps (_mm256_cmp_ps (v, zero, _CMP_LT_OQ), signMask));
            _mm256_storeu_ps (buffer + i, _mm256_blendv_ps (v, replacement, small));
        }
        for (; i < n; ++i)
        {
            const float v = buffer[i];
            if (v < 1e-6f && v > -1e-6f)
                buffer[i] = v >= 0.0f ? 1e-6f : -1e-6f;
        }
    }

    // --- byte order and shifts --------------------------------------------------

    template <int width>
    void swapBytes (void* buffer, int n)
    {
        if (buffer == nullptr || n <= 0)
            return;
        auto* b = static_cast<std::uint8_t*> (buffer);
        const __m256i order = width == 2
            ? _mm256_setr_epi8 (1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14)
            : width == 4
                ? _mm256_setr_epi8 (3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12)
                : _mm256_setr_epi8 (7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
        const long long bytes = static_cast<long long> (n) * width;
        long long i = 0;
        for (; i + 32 <= bytes; i += 32)
        {
            auto* p = reinterpret_cast<__m256i*> (b + i);
            _mm256_storeu_si256 (p, _mm256_shuffle_epi8 (_mm256_loadu_si256 (p), order));
        }
        for (; i < bytes; i += width)
            for (int k = 0; k < width / 2; ++k)
            {
                const std::uint8_t t = b[i + k];
                b[i + k] = b[i + width - 1 - k];
                b[i + width - 1 - k] = t;
            }
    }

    void swapBytesInt16 (void* buffer, int n) { swapBytes<2> (buffer, n); }
    void swapBytesInt32 (void* buffer, int n) { swapBytes<4> (buffer, n); }
    void swapBytesInt64 (void* buffer, int n) { swapBytes<8> (buffer, n); }

    void shiftLeftInt32 (std::int32_t* buffer, int bits, int n)
    {
        if (buffer == nullptr || n <= 0 || bits < 0 || bits > 31)
            return;
        const __m128i count = _mm_cvtsi32_si128 (bits);
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            auto* p = reinterpret_cast<__m256i*> (buffer + i);
            _mm256_storeu_si256 (p, _mm256_sll_epi32 (_mm256_loadu_si256 (p), count));
        }
        for (; i < n; ++i)
            buffer[i] = static_cast<std::int32_t> (static_cast<std::uint32_t> (buffer[i]) << bits);
    }

    void shiftRightInt32 (std::int32_t* buffer, int bits, int n)
    {
        if (buffer == nullptr || n <= 0 || bits < 0 || bits > 31)
            return;
        const __m128i count = _mm_cvtsi32_si128 (bits);
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            auto* p = reinterpret_cast<__m256i*> (buffer + i);
            _mm256_storeu_si256 (p, _mm256_sra_epi32 (_mm256_loadu_si256 (p), count));
        }
        for (; i < n; ++i)
            buffer[i] >>= bits;
    }

    // --- conversions -----------------------------------------------------------

    // Truncates and rounds ties away from zero (y already clamped into range).
    inline __m256i roundAway (__m256 y)
    {
        __m256i t = _mm256_cvttps_epi32 (y);
        const __m256 frac = _mm256_sub_ps (y, _mm256_cvtepi32_ps (t));
        t = _mm256_sub_epi32 (t, _mm256_castps_si256 (_mm256_cmp_ps (frac, _mm256_set1_ps (0.5f), _CMP_GE_OQ)));
        t = _mm256_add_epi32 (t, _mm256_castps_si256 (_mm256_cmp_ps (frac, _mm256_set1_ps (-0.5f), _CMP_LE_OQ)));
        return t;
    }

    inline float clampf (float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

    inline int roundAwayScalar (float y)
    {
        int t = static_cast<int> (y);
        const float frac = y - static_cast<float> (t);
        t += (frac >= 0.5f ? 1 : 0) - (frac <= -0.5f ? 1 : 0);
        return t;
    }

    void convertInt16ToFloat (float* dst, const std::int16_t* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        const __m256 scale = _mm256_set1_ps (1.0f / 32768.0f);
        int i = 0;
        for (; i + 16 <= n; i += 16)
        {
            const __m128i a = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i));
            const __m128i b = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i + 8));
            _mm256_storeu_ps (dst + i, _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_cvtepi16_epi32 (a)), scale));
            _mm256_storeu_ps (dst + i + 8, _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_cvtepi16_epi32 (b)), scale));
        }
        for (; i < n; ++i)
            dst[i] = src[i] * (1.0f / 32768.0f);
    }

    void convertFloatToInt16 (std::int16_t* dst, const float* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        const __m256 scale = _mm256_set1_ps (32768.0f), lo = _mm256_set1_ps (-32768.0f), hi = _mm256_set1_ps (32767.0f);
        int i = 0;
        for (; i + 16 <= n; i += 16)
        {
            const __m256 a = _mm256_max_ps (_mm256_min_ps (_mm256_mul_ps (_mm256_loadu_ps (src + i), scale), hi), lo);
            const __m256 b = _mm256_max_ps (_mm256_min_ps (_mm256_mul_ps (_mm256_loadu_ps (src + i + 8), scale), hi), lo);
            // packs works per 128-bit lane: restore the order afterwards
            const __m256i packed = _mm256_packs_epi32 (roundAway (a), roundAway (b));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dst + i), _mm256_permute4x64_epi64 (packed, _MM_SHUFFLE (3, 1, 2, 0)));
        }
        for (; i < n; ++i)
        {
            const float y = src[i] * 32768.0f;
            dst[i] = static_cast<std::int16_t> (y != y ? 0 : roundAwayScalar (clampf (y, -32768.0f, 32767.0f)));
        }
    }

    void convertInt32ToFloat (float* dst, const std::int32_t* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        const __m256 scale = _mm256_set1_ps (1.0f / 2147483648.0f);
        int i = 0;
        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps (dst + i, _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (src + i))), scale));
        for (; i < n; ++i)
            dst[i] = static_cast<float> (src[i]) * (1.0f / 2147483648.0f);
    }

    void convertFloatToInt32 (std::int32_t* dst, const float* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        const __m256 scale = _mm256_set1_ps (2147483648.0f);
        const __m256 hi = _mm256_set1_ps (2147483520.0f), lo = _mm256_set1_ps (-2147483648.0f);
        const __m256i maxInt = _mm256_set1_epi32 (0x7fffffff);
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const __m256 y = _mm256_mul_ps (_mm256_loadu_ps (src + i), scale);
            const __m256i overflow = _mm256_castps_si256 (_mm256_cmp_ps (y, scale, _CMP_GE_OQ));
            const __m256i rounded = roundAway (_mm256_max_ps (_mm256_min_ps (y, hi), lo));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dst + i), _mm256_blendv_epi8 (rounded, maxInt, overflow));
        }
        for (; i < n; ++i)
        {
            const float y = src[i] * 2147483648.0f;
            if (y != y)
                dst[i] = 0;
            else if (y >= 2147483648.0f)
                dst[i] = 0x7fffffff;
            else
                dst[i] = roundAwayScalar (clampf (y, -2147483648.0f, 2147483520.0f));
        }
    }

    void convertInt32ToInt16 (std::int16_t* dst, const std::int32_t* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        const __m256i low16 = _mm256_set1_epi32 (0xffff), half = _mm256_set1_epi32 (0x8000), one = _mm256_set1_epi32 (1);
        auto round = [&] (__m256i x)
        {
            const __m256i r = _mm256_srai_epi32 (x, 16);
            const __m256i rem = _mm256_and_si256 (x, low16);
            const __m256i up = _mm256_or_si256 (_mm256_cmpgt_epi32 (rem, half),
                                                _mm256_and_si256 (_mm256_cmpeq_epi32 (rem, half),
                                                                  _mm256_cmpeq_epi32 (_mm256_and_si256 (r, one), one)));
            return _mm256_sub_epi32 (r, up);
        };
        int i = 0;
        for (; i + 16 <= n; i += 16)
        {
            const __m256i a = round (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (src + i)));
            const __m256i b = round (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (src + i + 8)));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dst + i), _mm256_permute4x64_epi64 (_mm256_packs_epi32 (a, b), _MM_SHUFFLE (3, 1, 2, 0)));
        }
        for (; i < n; ++i)
        {
            const std::int32_t x = src[i];
            std::int32_t r = x >> 16;
            const std::int32_t rem = x & 0xffff;
            r += (rem > 0x8000) | ((rem == 0x8000) & (r & 1));
            dst[i] = static_cast<std::int16_t> (r > 32767 ? 32767 : r);
        }
    }

    void convertFloatToDouble (double* dst, const float* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            _mm256_storeu_pd (dst + i, _mm256_cvtps_pd (_mm_loadu_ps (src + i)));
            _mm256_storeu_pd (dst + i + 4, _mm256_cvtps_pd (_mm_loadu_ps (src + i + 4)));
        }
        for (; i < n; ++i)
            dst[i] = src[i];
    }

    void convertDoubleToFloat (float* dst, const double* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        constexpr double top = 3.40282346638528859812e+38;
        const __m256d vtop = _mm256_set1_pd (top), vbottom = _mm256_set1_pd (-top);
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            // NaN is kept by putting the value second in min and max.
            const __m256d a = _mm256_max_pd (vbottom, _mm256_min_pd (vtop, _mm256_loadu_pd (src + i)));
            const __m256d b = _mm256_max_pd (vbottom, _mm256_min_pd (vtop, _mm256_loadu_pd (src + i + 4)));
            _mm256_storeu_ps (dst + i, _mm256_set_m128 (_mm256_cvtpd_ps (b), _mm256_cvtpd_ps (a)));
        }
        for (; i < n; ++i)
        {
            const double v = src[i];
            dst[i] = static_cast<float> (v > top ? top : (v < -top ? -top : v));
        }
    }

    void convertUInt8ToFloat (float* dst, const std::uint8_t* src, int n)
    {
        if (dst == nullptr || src == nullptr)
            return;
        int i = 0;
        for (; i + 16 <= n; i += 16)
        {
            const __m128i bytes = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i));
            _mm256_storeu_ps (dst + i, _mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (bytes)));
            _mm256_storeu_ps (dst + i + 8, _mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (_mm_srli_si128 (bytes, 8))));
        }
        for (; i < n; ++i)
            dst[i] = static_cast<float> (src[i]);
    }

    // Packed 24-bit little-endian samples: eight per step, each three bytes
    // moved into the top of a 32-bit value and shifted back with its sign. The
    // loads and stores reach four bytes beyond the eight samples, so the vector
    // loop stops while that stays inside the buffer.
    inline std::int32_t load24 (const std::uint8_t* p)
    {
        const std::uint32_t u = static_cast<std::uint32_t> (p[0]) | (static_cast<std::uint32_t> (p[1]) << 8)
                                | (static_cast<std::uint32_t> (p[2]) << 16);
        return static_cast<std::int32_t> (u << 8) >> 8;
    }

    inline __m256i load24x8 (const std::uint8_t* p)
    {
        const __m256i spread = _mm256_setr_epi8 (-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11,
                                                 -1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
        const __m128i lo = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p));
        const __m128i hi = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p + 12));
        return _mm256_srai_epi32 (_mm256_shuffle_epi8 (_mm256_set_m128i (hi, lo), spread), 8);
    }

    void convertInt24ToInt32 (std::int32_t* dst, const std::uint8_t* src, int n)
    {
        if (dst == nullptr || src == nullptr || n <= 0)
            return;
        int i = 0;
        for (; i + 10 <= n; i += 8)
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dst + i), load24x8 (src + 3 * i));
        for (; i < n; ++i)
            dst[i] = load24 (src + 3 * i);
    }

    void convertInt24ToFloat (float* dst, const std::uint8_t* src, int n)
    {
        if (dst == nullptr || src == nullptr || n <= 0)
            return;
        const __m256 scale = _mm256_set1_ps (1.0f / 8388608.0f);
        int i = 0;
        for (; i + 10 <= n; i += 8)
            _mm256_storeu_ps (dst + i, _mm256_mul_ps (_mm256_cvtepi32_ps (load24x8 (src + 3 * i)), scale));
        for (; i < n; ++i)
            dst[i] = static_cast<float> (load24 (src + 3 * i)) * (1.0f / 8388608.0f);
    }

    decltype (KernelTable::convertFloatToInt24) baselineFloatToInt24 = nullptr;

    void convertFloatToInt24 (std::uint8_t* dst, const float* src, int n)
    {
        if (dst == nullptr || src == nullptr || n <= 0)
            return;
        int i = 0;
        // cvtps rounds as the control register says: ties to even unless changed.
        if ((_mm_getcsr() & 0x6000) == 0)
        {
            const __m256 scale = _mm256_set1_ps (128.0f), lo = _mm256_set1_ps (-8388608.0f), hi = _mm256_set1_ps (8388607.0f);
            const __m256i pack = _mm256_setr_epi8 (0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                                   0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
            for (; i + 10 <= n; i += 8)
            {
                const __m256 y = _mm256_max_ps (_mm256_min_ps (_mm256_mul_ps (_mm256_loadu_ps (src + i), scale), hi), lo);
                const __m256i bytes = _mm256_shuffle_epi8 (_mm256_cvtps_epi32 (y), pack);
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + 3 * i), _mm256_castsi256_si128 (bytes));
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + 3 * i + 12), _mm256_extracti128_si256 (bytes, 1));
            }
        }
        baselineFloatToInt24 (dst + 3 * i, src + i, n - i);
    }

    // --- stereo layout ---------------------------------------------------------

    void interleaveStereo (float* dst, const float* l, const float* r, int frames)
    {
        int f = 0;
        for (; f + 8 <= frames; f += 8)
        {
            const __m256 a = _mm256_loadu_ps (l + f), b = _mm256_loadu_ps (r + f);
            const __m256 lo = _mm256_unpacklo_ps (a, b), hi = _mm256_unpackhi_ps (a, b);
            _mm256_storeu_ps (dst + 2 * f, _mm256_permute2f128_ps (lo, hi, 0x20));
            _mm256_storeu_ps (dst + 2 * f + 8, _mm256_permute2f128_ps (lo, hi, 0x31));
        }
        for (; f < frames; ++f)
        {
            dst[2 * f] = l[f];
            dst[2 * f + 1] = r[f];
        }
    }

    void deinterleaveStereo (float* l, float* r, const float* src, int frames)
    {
        int f = 0;
        for (; f + 8 <= frames; f += 8)
        {
            const __m256 a = _mm256_loadu_ps (src + 2 * f), b = _mm256_loadu_ps (src + 2 * f + 8);
            const __m256 even = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
            const __m256 odd = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
            _mm256_storeu_ps (l + f, _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (even), _MM_SHUFFLE (3, 1, 2, 0))));
            _mm256_storeu_ps (r + f, _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (odd), _MM_SHUFFLE (3, 1, 2, 0))));
        }
        for (; f < frames; ++f)
        {
            l[f] = src[2 * f];
            r[f] = src[2 * f + 1];
        }
    }

    decltype (KernelTable::interleave) baselineInterleave = nullptr;
    decltype (KernelTable::deinterleave) baselineDeinterleave = nullptr;
    decltype (KernelTable::convertInt16InterleavedToFloat) baselineRead16 = nullptr;

    void interleave (float* dst, const float* const* channels, int channelCount, int frames)
    {
        if (channelCount == 2 && dst != nullptr && channels != nullptr && frames > 0)
            interleaveStereo (dst, channels[0], channels[1], frames);
        else
            baselineInterleave (dst, channels, channelCount, frames);
    }

    void deinterleave (float* const* channels, const float* src, int channelCount, int frames)
    {
        if (channelCount == 2 && src != nullptr && channels != nullptr && frames > 0)
            deinterleaveStereo (channels[0], channels[1], src, frames);
        else
            baselineDeinterleave (channels, src, channelCount, frames);
    }

    // Stereo 16-bit frames into two outputs or mixed into one; the other cases
    // go to the baseline kernel.
    void convertInt16InterleavedToFloat (float* const* outputs, const std::int16_t* src, int sourceChannels, int frames)
    {
        if (sourceChannels != 2 || outputs == nullptr || outputs[0] == nullptr || src == nullptr || frames <= 0
            || (outputs[1] != nullptr && outputs[2] != nullptr))
        {
            baselineRead16 (outputs, src, sourceChannels, frames);
            return;
        }

        constexpr float scale = 1.0f / 32768.0f;
        const __m256 s = _mm256_set1_ps (scale), halfScale = _mm256_set1_ps (0.5f * scale);
        int f = 0;
        if (outputs[1] == nullptr)
        {
            float* out = outputs[0];
            const __m256i ones = _mm256_set1_epi16 (1);
            for (; f + 8 <= frames; f += 8)
            {
                // pairwise sums of 16-bit L and R in 32 bits: exact
                const __m128i lo = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 2 * f));
                const __m128i hi = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 2 * f + 8));
                const __m256i both = _mm256_set_m128i (hi, lo);
                const __m256i sums = _mm256_madd_epi16 (both, ones); // L + R per frame
                _mm256_storeu_ps (out + f, _mm256_mul_ps (_mm256_cvtepi32_ps (sums), halfScale));
            }
            for (; f < frames; ++f)
                out[f] = static_cast<float> (src[2 * f] + src[2 * f + 1]) * (0.5f * scale);
            return;
        }

        float* l = outputs[0];
        float* r = outputs[1];
        for (; f + 8 <= frames; f += 8)
        {
            const __m256i a = _mm256_cvtepi16_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 2 * f)));
            const __m256i b = _mm256_cvtepi16_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 2 * f + 8)));
            const __m256 fa = _mm256_mul_ps (_mm256_cvtepi32_ps (a), s), fb = _mm256_mul_ps (_mm256_cvtepi32_ps (b), s);
            const __m256 even = _mm256_shuffle_ps (fa, fb, _MM_SHUFFLE (2, 0, 2, 0));
            const __m256 odd = _mm256_shuffle_ps (fa, fb, _MM_SHUFFLE (3, 1, 3, 1));
            _mm256_storeu_ps (l + f, _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (even), _MM_SHUFFLE (3, 1, 2, 0))));
            _mm256_storeu_ps (r + f, _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (odd), _MM_SHUFFLE (3, 1, 2, 0))));
        }
        for (; f < frames; ++f)
        {
            l[f] = src[2 * f] * scale;
            r[f] = src[2 * f + 1] * scale;
        }
    }

#define LUNET_IIR_SECTION_PAIRS 1
#define LUNET_IIR_SECTION_LANES 1
#include "lunet_IirSection.inc"
#undef LUNET_IIR_SECTION_PAIRS
#undef LUNET_IIR_SECTION_LANES
#define LUNET_IIR_QUAD_LANES 1 // four double lanes in one register
#include "lunet_IirStereoChain.inc"
}

bool detail::applyAvx2Kernels (KernelTable& table) noexcept
{
    if (! (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma")))
        return false;

    baselineInterleave = table.interleave;
    baselineDeinterleave = table.deinterleave;
    baselineRead16 = table.convertInt16InterleavedToFloat;

    table.setFloat = setFloat;
    table.addFloat = addFloat;
    table.multiplyScalarFloat = multiplyScalarFloat;
    table.addProductScalarFloat = addProductScalarFloat;
    table.multiplyFloat = multiplyFloat;
    table.addProductFloat = addProductFloat;
    table.squareFloat = squareFloat;
    table.absFloat = absFloat;
    table.positivePartFloat = positivePartFloat;
    table.negativePartFloat = negativePartFloat;
    table.maxFloat = maxFloat;
    table.minMaxFloat = minMaxFloat;
    table.addDenormalGuard = addDenormalGuard;
    table.swapBytesInt16 = swapBytesInt16;
    table.swapBytesInt32 = swapBytesInt32;
    table.swapBytesInt64 = swapBytesInt64;
    table.shiftLeftInt32 = shiftLeftInt32;
    table.shiftRightInt32 = shiftRightInt32;
    table.convertInt16ToFloat = convertInt16ToFloat;
    table.convertFloatToInt16 = convertFloatToInt16;
    table.convertInt32ToFloat = convertInt32ToFloat;
    table.convertFloatToInt32 = convertFloatToInt32;
    table.convertInt32ToInt16 = convertInt32ToInt16;
    table.convertFloatToDouble = convertFloatToDouble;
    table.convertDoubleToFloat = convertDoubleToFloat;
    baselineFloatToInt24 = table.convertFloatToInt24;
    table.convertUInt8ToFloat = convertUInt8ToFloat;
    table.convertInt24ToInt32 = convertInt24ToInt32;
    table.convertInt24ToFloat = convertInt24ToFloat;
    table.convertFloatToInt24 = convertFloatToInt24;
    table.interleave = interleave;
    table.deinterleave = deinterleave;
    table.convertInt16InterleavedToFloat = convertInt16InterleavedToFloat;
    table.runIirSection = runIirSection;
    table.runIirStereoChain = runIirStereoChain;
    return true;
}
}

#else

#include <lunet/lunet_KernelTable.h>

bool lunet::detail::applyAvx2Kernels (KernelTable&) noexcept
{
    return false;
}

#endif
