#pragma once

#include "control_ControlCommand.h"
#include "control_ControlInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace control
{
class Modifiers;

/** Something that can be controlled: it lists its controls, answers for the
    addresses it owns, performs commands on them and reports their values.
    Targets form a chain through getNextControllable. Every application-space
    control is also a framework command of the target. */
class Controllable : public juce::ApplicationCommandTarget
{
public:
    Controllable();
    Controllable (const Controllable&) = delete;
    Controllable& operator= (const Controllable&) = delete;
    ~Controllable() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;

    /** Turns the invocation into a Trigger command on @app[id], performed from
        here with no modifiers. */
    bool perform (const InvocationInfo& info) override;

    virtual int getNumControls() = 0;
    virtual bool getControlInfo (int index, ControlInfo& info) = 0;

    /** Delivers the command to the target that owns it, starting here. */
    virtual bool perform (const ControlCommand& command, const Modifiers& modifiers) = 0;

    /** Delivers the command to this target only. */
    virtual bool performHere (const ControlCommand& command, const Modifiers& modifiers) = 0;

    virtual Controllable* getNextControllable() = 0;
    virtual bool findControlInfo (const ControlAddress& address, ControlInfo& info) = 0;
    virtual bool getControlValue (const ControlAddress& address, ControlValue& value) = 0;

    /** Called at the end of getCommandInfo. */
    virtual void adjustCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) {}

    /** A hook with one argument for the targets of other parts of the program;
        no target here gives it a body. */
    virtual void controllableHook (int argument) = 0;

    /** The number of Controllable objects alive in the process. */
    static int getLiveInstanceCount() noexcept;

private:
    juce::CommandID invokingCommand = 0;
};
}
