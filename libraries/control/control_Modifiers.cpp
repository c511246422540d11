#include "control_Modifiers.h"

namespace control
{
namespace
{
struct ModifierChangedNotification final : core::Notification<Modifiers, Modifiable>
{
    ModifierChangedNotification (Channel<Mod> c, const ControlValue& v) : channel (c), value (v) {}
    void call (Modifiers*, Modifiable* listener) const override { listener->modifierChanged (channel, value); }
    Channel<Mod> channel;
    const ControlValue& value;
};

bool isChannelAddress (const ControlAddress& a) noexcept
{
    return a.getSpace() == ControlAddress::ModifierSpace && a.getValue() >= 1 && a.getValue() <= 15;
}
}

Modifiers::Modifiers() = default;

void Modifiers::declareChannel (int channel, const juce::String& name, const juce::String& description, int valueType)
{
    if (channel < 1 || channel > numChannels)
        return;
    auto& slot = slots[channel - 1];
    slot.name = name;
    slot.description = description;
    slot.value = ControlValue (valueType);
}

bool Modifiers::isDeclared (int channel) const noexcept
{
    return channel >= 1 && channel <= numChannels && slots[channel - 1].value.isValid();
}

ControlValue Modifiers::getChannelValue (int channel) const
{
    return (channel >= 1 && channel <= numChannels) ? slots[channel - 1].value : ControlValue();
}

juce::String Modifiers::getChannelName (int channel) const
{
    return (channel >= 1 && channel <= numChannels) ? slots[channel - 1].name : juce::String();
}

int Modifiers::getNumControls()
{
    int n = 0;
    for (int c = 1; c <= numChannels; ++c)
        n += isDeclared (c) ? 1 : 0;
    return n;
}

int Modifiers::channelOfDeclared (int index) const noexcept
{
    if (index < 0)
        return 0;
    for (int c = 1; c <= numChannels; ++c)
        if (isDeclared (c) && index-- == 0)
            return c;
    return 0;
}

void Modifiers::describe (int channel, ControlInfo& info) const
{
    const auto& slot = slots[channel - 1];
    info = ControlInfo();
    info.address = ControlAddress ((juce::uint8) channel);
    info.name = slot.name;
    info.label = slot.description;
    info.valueType = slot.value.getType();
    info.category = "Modifiers";
    info.direction = ControlInfo::InputOutput;
    info.enabled = true;
}

bool Modifiers::getControlInfo (int index, ControlInfo& info)
{
    const int channel = channelOfDeclared (index);
    if (channel == 0)
        return false;
    describe (channel, info);
    return true;
}

bool Modifiers::findControlInfo (const ControlAddress& address, ControlInfo& info)
{
    // The addressed channel itself (which is the (channel - 1)-th declared
    // one whenever the channels are declared from 1 up without gaps).
    if (! isChannelAddress (address) || ! isDeclared ((int) address.getValue()))
        return false;
    const int channel = (int) address.getValue();
    describe (channel, info);
    return true;
}

bool Modifiers::getControlValue (const ControlAddress& address, ControlValue& value)
{
    if (! isChannelAddress (address))
        return false;
    value = slots[address.getValue() - 1].value;
    return true;
}

bool Modifiers::perform (const ControlCommand& command, const Modifiers&) { return performCommand (command); }
bool Modifiers::performHere (const ControlCommand& command, const Modifiers&) { return performCommand (command); }

bool Modifiers::performCommand (const ControlCommand& command)
{
    if (! isChannelAddress (command.address))
        return false;

    const auto channel = (Channel<Mod>) command.address.getValue();
    auto& value = slots[channel - 1].value;
    if (! command.action.apply (value))
        return false;

    if (value.isInteger())
        value.setInteger (((value.getInteger() % 8) + 8) % 8);

    const ControlValue copy (value);
    notify (this, ModifierChangedNotification (channel, copy));
    return true;
}
}
