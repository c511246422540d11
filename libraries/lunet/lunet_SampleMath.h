#pragma once

// Scalar sample-format helpers shared by both kernel sets: the exact
// element-by-element definitions of the conversions.

#include <cmath>
#include <cstdint>
#include <limits>

namespace lunet::sample
{
/** Truncates toward zero and clamps to [lo, hi]; NaN gives 0. */
inline double truncateSaturate (double v, double lo, double hi) noexcept
{
    if (! (v == v))
        return 0.0;
    v = std::trunc (v);
    return v < lo ? lo : (v > hi ? hi : v);
}

/** Rounds to nearest with ties away from zero and clamps to [lo, hi]; NaN gives 0. */
inline double roundAwaySaturate (double v, double lo, double hi) noexcept
{
    if (! (v == v))
        return 0.0;
    v = std::round (v);
    return v < lo ? lo : (v > hi ? hi : v);
}

/** x / 2^16 rounded to nearest with ties to even, saturated to 16 bits. */
inline std::int16_t int32ToInt16Rounded (std::int32_t x) noexcept
{
    std::int32_t r = x >> 16; // floor
    const std::int32_t rem = x & 0xffff;
    r += (rem > 0x8000) | ((rem == 0x8000) & (r & 1));
    return static_cast<std::int16_t> (r > 32767 ? 32767 : r);
}

/** Rounding to float; values beyond the float range saturate to the largest float of that sign. */
inline float doubleToFloatSaturated (double v) noexcept
{
    constexpr double top = std::numeric_limits<float>::max();
    if (v > top)
        return std::numeric_limits<float>::max();
    if (v < -top)
        return -std::numeric_limits<float>::max();
    return static_cast<float> (v);
}

/** v * 128 rounded to nearest with ties to even, saturated to 24 bits; NaN gives 0. */
inline std::int32_t floatToInt24Value (float v) noexcept
{
    double y = static_cast<double> (v) * 128.0;
    if (! (y == y))
        return 0;
    if (y >= 8388607.0)
        return 8388607;
    if (y <= -8388608.0)
        return -8388608;
    return static_cast<std::int32_t> (std::nearbyint (y));
}

inline void storeInt24 (std::uint8_t* dst, std::int32_t v) noexcept
{
    const auto u = static_cast<std::uint32_t> (v);
    dst[0] = static_cast<std::uint8_t> (u);
    dst[1] = static_cast<std::uint8_t> (u >> 8);
    dst[2] = static_cast<std::uint8_t> (u >> 16);
}

inline std::int32_t loadInt24 (const std::uint8_t* src) noexcept
{
    const std::uint32_t u = static_cast<std::uint32_t> (src[0]) | (static_cast<std::uint32_t> (src[1]) << 8)
                            | (static_cast<std::uint32_t> (src[2]) << 16);
    return static_cast<std::int32_t> (u << 8) >> 8;
}
}
