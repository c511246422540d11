#include "control_EventMapping.h"
#include "control_ControlCenter.h"

namespace control
{
EventMapping::EventMapping (const EventMapping& other) : commands (other.commands)
{
    for (const auto& e : other.events)
        events.emplace_back (e->clone());
}

EventMapping& EventMapping::operator= (const EventMapping& other)
{
    if (this != &other)
    {
        EventMapping copy (other);
        *this = std::move (copy);
    }
    return *this;
}

bool EventMapping::lessByCommands (const EventMapping& a, const EventMapping& b)
{
    if (a.commands.size() != b.commands.size())
        return a.commands.size() < b.commands.size();
    if (a.commands.empty())
        return false;
    return a.commands.front() < b.commands.front();
}

void EventMapping::expandToGroup (ControlCenter& centre)
{
    if (commands.empty())
        return;
    const auto address = commands.front().address;
    const auto group = centre.getControlGroup (address);
    commands.clear();
    for (const auto& a : centre.getAddressesOfGroup (group, address.getIndex()))
        commands.emplace_back (a, ControlAction());
}

bool EventMapping::isModifierMapping() const
{
    return ! commands.empty() && commands.front().address.getSpace() == ControlAddress::ModifierSpace;
}

bool EventMapping::isTargetMappable (ControlCenter& centre) const
{
    return ! commands.empty() && centre.isControlMappable (commands.front().address);
}

bool EventMapping::hasTargetGroup (ControlCenter& centre) const
{
    return ! commands.empty() && centre.getControlGroup (commands.front().address).isNotEmpty();
}

juce::String EventMapping::describeTarget (ControlCenter& centre) const
{
    return commands.empty() ? juce::String() : centre.getControlLabel (commands.front().address);
}
}
