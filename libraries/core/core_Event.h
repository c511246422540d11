#pragma once

// An auto-reset event: set() signals it, one wait consumes the signal.

#include <memory>

namespace core
{
class Event
{
public:
    /** Creates the event, auto-reset and unsignalled. */
    Event();
    ~Event();

    /** Waits up to the given time (a negative time waits without limit); true
        when the event was signalled within it (the signal is consumed). */
    bool wait (int milliseconds);

    /** Signals the event; one waiter (now or later) is released. */
    void set();

    /** Unsignals the event. */
    void reset();

private:
    struct Cell;
    std::unique_ptr<Cell> cell;

    Event (const Event&) = delete;
    Event& operator= (const Event&) = delete;
};
} // namespace core
