#include <druvo/mixer/druvo_CrossfaderCurves.h>

#include <cmath>

namespace druvo
{
double CutInFunction::operator() (double x) const noexcept
{
    const double a = shape;
    if (a == 0.0)
        return x;
    if (a == 1.0)
        return x == 1.0 ? 1.0 : 0.0;
    if (x - a < 0.0)
        return 0.0;
    return (x - a) / (1.0 - a);
}

void CustomCrossfaderCurve::compute (double x, double& left, double& right, double shape)
{
    sideA.shape = shape;
    sideB.shape = shape;
    left = 1.0 - sideA (x);
    right = 1.0 - sideB (1.0 - x);
}

void ConstantVolumeCrossfaderCurve::compute (double x, double& left, double& right, double)
{
    left = 1.0 - x;
    right = x;
}

void ConstantPowerCrossfaderCurve::compute (double x, double& left, double& right, double)
{
    left = std::sqrt (1.0 - x);
    right = std::sqrt (x);
}

void MixCrossfaderCurve::compute (double x, double& left, double& right, double)
{
    if (x > 0.5)
    {
        left = 2.0 * (1.0 - x);
        right = 1.0;
    }
    else
    {
        left = 1.0;
        right = 2.0 * x;
    }
}

//==============================================================================
CrossfaderCurves::CrossfaderCurves()
{
    curves.push_back (std::make_unique<CustomCrossfaderCurve>());
    curves.push_back (std::make_unique<ConstantVolumeCrossfaderCurve>());
    curves.push_back (std::make_unique<ConstantPowerCrossfaderCurve>());
    curves.push_back (std::make_unique<MixCrossfaderCurve>());
}

CrossfaderCurves::~CrossfaderCurves() = default;

CrossfaderCurve* CrossfaderCurves::getCurve (int index) const noexcept
{
    return index >= 0 && index < (int) curves.size() ? curves[(size_t) index].get() : nullptr;
}

void CrossfaderCurves::compute (double position, double& left, double& right, double shape)
{
    auto* curve = getCurve (selected);
    if (curve == nullptr)
    {
        // No curve chosen yet: both sides pass unchanged.
        left = right = 1.0;
        return;
    }
    double l = 1.0, r = 1.0;
    curve->compute (position, l, r, shape);
    left = reverse ? r : l;
    right = reverse ? l : r;
}
} // namespace druvo
