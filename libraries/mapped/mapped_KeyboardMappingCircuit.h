#pragma once

// The mappings of the keyboard: one circuit per mapped key combination,
// found by event key and by target control, and the mappings read from a
// document whose control could not be resolved yet. Message thread.

#include "mapped_Circuit.h"
#include "mapped_KeyboardEventSource.h"
#include "mapped_MappingPreset.h"

#include <control/control_AliasTranslator.h>
#include <control/control_ControlCenter.h>
#include <control/control_EventMapping.h>

#include <map>
#include <memory>
#include <vector>

namespace control
{
class KeyboardMappingCircuit
{
public:
    KeyboardMappingCircuit (CommandCallback callback, void* callbackArgument);
    virtual ~KeyboardMappingCircuit();

    /** Maps the event's key to the command through a circuit of the preset;
        a key that is mapped already loses its old mapping first. position is
        the place among the address's keys, -1 appends. */
    void addMapping (const KeyboardEvent& event, const ControlCommand& command, int position, const mapping::MappingPresetRef& preset);
    void removeMapping (const KeyboardEvent& event);
    void removeMappingAt (const ControlAddress& address, int index);
    /** Runs the key's circuit, if any, down to the callback. */
    void handleEvent (const KeyboardEvent& event);
    void setName (const KeyboardEvent& event, const juce::String& name);
    juce::String getName (const KeyboardEvent& event) const;
    /** The key's target, and in index its place among the target's keys; an
        invalid address (index untouched) when the key is not mapped. */
    ControlAddress findAddress (const KeyboardEvent& event, int* index) const;
    /** Another preset rebuilds the key's circuit; the same one only takes
        the parameters. */
    void setPreset (const KeyboardEvent& event, const mapping::MappingPresetRef& preset);
    void copyPresetAt (const ControlAddress& address, int index, mapping::MappingPresetRef& out) const;
    /** The address's keys as events, in list order. */
    void listEvents (const ControlAddress& address, EventMapping& out) const;
    /** Deletes every circuit; the pending mappings stay. */
    void clear();

    /** Reads the "mapping" children of an "input-mappings" element; the
        pending mappings of an earlier document are dropped. Always true. */
    bool load (const juce::XmlElement& inputMappings, AliasTranslator& aliases, ControlCenter& centre);
    /** A new "input-mappings" element: the mappings by ascending key, then
        the pending ones as they were read. */
    std::unique_ptr<juce::XmlElement> save (AliasTranslator& aliases) const;
    /** Adds the pending mappings that resolve now; they keep the token. */
    virtual void retranslateAliases (AliasTranslator& aliases, ControlCenter& centre, int token);

    int getNumMappings() const noexcept { return (int) circuits.size(); }
    int getNumPending (bool unresolvedOnly) const;

private:
    struct KeyMapping
    {
        std::unique_ptr<mapping::Circuit> circuit;
        mapping::MappingPresetRef preset;
        KeyboardEvent event;
        ControlCommand command;
    };
    struct AddressEntry
    {
        ControlCommand command;
        std::vector<int> keys;
    };
    struct Pending
    {
        juce::String name, control;
        std::unique_ptr<juce::XmlElement> preset, element;
        KeyboardEvent event;
        int token = -1;
    };

    std::unique_ptr<KeyMapping> build (const KeyboardEvent& event, const ControlCommand& command, const mapping::MappingPresetRef& preset) const;
    void removeKey (int key);
    /** Adds one mapping whose address resolved: its control must be an input
        and its preset one of the registry's; false when it is dropped. */
    bool addResolved (const ControlAddress& address, const KeyboardEvent& event, const juce::String& name,
                      const juce::XmlElement* presetElement, ControlCenter& centre);
    const KeyMapping* find (const KeyboardEvent& event) const;

    std::map<int, std::unique_ptr<KeyMapping>> circuits;
    std::map<ControlAddress, AddressEntry> byAddress;
    std::vector<Pending> pending;
    CommandCallback callback;
    void* callbackArgument;

    JUCE_DECLARE_NON_COPYABLE (KeyboardMappingCircuit)
};
} // namespace control
