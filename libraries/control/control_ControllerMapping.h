#pragma once

#include "control_ControlState.h"
#include "control_EventMapping.h"

#include <core/core_RefCounted.h>

namespace juce { class LookAndFeel; }

namespace control
{
/** The binding of one input device (the keyboard, or one MIDI controller) to
    the control centre. Controller kinds: 0 keyboard, 1 MIDI. */
class ControllerMapping : public core::RefCounted
{
public:
    enum Kind { KeyboardKind = 0, MidiKind = 1 };

    /** Runs the modal live-mapping dialog for one control. */
    virtual void learn (const ControlAddress& address, int mappingIndex, juce::LookAndFeel* lookAndFeel) = 0;
    /** Whether learn can learn anything: the editors offer it only then. */
    virtual bool canLearn() const { return true; }

    /** The controller kind of the mapping. */
    virtual int getKind() const = 0;

    /** Called before the listeners hear of a new controller. */
    virtual void controllerChanged() {}

    /** Every state the control centre broadcasts arrives here. */
    virtual void handleControlState (const ControlState&) {}

    /** The events mapped to the address, in their order (menus show the
        keyboard's key presses of a command); none by default. */
    virtual void listEventsFor (const ControlAddress&, EventMapping&) const {}
};
}
