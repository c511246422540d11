#include <druvo/device/pace_AsioSampleConverter.h>

#include <lunet/lunet_Primitives.h>

#include <cmath>
#include <cstdint>

namespace pace
{
namespace
{
using i16 = std::int16_t;
using i32 = std::int32_t;
using u8 = std::uint8_t;

float* asFloat (void* p) { return static_cast<float*> (p); }
const float* asFloat (const void* p) { return static_cast<const float*> (p); }

// Driver → float. The source is the driver's buffer; the swaps and shifts of
// the big-endian and shifted types work on it in place.
void in16MSB (void* d, const void* s, int, int n)
{
    lunet::swapBytesInt16 (const_cast<void*> (s), n);
    lunet::convertInt16ToFloat (asFloat (d), static_cast<const i16*> (s), n);
}
void in24MSB (void* d, const void* s, int, int n)
{
    auto* out = asFloat (d);
    const auto* in = static_cast<const u8*> (s);
    for (int i = 0; i < n; ++i, in += 3)
    {
        const auto value = static_cast<i32> (static_cast<std::uint32_t> (in[0]) << 24 | static_cast<std::uint32_t> (in[1]) << 16
                                             | static_cast<std::uint32_t> (in[2]) << 8) >> 8;
        out[i] = static_cast<float> (value * (1.0 / 8388608.0));
    }
}
void in32MSB (void* d, const void* s, int shift, int n)
{
    lunet::swapBytesInt32 (const_cast<void*> (s), n);
    if (shift > 0)
        lunet::shiftLeftInt32 (static_cast<i32*> (const_cast<void*> (s)), shift, n);
    lunet::convertInt32ToFloat (asFloat (d), static_cast<const i32*> (s), n);
}
void inFloat32MSB (void* d, const void* s, int, int n)
{
    lunet::swapBytesInt32 (const_cast<void*> (s), n);
    lunet::copyFloat (asFloat (d), asFloat (s), n);
}
void inFloat64MSB (void* d, const void* s, int, int n)
{
    lunet::swapBytesInt64 (const_cast<void*> (s), n);
    lunet::convertDoubleToFloat (asFloat (d), static_cast<const double*> (s), n);
}
void in16LSB (void* d, const void* s, int, int n) { lunet::convertInt16ToFloat (asFloat (d), static_cast<const i16*> (s), n); }
void in24LSB (void* d, const void* s, int, int n) { lunet::convertInt24ToFloat (asFloat (d), static_cast<const u8*> (s), n); }
void in32LSB (void* d, const void* s, int shift, int n)
{
    if (shift > 0)
        lunet::shiftLeftInt32 (static_cast<i32*> (const_cast<void*> (s)), shift, n);
    lunet::convertInt32ToFloat (asFloat (d), static_cast<const i32*> (s), n);
}
void inFloat32LSB (void* d, const void* s, int, int n) { lunet::copyFloat (asFloat (d), asFloat (s), n); }
void inFloat64LSB (void* d, const void* s, int, int n) { lunet::convertDoubleToFloat (asFloat (d), static_cast<const double*> (s), n); }

// The vector primitive for packed 24-bit output expects floats on the 16-bit
// scale (it multiplies by 128); the device's floats run from -1 to 1, so the
// 24-bit outputs scale by 2^23 here, rounding to nearest and saturating.
void packInt24 (u8* d, const float* s, int n, bool mostSignificantFirst)
{
    for (int i = 0; i < n; ++i, d += 3)
    {
        const double y = static_cast<double> (s[i]) * 8388608.0;
        const auto v = static_cast<std::uint32_t> (! (y == y) ? 0 : y >= 8388607.0 ? 8388607 : y <= -8388608.0 ? -8388608 : static_cast<i32> (std::nearbyint (y)));
        const u8 low = static_cast<u8> (v), middle = static_cast<u8> (v >> 8), high = static_cast<u8> (v >> 16);
        d[0] = mostSignificantFirst ? high : low;
        d[1] = middle;
        d[2] = mostSignificantFirst ? low : high;
    }
}

// Float → driver. The destination is the driver's buffer.
void out16MSB (void* d, const void* s, int, int n)
{
    lunet::convertFloatToInt16 (static_cast<i16*> (d), asFloat (s), n);
    lunet::swapBytesInt16 (d, n);
}
void out24MSB (void* d, const void* s, int, int n) { packInt24 (static_cast<u8*> (d), asFloat (s), n, true); }
void out32MSB (void* d, const void* s, int shift, int n)
{
    lunet::convertFloatToInt32 (static_cast<i32*> (d), asFloat (s), n);
    if (shift > 0)
        lunet::shiftRightInt32 (static_cast<i32*> (d), shift, n);
    lunet::swapBytesInt32 (d, n);
}
void outFloat32MSB (void* d, const void* s, int, int n)
{
    lunet::copyFloat (asFloat (d), asFloat (s), n);
    lunet::swapBytesInt32 (d, n);
}
void outFloat64MSB (void* d, const void* s, int, int n)
{
    lunet::convertFloatToDouble (static_cast<double*> (d), asFloat (s), n);
    lunet::swapBytesInt64 (d, n);
}
void out16LSB (void* d, const void* s, int, int n) { lunet::convertFloatToInt16 (static_cast<i16*> (d), asFloat (s), n); }
void out24LSB (void* d, const void* s, int, int n) { packInt24 (static_cast<u8*> (d), asFloat (s), n, false); }
void out32LSB (void* d, const void* s, int shift, int n)
{
    lunet::convertFloatToInt32 (static_cast<i32*> (d), asFloat (s), n);
    if (shift > 0)
        lunet::shiftRightInt32 (static_cast<i32*> (d), shift, n);
}
void outFloat32LSB (void* d, const void* s, int, int n) { lunet::copyFloat (asFloat (d), asFloat (s), n); }
void outFloat64LSB (void* d, const void* s, int, int n) { lunet::convertFloatToDouble (static_cast<double*> (d), asFloat (s), n); }

AsioSampleConverter::Function functionFor (ASIOSampleType type, bool input) noexcept
{
    switch (type)
    {
        case ASIOSTInt16MSB: return input ? in16MSB : out16MSB;
        case ASIOSTInt24MSB: return input ? in24MSB : out24MSB;
        case ASIOSTInt32MSB:
        case ASIOSTInt32MSB16: case ASIOSTInt32MSB18: case ASIOSTInt32MSB20: case ASIOSTInt32MSB24:
            return input ? in32MSB : out32MSB;
        case ASIOSTFloat32MSB: return input ? inFloat32MSB : outFloat32MSB;
        case ASIOSTFloat64MSB: return input ? inFloat64MSB : outFloat64MSB;
        case ASIOSTInt16LSB: return input ? in16LSB : out16LSB;
        case ASIOSTInt24LSB: return input ? in24LSB : out24LSB;
        case ASIOSTInt32LSB:
        case ASIOSTInt32LSB16: case ASIOSTInt32LSB18: case ASIOSTInt32LSB20: case ASIOSTInt32LSB24:
            return input ? in32LSB : out32LSB;
        case ASIOSTFloat32LSB: return input ? inFloat32LSB : outFloat32LSB;
        case ASIOSTFloat64LSB: return input ? inFloat64LSB : outFloat64LSB;
        default: return nullptr;
    }
}
} // namespace

bool AsioSampleConverter::setInputType (ASIOSampleType type) noexcept
{
    function = functionFor (type, true);
    shift = function != nullptr ? asioShiftCount (type) : 0;
    return function != nullptr;
}

bool AsioSampleConverter::setOutputType (ASIOSampleType type) noexcept
{
    function = functionFor (type, false);
    shift = function != nullptr ? asioShiftCount (type) : 0;
    return function != nullptr;
}

int AsioSampleConverter::bitsPerSample (ASIOSampleType type) noexcept
{
    switch (type)
    {
        case ASIOSTInt16MSB: case ASIOSTInt16LSB: return 16;
        case ASIOSTInt24MSB: case ASIOSTInt32MSB16: case ASIOSTInt32MSB18: case ASIOSTInt32MSB20: case ASIOSTInt32MSB24:
        case ASIOSTInt24LSB: case ASIOSTInt32LSB16: case ASIOSTInt32LSB18: case ASIOSTInt32LSB20: case ASIOSTInt32LSB24: return 24;
        case ASIOSTInt32MSB: case ASIOSTFloat32MSB: case ASIOSTInt32LSB: case ASIOSTFloat32LSB: return 32;
        case ASIOSTFloat64MSB: case ASIOSTFloat64LSB: return 64;
        default: return -1;
    }
}
} // namespace pace
