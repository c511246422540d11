#pragma once

// Writes the text that reaches its string port into the setting value that
// its target port points at, through the value's own parsing: the value
// changes (and tells its listeners) only when the text means another value.

#include <settings/settings_PropertyValuePort.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_PortHolder.h>
#include <pipes/pipes_StringPort.h>

namespace settings
{
class SettingUpdater : public pipes::PortHolder
{
public:
    SettingUpdater();
    ~SettingUpdater() override;

    juce::String getPortHolderName() const override { return "SettingUpdater"; }
    void portsChanged() override;

    pipes::Input<PropertyValuePort> target;
    pipes::Input<pipes::StringPort> text;

    JUCE_DECLARE_NON_COPYABLE (SettingUpdater)
};
} // namespace settings
