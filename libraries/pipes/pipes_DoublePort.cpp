#include <pipes/pipes_DoublePort.h>

namespace pipes
{
bool DoublePort::toString (juce::String& text)
{
    update();
    text = juce::String (value);
    return true;
}

bool DoublePort::fromString (const juce::String& text, bool notify)
{
    value = (double) text.getFloatValue();
    if (notify)
        notifyListeners();
    return true;
}
}
