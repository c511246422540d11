#include <druvo/settings/druvo_NolvaDevicesPropertyValue.h>

#include <settings/settings_StringArrayPropertyValue.h>

namespace druvo
{
void NolvaDevicesPropertyValue::fromString (const juce::String& text)
{
    settings::StringArrayPropertyValue list;
    list.fromString (text);
    devices = list.strings;
}

juce::String NolvaDevicesPropertyValue::toString() const
{
    return settings::StringArrayPropertyValue (devices).toString();
}

const juce::String& NolvaDevicesPropertyValue::getTypeName() const
{
    return settings::StringArrayPropertyValue().getTypeName();
}
} // namespace druvo
