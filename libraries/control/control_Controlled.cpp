#include "control_Controlled.h"
#include "control_ControlCenter.h"
#include "control_Modifiers.h"

#include <services/services_Services.h>

namespace control
{
Controlled::Controlled (Controllable* next) : nextTarget (next) {}

void Controlled::setIdentity (juce::uint8 f, juce::uint8 i, const juce::String& name)
{
    family = f;
    index = i;
    displayName = name;
}

void Controlled::getIdentity (juce::uint8& f, juce::uint8& i, juce::String& name) const
{
    f = family;
    i = index;
    name = displayName;
}

ControlAddress Controlled::addControl (int controlId, core::Ref<Control> control, const juce::String& name,
                                       const juce::String& label, int direction, bool hidden)
{
    ControlInfo info;
    info.address = ControlAddress (family, index, 0, (juce::uint8) controlId);
    info.valueType = control != nullptr ? control->getValueType() : ControlValue::triggerType;
    info.name = name;
    info.label = label;
    info.category = displayName;
    info.direction = direction;
    info.hidden = hidden;
    table.add (ControlEntry (info, std::move (control)));
    return info.address;
}

ControlAddress Controlled::addControlWithoutAccessor (int controlId, const juce::String& name,
                                                      const juce::String& label, bool hidden)
{
    ControlInfo info;
    info.address = ControlAddress (family, index, 0, (juce::uint8) controlId);
    info.valueType = ControlValue::triggerType;
    info.name = name;
    info.label = label;
    info.category = displayName;
    info.direction = ControlInfo::Output;
    info.hidden = hidden;
    table.add (ControlEntry (info, nullptr));
    return info.address;
}

ControlAddress Controlled::addCommandControl (const juce::ApplicationCommandInfo& command)
{
    ControlInfo info;
    info.address = ControlAddress ((int) command.commandID);
    info.name = command.shortName;
    info.label = command.description;
    info.category = command.categoryName == "Video" ? "Video" : "Application";
    info.setFromCommandFlags (command.flags);
    info.direction = ControlInfo::Input;
    info.valueType = ControlValue::triggerType;
    table.add (ControlEntry (info, new ApplicationTriggerInputControl (*this, command.commandID)));
    return info.address;
}

int Controlled::getNumControls() { return table.size(); }

bool Controlled::getControlInfo (int row, ControlInfo& info)
{
    if (row < 0 || row >= table.size())
        return false;
    info = table.at (row).info;
    return true;
}

bool Controlled::perform (const ControlCommand& command, const Modifiers& modifiers)
{
    Controllable* target = this;
    for (int hops = 0; target != nullptr;)
    {
        ControlInfo info;
        if (target->findControlInfo (command.address, info) && info.enabled
            && target->performHere (command, modifiers))
            return true;

        target = target->getNextControllable();
        if (target == this || ++hops >= maxChainTargets)
            break;
    }
    return false;
}

bool Controlled::performHere (const ControlCommand& command, const Modifiers&)
{
    auto* row = table.find (command.address);
    if (row == nullptr)
        return false;
    if (row->info.restricted && command.address.getControl() != 1)
        return false;

    if (auto* normal = dynamic_cast<NormalValueControl*> (row->control.get()))
    {
        if (auto* centre = program::getControlCenter())
            centre->performWithTakeOver (*normal, command, row->cachedValue);
        else
        {
            normal->get (row->cachedValue);
            command.action.apply (row->cachedValue);
            normal->set (row->cachedValue);
        }
        return true;
    }

    auto* input = dynamic_cast<InputControlBase*> (row->control.get());
    if (input == nullptr)
        return false;

    if (! getControlValue (command.address, row->cachedValue))
        row->cachedValue = ControlValue (row->info.valueType);
    command.action.apply (row->cachedValue);
    input->set (row->cachedValue);
    return true;
}

bool Controlled::findControlInfo (const ControlAddress& address, ControlInfo& info)
{
    if (auto* row = table.find (address))
    {
        info = row->info;
        return true;
    }
    return false;
}

bool Controlled::getControlValue (const ControlAddress& address, ControlValue& value)
{
    auto* row = table.find (address);
    if (row == nullptr)
        return false;
    if (auto* output = dynamic_cast<OutputControlBase*> (row->control.get()))
    {
        output->get (value);
        return true;
    }
    if (row->info.valueType == ControlValue::triggerType)
    {
        value = ControlValue::trigger();
        return true;
    }
    return false;
}

//==============================================================================
LegacyDevice::LegacyDevice (juce::uint8 f, juce::uint8 i, Controllable* next)
    : Controlled (next), deviceFamily (f), deviceIndex (i) {}

bool LegacyDevice::owns (const ControlAddress& address) const noexcept
{
    return address.getSpace() == ControlAddress::ControlSpace && address.getFamily() == deviceFamily
           && address.getIndex() == deviceIndex;
}

bool LegacyDevice::findControlInfo (const ControlAddress& address, ControlInfo& info)
{
    if (! owns (address) || ! describe (address, info))
        return false;
    info.enabled = true;
    return true;
}

bool LegacyDevice::getControlValue (const ControlAddress& address, ControlValue& value)
{
    return owns (address) && getValue (address.getControl(), value);
}
}
