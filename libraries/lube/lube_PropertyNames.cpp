#include <lube/lube_PropertyNames.h>

namespace lube
{
namespace
{
juce::CriticalSection& tableLock()
{
    static juce::CriticalSection lock;
    return lock;
}

PropertyNames* theTable = nullptr;

const Id nullId;

const juce::String& emptyName()
{
    static const juce::String empty;
    return empty;
}

PropertyNames* existingTable()
{
    const juce::ScopedLock sl (tableLock());
    return theTable;
}
}

PropertyNames* PropertyNames::getInstance()
{
    const juce::ScopedLock sl (tableLock());
    if (theTable == nullptr)
        theTable = new PropertyNames();
    return theTable;
}

void PropertyNames::deleteInstance()
{
    const juce::ScopedLock sl (tableLock());
    delete theTable;
    theTable = nullptr;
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
