#include <pipes/pipes_StringPort.h>

namespace pipes
{
bool StringPort::toString (juce::String& text)
{
    update();
    text = value;
    return true;
}

bool StringPort::fromString (const juce::String& text, bool notify)
{
    value = text;
    if (notify)
        notifyListeners();
    return true;
}
}
