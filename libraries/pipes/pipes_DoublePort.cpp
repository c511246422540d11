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
    // Read at double precision so that the written text reads back to the same value.
    value = text.getDoubleValue();
    if (notify)
        notifyListeners();
    return true;
}
}
