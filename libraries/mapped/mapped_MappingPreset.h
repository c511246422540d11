#pragma once

#include "mapped_OptionEditor.h"

#include <core/core_RefCounted.h>

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace mapping
{
/** The option values of one use of a preset: per object name of the circuit,
    the values of its ports. */
class PresetParameters
{
public:
    using Objects = std::map<juce::String, PortMap>;

    /** The object's map; empty when the set has none. */
    PortMap getObject (const juce::String& objectName) const;
    bool hasObject (const juce::String& objectName) const { return objects.count (objectName) != 0; }
    /** Stores a copy, replacing an earlier map of the object. */
    void setObject (const juce::String& objectName, const PortMap& ports) { objects[objectName] = ports; }
    /** Sets one value, creating the object's map when needed. */
    void setValue (const juce::String& objectName, const juce::String& key, const juce::String& value)
    {
        objects[objectName][key] = value;
    }
    /** Adds the other set's values, replacing those of the same object and key. */
    void merge (const PresetParameters& other);
    void clear() { objects.clear(); }
    void assign (const PresetParameters& other)
    {
        if (&other != this)
            objects = other.objects;
    }
    bool isEmpty() const noexcept { return objects.empty(); }
    const Objects& getObjects() const noexcept { return objects; }

    bool operator== (const PresetParameters& o) const { return objects == o.objects; }
    bool operator!= (const PresetParameters& o) const { return ! (*this == o); }

    /** A new "parameters" element: objects, then ports, in ascending name order. */
    std::unique_ptr<juce::XmlElement> writeXml() const;
    /** Reads the first "parameters" child of the element into the set (adding
        to what it holds); false, the set unchanged, when there is none. */
    bool readXml (const juce::XmlElement& element);

private:
    Objects objects;
};

/** A named recipe of one kind of mapping: the graph document of its circuit,
    its option editors, and what it is offered for. */
class MappingPreset : public core::RefCounted
{
public:
    MappingPreset (const juce::String& name, juce::int64 id, const juce::String& graphDocument);
    ~MappingPreset() override;

    virtual bool isDedicated() const { return false; }
    virtual bool isOfferedForControl (const juce::String&) const { return false; }
    virtual int getNumNamedEvents() const { return 0; }
    virtual juce::String getNamedEventName (int) const { return {}; }
    virtual int getEventCount() const = 0;
    virtual int getControlKind() const = 0;
    virtual int getNumOptionEditors() const = 0;
    virtual void saveParameters (PresetParameters& parameters) = 0;
    virtual void loadParameters (const PresetParameters& parameters) = 0;
    /** A new editor the preset keeps, or null (none at that index). */
    virtual std::unique_ptr<MappingOptionEditor> createOptionEditor (int index) = 0;

    /** The index-th editor, made through createOptionEditor when missing;
        null when the preset makes none there. */
    MappingOptionEditor* getOrCreateOptionEditor (int index);
    /** The stored editor, or null (nothing is created). */
    MappingOptionEditor* getOptionEditor (int index) const;
    void deleteOptionEditors();

    const juce::String& getName() const noexcept { return name; }
    juce::int64 getId() const noexcept { return id; }
    void setId (juce::int64 newId) noexcept { id = newId; }
    const juce::String& getGraphDocument() const noexcept { return document; }
    /** The graph document's tree, parsed the first time it is asked for;
        null when the document is not XML. */
    const juce::XmlElement* getGraphElement() const;

private:
    juce::String name;
    juce::int64 id;
    juce::String document;
    mutable std::once_flag parsedOnce;
    mutable std::unique_ptr<juce::XmlElement> parsed;
    std::vector<std::unique_ptr<MappingOptionEditor>> editors;
};

/** A preset (not owned: presets live in their registry for the program's
    life) with the parameter values of one use. */
struct MappingPresetRef
{
    MappingPreset* preset = nullptr;
    PresetParameters parameters;

    /** The preset becomes this reference's, the parameters are cleared and
        filled from the preset's current option editors. */
    void saveParameters (MappingPreset& from)
    {
        preset = &from;
        parameters.clear();
        from.saveParameters (parameters);
    }
    juce::String getName() const { return preset != nullptr ? preset->getName() : juce::String(); }
    juce::int64 getId() const { return preset != nullptr ? preset->getId() : 0; }
    juce::String getGraphDocument() const { return preset != nullptr ? preset->getGraphDocument() : juce::String(); }
};

/** The presets of one device kind, by id and by name, in registration order. */
class PresetRegistry
{
public:
    /** Keeps a reference; false (nothing kept) for null or an id or name that
        is already registered. */
    bool addPreset (MappingPreset* preset);
    MappingPreset* findById (juce::int64 id) const;
    MappingPreset* findByName (const juce::String& name) const;
    int size() const noexcept { return (int) presets.size(); }
    MappingPreset* getAt (int index) const
    {
        return index >= 0 && index < size() ? presets[(size_t) index].get() : nullptr;
    }
    void clear();

private:
    std::vector<core::Ref<MappingPreset>> presets;
    std::map<juce::int64, MappingPreset*> byId;
    std::map<juce::String, MappingPreset*> byName;
};
}
