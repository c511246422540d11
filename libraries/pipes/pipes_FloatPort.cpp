#include <pipes/pipes_FloatPort.h>

namespace pipes
{
bool FloatPort::toString (juce::String& text)
{
    update();
    text = juce::String (value);
    return true;
}

bool FloatPort::fromString (const juce::String& text, bool notify)
{
    value = text.getFloatValue();
    if (notify)
        notifyListeners();
    return true;
}
}
