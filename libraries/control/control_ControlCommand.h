#pragma once

#include "control_ControlAction.h"
#include "control_ControlAddress.h"

namespace control
{
/** An address and the action to perform on it. */
struct ControlCommand
{
    ControlCommand() = default;
    explicit ControlCommand (const ControlAddress& a) : address (a) {}
    ControlCommand (const ControlAddress& a, const ControlAction& act) : address (a), action (act) {}

    /** address + " .= " + action. */
    juce::String toString() const { return address.toString() + " .= " + action.toString(); }

    bool operator< (const ControlCommand& other) const
    {
        if (address != other.address)
            return address < other.address;
        return action < other.action;
    }

    ControlAddress address;
    ControlAction action;
};
}
