// The accelerated kernel set: the arithmetic runs on JUCE's vectorised float
// operations where JUCE has the operation, the sample-format conversions on
// SSE2 (the x86-64 baseline, so no run-time processor check is needed), and the
// rest on plain loops that the compiler vectorises. Other processors take the
// scalar paths, with the same results. On processors with AVX2 and FMA the
// hottest kernels are replaced at start-up by the variants of
// lunet_AcceleratedKernelsAvx2.cpp.
//
// Rounding rules of this set: float to 16 and 32 bits scales by 2^15 / 2^31
// and rounds to nearest with ties away from zero; 32 to 16 bits and float to
// packed 24 bits round ties to even; everything saturates.

#include <lunet/lunet_KernelTable.h>

#include <lunet/lunet_SampleMath.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
 #define LUNET_SSE2 1
#else
 #define LUNET_SSE2 0
#endif

namespace lunet
{
namespace
{
    using FVO = juce::FloatVectorOperations;

    // --- allocation: always 32-byte aligned, the argument is not needed -------

    void* allocateBytes (int bytes, int)
    {
        if (bytes <= 0)
            return nullptr;
        void* block = nullptr;
        if (posix_memalign (&block, 32, static_cast<std::size_t> (bytes)) != 0)
            return nullptr;
        return block;
    }

    template <typename T>
    T* allocateElements (int n)
    {
        if (n <= 0 || static_cast<long long> (n) * static_cast<long long> (sizeof (T)) > std::numeric_limits<int>::max())
            return nullptr;
        return static_cast<T*> (allocateBytes (n * static_cast<int> (sizeof (T)), 32));
    }

    std::int16_t* allocateInt16 (int n, int) { return allocateElements<std::int16_t> (n); }
    std::int32_t* allocateInt32 (int n, int) { return allocateElements<std::int32_t> (n); }
    float* allocateFloat (int n, int) { return allocateElements<float> (n); }
    void freeAligned (void* block) { std::free (block); }

    // --- bytes and plain copies ---------------------------------------------

    void copyBytes (void* dst, const void* src, int bytes)
    {
        if (dst != nullptr && src != nullptr && bytes > 0)
            std::memmove (dst, src, static_cast<std::size_t> (bytes));
    }

    void setBytes (void* dst, int value, int bytes)
    {
        if (dst != nullptr && bytes > 0)
            std::memset (dst, value & 0xff, static_cast<std::size_t> (bytes));
    }

    void zeroBytes (void* dst, int bytes) { setBytes (dst, 0, bytes); }

    void copyInt16 (std::int16_t* dst, const std::int16_t* src, int n)
    {
        if (n > 0)
            copyBytes (dst, src, n * 2);
    }

    void moveInt16 (std::int16_t* dst, const std::int16_t* src, int n) { copyInt16 (dst, src, n); }

    void zeroInt16 (std::int16_t* dst, int n)
    {
        if (n > 0)
            setBytes (dst, 0, n * 2);
    }

    void zeroInt32 (void* dst, int n)
    {
        if (n > 0 && n <= std::numeric_limits<int>::max() / 4)
            setBytes (dst, 0, n * 4);
    }

    // --- float arithmetic ----------------------------------------------------

    inline bool ok (const void* p, int n) { return p != nullptr && n > 0; }

    void copyFloat (float* dst, const float* src, int n)
    {
        if (ok (dst, n) && src != nullptr)
            std::memmove (dst, src, static_cast<std::size_t> (n) * sizeof (float));
    }

    void moveFloat (float* dst, const float* src, int n) { copyFloat (dst, src, n); }

    void setFloat (float* dst, float value, int n)
    {
        if (ok (dst, n))
            FVO::fill (dst, value, n);
    }

    void zeroFloat (float* dst, int n)
    {
        if (ok (dst, n))
            FVO::clear (dst, n);
    }

    void addFloat (float* dst, const float* src, int n)
    {
        if (ok (dst, n) && src != nullptr)
            FVO::add (dst, src, n);
    }

    void multiplyScalarFloat (float* dst, float value, int n)
    {
        if (ok (dst, n))
            FVO::multiply (dst, value, n);
    }

    void addProductScalarFloat (float* dst, const float* src, float value, int n)
    {
        if (ok (dst, n) && src != nullptr)
            FVO::addWithMultiply (dst, src, value, n);
    }

