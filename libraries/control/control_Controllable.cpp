#include "control_Controllable.h"
#include "control_Modifiers.h"

#include <atomic>

namespace control
{
namespace
{
std::atomic<int> liveInstances { 0 };
}

Controllable::Controllable() { ++liveInstances; }
Controllable::~Controllable() { --liveInstances; }

int Controllable::getLiveInstanceCount() noexcept { return liveInstances.load(); }

juce::ApplicationCommandTarget* Controllable::getNextCommandTarget() { return getNextControllable(); }

void Controllable::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    const int n = getNumControls();
    for (int i = 0; i < n; ++i)
    {
        ControlInfo info;
        if (getControlInfo (i, info) && info.address.getSpaceKind() == ControlAddress::applicationCommandKind)
            commands.add ((juce::CommandID) info.address.getValue());
    }
}

void Controllable::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    ControlInfo info;
    if (findControlInfo (ControlAddress ((int) commandID), info))
    {
        result.shortName = info.name;
        result.description = info.label;
        result.categoryName = info.category;
        int flags = result.flags;
        info.toCommandFlags (flags);
        result.flags = flags;
    }
    adjustCommandInfo (commandID, result);
}

bool Controllable::perform (const InvocationInfo& info)
{
    // A control whose accessor invokes this same command on this target would
    // come back here: the second entry does nothing instead of recursing
    // forever. It answers "handled": the command is being performed, and a
    // refusal would make the framework assert (the target listed the command)
    // and pass the command on to the next target.
    if (invokingCommand == info.commandID)
        return true;

    const auto previous = invokingCommand;
    invokingCommand = info.commandID;
    const Modifiers noModifiers;
    const bool result = perform (ControlCommand (ControlAddress ((int) info.commandID), ControlAction (ControlAction::Trigger)),
                                 noModifiers);
    invokingCommand = previous;
    return result;
}
}
