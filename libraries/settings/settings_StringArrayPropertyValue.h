#pragma once

// A list of strings as one setting. Text form: the strings joined by single
// blanks, a string that holds a blank written between double quotes.

#include <settings/settings_CustomPropertyValue.h>

namespace settings
{
class StringArrayPropertyValue : public MonomorphicPropertyValue<StringArrayPropertyValue>
{
public:
    StringArrayPropertyValue() = default;
    explicit StringArrayPropertyValue (const juce::StringArray& strings);

    void fromString (const juce::String& text) override;
    juce::String toString() const override;
    const juce::String& getTypeName() const override;

    juce::StringArray strings;
};
} // namespace settings