    void multiplyFloat (float* dst, const float* a, const float* b, int n)
    {
        if (ok (dst, n) && a != nullptr && b != nullptr)
            FVO::multiply (dst, a, b, n);
    }

    void addProductFloat (float* dst, const float* a, const float* b, int n)
    {
        if (ok (dst, n) && a != nullptr && b != nullptr)
            FVO::addWithMultiply (dst, a, b, n);
    }

    void squareFloat (float* dst, const float* src, int n)
    {
        if (ok (dst, n) && src != nullptr)
            FVO::multiply (dst, src, src, n);
    }

    void absFloat (float* dst, const float* src, int n)
    {
        if (ok (dst, n) && src != nullptr)
            FVO::abs (dst, src, n);
    }

    // The tests are strict, so -0.0 passes the positive part and +0.0 the negative part.
    void positivePartFloat (float* __restrict dst, const float* __restrict src, int n)
    {
        if (! ok (dst, n) || src == nullptr)
            return;
        for (int i = 0; i < n; ++i)
            dst[i] = src[i] >= 0.0f ? src[i] : 0.0f;
    }

    void negativePartFloat (float* __restrict dst, const float* __restrict src, int n)
    {
        if (! ok (dst, n) || src == nullptr)
            return;
        for (int i = 0; i < n; ++i)
            dst[i] = src[i] <= 0.0f ? src[i] : 0.0f;
    }

    void reverseFloat (float* buffer, int n)
    {
        if (! ok (buffer, n))
            return;
        int i = 0, j = n - 1;
#if LUNET_SSE2
        for (; j - i >= 7; i += 4, j -= 4)
        {
            __m128 a = _mm_loadu_ps (buffer + i);
            __m128 b = _mm_loadu_ps (buffer + j - 3);
            a = _mm_shuffle_ps (a, a, _MM_SHUFFLE (0, 1, 2, 3));
            b = _mm_shuffle_ps (b, b, _MM_SHUFFLE (0, 1, 2, 3));
            _mm_storeu_ps (buffer + i, b);
            _mm_storeu_ps (buffer + j - 3, a);
        }
#endif
        for (; i < j; ++i, --j)
        {
            const float t = buffer[i];
            buffer[i] = buffer[j];
            buffer[j] = t;
        }
    }

    // Fast summation: eight running partial sums, added up at the end.
    float sumFloat (const float* src, int n)
    {
        if (! ok (src, n))
            return 0.0f;
        int i = 0;
        float total = 0.0f;
#if LUNET_SSE2
        __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps();
        for (; i + 8 <= n; i += 8)
        {
            s0 = _mm_add_ps (s0, _mm_loadu_ps (src + i));
            s1 = _mm_add_ps (s1, _mm_loadu_ps (src + i + 4));
        }
        alignas (16) float parts[4];
        _mm_store_ps (parts, _mm_add_ps (s0, s1));
        total = (parts[0] + parts[1]) + (parts[2] + parts[3]);
#endif
        for (; i < n; ++i)
            total += src[i];
        return total;
    }

    float maxFloat (const float* src, int n)
    {
        if (! ok (src, n))
            return 0.0f;
        return FVO::findMaximum (src, n);
    }

    void minMaxFloat (const float* src, int n, float* min, float* max)
    {
        if (! ok (src, n) || min == nullptr || max == nullptr)
            return;
        const auto range = FVO::findMinAndMax (src, n);
        *min = range.getStart();
        *max = range.getEnd();
    }

    void minMaxUInt8 (const std::uint8_t* src, int n, std::uint8_t* min, std::uint8_t* max)
    {
        if (! ok (src, n) || min == nullptr || max == nullptr)
            return;
        std::uint8_t lo = src[0], hi = src[0];
        int i = 0;
#if LUNET_SSE2
        if (n >= 16)
        {
            __m128i vlo = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src));
            __m128i vhi = vlo;
            for (i = 16; i + 16 <= n; i += 16)
            {
                const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i));
                vlo = _mm_min_epu8 (vlo, v);
                vhi = _mm_max_epu8 (vhi, v);
            }
            alignas (16) std::uint8_t l[16], h[16];
            _mm_store_si128 (reinterpret_cast<__m128i*> (l), vlo);
            _mm_store_si128 (reinterpret_cast<__m128i*> (h), vhi);
            for (int k = 0; k < 16; ++k)
            {
                lo = l[k] < lo ? l[k] : lo;
                hi = h[k] > hi ? h[k] : hi;
            }
        }
