#pragma once

// Follows the setting value that its input points at and publishes every
// change on the typed port of the value's kind: a flag on the bool port, an
// integer on the int port, a real on the double port, a string on the string
// port; a value of no type or a custom value fires the trigger port.

#include <settings/settings_PropertyValuePort.h>
#include <pipes/pipes_BoolPort.h>
#include <pipes/pipes_DoublePort.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_IntPort.h>
#include <pipes/pipes_PortHolder.h>
#include <pipes/pipes_StringPort.h>
#include <pipes/pipes_TriggerPort.h>

namespace settings
{
class SettingChangeNotifier : public pipes::PortHolder, public PropertyValueListener
{
public:
    SettingChangeNotifier();
    ~SettingChangeNotifier() override;

    juce::String getPortHolderName() const override { return "SettingChangeNotifier"; }
    void portsChanged() override;
    void propertyValueChanged (PropertyValue& value, int32_t hint) override;

    pipes::Input<PropertyValuePort> input;
    pipes::Input<pipes::TriggerPort> triggerPort;
    pipes::Input<pipes::BoolPort> boolPort;
    pipes::Input<pipes::IntPort> intPort;
    pipes::Input<pipes::DoublePort> doublePort;
    pipes::Input<pipes::StringPort> stringPort;

private:
    void follow (PropertyValue* value);
    void push (const PropertyValue& value);

    juce::WeakReference<PropertyValue> followed;
    PropertyValueReference keepAlive; // holds a value that the input's port made itself

    JUCE_DECLARE_NON_COPYABLE (SettingChangeNotifier)
};
} // namespace settings
