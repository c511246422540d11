#include <druvo/widgets/druvo_ColourPropertyValue.h>

namespace settings
{
void ColourPropertyValue::fromString (const juce::String& text)
{
    juce::uint32 argb = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue (*p);
        if (digit >= 0)
            argb = (argb << 4) | (juce::uint32) digit;
    }
    colour = juce::Colour (argb);
}

juce::String ColourPropertyValue::toString() const
{
    return juce::String::toHexString ((juce::int64) colour.getARGB());
}

const juce::String& ColourPropertyValue::getTypeName() const
{
    static const juce::String name ("Colour");
    return name;
}

const juce::String& ComponentPropertyValue::getTypeName() const
{
    static const juce::String name ("Component");
    return name;
}
}
