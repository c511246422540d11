#include "program_IntPairPropertyValue.h"

#include <settings/settings_IntPairPropertyValue.h>

namespace program
{
void IntPairPropertyValue::fromString (const juce::String& text)
{
    if (const auto pair = settings::readIntPair (text, " ,"))
    {
        first = pair->first;
        second = pair->second;
    }
}

bool IntPairPropertyValue::canRead (const juce::String& text) const
{
    return settings::readIntPair (text, " ,").has_value();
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
