#pragma once

// The audio device group of the settings: it keeps the program's device
// manager, saves its state without "audioDeviceName", restores it at start-up
// through the manager's own open path, and builds the "Audio" page. A stored
// state that cannot be read, or that names a device which is not there, is
// told to the user once (which device is missing, which one is open instead)
// and the program goes on with the default device. Message thread only.

#include <druvo/device/druvo_DruvoAudioDeviceManager.h>

#include <settings/settings_AudioSettings.h>

#include <functional>

namespace druvo
{
class AudioSettings : public settings::AudioSettings
{
public:
    /** Over the audio interface's device manager, with 6 inputs and 6 outputs. */
    explicit AudioSettings (settings::SettingsManager& settings);
    AudioSettings (DruvoAudioDeviceManager& manager, settings::SettingsManager& settings, int32_t numInputChannels = 6,
                   int32_t numOutputChannels = 6);
    ~AudioSettings() override;

    /** The audio page (the device selector over the routing page) in a
        one-slot layout, the slot named "audioSetingsComp". */
    std::unique_ptr<juce::Component> createPage();
    /** The external-control ("Vinyl/CD") page over the device manager, made
        by the maker the module start-up installs; none without one. */
    std::unique_ptr<juce::Component> createExtraPage();

    using ExtraPageMaker = std::function<std::unique_ptr<juce::Component> (DruvoAudioDeviceManager&, settings::SettingsManager&)>;
    /** The page lives above this folder, so its maker is handed down; an empty one removes it. */
    static void setExtraPageMaker (ExtraPageMaker maker);

    std::unique_ptr<juce::Component> createEditor() override { return createPage(); }
    std::unique_ptr<juce::Component> createExtraEditor() override { return createExtraPage(); }

    void saveTo (juce::PropertySet& set) override;
    juce::Result loadFrom (juce::PropertySet& set) override;

private:
    void tell (const juce::String& message) const;
    /** What is open after a stored device failed: `wanted`, the device asked for. */
    juce::String describeOpenDevice (const juce::String& wanted = {}) const;
    /** The audio interface over this manager opened no device at its start, and said so. */
    bool interfaceWarnedAtStart() const;

    DruvoAudioDeviceManager& druvoManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettings)
};
} // namespace druvo
