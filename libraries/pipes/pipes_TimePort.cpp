#include <pipes/pipes_TimePort.h>

namespace pipes
{
bool TimePort::toString (juce::String& text)
{
    update();
    text = juce::String (value.toMilliseconds());
    return true;
}

bool TimePort::fromString (const juce::String& text, bool notify)
{
    value = juce::Time (text.getLargeIntValue());
    if (notify)
        notifyListeners();
    return true;
}
}
