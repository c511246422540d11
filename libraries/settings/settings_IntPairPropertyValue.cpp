#include <settings/settings_IntPairPropertyValue.h>

#include <core/core_NumberText.h>

namespace settings
{
std::optional<std::pair<int32_t, int32_t>> readIntPair (const juce::String& text, const juce::String& separators)
{
    const auto trimmed = text.trim();
    const int split = trimmed.indexOfAnyOf (separators);
    if (split < 0)
        return std::nullopt;
    const auto first = core::parseInt (trimmed.substring (0, split).trim().toStdString());
    const auto second = core::parseInt (trimmed.substring (split + 1).trim().toStdString());
    if (! first || ! second)
        return std::nullopt;
    return std::make_pair (*first, *second);
}

namespace
{
int32_t numberOrZero (const juce::String& part)
{
    return core::parseInt (part.trim().toStdString()).value_or (0);
}
} // namespace

void IntPairPropertyValue::fromString (const juce::String& text)
{
    const int comma = text.indexOfChar (',');
    first = numberOrZero (comma < 0 ? text : text.substring (0, comma));
    second = comma < 0 ? 0 : numberOrZero (text.substring (comma + 1));
}

juce::String IntPairPropertyValue::toString() const
{
    return juce::String (first) + "," + juce::String (second);
}

bool IntPairPropertyValue::canRead (const juce::String& text) const
{
    return readIntPair (text, ",").has_value();
}

const juce::String& IntPairPropertyValue::getTypeName() const
{
    static const juce::String name ("IntPair");
    return name;
}
} // namespace settings
