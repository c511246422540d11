#include <settings/settings_ControllerMappingPropertyValue.h>

namespace settings
{
namespace
{
/** The part before the marker (the whole text when it is absent). */
juce::String before (const juce::String& text, const char* marker)
{
    return text.upToFirstOccurrenceOf (marker, false, true);
}

/** The part after the marker (empty when it is absent). */
juce::String after (const juce::String& text, const char* marker)
{
    return text.fromFirstOccurrenceOf (marker, false, true);
}
} // namespace

ControllerMappingPropertyValue::ControllerMappingPropertyValue (const juce::String& in, const juce::String& out,
                                                                int32_t id, bool inUsed, bool outUsed)
    : inName (in), outName (out), controllerId (id), useIn (inUsed), useOut (outUsed)
{
}

const juce::String& ControllerMappingPropertyValue::getTypeName() const
{
    static const juce::String name ("ControllerMapping");
    return name;
}

juce::String ControllerMappingPropertyValue::toString() const
{
    return "in:" + inName + " out:" + outName + " useIn:" + (useIn ? "1" : "0") + " useOut:" + (useOut ? "1" : "0")
           + " controllerId:" + juce::String (controllerId);
}

void ControllerMappingPropertyValue::fromString (const juce::String& text)
{
    // Markers match in any case; names cannot contain them.
    auto rest = after (text, "in:");
    if (rest.isEmpty())
        return;

    inName = before (rest, " out:");
    rest = after (rest, " out:");
    if (rest.isEmpty())
        return;

    outName = before (rest, " useIn:");
    rest = after (rest, " useIn:");
    if (rest.isEmpty())
        return;

    useIn = before (rest, " useOut:").getIntValue() == 1;
    rest = after (rest, " useOut:");
    if (rest.isEmpty())
        return;

    // Older texts carry a "14bits:" field, which is no longer kept.
    if (rest.containsIgnoreCase (" 14bits:"))
    {
        useOut = before (rest, " 14bits:").getIntValue() == 1;
        rest = after (rest, " 14bits:");
    }
    else
    {
        useOut = before (rest, " controllerId:").getIntValue() == 1;
    }

    rest = after (rest, " controllerId:");
    if (rest.isNotEmpty())
        controllerId = rest.getIntValue();
}
} // namespace settings
