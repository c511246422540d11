#pragma once

// The crossfader curve as the settings pages show it: a painter that draws a
// curve's two gains, and the display that draws the selected curve and
// follows the "crossfaderPreset", "crossfaderCurve" and "crossfaderReverse"
// settings.

#include <druvo/mixer/druvo_CrossfaderCurves.h>

#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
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
