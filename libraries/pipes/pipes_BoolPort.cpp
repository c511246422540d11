#include <pipes/pipes_BoolPort.h>

namespace pipes
{
bool BoolPort::toString (juce::String& text)
{
    update();
    text = value ? "on" : "off";
    return true;
}

bool BoolPort::fromString (const juce::String& text, bool notify)
{
    value = text == "on";
    if (notify)
        notifyListeners();
    return true;
}
}
