#pragma once

#include "mapped_ControlPins.h"
#include "mapped_MappingPreset.h"

#include <control/control_AliasTranslator.h>
#include <control/control_ControlCenter.h>
#include <control/control_EventMapping.h>
#include <core/core_Notifier.h>

#include <memory>

namespace control
{
/** One side of a controller mapping (events in, or device output out): a chip
    whose mappings are read from and written to a controller document. */
class MappingSet : public mapping::Chip
{
public:
    /** Replaces the mappings by those of an "input-mappings" or
        "output-mappings" element. */
    virtual bool load (const juce::XmlElement& element, AliasTranslator& aliases) = 0;
    /** A new element holding the set's mappings. */
    virtual std::unique_ptr<juce::XmlElement> save (AliasTranslator& aliases) = 0;
    /** Resolves the aliases that could not be resolved when loading. */
    virtual void retranslateAliases (int token, AliasTranslator& aliases) = 0;
    /** Removes every mapping. */
    virtual void clear() = 0;

    /** The callback that every circuit of an event set gets for its "command"
        chip; userData is the EventMappingSet. */
    static void commandCallback (const ControlCommand& command, void* userData);

    /** The document being loaded, for the messages about what it holds. */
    void setDocumentName (const juce::String& name) { documentName = name; }
    const juce::String& getDocumentName() const noexcept { return documentName; }

private:
    juce::String documentName;
};

class EventMappingSet;

class EventMappingSetListener
{
public:
    virtual ~EventMappingSetListener() = default;
    virtual void mappingsChanged (EventMappingSet* set) = 0;
};

/** The input side: device events enter, run through one circuit per mapping
    and leave as commands that the control centre performs. Its output pin
    "output" holds the last command any circuit produced. */
class EventMappingSet : public MappingSet, public core::Notifier<EventMappingSet, EventMappingSetListener>
{
public:
    explicit EventMappingSet (ControlCenter& centre);

    virtual void addMapping (const EventMapping& mapping, const mapping::MappingPresetRef& preset, int position) = 0;
    virtual void removeMapping (const Event& event) = 0;
    virtual void removeMappingAt (const EventMapping& mapping, int index) = 0;
    virtual int countMappings (const EventMapping& mapping) = 0;
    virtual void getMappingAt (const EventMapping& mapping, int index, EventMapping& out) = 0;
    virtual juce::String getElementName() const = 0;
    virtual void hook (int) {}
    virtual bool isDeviceMapping (const EventMapping&) { return true; }
    virtual void setPreset (const Event& event, const mapping::MappingPresetRef& preset) = 0;
    virtual void getPresetAt (const EventMapping& mapping, int index, mapping::MappingPresetRef& out) = 0;
    virtual bool findMapping (const Event& event, EventMapping& out, int* index) = 0;
    virtual void handleEvent (const Event& event) = 0;
    virtual void setMappingName (const Event& event, const juce::String& name) = 0;
    virtual juce::String getMappingName (const Event& event) = 0;

    /** Tells every listener that the mappings changed. */
    void notifyChanged();

    /** A record with one command (empty action) for the address; for a control
        of a group, one command per control of the group at its instance. */
    EventMapping getMappingsFor (const ControlAddress& address);
    void removeMappingAt (const ControlAddress& address, int index) { removeMappingAt (getMappingsFor (address), index); }
    int countMappings (const ControlAddress& address) { return countMappings (getMappingsFor (address)); }
    void getMappingAt (const ControlAddress& address, int index, EventMapping& out)
    {
        getMappingAt (getMappingsFor (address), index, out);
    }

    /** True when the event's mapping targets a modifier address first. */
    bool isEventMappedToModifier (const Event& event);

    ControlCenter& getControlCenter() const noexcept { return centre; }
    ControlCommandPin* const commandPin;

private:
    ControlCenter& centre;
};

/** The output side: control states become device output; plays the device's
    named sequences. */
class OutputMappingSet : public MappingSet
{
public:
    explicit OutputMappingSet (ControlCenter& c) : centre (c) {}
    virtual void playSequence (const juce::String& /*name*/, int /*argument*/) {}
    ControlCenter& getControlCenter() const noexcept { return centre; }

private:
    ControlCenter& centre;
};
}
