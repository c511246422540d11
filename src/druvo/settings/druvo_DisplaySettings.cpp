#include <druvo/settings/druvo_DisplaySettings.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/settings/druvo_PageEditors.h>

#include <babylon/babylon_Localisation.h>

namespace druvo
{
std::unique_ptr<juce::Component> DisplaySettings::createEditor()
{
    return std::make_unique<DisplaySettingsComponent> (*this);
}

DisplaySettingsComponent::DisplaySettingsComponent (DisplaySettings& g) : group (g)
{
    auto& manager = group.getManager();
    if (auto* localisation = babylon::Localisation::getInstance())
        languageSelector = localisation->createLanguageSelector();
    else
        languageSelector = std::make_unique<juce::ComboBox>(); // shut-down: nothing to choose from
    addAndMakeVisible (*languageSelector);
    addAndMakeVisible (languageLabel);

    settings::BoolPropertyEditor toggle ({}, false, false);
    beatGridToggle = makeSettingEditor (manager, SettingIds::showBeatGrid, toggle);
    addAndMakeVisible (*beatGridToggle);
    addAndMakeVisible (beatGridLabel);

    settings::IntPropertyEditor seconds (0, 60, 30, 1.0);
    alarmSlider = makeSettingEditor (manager, SettingIds::endOfTrackAlarm, seconds);
    addAndMakeVisible (*alarmSlider);
    addAndMakeVisible (alarmLabel);

    updateTexts();
}

DisplaySettingsComponent::~DisplaySettingsComponent() = default;

juce::Button* DisplaySettingsComponent::getBeatGridToggle() { return buttonOf (beatGridToggle.get()); }

juce::Slider* DisplaySettingsComponent::getAlarmSlider() { return sliderOf (alarmSlider.get()); }

void DisplaySettingsComponent::updateTexts()
{
    const auto colon = juce::translate (":");
    languageLabel.setText (juce::translate ("Language") + colon, juce::dontSendNotification);
    beatGridLabel.setText (juce::translate ("Show Beatgrids") + colon, juce::dontSendNotification);
    alarmLabel.setText (juce::translate ("End of track alarm") + colon, juce::dontSendNotification);
    if (auto* slider = getAlarmSlider())
    {
        slider->setTextValueSuffix (" " + juce::translate ("seconds"));
        slider->setTextBoxIsEditable (false);
    }
    resized();
    repaint();
}

void DisplaySettingsComponent::resized()
{
    const int w = getWidth();
    const int b = w - 20;
    const int c = b / 2 + b / 4;
    languageLabel.setBounds (10, 25, c, 20);
    languageSelector->setBounds (w - 10 - b / 3, 21, b / 3, 18);
    beatGridLabel.setBounds (10, 55, c, 20);
    beatGridToggle->setBounds (w - 10 - 20, 51, 20, 20);
    alarmLabel.setBounds (10, 85, b / 2, 20);
    alarmSlider->setBounds (w - 10 - b / 3, 85, b / 3, 18);
}
} // namespace druvo
