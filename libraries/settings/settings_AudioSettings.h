#pragma once

// The audio device group: it stores the device manager's state under
// "audioDeviceManager", restores it at start-up and tells the settings
// manager when the device set-up changes.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <cstdint>

namespace settings
{
class SettingsManager;

class AudioSettings : public juce::ChangeListener
{
public:
    AudioSettings (juce::AudioDeviceManager& deviceManager, SettingsManager& manager, int32_t numInputChannels,
                   int32_t numOutputChannels);
    ~AudioSettings() override;

    /** The device set-up changed: unless it is being restored, the settings changed. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** A new AudioSettingsEditor, owned by the caller. */
    virtual std::unique_ptr<juce::Component> createEditor();
    /** The extra page; none here. */
    virtual std::unique_ptr<juce::Component> createExtraEditor() { return nullptr; }

    virtual void saveTo (juce::PropertySet& set);
    virtual void removeFrom (juce::PropertySet& set);

    /** Restores the stored device state. When it cannot be applied the
        default device is opened instead and the failure is logged and
        returned; without a stored state nothing changes. */
    virtual juce::Result loadFrom (juce::PropertySet& set);

    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }

    static constexpr const char* stateKey = "audioDeviceManager";

protected:
    juce::AudioDeviceManager& deviceManager;
    int32_t numInputChannels;
    int32_t numOutputChannels;
    bool loading = false; // set while a stored state is applied
    SettingsManager& manager;

private:

    JUCE_DECLARE_NON_COPYABLE (AudioSettings)
};

/** The audio page: a device selector for the device manager, inset by 15 pixels. */
class AudioSettingsEditor : public juce::Component
{
public:
    explicit AudioSettingsEditor (juce::AudioDeviceManager& deviceManager);
    ~AudioSettingsEditor() override;

    void resized() override;

protected:
    /** The child editor; the base makes the framework's device selector. */
    virtual std::unique_ptr<juce::Component> createChildEditor();

    juce::AudioDeviceManager& deviceManager;
    std::unique_ptr<juce::Component> child;

private:
    void ensureChild();
    friend class AudioSettings;
};
} // namespace settings