#endif
        for (; i < n; ++i)
        {
            lo = src[i] < lo ? src[i] : lo;
            hi = src[i] > hi ? src[i] : hi;
        }
        *min = lo;
        *max = hi;
    }

    // --- conversions ---------------------------------------------------------

#if LUNET_SSE2
    inline __m128i loadLow64 (const void* p) { return _mm_loadl_epi64 (static_cast<const __m128i*> (p)); }

    // Eight 16-bit values to two vectors of 32-bit values, sign extended.
    inline void widen16 (__m128i v, __m128i& lo, __m128i& hi)
    {
        lo = _mm_srai_epi32 (_mm_unpacklo_epi16 (v, v), 16);
        hi = _mm_srai_epi32 (_mm_unpackhi_epi16 (v, v), 16);
    }

    // Truncates y (already clamped into the int32 range) and rounds ties away from zero.
    inline __m128i roundAway (__m128 y)
    {
        __m128i t = _mm_cvttps_epi32 (y);
        const __m128 frac = _mm_sub_ps (y, _mm_cvtepi32_ps (t));
        t = _mm_sub_epi32 (t, _mm_castps_si128 (_mm_cmpge_ps (frac, _mm_set1_ps (0.5f))));
        t = _mm_add_epi32 (t, _mm_castps_si128 (_mm_cmple_ps (frac, _mm_set1_ps (-0.5f))));
        return t;
    }
#endif

    void convertInt16ToFloat (float* dst, const std::int16_t* src, int n)
    {
        if (! ok (dst, n) || src == nullptr)
            return;
        int i = 0;
#if LUNET_SSE2
        const __m128 scale = _mm_set1_ps (1.0f / 32768.0f);
        for (; i + 8 <= n; i += 8)
        {
            __m128i lo, hi;
            widen16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i)), lo, hi);
            _mm_storeu_ps (dst + i, _mm_mul_ps (_mm_cvtepi32_ps (lo), scale));
            _mm_storeu_ps (dst + i + 4, _mm_mul_ps (_mm_cvtepi32_ps (hi), scale));
        }
#endif
        for (; i < n; ++i)
            dst[i] = src[i] * (1.0f / 32768.0f);
    }

    void convertFloatToInt16 (std::int16_t* dst, const float* src, int n)
    {
        if (! ok (dst, n) || src == nullptr)
            return;
        int i = 0;
#if LUNET_SSE2
        const __m128 scale = _mm_set1_ps (32768.0f), lo = _mm_set1_ps (-32768.0f), hi = _mm_set1_ps (32767.0f);
        for (; i + 8 <= n; i += 8)
        {
            const __m128 a = _mm_max_ps (_mm_min_ps (_mm_mul_ps (_mm_loadu_ps (src + i), scale), hi), lo);
            const __m128 b = _mm_max_ps (_mm_min_ps (_mm_mul_ps (_mm_loadu_ps (src + i + 4), scale), hi), lo);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + i), _mm_packs_epi32 (roundAway (a), roundAway (b)));
        }
#endif
        for (; i < n; ++i)
            dst[i] = static_cast<std::int16_t> (sample::roundAwaySaturate (src[i] * 32768.0, -32768.0, 32767.0));
    }

    void convertInt32ToFloat (float* dst, const std::int32_t* src, int n)
    {
        if (! ok (dst, n) || src == nullptr)
            return;
        FVO::convertFixedToFloat (dst, src, 1.0f / 2147483648.0f, n);
    }

    void convertFloatToInt32 (std::int32_t* dst, const float* src, int n)
    {
        if (! ok (dst, n) || src == nullptr)
            return;
        int i = 0;
#if LUNET_SSE2
        // 2^31 itself is not an int32: values from there up become 0x7fffffff;
        // below it the largest float is 2147483520.
        const __m128 scale = _mm_set1_ps (2147483648.0f), top = _mm_set1_ps (2147483648.0f);
        const __m128 hi = _mm_set1_ps (2147483520.0f), lo = _mm_set1_ps (-2147483648.0f);
        const __m128i maxInt = _mm_set1_epi32 (std::numeric_limits<std::int32_t>::max());
        for (; i + 4 <= n; i += 4)
        {
            const __m128 y = _mm_mul_ps (_mm_loadu_ps (src + i), scale);
            const __m128i overflow = _mm_castps_si128 (_mm_cmpge_ps (y, top));
            const __m128i rounded = roundAway (_mm_max_ps (_mm_min_ps (y, hi), lo));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + i),
                              _mm_or_si128 (_mm_andnot_si128 (overflow, rounded), _mm_and_si128 (overflow, maxInt)));
        }
