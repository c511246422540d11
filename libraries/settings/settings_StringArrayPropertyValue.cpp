#include <settings/settings_StringArrayPropertyValue.h>

namespace settings
{
StringArrayPropertyValue::StringArrayPropertyValue (const juce::StringArray& s) : strings (s) {}

const juce::String& StringArrayPropertyValue::getTypeName() const
{
    static const juce::String name ("StringArray");
    return name;
}

namespace
{
bool isSeparator (juce::juce_wchar c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool needsQuotes (const juce::String& item)
{
    if (item.isEmpty())
        return true;
    for (auto p = item.getCharPointer(); ! p.isEmpty(); ++p)
        if (isSeparator (*p) || *p == '"' || *p == '\\')
            return true;
    return false;
}
} // namespace

// Items are separated by one space. An item that is empty or holds a blank,
// a double quote or a backslash is quoted, with \" and \\ inside the quotes.
// Older files quoted only items with spaces and used no backslash escapes;
// the reader takes both forms.
juce::String StringArrayPropertyValue::toString() const
{
    juce::String text;
    for (int i = 0; i < strings.size(); ++i)
    {
        if (i > 0)
            text << ' ';
        const auto& item = strings[i];
        if (! needsQuotes (item))
        {
            text << item;
            continue;
        }
        text << '"';
        for (auto p = item.getCharPointer(); ! p.isEmpty(); ++p)
        {
            if (*p == '"' || *p == '\\')
                text << '\\';
            text << juce::String::charToString (*p);
        }
        text << '"';
    }
    return text;
}

void StringArrayPropertyValue::fromString (const juce::String& text)
{
    strings.clear();
    if (text.isEmpty())
        return;

    juce::String current;
    bool inQuotes = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (inQuotes && c == '\\' && (*p == '"' || *p == '\\'))
            current << juce::String::charToString (p.getAndAdvance());
        else if (c == '"')
            inQuotes = ! inQuotes;
        else if (! inQuotes && isSeparator (c))
        {
            strings.add (current);
            current.clear();
        }
        else
            current << juce::String::charToString (c);
    }
    strings.add (current);
}
} // namespace settings
