#include <settings/settings_StringArrayPropertyValue.h>

#include <skarn/skarn_Strings.h>

namespace settings
{
StringArrayPropertyValue::StringArrayPropertyValue (const juce::StringArray& s) : strings (s) {}

const juce::String& StringArrayPropertyValue::getTypeName() const
{
    static const juce::String name ("StringArray");
    return name;
}

juce::String StringArrayPropertyValue::toString() const
{
    juce::String text;
    for (int i = 0; i < strings.size(); ++i)
    {
        if (i > 0)
            text << ' ';
        if (strings[i].containsChar (' '))
            text << '"' << strings[i] << '"';
        else
            text << strings[i];
    }
    return text;
}

void StringArrayPropertyValue::fromString (const juce::String& text)
{
    strings.clear();
    skarn::tokenizeQuoted (strings, text);
}
} // namespace settings
