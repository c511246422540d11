#pragma once

// The lower half of the audio page: the routing mode choice (which of the
// five output routing presets the mixer uses, the "routingMode" setting) and
// the routing matrix, which follows the device set-up's output channels.
// Message thread only.

#include <druvo/device/druvo_DruvoAudioDeviceManager.h>
#include <druvo/preferences/druvo_AudioRoutingDisplay.h>

#include <babylon/babylon_LocalisationListener.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
/** The "AudioRoutingSelector" box: one item per usable preset (number =
    preset + 1); writes "routingMode" and follows it. */
class AudioRoutingConfigSelector : public juce::Component,
                                   public juce::ComboBox::Listener,
                                   public settings::SettingsListener,
                                   public babylon::LocalisationListener
{
public:
    /** The settings default to the program's. */
    explicit AudioRoutingConfigSelector (settings::SettingsManager* settings = nullptr);
    ~AudioRoutingConfigSelector() override;

    void comboBoxChanged (juce::ComboBox* box) override;
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void languageChanged (babylon::Localisation&) override;
    void resized() override;

    juce::ComboBox& getBox() noexcept { return box; }

private:
    settings::SettingsManager* settings;
    juce::ComboBox box { "AudioRoutingSelector" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRoutingConfigSelector)
};

class AudioRoutingComponent : public juce::Component, public babylon::LocalisationListener, public juce::ChangeListener
{
public:
    explicit AudioRoutingComponent (DruvoAudioDeviceManager& deviceManager, settings::SettingsManager* settings = nullptr,
                                    SessionRoutingAudioProcessor* routing = nullptr);
    ~AudioRoutingComponent() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void languageChanged (babylon::Localisation&) override;
    void resized() override;

    AudioRoutingConfigDisplay& getMatrix() noexcept { return matrix; }
    AudioRoutingConfigSelector& getSelector() noexcept { return selector; }
    juce::Label& getLabel() noexcept { return *label; }

private:
    void updateTexts();

    DruvoAudioDeviceManager& deviceManager;
    AudioRoutingConfigDisplay matrix;
    AudioRoutingConfigSelector selector;
    juce::Colour colour { juce::Colour (0x00000000) };
    std::unique_ptr<juce::Label> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRoutingComponent)
};
} // namespace druvo