#endif
        for (; i < n; ++i)
            dst[i] = static_cast<std::int32_t> (sample::roundAwaySaturate (src[i] * 2147483648.0, -2147483648.0, 2147483647.0));
    }

    void convertInt32ToInt16 (std::int16_t* dst, const std::int32_t* src, int n)
    {
        if (! ok (dst, n) || src == nullptr)
            return;
        int i = 0;
#if LUNET_SSE2
        const __m128i low16 = _mm_set1_epi32 (0xffff), half = _mm_set1_epi32 (0x8000), one = _mm_set1_epi32 (1);
        auto round = [&] (__m128i x)
        {
            const __m128i r = _mm_srai_epi32 (x, 16);
            const __m128i rem = _mm_and_si128 (x, low16);
            const __m128i up = _mm_or_si128 (_mm_cmpgt_epi32 (rem, half),
                                             _mm_and_si128 (_mm_cmpeq_epi32 (rem, half),
                                                            _mm_cmpeq_epi32 (_mm_and_si128 (r, one), one)));
            return _mm_sub_epi32 (r, up);
        };
        for (; i + 8 <= n; i += 8)
        {
            const __m128i a = round (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i)));
            const __m128i b = round (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i + 4)));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + i), _mm_packs_epi32 (a, b));
        }
