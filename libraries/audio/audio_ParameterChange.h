#pragma once

// The units recompute their filter coefficients only when a setter's new
// value differs from the stored one by more than 2^-52.

#include <cmath>

namespace audio
{
inline bool changedBeyondRounding (double stored, double value) noexcept
{
    return std::abs (value - stored) > 2.220446049250313e-16;
}
}
