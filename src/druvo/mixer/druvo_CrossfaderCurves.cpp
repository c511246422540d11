#include <druvo/mixer/druvo_CrossfaderCurves.h>

#include <druvo/widgets/druvo_Palette.h>
#include <druvo/base/druvo_SettingIds.h>

#include <services/services_Services.h>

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

//==============================================================================
void CrossfaderCurvesPainterComponent::paint (juce::Graphics& g)
{
    if (curve == nullptr)
        return;
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll (juce::Colour (0xff808080));

    const auto drawGain = [&] (const juce::Colour& colour, bool rightGain)
    {
        g.setColour (colour);
        juce::Point<float> previous;
        for (int i = 0; i < w; ++i)
        {
            double left = 0.0, right = 0.0;
            curve->compute ((double) i / (double) w, left, right, shape);
            const double gain = rightGain ? right : left;
            const juce::Point<float> point ((float) i, (float) ((h - 8) - gain * (h - 8) + 4));
            if (i > 0)
                g.drawLine (juce::Line<float> (previous, point), 2.0f);
            previous = point;
        }
    };
    drawGain (Palette::yellow(), false);
    drawGain (Palette::redOrange(), true);

    g.setColour (juce::Colour (0xff000000));
    g.drawRect (0, 0, w, h, 1);
}

//==============================================================================
CrossfaderCurveSettingDisplay::CrossfaderCurveSettingDisplay (settings::SettingsManager* manager)
    : settingsManager (manager != nullptr ? manager : program::getSettings())
{
    addAndMakeVisible (painter);
    if (settingsManager != nullptr)
    {
        settingsManager->addListener (this);
        settingsManager->sendAllSettings (*this);
    }
}

CrossfaderCurveSettingDisplay::~CrossfaderCurveSettingDisplay()
{
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
}

void CrossfaderCurveSettingDisplay::resized()
{
    painter.setBounds (getLocalBounds());
}

void CrossfaderCurveSettingDisplay::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id != SettingIds::crossfaderPreset && id != SettingIds::crossfaderReverse && id != SettingIds::crossfaderCurve)
        return;
    if (id == SettingIds::crossfaderPreset)
        curves.setSelectedCurve (juce::jlimit (0, 3, (int) manager.getValue (id).getInt()));
    else if (id == SettingIds::crossfaderReverse)
        curves.setReverse (manager.getValue (id).getBool());
    painter.setCurve (&curves, manager.getValue (SettingIds::crossfaderCurve).getDouble());
    painter.repaint();
}
} // namespace druvo