#endif
        for (; i < n; ++i)
            dst[i] = sample::int32ToInt16Rounded (src[i]);
    }

    void convertFloatToDouble (double* dst, const float* src, int n)
    {
        if (! ok (dst, n) || src == nullptr)
            return;
        int i = 0;
#if LUNET_SSE2
        for (; i + 4 <= n; i += 4)
        {
            const __m128 v = _mm_loadu_ps (src + i);
            _mm_storeu_pd (dst + i, _mm_cvtps_pd (v));
            _mm_storeu_pd (dst + i + 2, _mm_cvtps_pd (_mm_movehl_ps (v, v)));
        }
#endif
        for (; i < n; ++i)
            dst[i] = src[i];
    }

    void convertDoubleToFloat (float* dst, const double* src, int n)
    {
        if (! ok (dst, n) || src == nullptr)
            return;
        int i = 0;
#if LUNET_SSE2
        const __m128d top = _mm_set1_pd (std::numeric_limits<float>::max()), bottom = _mm_set1_pd (-std::numeric_limits<float>::max());
        for (; i + 4 <= n; i += 4)
        {
            // min/max return their second operand for NaN, so NaN is kept by
            // putting the value second.
            const __m128d a = _mm_max_pd (bottom, _mm_min_pd (top, _mm_loadu_pd (src + i)));
            const __m128d b = _mm_max_pd (bottom, _mm_min_pd (top, _mm_loadu_pd (src + i + 2)));
            _mm_storeu_ps (dst + i, _mm_movelh_ps (_mm_cvtpd_ps (a), _mm_cvtpd_ps (b)));
        }
#endif
        for (; i < n; ++i)
            dst[i] = sample::doubleToFloatSaturated (src[i]);
    }

    void convertUInt8ToFloat (float* dst, const std::uint8_t* src, int n)
    {
        if (! ok (dst, n) || src == nullptr)
            return;
        int i = 0;
#if LUNET_SSE2
        const __m128i zero = _mm_setzero_si128();
        for (; i + 8 <= n; i += 8)
        {
            const __m128i v = _mm_unpacklo_epi8 (loadLow64 (src + i), zero);
            _mm_storeu_ps (dst + i, _mm_cvtepi32_ps (_mm_unpacklo_epi16 (v, zero)));
            _mm_storeu_ps (dst + i + 4, _mm_cvtepi32_ps (_mm_unpackhi_epi16 (v, zero)));
        }
#endif
        for (; i < n; ++i)
            dst[i] = static_cast<float> (src[i]);
    }

    void convertFloatToInt24 (std::uint8_t* dst, const float* src, int n)
    {
        if (! ok (dst, n) || src == nullptr)
            return;
        int i = 0;
#if LUNET_SSE2
        if (_MM_GET_ROUNDING_MODE() == _MM_ROUND_NEAREST)
        {
            const __m128 scale = _mm_set1_ps (128.0f), lo = _mm_set1_ps (-8388608.0f), hi = _mm_set1_ps (8388607.0f);
            alignas (16) std::int32_t v[4];
            for (; i + 4 <= n; i += 4)
            {
                const __m128 y = _mm_max_ps (_mm_min_ps (_mm_mul_ps (_mm_loadu_ps (src + i), scale), hi), lo);
                _mm_store_si128 (reinterpret_cast<__m128i*> (v), _mm_cvtps_epi32 (y));
                std::uint8_t* d = dst + 3 * i;
                for (int k = 0; k < 4; ++k)
                    sample::storeInt24 (d + 3 * k, v[k]);
            }
        }
#endif
        for (; i < n; ++i)
            sample::storeInt24 (dst + 3 * i, sample::floatToInt24Value (src[i]));
    }

    // Reads four bytes at a time (all but the last value) and sign-extends the low three.
    inline std::int32_t loadInt24Wide (const std::uint8_t* p)
    {
        std::uint32_t u;
        std::memcpy (&u, p, 4);
        return static_cast<std::int32_t> (u << 8) >> 8;
    }

    void convertInt24ToInt32 (std::int32_t* __restrict dst, const std::uint8_t* __restrict src, int n)
    {
        if (! ok (dst, n) || src == nullptr)
            return;
        int i = 0;
        for (; i < n - 1; ++i)
            dst[i] = loadInt24Wide (src + 3 * i);
        dst[i] = sample::loadInt24 (src + 3 * i);
    }

    void convertInt24ToFloat (float* __restrict dst, const std::uint8_t* __restrict src, int n)
    {
        if (! ok (dst, n) || src == nullptr)
            return;
        int i = 0;
        for (; i < n - 1; ++i)
            dst[i] = static_cast<float> (loadInt24Wide (src + 3 * i)) * (1.0f / 8388608.0f);
        dst[i] = static_cast<float> (sample::loadInt24 (src + 3 * i)) * (1.0f / 8388608.0f);
    }

    // --- byte order and shifts ------------------------------------------------

    void swapBytesInt16 (void* buffer, int n)
    {
        if (! ok (buffer, n))
            return;
        auto* b = static_cast<std::uint16_t*> (buffer);
        for (int i = 0; i < n; ++i)
            b[i] = static_cast<std::uint16_t> ((b[i] << 8) | (b[i] >> 8));
    }

    void swapBytesInt32 (void* buffer, int n)
    {
        if (! ok (buffer, n))
            return;
        auto* b = static_cast<std::uint32_t*> (buffer);
        int i = 0;
#if LUNET_SSE2
        for (; i + 4 <= n; i += 4)
        {
            __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (b + i));
            // swap the bytes of each 16-bit half, then the halves
            v = _mm_or_si128 (_mm_slli_epi16 (v, 8), _mm_srli_epi16 (v, 8));
            v = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (v, _MM_SHUFFLE (2, 3, 0, 1)), _MM_SHUFFLE (2, 3, 0, 1));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (b + i), v);
        }
#endif
        for (; i < n; ++i)
            b[i] = __builtin_bswap32 (b[i]);
    }

    void swapBytesInt64 (void* buffer, int n)
    {
        if (! ok (buffer, n))
            return;
        auto* b = static_cast<std::uint64_t*> (buffer);
        int i = 0;
#if LUNET_SSE2
        for (; i + 2 <= n; i += 2)
        {
            __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (b + i));
            v = _mm_or_si128 (_mm_slli_epi16 (v, 8), _mm_srli_epi16 (v, 8));
            v = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (v, _MM_SHUFFLE (0, 1, 2, 3)), _MM_SHUFFLE (0, 1, 2, 3));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (b + i), v);
        }
