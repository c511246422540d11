#include <lube/objects/lube_PropertyNames.h>

#include <core/core_Singleton.h>

namespace lube
{
namespace
{
core::Singleton<PropertyNames>& theTable()
{
    static core::Singleton<PropertyNames> holder (core::Singleton<PropertyNames>::AfterDeletion::createAgain);
    return holder;
}

const Id nullId;

const juce::String& emptyName()
{
    static const juce::String empty;
    return empty;
}

PropertyNames* existingTable()
{
    return theTable().getWithoutCreating();
}
}

PropertyNames* PropertyNames::getInstance()
{
    return theTable().get ([] { return new PropertyNames(); });
}

void PropertyNames::deleteInstance()
{
    theTable().deleteInstance();
}

void PropertyNames::add (const juce::String& name, const Id& id)
{
    namesById[id] = name;
    idsByName[name] = id;
}

const Id& PropertyNames::getId (const juce::String& name) const
{
    auto it = idsByName.find (name);
    return it != idsByName.end() ? it->second : nullId;
}

const juce::String& PropertyNames::getName (const Id& id) const
{
    auto it = namesById.find (id);
    return it != namesById.end() ? it->second : emptyName();
}

const Id& getPropertyId (const juce::String& name)
{
    auto* table = existingTable();
    return table != nullptr ? table->getId (name) : nullId;
}

const juce::String& getPropertyName (const Id& id)
{
    auto* table = existingTable();
    return table != nullptr ? table->getName (id) : emptyName();
}
}
