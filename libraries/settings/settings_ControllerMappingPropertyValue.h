#pragma once

// The controller mapping chosen for one controller slot: the names of its
// input and output sides, which sides are used, and the mapping's id. Text
// form: "in:A out:B useIn:1 useOut:1 controllerId:12".

#include <settings/settings_CustomPropertyValue.h>

namespace settings
{
class ControllerMappingPropertyValue : public MonomorphicPropertyValue<ControllerMappingPropertyValue>
{
public:
    ControllerMappingPropertyValue() = default;
    ControllerMappingPropertyValue (const juce::String& inName, const juce::String& outName, int32_t controllerId,
                                    bool useIn, bool useOut);

    void fromString (const juce::String& text) override;
    juce::String toString() const override;
    const juce::String& getTypeName() const override;

    juce::String inName;
    juce::String outName;
    int32_t controllerId = 0;
    bool useIn = false;
    bool useOut = false;
};
} // namespace settings
