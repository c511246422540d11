#include <druvo/preferences/druvo_AudioRoutingComponent.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/device/druvo_AudioIO.h>
#include <druvo/device/druvo_RoutingPresets.h>

#include <services/services_Services.h>

namespace druvo
{
AudioRoutingConfigSelector::AudioRoutingConfigSelector (settings::SettingsManager* s)
    : settings (s != nullptr ? s : program::getSettings())
{
    addAndMakeVisible (box);
    box.addListener (this);
    if (settings != nullptr)
    {
        settings->addListener (this);
        settings->sendAllSettings (*this);
    }
    for (int i = 0; i < RoutingPresets::numPresets; ++i)
        if (AudioIO::isOutputConfigurationAvailable (i))
            box.addItem (TRANS (AudioIO::outputConfigurationName (i)), i + 1);
    if (settings != nullptr)
        if (const int mode = settings->getValue (SettingIds::routingMode).getInt();
            mode >= 0 && mode < RoutingPresets::numPresets && AudioIO::isOutputConfigurationAvailable (mode))
            box.setSelectedId (mode + 1, juce::sendNotificationSync);
}

AudioRoutingConfigSelector::~AudioRoutingConfigSelector()
{
    if (settings != nullptr)
        settings->removeListener (this);
    box.removeListener (this);
}

void AudioRoutingConfigSelector::comboBoxChanged (juce::ComboBox*)
{
    if (settings != nullptr && box.getSelectedId() > 0)
        settings->setValue (SettingIds::routingMode, settings::PropertyValue ((int32_t) (box.getSelectedId() - 1)));
}

void AudioRoutingConfigSelector::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id != SettingIds::routingMode)
        return;
    const int wanted = manager.getValue (id).getInt() + 1;
    if (box.getSelectedId() != wanted)
        box.setSelectedId (wanted, juce::dontSendNotification);
}

void AudioRoutingConfigSelector::languageChanged (babylon::Localisation&)
{
    for (int i = 0; i < RoutingPresets::numPresets; ++i)
        if (AudioIO::isOutputConfigurationAvailable (i))
            box.changeItemText (i + 1, TRANS (RoutingPresets::name (i)));
}

void AudioRoutingConfigSelector::resized() { box.setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f); }

//==============================================================================
AudioRoutingComponent::AudioRoutingComponent (DruvoAudioDeviceManager& dm, settings::SettingsManager* s,
                                              SessionRoutingAudioProcessor* routing)
    : deviceManager (dm), matrix (routing, s), selector (s)
{
    deviceManager.addChangeListener (this);
    matrix.setRouting (deviceManager.getAudioDeviceSetup().outputChannels);
    addAndMakeVisible (matrix);
    matrix.setPageColour (colour);
    addAndMakeVisible (selector);
    label = std::make_unique<juce::Label> ("routingModeLabel", juce::String());
    addAndMakeVisible (*label);
    label->setFont (juce::Font (14.0f, juce::Font::bold));
    label->attachToComponent (&selector, true);
    updateTexts();
}

AudioRoutingComponent::~AudioRoutingComponent()
{
    deviceManager.removeChangeListener (this);
    removeAllChildren();
    label.reset();
}

void AudioRoutingComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    matrix.setRouting (deviceManager.getCurrentAudioDevice() != nullptr ? deviceManager.getAudioDeviceSetup().outputChannels
                                                                       : juce::BigInteger());
}

void AudioRoutingComponent::languageChanged (babylon::Localisation&) { updateTexts(); }

void AudioRoutingComponent::updateTexts()
{
    label->setText (TRANS ("Routing Mode") + TRANS (":"), juce::dontSendNotification);
    repaint();
}

void AudioRoutingComponent::resized()
{
    selector.setBounds (getWidth() / 2, 2, 140, 20);
    matrix.setBounds (10, 28, getWidth() - 20, getHeight() - 30);
}
} // namespace druvo