#endif
        for (; i < n; ++i)
            b[i] = __builtin_bswap64 (b[i]);
    }

    void shiftLeftInt32 (std::int32_t* buffer, int bits, int n)
    {
        if (! ok (buffer, n) || bits < 0 || bits > 31)
            return;
        for (int i = 0; i < n; ++i)
            buffer[i] = static_cast<std::int32_t> (static_cast<std::uint32_t> (buffer[i]) << bits);
    }

    void shiftRightInt32 (std::int32_t* buffer, int bits, int n)
    {
        if (! ok (buffer, n) || bits < 0 || bits > 31)
            return;
        for (int i = 0; i < n; ++i)
            buffer[i] >>= bits;
    }

    // --- channel layout ---------------------------------------------------------

    void interleave (float* dst, const float* const* channels, int channelCount, int frames)
    {
        if (! ok (dst, frames) || channels == nullptr || channelCount <= 0)
            return;
        if (channelCount == 1)
        {
            copyFloat (dst, channels[0], frames);
            return;
        }
        int f = 0;
        if (channelCount == 2)
        {
            const float* l = channels[0];
            const float* r = channels[1];
#if LUNET_SSE2
            for (; f + 4 <= frames; f += 4)
            {
                const __m128 a = _mm_loadu_ps (l + f), b = _mm_loadu_ps (r + f);
                _mm_storeu_ps (dst + 2 * f, _mm_unpacklo_ps (a, b));
                _mm_storeu_ps (dst + 2 * f + 4, _mm_unpackhi_ps (a, b));
            }
#endif
            for (; f < frames; ++f)
            {
                dst[2 * f] = l[f];
                dst[2 * f + 1] = r[f];
            }
            return;
        }
        for (int c = 0; c < channelCount; ++c)
        {
            const float* src = channels[c];
            for (f = 0; f < frames; ++f)
                dst[f * channelCount + c] = src[f];
        }
    }

    void deinterleave (float* const* channels, const float* src, int channelCount, int frames)
    {
        if (! ok (src, frames) || channels == nullptr || channelCount <= 0)
            return;
        if (channelCount == 1)
        {
            copyFloat (channels[0], src, frames);
            return;
        }
        int f = 0;
        if (channelCount == 2)
        {
            float* l = channels[0];
            float* r = channels[1];
#if LUNET_SSE2
            for (; f + 4 <= frames; f += 4)
            {
                const __m128 a = _mm_loadu_ps (src + 2 * f), b = _mm_loadu_ps (src + 2 * f + 4);
                _mm_storeu_ps (l + f, _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
                _mm_storeu_ps (r + f, _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
            }
#endif
            for (; f < frames; ++f)
            {
                l[f] = src[2 * f];
                r[f] = src[2 * f + 1];
            }
            return;
        }
        for (int c = 0; c < channelCount; ++c)
        {
            float* d = channels[c];
            for (f = 0; f < frames; ++f)
                d[f] = src[f * channelCount + c];
        }
    }

    // Reads interleaved 16-bit frames with the scale 2^-15, straight into the
    // outputs (no temporary buffer). A mono source goes to every output; a source
    // of N channels goes to the first N outputs and further outputs copy the
    // last of them. With fewer outputs than source channels the source is mixed
    // down: one output gets the mean of all channels, more outputs the first ones.
    void convertInt16InterleavedToFloat (float* const* outputs, const std::int16_t* src, int sourceChannels, int frames)
    {
        if (outputs == nullptr || outputs[0] == nullptr || src == nullptr || frames <= 0 || sourceChannels <= 0)
            return;

        int outputCount = 0;
        while (outputs[outputCount] != nullptr)
            ++outputCount;

        constexpr float scale = 1.0f / 32768.0f;

        if (sourceChannels == 1)
        {
            convertInt16ToFloat (outputs[0], src, frames);
            for (int c = 1; c < outputCount; ++c)
                copyFloat (outputs[c], outputs[0], frames);
            return;
        }

        if (outputCount == 1)
        {
            float* out = outputs[0];
            if (sourceChannels == 2)
            {
                int f = 0;
#if LUNET_SSE2
                const __m128 halfScale = _mm_set1_ps (0.5f * scale);
                for (; f + 4 <= frames; f += 4)
                {
                    __m128i lo, hi;
                    widen16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 2 * f)), lo, hi);
                    // lo = L0 R0 L1 R1, hi = L2 R2 L3 R3: add the pairs
                    const __m128 a = _mm_cvtepi32_ps (lo), b = _mm_cvtepi32_ps (hi);
                    const __m128 even = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
                    const __m128 odd = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
                    _mm_storeu_ps (out + f, _mm_mul_ps (_mm_add_ps (even, odd), halfScale));
                }
#endif
                for (; f < frames; ++f)
                    out[f] = static_cast<float> (src[2 * f] + src[2 * f + 1]) * (0.5f * scale);
                return;
            }
            const float meanScale = scale / static_cast<float> (sourceChannels);
            for (int f = 0; f < frames; ++f)
            {
                int sum = 0;
                for (int c = 0; c < sourceChannels; ++c)
                    sum += src[f * sourceChannels + c];
                out[f] = static_cast<float> (sum) * meanScale;
            }
            return;
        }

        const int used = outputCount < sourceChannels ? outputCount : sourceChannels;
        if (sourceChannels == 2)
        {
            float* l = outputs[0];
            float* r = outputs[1];
            int f = 0;
#if LUNET_SSE2
            const __m128 s = _mm_set1_ps (scale);
            for (; f + 4 <= frames; f += 4)
            {
                __m128i lo, hi;
                widen16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 2 * f)), lo, hi);
                const __m128 a = _mm_cvtepi32_ps (lo), b = _mm_cvtepi32_ps (hi);
                _mm_storeu_ps (l + f, _mm_mul_ps (_mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)), s));
                _mm_storeu_ps (r + f, _mm_mul_ps (_mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)), s));
            }
