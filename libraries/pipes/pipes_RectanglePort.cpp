#include <pipes/pipes_RectanglePort.h>

namespace pipes
{
bool RectanglePort::toString (juce::String& text)
{
    update();
    text = value.toString();
    return true;
}

bool RectanglePort::fromString (const juce::String& text, bool notify)
{
    value = juce::Rectangle<int>::fromString (text);
    if (notify)
        notifyListeners();
    return true;
}
}
