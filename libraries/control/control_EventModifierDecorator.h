#pragma once

#include "control_ControlValue.h"
#include "control_Event.h"
#include "control_ModifierMask.h"

#include <memory>
#include <vector>

namespace control
{
/** Attaches the current modifier state to incoming device events, and keeps
    the state of a press for its release. Device kinds implement the four
    event operations. */
class EventModifierDecorator
{
public:
    struct PendingEntry
    {
        std::unique_ptr<Event> event;
        ModifierMask modifiers;
    };

    EventModifierDecorator();

    virtual bool isModifiable (const Event& event) = 0;
    virtual bool isPress (const Event& event) = 0;
    virtual bool isRelease (const Event& event) = 0;
    virtual void applyModifiers (Event& event, const ModifierMask& modifiers) = 0;

    /** Decorates the event; answers whether modifiers were applied. */
    bool consumePending (Event& event);

    void enable() noexcept { enabled = true; }
    void disable() noexcept { enabled = false; }
    bool isEnabled() const noexcept { return enabled; }
    void setLogicModifier (int channel, bool on);
    void setSelectorModifier (int channel, int value);
    void setModifierEvents (const std::vector<const Event*>& events);

    const ModifierMask& getCurrentModifiers() const noexcept { return current; }
    int getNumPending() const noexcept { return (int) pending.size(); }

protected:
    ~EventModifierDecorator() = default;

private:
    bool isModifierEvent (const Event& event) const;

    bool enabled = true;
    std::vector<std::unique_ptr<Event>> modifierEvents;
    ModifierMask current;
    std::vector<PendingEntry> pending;
    ControlValue channelValues[10];
};
}
