#pragma once

// Header-only so that audio code can use it without linking the control model.

namespace control
{
/** The value held to 0..1: below 0 (and NaN) gives 0, above 1 gives 1. */
constexpr double clampNormal (double value) noexcept
{
    return value > 0.0 ? (value < 1.0 ? value : 1.0) : 0.0;
}
} // namespace control
