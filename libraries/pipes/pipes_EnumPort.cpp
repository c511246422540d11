#include <pipes/pipes_EnumPort.h>

namespace pipes
{
void EnumPort::addItem (const juce::String& name, int v)
{
    valuesByName[name] = v;
    namesByValue[v] = name;
}

void EnumPort::copyFrom (ConnectionPortBase& other)
{
    if (auto* source = dynamic_cast<EnumPort*> (&other))
    {
        source->update();
        value = source->value;
    }
    notifyListeners();
}

bool EnumPort::toString (juce::String& text)
{
    update();
    auto it = namesByValue.find (value);
    if (it == namesByValue.end())
        return false;
    text = it->second;
    return true;
}

bool EnumPort::fromString (const juce::String& text, bool notify)
{
    auto it = valuesByName.find (text);
    if (it == valuesByName.end())
        return false;
    value = it->second;
    if (notify)
        notifyListeners();
    return true;
}
}
