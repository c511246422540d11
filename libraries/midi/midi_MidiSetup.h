#pragma once

// The MIDI set-up: one controller mapping per input device, made when a new
// device is listed and pointed at its devices again when devices come and go;
// every control state goes to every mapping; named output sequences play on
// all of them. The MIDI controller list: the user's documents, then the
// built-in ones, with the lookups that pick the document of a device name.
// Message thread.

#include "midi_MidiControllerMapping.h"

#include <control/control_ControllerList.h>

#include <functional>

namespace midi
{
/** The automatic mapping limit is n + 1 (the program passes 8: at most 9). */
void setMidiDeviceCount (int n);
int getAutomaticMappingLimit();

/** The output that pairs with an input: the layer's output of the same name,
    else one trailing word swapped (" IN" to " OUT", " In" to " Out", " in"
    to " out", " INPUT" to " OUTPUT", ...), else the name itself. */
juce::String pairedOutputName (const juce::String& inputName);

/** The name without a trailing " (n)" (n a plain decimal number). */
juce::String stripDeviceNumber (const juce::String& name);

class MidiSetup : public mapping::Chip, private juce::AsyncUpdater, public control::StateChangeListener
{
public:
    using Factory = std::function<core::Ref<MidiControllerMapping> (control::ControlCenter&, control::AliasTranslator*)>;

    static MidiSetup& getInstance();
    static bool hasInstance();
    static void deleteInstance();
    ~MidiSetup() override;

    void setControlCenter (control::ControlCenter* centre);
    control::ControlCenter* getControlCenter() const noexcept { return centre; }
    void setAliasRegistry (control::AliasTranslator* registry) { aliases = registry; }
    control::AliasTranslator* getAliasRegistry() const noexcept { return aliases; }
    void setFactory (Factory f) { factory = std::move (f); }

    /** A new mapping (from the factory when one is installed); null without
        a control centre. */
    core::Ref<MidiControllerMapping> createControllerMapping();
    int getMappingCount() const noexcept { return (int) mappings.size(); }
    MidiControllerMapping* getControllerMapping (int i) const;
    MidiControllerMapping* findControllerMapping (const juce::String& inputName) const;
    /** Registers the mapping under its queue's input name unless one is
        registered there; "changeTrigger" fires at the next turn. */
    void controllerMappingChanged (MidiControllerMapping* mapping);
    /** Removes the registration under the mapping's input name. */
    void selectInputDeviceOf (MidiControllerMapping* mapping);
    void removeControllerMapping (MidiControllerMapping* mapping);
    void playOutputSequence (const juce::String& name, int argument);
    void retranslateAliases (int token);
    void stateChanged (const control::ControlState& state) override;
    void inputChanged (mapping::ChipPin& pin) override;
    void inputsChanged (const juce::StringArray& names);
    /** A mapping for the devices, with its document found by name. */
    MidiControllerMapping* addControllerMappingFor (const juce::String& inputName, const juce::String& outputName);
    /** Lets every mapping go (shut-down). */
    void clear();

    mapping::StringArrayPin* const midiInputsPin;
    mapping::TriggerPin* const changeTrigger;

private:
    MidiSetup();
    void handleAsyncUpdate() override;

    control::ControlCenter* centre = nullptr;
    control::AliasTranslator* aliases = nullptr;
    Factory factory;
    std::vector<std::pair<juce::String, core::Ref<MidiControllerMapping>>> mappings;
};

/** The MIDI controller documents: the user's first (the list's main group),
    then the built-in ones (its secondary group). */
class MidiControllerList : public control::ControllerList
{
public:
    struct Entry
    {
        const char* text;
        int length;
        bool internal;
    };

    /** Makes the list from the built-in documents and the user's MIDI
        documents of the factory's folder; registers it with the factory
        (whose new documents then get ids the list does not hold) when
        asked. */
    static void initialise (const std::vector<Entry>& entries, bool registerWithFactory);
    static MidiControllerList* getInstance();
    static void deleteInstance();
    /** Makes and adds built-in controllers to the list when it exists. */
    static std::vector<core::Ref<control::Controller>> createBuiltinControllers (const std::vector<Entry>& entries);

    /** The first controller whose "PCDevice" is the name (trimmed); else the
        first whose stripped "PCDevice" matches the stripped name. */
    core::Ref<control::Controller> findControllerForDevice (const juce::String& name) const;
    /** The same over the built-in controllers, from the last to the first. */
    core::Ref<control::Controller> findBuiltinControllerForDevice (const juce::String& name) const;
};
}
