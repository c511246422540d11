#pragma once

// The sound cards the program recognises and configures by itself, the
// validators that tell them apart and the sound-card manager. The list is
// filled once at start-up by the edition; the selection opens the first
// listed card (or one of its alternatives) that is present.

#include <druvo/device/druvo_AudioDeviceSettings.h>
#include <druvo/device/druvo_SystemVolume.h>
#include <druvo/device/druvo_U46.h>

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <vector>

namespace settings { class SettingsManager; class SettingsFile; }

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

    /** Opens the first listed card that is present (with preferredOnly only
        those marked preferred, and no validator waits); a card already in
        use ends the search too. True when a card was found; without
        preferredOnly and none found, the default device opens. Message thread. */
    bool autoSelect (AudioIO& audio, bool preferredOnly);
    /** The same on the running engine's audio interface (false without one). */
    bool autoSelect (bool preferredOnly);

    /** The option flag (a control panel is offered) of the first descriptor
        with the device's name and type; true when none describes it. */
    bool matchesDevice (juce::AudioIODevice& device) const;
    /** The first descriptor with that device name and type, or null. */
    const KnownAudioDevice* find (const juce::String& deviceName, const juce::String& typeName) const;

    /** Removes from names (one device type's) a known card's entry whose
        other driver's device is among all: the same card is listed once. At
        least one name always stays. */
    void hideAlternatives (juce::StringArray& names, const juce::StringArray& all) const;

    /** Fills the list with the built-in cards (the maker's, the FirstMIX's). */
    void registerBuiltInDevices();

private:
    std::vector<KnownAudioDevice> devices;
};

/** A USB card of the maker opened through the system: connected when its
    vendor and product ids are on the bus; prepared by putting the system's
    input and output levels of its device where the card wants them; its
    last device settings in "<display name without spaces>.settings" of the
    maker's folder. */
class USBAudioOEMDeviceValidator : public AudioDeviceValidator, public volume::TraverserListener
{
public:
    struct Card
    {
        const char* displayName;
        const char* asioDriverName;
        const char* directSoundName;
        const char* vendorId;
        const char* productId;
        const char* defaultInputs;
        const char* defaultOutputs;
        int defaultBlockSize;
        double defaultSampleRate;
        double inputLevel, outputLevel;
    };
    /** settingsFile: a default File for the maker's folder; traverser: null
        for the system's mixer of the card's device. */
    USBAudioOEMDeviceValidator (const Card& card, juce::File settingsFile = {},
                                std::unique_ptr<volume::Traverser::Impl> traverser = nullptr);
    ~USBAudioOEMDeviceValidator() override;

    bool isPresent() override;
    bool prepare() override;
    void saveSettings (juce::AudioIODevice& device) override;
    int getBlockSize() override;
    double getSampleRate() override;
    juce::BigInteger getInputChannels() override;
    juce::BigInteger getOutputChannels() override;

    virtual double getInputLevel() { return card.inputLevel; }
    virtual double getOutputLevel() { return card.outputLevel; }
    juce::String getDefaultInputChannels() const { return card.defaultInputs; }
    juce::String getDefaultOutputChannels() const { return card.defaultOutputs; }

    void deviceArrived (volume::Traverser&) override { prepare(); }

    volume::Traverser& getTraverser() noexcept { return *traverser; }
    juce::PropertiesFile* getSettingsFile() const noexcept { return settings; }
    /** "<display name without spaces>" */
    static juce::String settingsName (const juce::String& displayName);

private:
    Card card;
    std::unique_ptr<volume::Traverser> traverser;
    std::unique_ptr<settings::SettingsFile> cardFile;
    juce::PropertiesFile* settings = nullptr;  // cardFile's properties
};

/** The U46 card family: connected and prepared through the sound-card
    control thread, which keeps its device settings too. */
class U46Validator final : public AudioDeviceValidator, private juce::ChangeListener
{
public:
    static U46Validator* getInstance();
    static void deleteInstance();
    U46Validator();
    ~U46Validator() override;

    /** Contains "U46DJ" or is the card's own driver's name. */
    static bool matchesDeviceName (const juce::String& deviceName);

    bool isPresent() override;
    bool prepare() override;
    void saveSettings (juce::AudioIODevice& device) override;
    int getBlockSize() override;
    double getSampleRate() override;
    juce::BigInteger getInputChannels() override;
    juce::BigInteger getOutputChannels() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
};

/** One card's process-wide validator: made on first use; once deleted at
    shut-down, not made again (getInstance then gives null). */
template <class Validator>
class USBCardValidator : public USBAudioOEMDeviceValidator
{
public:
    static Validator* getInstance();

protected:
    using USBAudioOEMDeviceValidator::USBAudioOEMDeviceValidator;
};

class Parvo44Validator final : public USBCardValidator<Parvo44Validator>
{
public:
    static const Card card;
    Parvo44Validator() : USBCardValidator (card) {}
};

class BrastValidator final : public USBCardValidator<BrastValidator>
{
public:
    static const Card card;
    BrastValidator() : USBCardValidator (card) {}
};

class Brast2Validator final : public USBCardValidator<Brast2Validator>
{
public:
    static const Card card;
    Brast2Validator() : USBCardValidator (card) {}
};

class ZendoValidator final : public USBCardValidator<ZendoValidator>
{
public:
    static const Card card;
    ZendoValidator() : USBCardValidator (card) {}
};

/** The Gemini FirstMIX: a fixed format, nothing stored, nothing to prepare. */
class FirstMIXValidator final : public AudioDeviceValidator
{
public:
    static FirstMIXValidator* getInstance();
    FirstMIXValidator();

    bool isPresent() override;
    bool prepare() override { return true; }
    void saveSettings (juce::AudioIODevice&) override {}
    int getBlockSize() override { return 512; }
    double getSampleRate() override { return 96000.0; }
    juce::BigInteger getInputChannels() override { return {}; }
    juce::BigInteger getOutputChannels() override { return 15; }
};

/** The device manager's validators, in its order: U46, Parvo44, Brast,
    Brast2, Zendo (the FirstMIX one is not among them). Null entries are
    left out (after shut-down). */
std::vector<AudioDeviceValidator*> getDeviceManagerValidators();

/** Copies the card's input pair states into the input settings once after
    it is enabled (at first start), when the open device is the U46 card's. */
class U46Manager : private juce::ChangeListener
{
public:
    static U46Manager* getInstance();
    static void deleteInstance();
    U46Manager();
    ~U46Manager() override;

    /** The settings it writes (the program's; not owned). */
    void setSettings (settings::SettingsManager* manager) noexcept { settingsManager = manager; }
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept { return enabled; }

    /** The preamp setting of an input pair's state: 3, 40 or 0. */
    static int preampFor (int status) noexcept;
    /** One copy, as after a change message of the card. */
    void update();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { update(); }
    bool enabled = false;
    settings::SettingsManager* settingsManager = nullptr;
};
} // namespace druvo
