#include "control_EventModifierDecorator.h"

namespace control
{
EventModifierDecorator::EventModifierDecorator()
{
    for (int c = 1; c <= 10; ++c)
    {
        if (getModifierChannelKind (c) == LogicModifierChannel)
            channelValues[c - 1] = ControlValue::logic (false);
        else
            channelValues[c - 1] = ControlValue::integer (0);
    }
}

bool EventModifierDecorator::isModifierEvent (const Event& event) const
{
    for (const auto& e : modifierEvents)
        if (e->getKey() == event.getKey())
            return true;
    return false;
}

bool EventModifierDecorator::consumePending (Event& event)
{
    if (! enabled || isModifierEvent (event))
        return false;

    if (isModifiable (event))
    {
        if (isRelease (event))
        {
            for (auto it = pending.begin(); it != pending.end(); ++it)
            {
                if (it->event->getKey() == event.getKey())
                {
                    const auto saved = it->modifiers;
                    pending.erase (it);
                    applyModifiers (event, saved);
                    return true;
                }
            }
        }
        else if (isPress (event) && current.getBits() != 0)
            pending.push_back ({ std::unique_ptr<Event> (event.clone()), current });
    }

    if (current.getBits() == 0)
        return false;
    applyModifiers (event, current);
    return true;
}

void EventModifierDecorator::setLogicModifier (int channel, bool on)
{
    current.setLogic (channel, on);
    if (channel >= 1 && channel <= 10)
        channelValues[channel - 1] = ControlValue::logic (on);
}

void EventModifierDecorator::setSelectorModifier (int channel, int value)
{
    current.setSelector (channel, value);
    if (channel >= 1 && channel <= 10)
        channelValues[channel - 1] = ControlValue::integer (value);
}

void EventModifierDecorator::setModifierEvents (const std::vector<const Event*>& events)
{
    modifierEvents.clear();
    for (auto* e : events)
        if (e != nullptr)
            modifierEvents.emplace_back (e->clone());
}
}
