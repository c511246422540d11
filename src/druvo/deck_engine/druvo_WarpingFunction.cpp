#include <druvo/deck_engine/druvo_WarpingFunction.h>

#include <cmath>

namespace druvo
{
Warp WarpingFunction::warp (float speed) const
{
    if (std::signbit (speed))
    {
        Warp w = computeWarp (-speed);
        w.reversed = true;
        return w;
    }
    return computeWarp (speed);
}

Warp ResampleWarpingFunction::computeWarp (float s) const
{
    return { false, 1.0f, 1.0f, s, s };
}

Warp StretchWarpingFunction::computeWarp (float s) const
{
    if (s < minTempo)
        return { false, minTempo, 1.0f, s / minTempo, s };
    if (s <= maxTempo)
        return { false, s, 1.0f, 1.0f, s };
    return { false, maxTempo, 1.0f, s / maxTempo, s };
}

HybridWarpingFunction::HybridWarpingFunction (double a, double b, double c, double d) noexcept
    : resampleBelow (a), stretchFrom (b), stretchTo (c), resampleAbove (d)
{
    risingSlope = (1.0 - resampleBelow) / (stretchFrom - resampleBelow);
    risingOffset = resampleBelow - resampleBelow * risingSlope;
    fallingSlope = (resampleAbove - 1.0) / (resampleAbove - stretchTo);
    fallingOffset = 1.0 - stretchTo * fallingSlope;
}

Warp HybridWarpingFunction::computeWarp (float speed) const
{
    const double s = speed;
    if (s < resampleBelow)
        return { false, 1.0f, 1.0f, speed, speed };
    if (s < stretchFrom)
    {
        const auto g = (float) (s * risingSlope + risingOffset);
        return { false, speed / g, 1.0f, g, speed };
    }
    if (s <= stretchTo)
        return { false, speed, 1.0f, 1.0f, speed };
    if (s <= resampleAbove)
    {
        const auto g = (float) (s * fallingSlope + fallingOffset);
        return { false, speed / g, 1.0f, g, speed };
    }
    return { false, 1.0f, 1.0f, speed, speed };
}

namespace
{
const ResampleWarpingFunction resampleFunction;
const StretchWarpingFunction stretchFunction (0.1f, 2.0f);
const HybridWarpingFunction hybridFunction (1.0 / 3.0, 2.0 / 3.0, 4.0 / 3.0, 5.0 / 3.0);
} // namespace

const WarpingFunction& MultiWarpingFunction::shared (int mode) noexcept
{
    switch (mode)
    {
        case 0: return resampleFunction;
        case 1: return stretchFunction;
        default: return hybridFunction;
    }
}

MultiWarpingFunction::MultiWarpingFunction() noexcept : selected (&shared (2)) {}

void MultiWarpingFunction::select (int mode) noexcept
{
    selected = &shared (mode);
}
} // namespace druvo
