#pragma once

// The base of every panel that owns a block of controls for one (family,
// instance) pair: it answers through the control chain as a legacy device and
// pushes its controls' values out to everything that mirrors control states.

#include <control/control_ControlAddress.h>
#include <control/control_ControlValue.h>
#include <control/control_Controlled.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
/** Broadcasts the value as the state of the address through the program's
    control centre (nothing without one); when alsoActive, a second time for
    the address with the index of the active instance (254). Nothing is
    performed on any target. Message thread. */
void sendControlValue (const control::ControlAddress& address, const control::ControlValue& value, bool alsoActive);

class Device : public control::LegacyDevice, public juce::FocusChangeListener
{
public:
    /** The name is handed on and not kept: it names nothing the device sends. */
    Device (juce::uint8 index, juce::uint8 family, const juce::String& name);
    ~Device() override;

    /** Sends the value of one of this device's controls (see sendControlValue). */
    void sendControl (juce::uint8 controlId, const control::ControlValue& value, bool alsoActive);

    void globalFocusChanged (juce::Component*) override {}

    juce::uint8 getDeviceIndex() const noexcept { return index; }
    juce::uint8 getDeviceFamily() const noexcept { return family; }

private:
    const juce::uint8 index, family;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Device)
};
}
