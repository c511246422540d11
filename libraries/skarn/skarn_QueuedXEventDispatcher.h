#pragma once

// Hands X events that wait in Xlib's own queue to the message loop.
//
// The framework's Linux message loop reads X events when the X connection's
// socket becomes readable. Any request that waits for the server's answer
// (reading a window property in Component::isShowing, asking the pointer
// position in the tooltip's timer, looking for a paint's completion) also
// reads every event that has arrived meanwhile into Xlib's queue. Those
// events then sit there, with the socket empty, until the next event arrives
// on it: a dropped file waits for the pointer to move, a progress window is
// not drawn again until the mouse moves. This object looks at Xlib's queue on
// the message thread and, when events wait there, posts their dispatch as an
// ordinary message, so they are handled as if the socket had woken the loop.

#include <juce_events/juce_events.h>

namespace skarn
{
class QueuedXEventDispatcher : private juce::Timer
{
public:
    /** Starts looking every intervalMs milliseconds (message thread). Without
        an X display (another platform, no window system) it does nothing. */
    explicit QueuedXEventDispatcher (int intervalMs = 10);
    ~QueuedXEventDispatcher() override;

    /** How many events wait in Xlib's queue now, without reading the
        connection; 0 without an X display. Message thread only. */
    static int getNumQueuedEvents();

    /** Posts the dispatch of the waiting events when there are any and none
        is posted yet; answers whether it posted. Called by the timer. */
    bool dispatchQueuedEventsSoon();

private:
    void timerCallback() override;

    struct Pending;
    std::shared_ptr<Pending> pending;
};
}
