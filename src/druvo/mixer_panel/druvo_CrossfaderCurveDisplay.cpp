#include <druvo/mixer_panel/druvo_CrossfaderCurveDisplay.h>

#include <druvo/widgets/druvo_Palette.h>
#include <druvo/base/druvo_SettingIds.h>

#include <services/services_Services.h>

namespace druvo
{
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
