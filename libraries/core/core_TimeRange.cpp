#include "core_TimeRange.h"

#include <cmath>

namespace core
{
namespace
{
float fractionOf (const TimeRange& r, double time) noexcept
{
    const auto offset = (float) (time - r.start);
    const auto span = (float) ((r.start + r.length) - r.start);
    return offset / span;
}
} // namespace

int TimeRange::mapToIntRange (IntRange range, double time) const noexcept
{
    const float f = fractionOf (*this, time);
    // nearbyint rounds in the default mode: to nearest, halves to even.
    return range.start + (int) std::nearbyint ((float) range.length * f);
}

float TimeRange::mapToFloatRange (IntRange range, double time) const noexcept
{
    const float f = fractionOf (*this, time);
    const auto a = (float) range.start;
    const auto b = (float) range.length;
    return a + f * ((a + b) - a);
}
} // namespace core
