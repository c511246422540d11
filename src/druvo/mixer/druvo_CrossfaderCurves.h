#pragma once

// Crossfader curves turn a fader position (0 fully side A, 1 fully side B)
// into the gains of side A (left) and side B (right). Four curves: custom
// (adjustable cut-in), constant volume, constant power and mix. The registry
// owns one of each, evaluates the selected one and may swap the two results.
// The settings display draws the registry's selected curve and follows the
// "crossfaderPreset", "crossfaderCurve" and "crossfaderReverse" settings.

#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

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

/** Draws a curve's two gains over the component's width. */
class CrossfaderCurvesPainterComponent : public juce::Component
{
public:
    void setCurve (CrossfaderCurve* c, double s) { curve = c; shape = s; }
    CrossfaderCurve* getCurve() const noexcept { return curve; }
    double getShape() const noexcept { return shape; }

    /** Nothing at all while there is no curve. */
    void paint (juce::Graphics& g) override;

private:
    CrossfaderCurve* curve = nullptr;
    double shape = 0.0;
};

class CrossfaderCurveSettingDisplay : public juce::Component, public settings::SettingsListener
{
public:
    /** Registers with the manager (the program's when null) and takes the
        present values at once. */
    explicit CrossfaderCurveSettingDisplay (settings::SettingsManager* manager = nullptr);
    ~CrossfaderCurveSettingDisplay() override;

    void resized() override;
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    CrossfaderCurves& getCurves() noexcept { return curves; }
    CrossfaderCurvesPainterComponent& getPainter() noexcept { return painter; }

private:
    CrossfaderCurvesPainterComponent painter;
    CrossfaderCurves curves;
    settings::SettingsManager* settingsManager;
};
} // namespace druvo
