#include <xfx/xfx_ParameterRamp.h>

namespace xfx
{
void ParameterRamp::setDurationMs (float ms) noexcept
{
    const auto n = static_cast<int> (static_cast<float> (sampleRate * 0.001) * ms);
    steps = n == 0 ? 1 : n;
}

void ParameterRamp::setNow (float value) noexcept
{
    current = target = value;
    remaining = 0;
    increment = 0.0f;
}

void ParameterRamp::setTarget (float value) noexcept
{
    if (value == target)
        return;
    target = value;
    increment = (target - current) / static_cast<float> (static_cast<unsigned int> (steps));
    remaining = steps;
}

}
