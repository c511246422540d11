#pragma once

#include "midi_MidiEventPin.h"
#include "midi_MidiIn.h"

#include <mapped/mapped_Circuit.h>
#include <mapped/mapped_MappingSet.h>

#include <functional>
#include <map>
#include <vector>

namespace midi
{
/** One mapping of a MIDI controller: the events that select it, its
    commands, and the circuit built from its preset. */
class MidiMapping : public core::RefCounted
{
public:
    MidiMapping (std::vector<MidiEvent> events, std::vector<control::ControlCommand> commands);
    ~MidiMapping() override;

    /** Builds the circuit from the preset reference and installs the
        command callback; false when the preset's document does not build. */
    bool buildCircuit (const mapping::MappingPresetRef& preset, control::CommandCallback callback, void* userData);
    /** Another preset rebuilds the circuit; the same preset takes the values. */
    void setPreset (const mapping::MappingPresetRef& preset, control::CommandCallback callback, void* userData);
    /** Feeds an event into the circuit with its identity as take-over token. */
    void setEvent (const MidiEvent& event);
    /** The address of the command held by "action-0". */
    control::ControlAddress getAddress() const;

    const std::vector<MidiEvent>& getEvents() const noexcept { return events; }
    const std::vector<control::ControlCommand>& getCommands() const noexcept { return commands; }
    const mapping::MappingPresetRef& getPresetRef() const noexcept { return preset; }
    mapping::Circuit* getCircuit() const noexcept { return circuit.get(); }
    juce::String getName() const { return circuit != nullptr ? circuit->getName() : name; }
    void setName (const juce::String& n);

private:
    /** Sets the circuit from the preset's parameters, with the defaults of
        the preset's options for what they leave out. */
    void applyParameters();

    std::vector<MidiEvent> events;
    std::vector<control::ControlCommand> commands;
    mapping::MappingPresetRef preset;
    std::unique_ptr<mapping::Circuit> circuit;
    juce::String name;
    // Found once per circuit, so that an event looks no chip up by name.
    std::vector<class MidiEventSource*> sources;
    control::ControlCommandPin* actionPin = nullptr;
};

/** The input half of a MIDI controller mapping: finds the mapping of each
    event on "input" and runs its circuit; keeps the controller's 14-bit
    pair table; reads and writes the "input-mappings" element. */
class MidiEventMappingSet : public control::EventMappingSet
{
public:
    using CommandsKey = std::vector<control::ControlCommand>;

    struct PendingControl
    {
        juce::String name;
        std::vector<MidiEvent> events;
        std::vector<control::ControlCommand> commands;
        juce::String alias;
        std::shared_ptr<juce::XmlElement> preset;
        MidiEvent lastEvent;
        int state = -1;
    };

    explicit MidiEventMappingSet (control::ControlCenter& centre);
    ~MidiEventMappingSet() override;

    void inputChanged (mapping::ChipPin& pin) override;
    bool load (const juce::XmlElement& element, control::AliasTranslator& aliases) override;
    std::unique_ptr<juce::XmlElement> save (control::AliasTranslator& aliases) override;
    void retranslateAliases (int token, control::AliasTranslator& aliases) override;
    void clear() override;

    void addMapping (const control::EventMapping& mapping, const mapping::MappingPresetRef& preset, int position) override;
    void removeMapping (const control::Event& event) override;
    void removeMappingAt (const control::EventMapping& mapping, int index) override;
    int countMappings (const control::EventMapping& mapping) override;
    void getMappingAt (const control::EventMapping& mapping, int index, control::EventMapping& out) override;
    juce::String getElementName() const override { return "midiMappings"; }
    void setPreset (const control::Event& event, const mapping::MappingPresetRef& preset) override;
    void getPresetAt (const control::EventMapping& mapping, int index, mapping::MappingPresetRef& out) override;
    bool findMapping (const control::Event& event, control::EventMapping& out, int* index) override;
    void handleEvent (const control::Event& event) override;
    void setMappingName (const control::Event& event, const juce::String& name) override;
    juce::String getMappingName (const control::Event& event) override;

    using control::EventMappingSet::countMappings;
    using control::EventMappingSet::getMappingAt;
    using control::EventMappingSet::removeMappingAt;

    /** Reads a whole document text (an "input-mappings" element, or a document
        that holds one); false with a message when it is not well formed. */
    bool loadFromText (const juce::String& text, control::AliasTranslator& aliases, juce::String* error = nullptr);

    /** "SetNormalTakeOver" (on) or "SetNormal" for every "Direct Fader/Knob". */
    void setDirectFaderTakeOver (bool on);
    /** Declares the set's 14-bit table on an input. */
    void applyFourteenBitTable (MidiIn& input) const;

    /** The mapping the event's identity selects, or null. */
    MidiMapping* findMappingOf (const MidiEvent& event) const;
    int getNumMappings() const noexcept { return (int) directory.size(); }
    /** Every mapping, in the order of their ids. */
    std::vector<const MidiMapping*> getMappings() const
    {
        std::vector<const MidiMapping*> all;
        for (const auto& [id, mapping] : directory)
            all.push_back (mapping.get());
        return all;
    }
    const std::vector<PendingControl>& getPendingControls() const noexcept { return pending; }
    bool hasExplicitTable() const noexcept { return explicitTable; }
    bool isAllChannels() const noexcept { return allChannels; }
    const std::map<int, int>& getPairs (int channelIndex) const { return pairs[juce::jlimit (0, 15, channelIndex)]; }

    MidiEventPin* const input;
    mapping::TriggerPin* const noTakeOver;
    mapping::TriggerPin* const allTakeOver;

private:
    struct KeyLess
    {
        bool operator() (const CommandsKey& a, const CommandsKey& b) const;
    };

    static CommandsKey keyOf (const control::EventMapping& mapping) { return mapping.commands; }
    static const MidiEvent* asMidi (const control::Event& event) { return dynamic_cast<const MidiEvent*> (&event); }
    /** The one place where the set parses document text. */
    static std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text, juce::String& error);

    int addMappingInternal (std::vector<MidiEvent> events, std::vector<control::ControlCommand> commands,
                            const mapping::MappingPresetRef& preset, int position);
    void removeMappingById (int id);
    int findId (juce::uint32 identity) const;
    int idAt (const control::EventMapping& mapping, int index) const;
    void readTables (const juce::XmlElement& element, const char* tagName);
    void readMapping (const juce::XmlElement& element, control::AliasTranslator& aliases);
    bool isInputControl (const control::ControlAddress& address) const;
    void clearTable();
    void takeOver (const control::ControlAddress& address);

    int idCounter = 0;
    std::map<juce::uint32, std::vector<int>> eventIndex; // identity to the ids that claimed it, latest last
    std::map<CommandsKey, std::vector<int>, KeyLess> groups;
    std::map<int, core::Ref<MidiMapping>> directory;
    std::vector<PendingControl> pending;
    std::map<int, int> pairs[16];
    std::map<int, int> reverse[16];
    bool explicitTable = false;
    bool allChannels = false;
};
}
