#include <pipes/pipes_IntPairPort.h>

namespace pipes
{
bool IntPairPort::toString (juce::String& text)
{
    update();
    text = juce::String (value.first) + ", " + juce::String (value.second);
    return true;
}

bool IntPairPort::fromString (const juce::String& text, bool notify)
{
    const int split = text.indexOf (", ");
    if (split < 0)
        return false;
    const auto first = text.substring (0, split);
    const auto second = text.substring (split + 2);
    if (first.isEmpty() || second.isEmpty())
        return false;

    value = { first.getIntValue(), second.getIntValue() };
    if (notify)
        notifyListeners();
    return true;
}
}
