#pragma once

// The display settings group and its page: the interface language, whether
// the waveforms draw beat grids ("Show BeatGrid") and how many seconds before
// a track's end its alarm starts ("End Of Track Alarm"). The editors write
// into the settings at once and follow changes made elsewhere. Message thread.

#include <babylon/babylon_LanguageSelector.h>
#include <babylon/babylon_LocalisationListener.h>
#include <settings/settings_PropertyEditorComponents.h>
#include <settings/settings_SettingsGroup.h>
#include <settings/settings_SettingsLabel.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace druvo
{
class DisplaySettings : public settings::SettingsGroup
{
public:
    explicit DisplaySettings (settings::SettingsManager& m) : manager (m) {}

    /** A new display page, owned by the caller. */
    std::unique_ptr<juce::Component> createEditor() override;
    settings::SettingsManager& getManager() const noexcept { return manager; }

private:
    settings::SettingsManager& manager;
};

class DisplaySettingsComponent : public juce::Component, public babylon::LocalisationListener
{
public:
    explicit DisplaySettingsComponent (DisplaySettings& group);
    ~DisplaySettingsComponent() override;

    void languageChanged (babylon::Localisation&) override { updateTexts(); }
    /** Every text in the current language (also at construction). */
    void updateTexts();
    void resized() override;

    juce::ComboBox& getLanguageSelector() noexcept { return *languageSelector; }
    /** The widgets inside the two editors (null when the setting is not registered). */
    juce::Button* getBeatGridToggle();
    juce::Slider* getAlarmSlider();

private:
    DisplaySettings& group;
    settings::SettingsLabel languageLabel { "languageLabel", {} };
    std::unique_ptr<juce::ComboBox> languageSelector; // the localisation's language selector
    std::unique_ptr<juce::Component> beatGridToggle;
    settings::SettingsLabel beatGridLabel { "showBeatGridLabel", {} };
    std::unique_ptr<juce::Component> alarmSlider;
    settings::SettingsLabel alarmLabel { "endOfTrackAlarmLabel", {} };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplaySettingsComponent)
};
} // namespace druvo
