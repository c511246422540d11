#include "mapped_MappingSet.h"

namespace control
{
void MappingSet::commandCallback (const ControlCommand& command, void* userData)
{
    auto* set = static_cast<EventMappingSet*> (userData);
    if (set == nullptr)
        return;
    set->commandPin->setCommand (command, true);
    const Modifiers none;
    if (command.address.getSpace() == ControlAddress::ControlSpace)
    {
        const ControlCommand copy (command);
        set->getControlCenter().perform (copy, none);
    }
    else
        set->getControlCenter().perform (command, none);
}

EventMappingSet::EventMappingSet (ControlCenter& c) : commandPin (new ControlCommandPin), centre (c)
{
    addOutputPin ("output", commandPin);
}

void EventMappingSet::notifyChanged()
{
    notify (this, core::NullaryNotification<EventMappingSet, EventMappingSetListener,
                                            &EventMappingSetListener::mappingsChanged>());
}

EventMapping EventMappingSet::getMappingsFor (const ControlAddress& address)
{
    EventMapping mapping;
    mapping.addCommand (address, ControlAction());
    if (centre.getControlGroup (address).isNotEmpty())
        mapping.expandToGroup (centre);
    return mapping;
}

bool EventMappingSet::isEventMappedToModifier (const Event& event)
{
    EventMapping found;
    int index = 0;
    return findMapping (event, found, &index) && found.getCommandCount() > 0
           && found.getFirstCommand().address.getSpace() == ControlAddress::ModifierSpace;
}
}
