#include <lube/selections/lube_ValuePort.h>

namespace lube
{
void ValuePort::copyFrom (pipes::ConnectionPortBase& other)
{
    if (auto* source = dynamic_cast<ValuePort*> (&other))
    {
        source->update();
        value = source->value;
    }
    notifyListeners();
}

bool ValuePort::toString (juce::String& text)
{
    update();
    text = value.serialize();
    return true;
}

bool ValuePort::fromString (const juce::String& text, bool notify)
{
    const bool parsed = value.parseText (text);
    if (notify)
        notifyListeners();
    return parsed;
}
}
