#include <lube/objects/lube_Properties.h>

namespace lube
{
Properties::Properties (const Properties& other)
    : Object (other), ClonableObject (other), Configurable (other), entries (other.entries)
{
}

void Properties::clear()
{
    entries.clear();
}

void Properties::getPropertyNames (juce::StringArray& names) const
{
    names.clear();
    for (const auto& [name, value] : entries)
        names.add (name);
}

bool Properties::getProperty (const juce::String& name, Value& out) const
{
    auto it = entries.find (name);
    if (it == entries.end())
        return false;
    out = it->second;
    return true;
}

bool Properties::writeProperty (const juce::String& name, const Value& value)
{
    auto it = entries.find (name);
    if (it == entries.end())
        entries.emplace (name, value);
    else
        it->second = value;
    return true;
}
}
