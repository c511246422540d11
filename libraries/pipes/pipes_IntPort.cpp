#include <pipes/pipes_IntPort.h>

namespace pipes
{
bool IntPort::toString (juce::String& text)
{
    update();
    text = juce::String (value);
    return true;
}

bool IntPort::fromString (const juce::String& text, bool notify)
{
    value = text.getIntValue();
    if (notify)
        notifyListeners();
    return true;
}
}
