#pragma once

// The sound cards the program recognises and configures by itself, the
// validators that tell them apart and the sound-card manager. The list is
// filled once at start-up by the edition; the selection opens the first
// listed card (or one of its alternatives) that is present.

#include <druvo/device/druvo_AudioDeviceSettings.h>

#include <vector>

namespace druvo
{
class AudioIO;

class KnownAudioDevices
{
public:
    /** The running druvo::Engine's list; null while no engine runs. Message thread. */
    static KnownAudioDevices* getInstance() noexcept;

    void setDevices (std::vector<KnownAudioDevice> devices);
    const std::vector<KnownAudioDevice>& getDevices() const noexcept { return devices; }

    /** Opens the first present device through the audio interface (each
        descriptor, then its alternatives); with preferredOnly only those
        marked preferred are tried. True when one was opened. Message thread. */
    bool autoSelect (AudioIO& audio, bool preferredOnly);
    /** The same on the running engine's audio interface (false without one). */
    bool autoSelect (bool preferredOnly);

    /** The option flag (a control panel is offered) of the first descriptor
        with the device's name and type; true when none describes it. */
    bool matchesDevice (juce::AudioIODevice& device) const;

private:
    std::vector<KnownAudioDevice> devices;
};

/** A validator that recognises one card by its driver's device name; the
    card's fixed format is what it gives the descriptor. The cards are
    Windows drivers: no device of this platform has their names. */
class NamedCardValidator : public AudioDeviceValidator
{
public:
    NamedCardValidator (juce::String driverName, int blockSize, double sampleRate, int inputs, int outputs);

    bool validate (const AudioDeviceSettings& setup, juce::String& error, bool chosen) override;
    bool usesAsioDriver (const AudioDeviceSettings& setup) override;
    int getBlockSize() override { return blockSize; }
    double getSampleRate() override { return sampleRate; }
    juce::BigInteger getInputChannels() override { return inputs; }
    juce::BigInteger getOutputChannels() override { return outputs; }
    void saveSettings (juce::AudioIODevice&) override {}

private:
    juce::String driverName;
    int blockSize;
    double sampleRate;
    juce::BigInteger inputs, outputs;
};

/** The four validators, one process-wide object each (made on first use;
    once deleted, not made again: the getter then gives null). */
class U46Validator final : public NamedCardValidator
{
public:
    static U46Validator* getInstance();
    static void deleteInstance();
    U46Validator();
};

class Parvo44Validator final : public NamedCardValidator
{
public:
    static Parvo44Validator* getInstance();
    Parvo44Validator();
};

class BrastValidator final : public NamedCardValidator
{
public:
    static BrastValidator* getInstance();
    BrastValidator();
};

class FirstMIXValidator final : public NamedCardValidator
{
public:
    static FirstMIXValidator* getInstance();
    FirstMIXValidator();
};

/** The sound-card manager: switched on by the first run. */
class U46Manager
{
public:
    static U46Manager* getInstance();
    static void deleteInstance();

    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    bool isEnabled() const noexcept { return enabled; }

private:
    bool enabled = false;
};
} // namespace druvo
