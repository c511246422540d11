#pragma once

// The device set-up record of every open request: the framework's set-up with
// two fields added. A non-empty deviceTypeName opens the set-up with the device
// type of that name; skipInputDeviceCheck lets an input device name that the
// type does not list through (the device then opens without that input).

#include <druvo/device/druvo_PowerMonitor.h>

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <vector>

namespace druvo
{
class WaitingWindow;

struct AudioDeviceSettings : juce::AudioDeviceManager::AudioDeviceSetup
{
    AudioDeviceSettings() = default;
    AudioDeviceSettings (const juce::AudioDeviceManager::AudioDeviceSetup& setup) : juce::AudioDeviceManager::AudioDeviceSetup (setup) {}

    bool skipInputDeviceCheck = false;
    juce::String deviceTypeName;

    bool operator== (const AudioDeviceSettings& other) const
    {
        using Base = juce::AudioDeviceManager::AudioDeviceSetup;
        return static_cast<const Base&> (*this) == static_cast<const Base&> (other)
               && skipInputDeviceCheck == other.skipInputDeviceCheck && deviceTypeName == other.deviceTypeName;
    }
    bool operator!= (const AudioDeviceSettings& other) const { return ! operator== (other); }
};

/** A device the program knows how to open: type, device name, rate, block
    size and, when given, the channel sets. */
class AudioDeviceValidator;

struct KnownAudioDevice
{
    juce::String typeName;
    juce::String deviceName;
    double sampleRate = 0.0;
    int blockSize = 0;
    juce::BigInteger inputChannels {}, outputChannels {};
    bool hasInputChannels = false, hasOutputChannels = false;
    /** Read by the audio layer when it opens the card; on unless cleared. */
    bool option = true;
    /** Tried by the selection restricted to preferred cards. */
    bool preferred = false;
    /** The check that recognises the card (a process-wide object, not owned). */
    AudioDeviceValidator* validator = nullptr;
    /** The same card through other device types, tried after this one. */
    std::vector<KnownAudioDevice> alternatives {};

    /** Attaches the validator and takes its block size, rate and channel sets. */
    void attachValidator (AudioDeviceValidator& v);
};

/** The check of one known sound card that every open request passes first:
    it recognises the card in a set-up (its own driver by name, its system
    device by a part of the name), tells whether the card is connected,
    prepares it, and keeps the card's last device settings. A chosen set-up
    of a card that is not there waits in the "plug in and power on" window
    (through the behaviour in use) until the card answers or the DJ cancels.
    Message thread. */
class AudioDeviceValidator : private juce::Timer
{
public:
    AudioDeviceValidator() = default;
    AudioDeviceValidator (juce::String displayName, juce::String asioDriverName, juce::String directSoundName);
    ~AudioDeviceValidator() override;

    /** False refuses the set-up with error holding the reason; chosen allows
        waiting for the card interactively. */
    virtual bool validate (const AudioDeviceSettings& setup, juce::String& error, bool chosen);
    /** Whether the set-up opens this card through its own driver. */
    virtual bool usesAsioDriver (const AudioDeviceSettings& setup);
    virtual int getBlockSize() = 0;
    virtual double getSampleRate() = 0;
    virtual juce::BigInteger getInputChannels() = 0;
    virtual juce::BigInteger getOutputChannels() = 0;
    virtual void saveSettings (juce::AudioIODevice& device) = 0;
    /** Readies the card; true when it answered. */
    virtual bool prepare() { return false; }
    virtual bool isPresent() { return false; }

    juce::String getNotFoundMessage() const;
    /** The waiting window's first line. */
    juce::String getWaitingMessage() const;
    const juce::String& getDisplayName() const noexcept { return displayName; }
    const juce::String& getAsioDriverName() const noexcept { return asioDriverName; }
    const juce::String& getDirectSoundName() const noexcept { return directSoundName; }
    int getDotCount() const noexcept { return dotCount; }

    /** The waiting window's tick (every 750 ms while it shows). */
    void tick();

protected:
    juce::String displayName, asioDriverName, directSoundName;

private:
    void timerCallback() override { tick(); }

    WaitingWindow* waiting = nullptr;   // while the wait shows
    int dotCount = 0;
};

inline void KnownAudioDevice::attachValidator (AudioDeviceValidator& v)
{
    validator = &v;
    blockSize = v.getBlockSize();
    sampleRate = v.getSampleRate();
    inputChannels = v.getInputChannels();
    outputChannels = v.getOutputChannels();
    hasInputChannels = hasOutputChannels = true;
}

/** The restart request of a device: only the program's own driver types
    implement it; for every other device it does nothing. */
class RestartableAudioDevice
{
public:
    virtual ~RestartableAudioDevice() = default;
    virtual void requestReset() = 0;
};

/** Sends the restart request to a device that accepts one. */
inline void requestReset (juce::AudioIODevice* device)
{
    if (auto* restartable = dynamic_cast<RestartableAudioDevice*> (device))
        restartable->requestReset();
}

} // namespace druvo
