#include <lube/lube_IndexSelectionPort.h>

namespace lube
{
bool IndexSelectionPort::toString (juce::String& text)
{
    update();
    text = value.serialize();
    return true;
}

bool IndexSelectionPort::fromString (const juce::String& text, bool notify)
{
    IndexSelection fresh (Index (0));
    if (! fresh.parseText (text))
        return false;

    value = fresh;
    if (notify)
        notifyListeners();
    return true;
}
}
