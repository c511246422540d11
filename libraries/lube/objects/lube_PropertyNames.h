#pragma once

// The process-wide table between property ids and property names.

#include <lube/selections/lube_Id.h>

#include <juce_core/juce_core.h>

#include <map>

namespace lube
{
class PropertyNames
{
public:
    /** The table, created on first use under a process-wide lock; it may be
        created again after deleteInstance(). */
    static PropertyNames* getInstance();

    /** Deletes the table (at shut-down). */
    static void deleteInstance();

    /** Sets the name of the id and the id of the name; superseded entries of
        the other map stay. */
    void add (const juce::String& name, const Id& id);

    /** The id entered for the name (case-sensitive), or the null id. */
    const Id& getId (const juce::String& name) const;

    /** The name entered for the id, or the empty string. */
    const juce::String& getName (const Id& id) const;

private:
    PropertyNames() = default;

    std::map<Id, juce::String> namesById;
    std::map<juce::String, Id> idsByName;
};

/** The id of a property name in the table made by lube::initialise; null when
    there is no table or no such name. Does not create the table. */
const Id& getPropertyId (const juce::String& name);

/** The name of a property id; empty when there is no table or no such id. */
const juce::String& getPropertyName (const Id& id);
}
