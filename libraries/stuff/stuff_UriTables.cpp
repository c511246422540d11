#include <stuff/stuff_UriTables.h>

namespace stuff
{
void UriRegistry::add (const juce::String& text, int32_t value)
{
    entries.emplace_back (Uri::canonical (Uri (text)), value);
}

int32_t UriRegistry::find (const Uri& uri) const
{
    const auto form = Uri::canonical (uri);
    for (const auto& [pattern, value] : entries)
        if (form.isWithin (pattern, false))
            return value;
    return -1;
}

void CommandProviderList::add (const juce::String& sourceText, const juce::String& destinationText, int32_t value)
{
    const Uri source (sourceText), destination (destinationText);
    if (! source.hasScheme() || ! destination.hasScheme())
        return;
    entries.push_back ({ Uri::canonical (source), Uri::canonical (destination), value });
}

int32_t CommandProviderList::find (const Uri& source, const Uri& destination) const
{
    const auto from = Uri::canonical (source), to = Uri::canonical (destination);
    for (const auto& e : entries)
        if (from.isWithin (e.source, false) && to.isWithin (e.destination, false))
            return e.value;
    return -1;
}
}