#endif
            for (; f < frames; ++f)
            {
                l[f] = src[2 * f] * scale;
                r[f] = src[2 * f + 1] * scale;
            }
        }
        else
        {
            for (int c = 0; c < used; ++c)
            {
                float* d = outputs[c];
                for (int f = 0; f < frames; ++f)
                    d[f] = src[f * sourceChannels + c] * scale;
            }
        }
        for (int c = used; c < outputCount; ++c)
            copyFloat (outputs[c], outputs[used - 1], frames);
    }

    // Values below 1e-6 in magnitude become +-1e-6 (sign kept, zero positive).
    void addDenormalGuard (float* buffer, int channels, int frames)
    {
        if (buffer == nullptr || channels <= 0 || frames <= 0)
            return;
        const long long total = static_cast<long long> (channels) * frames;
        if (total > std::numeric_limits<int>::max())
            return;
        const int n = static_cast<int> (total);
        int i = 0;
#if LUNET_SSE2
        const __m128 tiny = _mm_set1_ps (1e-6f), zero = _mm_setzero_ps();
        const __m128 signMask = _mm_set1_ps (-0.0f);
        for (; i + 4 <= n; i += 4)
        {
            const __m128 v = _mm_loadu_ps (buffer + i);
            const __m128 small = _mm_cmplt_ps (_mm_andnot_ps (signMask, v), tiny);
            const __m128 negative = _mm_cmplt_ps (v, zero);
            const __m128 replacement = _mm_or_ps (tiny, _mm_and_ps (negative, signMask));
            _mm_storeu_ps (buffer + i, _mm_or_ps (_mm_and_ps (small, replacement), _mm_andnot_ps (small, v)));
        }
#endif
        for (; i < n; ++i)
        {
            const float v = buffer[i];
            if (std::fabs (v) < 1e-6f)
                buffer[i] = v >= 0.0f ? 1e-6f : -1e-6f;
        }
    }

#define LUNET_IIR_SECTION_PAIRS LUNET_SSE2
#define LUNET_IIR_SECTION_LANES 0
#include "lunet_IirSection.inc"
#undef LUNET_IIR_SECTION_PAIRS
#undef LUNET_IIR_SECTION_LANES
#include "lunet_IirStereoChain.inc"

    constexpr KernelTable makeAcceleratedTable()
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

    constinit const KernelTable acceleratedTable = makeAcceleratedTable();
}

constinit KernelTable detail::kernelTable = makeAcceleratedTable();

const KernelTable& detail::acceleratedKernelsBaseline() noexcept
{
    return acceleratedTable;
}

const KernelTable& detail::acceleratedKernels() noexcept
{
    static const KernelTable table = []
    {
        KernelTable t = acceleratedTable;
        applyAvx2Kernels (t);
        return t;
    }();
    return table;
}
}
