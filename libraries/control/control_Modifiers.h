#pragma once

#include "control_Controllable.h"

#include <core/core_Notifier.h>

namespace control
{
struct Mod;

/** A channel number of a kind of channel, as a byte. */
template <class Kind>
using Channel = juce::uint8;

class Modifiers;

/** Hears the changes of the modifier channels. */
class Modifiable
{
public:
    virtual ~Modifiable() = default;
    virtual void modifierChanged (Channel<Mod> channel, const ControlValue& value) = 0;
};

/** The fifteen shared modifier channels (shift keys and selectors), a target
    of the modifier address space. */
class Modifiers : public Controllable, public core::Notifier<Modifiers, Modifiable>
{
public:
    static constexpr int numChannels = 15;

    Modifiers();

    void declareChannel (int channel, const juce::String& name, const juce::String& description, int valueType);
    bool isDeclared (int channel) const noexcept;
    ControlValue getChannelValue (int channel) const;
    juce::String getChannelName (int channel) const;

    int getNumControls() override;
    bool getControlInfo (int index, ControlInfo& info) override;
    using Controllable::perform;
    bool perform (const ControlCommand& command, const Modifiers& modifiers) override;
    bool performHere (const ControlCommand& command, const Modifiers& modifiers) override;
    Controllable* getNextControllable() override { return nullptr; }
    bool findControlInfo (const ControlAddress& address, ControlInfo& info) override;
    bool getControlValue (const ControlAddress& address, ControlValue& value) override;
    void controllableHook (int) override {}

    /** Performs a command on a channel; answers whether its value changed. */
    bool performCommand (const ControlCommand& command);

private:
    struct Slot
    {
        juce::String name, description;
        ControlValue value;
    };

    void describe (int channel, ControlInfo& info) const;
    int channelOfDeclared (int index) const noexcept;

    Slot slots[numChannels];
};
}
