#include <lube/objects/lube_Configurable.h>

#include <lube/types/lube_Value.h>

namespace lube
{
Configurable::Configurable (const Configurable& other) : Object (other), Configurator (other)
{
}

Configurable::~Configurable() = default;

bool Configurable::configure (Configurable& target) const
{
    juce::StringArray names;
    getPropertyNames (names);

    for (int i = 0; i < names.size(); ++i)
    {
        Value property;
        if (! getPropertyAt (i, property))
            return false;
        if (! target.writeProperty (names[i], property))
            return false;
        target.notifyChanged();
    }

    return true;
}

void Configurable::getPropertyNames (juce::StringArray& names) const
{
    names.clear();
}

bool Configurable::getPropertyName (int index, juce::String& name) const
{
    if (propertyNames == nullptr)
    {
        propertyNames = std::make_unique<juce::StringArray>();
        getPropertyNames (*propertyNames);
    }

    if (index < 0 || index >= propertyNames->size())
        return false;

    name = (*propertyNames)[index];
    return true;
}

bool Configurable::getPropertyAt (int index, Value& out) const
{
    juce::String name;
    return getPropertyName (index, name) && getProperty (name, out);
}

bool Configurable::getProperty (const juce::String&, Value&) const
{
    return false;
}

bool Configurable::writeProperty (const juce::String&, const Value&)
{
    return false;
}

bool Configurable::setProperty (const juce::String& name, const Value& value)
{
    const bool written = writeProperty (name, value);
    if (written)
        notifyChanged();
    return written;
}
}
