#pragma once

// Crossfader curves turn a fader position (0 fully side A, 1 fully side B)
// into the gains of side A (left) and side B (right). Four curves: custom
// (adjustable cut-in), constant volume, constant power and mix. The registry
// owns one of each, evaluates the selected one and may swap the two results.
// The settings display that draws them is druvo_CrossfaderCurveDisplay.h.

#include <memory>
#include <vector>

namespace druvo
{
class CrossfaderCurve
{
public:
    virtual ~CrossfaderCurve() = default;
    virtual void compute (double position, double& left, double& right, double shape) = 0;
};

/** The cut-in function of the custom curve: 0 until x passes a, then linear to 1. */
struct CutInFunction
{
    double shape = 0.0;
    double operator() (double x) const noexcept;
};

class CustomCrossfaderCurve : public CrossfaderCurve
{
public:
    void compute (double position, double& left, double& right, double shape) override;

private:
    CutInFunction sideA, sideB;
};

class ConstantVolumeCrossfaderCurve : public CrossfaderCurve
{
public:
    void compute (double position, double& left, double& right, double shape) override;
};

class ConstantPowerCrossfaderCurve : public CrossfaderCurve
{
public:
    void compute (double position, double& left, double& right, double shape) override;
};

class MixCrossfaderCurve : public CrossfaderCurve
{
public:
    void compute (double position, double& left, double& right, double shape) override;
};

class CrossfaderCurves : public CrossfaderCurve
{
public:
    enum Index { custom = 0, constantVolume = 1, constantPower = 2, mix = 3, none = 4 };

    CrossfaderCurves();
    ~CrossfaderCurves() override;

    /** The selected curve, swapped when reversed. With no curve selected both gains are 1. */
    void compute (double position, double& left, double& right, double shape) override;

    /** 0 to 3; other values select no curve. */
    void setSelectedCurve (int index) noexcept { selected = index; }
    int getSelectedCurve() const noexcept { return selected; }
    void setReverse (bool shouldReverse) noexcept { reverse = shouldReverse; }
    bool isReversed() const noexcept { return reverse; }

    CrossfaderCurve* getCurve (int index) const noexcept;

private:
    std::vector<std::unique_ptr<CrossfaderCurve>> curves;
    int selected = none;
    bool reverse = false;
};

} // namespace druvo
