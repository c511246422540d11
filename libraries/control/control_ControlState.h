#pragma once

#include "control_ControlAddress.h"
#include "control_ControlValue.h"

namespace control
{
/** An address and its current value, broadcast to controllers and skins. With
    anyValue set the state stands for every value of the address. */
struct ControlState
{
    ControlState() = default;
    ControlState (const ControlAddress& a, const ControlValue& v) : address (a), value (v) {}
    ControlState (const ControlAddress& a, const ControlValue& v, bool any) : address (a), value (v), anyValue (any) {}

    /** address + " == " + value, or the pattern text when anyValue is set. */
    juce::String toString() const
    {
        return anyValue ? toPatternString() : address.toString() + " == " + value.toString();
    }

    /** address + " == " for a String value, address + " == %" otherwise. */
    juce::String toPatternString() const
    {
        return address.toString() + (value.isString() ? " == " : " == %");
    }

    ControlAddress address;
    ControlValue value;
    bool anyValue = false;
};
}
