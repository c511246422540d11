#pragma once

// A setting value of two integers (a window position or size). Text form: the
// two numbers separated by a blank ("100 100").

#include <settings/settings_CustomPropertyValue.h>

namespace program
{
class IntPairPropertyValue : public settings::MonomorphicPropertyValue<IntPairPropertyValue>
{
public:
    IntPairPropertyValue() = default;
    IntPairPropertyValue (int firstToUse, int secondToUse) : first (firstToUse), second (secondToUse) {}

    /** Text that is not two integers leaves the value unchanged. */
    void fromString (const juce::String& text) override;
    juce::String toString() const override;
    bool canRead (const juce::String& text) const override;
    const juce::String& getTypeName() const override;

    int first = 0;
    int second = 0;
};
}
