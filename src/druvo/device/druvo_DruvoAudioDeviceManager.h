#pragma once

// The program's audio device manager: the framework manager with the
// program's rules for opening a device. Every open request (the initial one,
// restoring a stored state, opening the default device, a user's choice) goes
// through setAudioDeviceSetup below: the validators are asked first, a known
// card opened through its own driver gets its stored settings, channels that
// the driver reports as "not connected" are reported in the program's words,
// and a framework success without an open device is an error. The default
// device is taken from the program's device list, and the saved state has no
// "audioDeviceName". Message thread only.

#include <druvo/device/druvo_AudioDeviceSettings.h>

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>
#include <vector>

namespace druvo
{
class AudioIO;

/** One entry of the device list: a type name and its device names. */
struct DeviceTypeNames
{
    juce::String typeName;
    juce::StringArray names;
};

class DruvoAudioDeviceManager : public juce::AudioDeviceManager
{
public:
    /** Builds the device types of the manager; the default makes the
        platform's types (ALSA and JACK) and the installed ASIO type. */
    using DeviceTypeFactory = std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)>;

    explicit DruvoAudioDeviceManager (std::vector<AudioDeviceValidator*> validators = {}, DeviceTypeFactory factory = {});

    /** The factory of the ASIO type that the default type list adds after the
        platform's types (none until the program's ASIO host installs it). */
    using AsioTypeFactory = juce::AudioIODeviceType* (*) ();
    static void setAsioDeviceTypeFactory (AsioTypeFactory factory) noexcept;
    ~DruvoAudioDeviceManager() override;

    /** Opens through the program's rules: with a stored state (a
        "DEVICESETUP" element) that state, and on failure, when asked, the
        default device; without one the default device. Returns the error text. */
    juce::String initialiseDevice (int numInputChannels, int numOutputChannels, const juce::XmlElement* state,
                                   bool selectDefaultDeviceOnFailure);

    /** The program's open step (see above): the error text, empty on success. */
    virtual juce::String setAudioDeviceSetup (const AudioDeviceSettings& setup, bool chosen);
    /** The same with the input device name set to the output device name. */
    virtual juce::String setSingleDeviceSetup (const AudioDeviceSettings& setup, bool chosen);
    /** Both device names := the current type's default device, from the device list. */
    virtual void insertDefaultDeviceNames (AudioDeviceSettings& setup) const;
    /** The framework's state without "audioDeviceName". */
    virtual std::unique_ptr<juce::XmlElement> createStateXml() const;

    /** The set-up a stored "DEVICESETUP" element names (its device type,
        devices, rate, block size and channels). */
    static AudioDeviceSettings storedDeviceSettings (const juce::XmlElement& state);

    /** The current set-up as the program's record (type name filled in). */
    AudioDeviceSettings getCurrentSettings() const;

    void setAudioIO (AudioIO* audioIO);
    /** The audio interface that plays through this manager, or null. */
    AudioIO* getAudioIO() const noexcept { return audioIO; }
    void setAutoSelectDevices (bool shouldAutoSelect) noexcept { autoSelect = shouldAutoSelect; }
    bool getAutoSelectDevices() const noexcept { return autoSelect; }

    void refreshDevices();
    juce::StringArray getDeviceNamesOfType (const juce::String& typeName) const;
    juce::StringArray getAllDeviceNames() const;
    std::vector<DeviceTypeNames> getDeviceList() const;
    /** The 1-based position of a device in the device list, -1 when absent. */
    int getDeviceItemId (const juce::String& typeName, const juce::String& deviceName) const;
    juce::AudioIODeviceType* getDeviceTypeForItemId (int itemId) const;
    juce::String getDeviceTypeNameFor (int itemId) const;

    /** Power handlers: before a suspend, and after resuming. */
    void suspendCardThread();
    void resumeAfterSuspend();
    PowerMonitor& getPowerMonitor() noexcept { return *powerMonitor; }

    const std::vector<AudioDeviceValidator*>& getValidators() const noexcept { return validators; }
    /** The message of the validator that refused the last set-up (a known
        card that is not there), empty when none refused it. */
    const juce::String& getLastRefusal() const noexcept { return lastRefusal; }

protected:
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    juce::AudioIODeviceType* findTypeByName (const juce::String& typeName) const;
    static bool hasNotConnectedChannel (const juce::StringArray& names);

    std::vector<AudioDeviceValidator*> validators;
    juce::String lastRefusal;
    DeviceTypeFactory typeFactory;
    bool autoSelect = false;
    AudioIO* audioIO = nullptr;
    std::unique_ptr<PowerMonitor> powerMonitor;

    JUCE_DECLARE_NON_COPYABLE (DruvoAudioDeviceManager)
};
} // namespace druvo
