#include <pipes/pipes_ColourPort.h>

namespace pipes
{
bool ColourPort::toString (juce::String& text)
{
    update();
    text = value.toString();
    return true;
}

bool ColourPort::fromString (const juce::String& text, bool notify)
{
    value = juce::Colour::fromString (text);
    if (notify)
        notifyListeners();
    return true;
}
}
