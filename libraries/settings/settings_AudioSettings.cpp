#include <settings/settings_AudioSettings.h>
#include <settings/settings_SettingsManager.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

namespace settings
{
AudioSettings::AudioSettings (juce::AudioDeviceManager& dm, SettingsManager& m, int32_t inputs, int32_t outputs)
    : deviceManager (dm), numInputChannels (inputs), numOutputChannels (outputs), manager (m)
{
    deviceManager.addChangeListener (this);
}

AudioSettings::~AudioSettings()
{
    deviceManager.removeChangeListener (this);
}

void AudioSettings::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (! loading)
        manager.onSettingChanged();
}

std::unique_ptr<juce::Component> AudioSettings::createEditor()
{
    auto editor = std::make_unique<AudioSettingsEditor> (deviceManager);
    editor->ensureChild();
    return editor;
}

void AudioSettings::saveTo (juce::PropertySet& set)
{
    if (auto state = deviceManager.createStateXml())
        set.setValue (stateKey, state.get());
}

void AudioSettings::removeFrom (juce::PropertySet& set)
{
    set.removeValue (stateKey);
}

juce::Result AudioSettings::loadFrom (juce::PropertySet& set)
{
    auto result = juce::Result::ok();
    loading = true;

    const auto stored = set.getValue (stateKey);
    auto parsed = xmlsafe::parse (stored, "setting \"" + juce::String (stateKey) + "\"");
    if (stored.isNotEmpty() && ! parsed.wasOk())
        juce::Logger::writeToLog ("The stored audio device set-up is unreadable and is not used: " + parsed.getErrorMessage());
    if (auto state = std::move (parsed.element))
    {
        // First the stored state alone, so that a state which cannot be
        // applied is noticed; then, as before, the default device.
        auto error = deviceManager.initialise (numInputChannels, numOutputChannels, state.get(), false);

        if (error.isNotEmpty())
        {
            result = juce::Result::fail ("The stored audio device set-up could not be restored: " + error);
            juce::Logger::writeToLog (result.getErrorMessage());

            auto fallbackError = deviceManager.initialise (numInputChannels, numOutputChannels, nullptr, true);
            if (fallbackError.isNotEmpty())
                juce::Logger::writeToLog ("The default audio device could not be opened either: " + fallbackError);
        }

        // The device manager announces its changes asynchronously: deliver
        // them now, while they are still known to come from the restore.
        deviceManager.dispatchPendingMessages();
    }

    loading = false;
    return result;
}

//==============================================================================
AudioSettingsEditor::AudioSettingsEditor (juce::AudioDeviceManager& dm) : deviceManager (dm) {}

AudioSettingsEditor::~AudioSettingsEditor() = default;

std::unique_ptr<juce::Component> AudioSettingsEditor::createChildEditor()
{
    return std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 0, 256, 0, 256, false, false, true, false);
}

void AudioSettingsEditor::ensureChild()
{
    if (child == nullptr)
    {
        child = createChildEditor();
        if (child != nullptr)
            addAndMakeVisible (*child);
        resized();
    }
}

void AudioSettingsEditor::resized()
{
    if (child != nullptr)
        child->setBounds (15, 15, getWidth() > 30 ? getWidth() - 30 : 0, getHeight() > 30 ? getHeight() - 30 : 0);
}
} // namespace settings
