#pragma once

// The sound cards the program recognises and configures by itself, the
// validators that tell them apart and the sound-card manager. The list is
// filled once at start-up by the edition; the selection opens the first
// listed card (or one of its alternatives) that is present.

#include <druvo/device/druvo_AudioDeviceSettings.h>

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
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
    /** The first descriptor with that device name and type, or null. */
    const KnownAudioDevice* find (const juce::String& deviceName, const juce::String& typeName) const;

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

/** What the program knows of the maker's USB sound card it controls through
    the card's control library: whether the card is there and, for each of
    its two input pairs, the input mode the card reports (0 phono, 1 line, 2
    microphone, 3 Hi-Z on the second pair), with the flag that tells the
    first pair's second microphone mode apart. This program links no control
    library, so the card is reported connected only once a sound-card thread
    sets the state; listeners hear every change on the message thread. */
class U46 : public juce::ChangeBroadcaster
{
public:
    U46() = default;
    ~U46() override = default;

    /** The process-wide card object, made on first use and deleted with the
        framework's shut-down objects; null after that. Message thread. */
    static U46* instance();

    bool isConnected() const noexcept { return connected.load(); }
    /** The mode reported for input pair 0 or 1 (-1 while none was reported or for other pairs). */
    int getInputStatus (int pair) const noexcept;
    /** Set when the first pair's microphone mode is the alternative one. */
    bool getAlternativeFlag() const noexcept { return isInput12State3(); }
    bool isInput12State3() const noexcept { return alternative.load(); }

    /** The card's report (any thread); listeners are told asynchronously when it changed. */
    void setState (bool isConnected, int firstPairStatus, int secondPairStatus, bool alternativeFlag);

private:
    std::atomic<bool> connected { false }, alternative { false };
    std::array<std::atomic<int>, 2> status { { -1, -1 } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (U46)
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
