#pragma once

#include <juce_events/juce_events.h>

#include <list>

namespace control
{
/** Hands events from any thread to the message thread: push appends a copy
    under the queue's lock and triggers an asynchronous update; the update
    takes everything queued at once and delivers it in arrival order, outside
    the lock. Events pushed while delivering wait for the next update. */
template <class EventType>
class EventQueue : public juce::AsyncUpdater
{
public:
    ~EventQueue() override { cancelPendingUpdate(); }

    /** Any thread. */
    void push (const EventType& event)
    {
        {
            const juce::ScopedLock sl (queueLock);
            queued.push_back (event);
        }
        triggerAsyncUpdate();
    }

    /** Drops what waits. */
    void dropQueued()
    {
        const juce::ScopedLock sl (queueLock);
        queued.clear();
    }

    int getNumQueued() const
    {
        const juce::ScopedLock sl (queueLock);
        return (int) queued.size();
    }

    void handleAsyncUpdate() override
    {
        std::list<EventType> local;
        {
            const juce::ScopedLock sl (queueLock);
            local.swap (queued);
        }
        while (! local.empty())
        {
            const EventType event (local.front());
            local.pop_front();
            deliver (event);
        }
    }

protected:
    /** Message thread. */
    virtual void deliver (const EventType& event) = 0;

private:
    juce::CriticalSection queueLock;
    std::list<EventType> queued;
};
}
