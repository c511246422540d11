#include "program_IntPairPropertyValue.h"

namespace program
{
void IntPairPropertyValue::fromString (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, " ,", {});
    tokens.removeEmptyStrings();
    auto isInteger = [] (const juce::String& t)
    {
        const auto digits = t.startsWithChar ('-') ? t.substring (1) : t;
        return digits.isNotEmpty() && digits.containsOnly ("0123456789") && digits.length() < 10;
    };
    if (tokens.size() != 2 || ! isInteger (tokens[0]) || ! isInteger (tokens[1]))
        return;
    first = tokens[0].getIntValue();
    second = tokens[1].getIntValue();
}

juce::String IntPairPropertyValue::toString() const
{
    return juce::String (first) + " " + juce::String (second);
}

const juce::String& IntPairPropertyValue::getTypeName() const
{
    static const juce::String name ("IntPair");
    return name;
}
}
