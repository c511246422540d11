#include <stuff/stuff_UriPort.h>

namespace stuff
{
bool UriPort::toString (juce::String& text)
{
    update();
    text = value.toString();
    return true;
}

bool UriPort::fromString (const juce::String& text, bool notify)
{
    if (! Uri::hasOnlyAcceptedCharacters (text))
        return false;

    Uri parsed;
    if (text.isNotEmpty() && ! parsed.parse (text))
        return false;

    value = parsed;
    if (notify)
        notifyListeners();
    return true;
}

bool PathPort::toString (juce::String& text)
{
    update();
    if (value.getKind() == Path::invalid)
        return false;
    text = value.toString();
    return true;
}

bool PathPort::fromString (const juce::String& text, bool notify)
{
    Path parsed;
    if (! parsed.parse (text))
        return false;

    value = parsed;
    if (notify)
        notifyListeners();
    return true;
}

bool RowArrayPort::elementToString (const core::Ref<Row>& element, juce::String& text)
{
    if (element == nullptr)
        return false;
    text = "@" + juce::String ((juce::uint64) element->getId().get());
    return true;
}

bool RowArrayPort::elementFromString (core::Ref<Row>&, const juce::String&)
{
    return false;
}
}
