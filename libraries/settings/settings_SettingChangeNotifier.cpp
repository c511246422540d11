#include <settings/settings_SettingChangeNotifier.h>

namespace settings
{
SettingChangeNotifier::SettingChangeNotifier()
{
    addPort (&input);
}

SettingChangeNotifier::~SettingChangeNotifier()
{
    follow (nullptr);
    removePort (&input);
}

void SettingChangeNotifier::follow (PropertyValue* value)
{
    if (auto* old = followed.get())
        old->removeListener (this);

    followed = value;

    if (value != nullptr)
        value->addListener (this);
}

void SettingChangeNotifier::portsChanged()
{
    follow (nullptr);
    input.update();
    keepAlive = input.getValue();

    if (auto* value = keepAlive.get())
    {
        follow (value);
        push (*value);
    }
}

void SettingChangeNotifier::propertyValueChanged (PropertyValue& value, int32_t)
{
    if (&value == followed.get())
        push (value);
}

void SettingChangeNotifier::push (const PropertyValue& value)
{
    switch (value.getType())
    {
        case PropertyValue::Bool:   boolPort.setValue (value.getBool()); break;
        case PropertyValue::Int:    intPort.setValue (value.getInt()); break;
        case PropertyValue::Double: doublePort.setValue (value.getDouble()); break;
        case PropertyValue::String: stringPort.setValue (value.getString()); break;
        case PropertyValue::None:
        case PropertyValue::Custom: triggerPort.fire(); break;
    }
}
} // namespace settings
