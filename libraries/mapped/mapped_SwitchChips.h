#pragma once

#include "mapped_ControlPins.h"

namespace mapping
{
/** Passes the selected one of two inputs to its output. */
template <class Pin>
class Switch : public Chip
{
public:
    Switch() : on (new LogicPin), inputOn (new Pin), inputOff (new Pin), output (new Pin)
    {
        addPin ("on", on, "on");
        addPin ("inputOn", inputOn);
        addPin ("inputOff", inputOff);
        addOutputPin ("output", output);
    }

    void inputChanged (ChipPin& p) override
    {
        if (&p == inputOn && on->getValue())
            output->copyValueFrom (*inputOn);
        else if (&p == inputOff && ! on->getValue())
            output->copyValueFrom (*inputOff);
    }

    LogicPin* const on;
    Pin* const inputOn;
    Pin* const inputOff;
    Pin* const output;
};

/** Sends its input to one of two outputs. */
template <class Pin>
class SwitchInv : public Chip
{
public:
    SwitchInv() : on (new LogicPin), input (new Pin), outputOn (new Pin), outputOff (new Pin)
    {
        addPin ("on", on, "on");
        addPin ("input", input);
        addOutputPin ("outputOn", outputOn);
        addOutputPin ("outputOff", outputOff);
    }

    void inputChanged (ChipPin& p) override
    {
        if (&p != input)
            return;
        (on->getValue() ? outputOn : outputOff)->copyValueFrom (*input);
    }

    LogicPin* const on;
    Pin* const input;
    Pin* const outputOn;
    Pin* const outputOff;
};

/** A switch that puts out one value per pair of one selector change and one
    input change, in either order. */
template <class Pin>
class SyncedInputsSwitch : public Chip
{
public:
    SyncedInputsSwitch() : on (new LogicPin), inputOn (new Pin), inputOff (new Pin), output (new Pin)
    {
        addPin ("on", on, "on");
        addPin ("inputOn", inputOn);
        addPin ("inputOff", inputOff);
        addOutputPin ("output", output);
    }

    void inputChanged (ChipPin& p) override
    {
        if (&p == on)
        {
            if (! inputPending)
            {
                selectorPending = true;
                return;
            }
        }
        else if (&p == inputOn || &p == inputOff)
        {
            if (! selectorPending)
            {
                inputPending = true;
                return;
            }
        }
        else
            return;

        inputPending = selectorPending = false;
        output->copyValueFrom (on->getValue() ? *inputOn : *inputOff);
    }

    LogicPin* const on;
    Pin* const inputOn;
    Pin* const inputOff;
    Pin* const output;

private:
    bool inputPending = false, selectorPending = false;
};

/** Passes values while it is open. */
template <class Pin>
class Gate : public Chip
{
public:
    Gate() : clone (new TriggerPin), forward (new LogicPin), forwardNoTraverse (new LogicPin), incoming (new Pin), outgoing (new Pin)
    {
        addPin ("clone", clone, "");
        addPin ("forward", forward, "off");
        addPin ("forwardNoTraverse", forwardNoTraverse, "off");
        addPin ("incoming", incoming);
        addOutputPin ("outgoing", outgoing);
    }

    void inputChanged (ChipPin& p) override
    {
        if (&p == forwardNoTraverse)
        {
            forward->storeValue (forwardNoTraverse->getValue());
            return;
        }
        if (&p == clone || forward->getValue())
            outgoing->copyValueFrom (*incoming);
    }

    TriggerPin* const clone;
    LogicPin* const forward;
    LogicPin* const forwardNoTraverse;
    Pin* const incoming;
    Pin* const outgoing;
};

/** Fires on every change of its input. */
template <class Pin>
class ToTrigger : public Chip
{
public:
    ToTrigger() : input (new Pin), output (new TriggerPin)
    {
        addPin ("input", input);
        addOutputPin ("output", output);
    }

    void inputChanged (ChipPin&) override { output->trigger(); }

    Pin* const input;
    TriggerPin* const output;
};
}
