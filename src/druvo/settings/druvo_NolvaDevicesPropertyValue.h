#pragma once

// The identities of the remote devices that were accepted, as one setting.
// Text form: the entries joined by single blanks, an entry that holds a blank
// between double quotes (the form of settings::StringArrayPropertyValue).

#include <settings/settings_CustomPropertyValue.h>

namespace druvo
{
class NolvaDevicesPropertyValue : public settings::MonomorphicPropertyValue<NolvaDevicesPropertyValue>
{
public:
    NolvaDevicesPropertyValue() = default;
    explicit NolvaDevicesPropertyValue (const juce::StringArray& devicesToUse) : devices (devicesToUse) {}

    /** Empties the list, then reads the entries of the text. */
    void fromString (const juce::String& text) override;
    juce::String toString() const override;
    /** "StringArray". */
    const juce::String& getTypeName() const override;

    juce::StringArray devices;

private:
    JUCE_LEAK_DETECTOR (NolvaDevicesPropertyValue)
};
} // namespace druvo
