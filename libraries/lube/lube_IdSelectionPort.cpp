#include <lube/lube_IdSelectionPort.h>

namespace lube
{
bool IdSelectionPort::toString (juce::String& text)
{
    update();
    text = value.serialize();
    return true;
}

bool IdSelectionPort::fromString (const juce::String& text, bool notify)
{
    IdSelection fresh;
    if (! fresh.parseText (text))
        return false;

    value = fresh;
    if (notify)
        notifyListeners();
    return true;
}
}
