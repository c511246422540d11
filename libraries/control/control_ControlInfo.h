#pragma once

#include "control_ControlAddress.h"

namespace control
{
/** The description of one control, as its target registers it. */
struct ControlInfo
{
    enum Direction { Input = 1, Output = 2, InputOutput = 3 };

    bool isInput() const noexcept { return (direction & 1) != 0; }
    bool isOutput() const noexcept { return (direction & 2) != 0; }

    /** The bits of the framework's command flags that a control info carries. */
    static constexpr int disabledFlag = 0x01;
    static constexpr int tickedFlag = 0x02;
    static constexpr int hiddenFlag = 0x08;
    static constexpr int unmappableFlag = 0x40;

    /** From the framework's command flags: enabled = not disabledFlag, ticked,
        hidden; mappable stays as it is (the framework uses 0x40 for its own
        "no alert sound"). */
    void setFromCommandFlags (int flags) noexcept;

    /** Sets or clears exactly those four bits of the flags. */
    void toCommandFlags (int& flags) const noexcept;

    /** address + " .: " + type name + " (" + name [", of " category] [", in " group] + ")". */
    juce::String toString() const;

    bool enabled = true;
    bool hidden = false;
    bool ticked = false;
    bool mappable = true;
    bool restricted = false;
    int direction = Input;
    int valueType = -1;
    ControlAddress address;
    juce::String name;
    juce::String label;
    juce::String category;
    juce::String group;
};
}
