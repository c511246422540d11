#pragma once

#include "control_ControlCommand.h"
#include "control_Event.h"

#include <memory>
#include <vector>

namespace control
{
class ControlCenter;

/** One mapping of an event mapping set: device events and control commands,
    in order. Copies hold their own copies of the events. */
class EventMapping
{
public:
    EventMapping() = default;
    EventMapping (const EventMapping& other);
    EventMapping& operator= (const EventMapping& other);
    EventMapping (EventMapping&&) noexcept = default;
    EventMapping& operator= (EventMapping&&) noexcept = default;

    void addEvent (const Event& event) { events.emplace_back (event.clone()); }
    int getEventCount() const noexcept { return (int) events.size(); }
    const Event& getEvent (int n) const { return *events[(size_t) n]; }
    void clearEvents() { events.clear(); }

    std::vector<ControlCommand> commands;

    void addCommand (const ControlAddress& address, const ControlAction& action) { commands.emplace_back (address, action); }

    /** Takes over the event (the record deletes it). */
    void addEvent (Event* event) { events.emplace_back (event); }

    /** Deletes all events, then all commands. */
    void clear()
    {
        events.clear();
        commands.clear();
    }

    /** Replaces the commands by one empty command per control of the first
        command's group, at the first command's instance. */
    void expandToGroup (ControlCenter& centre);

    int getCommandCount() const noexcept { return (int) commands.size(); }

    /** A copy of the first command (the record must have one). */
    ControlCommand getFirstCommand() const { return commands.front(); }

    /** Fewer commands sort first; with equal counts the first commands decide. */
    static bool lessByCommands (const EventMapping& a, const EventMapping& b);

    bool isModifierMapping() const;
    bool isTargetMappable (ControlCenter& centre) const;
    bool hasTargetGroup (ControlCenter& centre) const;
    juce::String describeTarget (ControlCenter& centre) const;

private:
    std::vector<std::unique_ptr<Event>> events;
};
}
