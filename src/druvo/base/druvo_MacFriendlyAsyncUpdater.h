#pragma once

// A replacement for juce::AsyncUpdater that any thread, the audio thread
// included, may trigger: triggering costs an atomic exchange and, for the first
// trigger since the last delivery, one push into a preallocated lock-free queue.
// One 10 ms timer on the message thread drains the queue in order and calls
// each triggered updater's handleAsyncUpdate once for any number of triggers
// made before it ran. Nothing is allocated, locked or posted by a trigger.
//
// Updaters are built and destroyed on the message thread; a destroyed
// updater's queued entry is skipped. One that goes on another thread calls
// endDeliveries first thing in its destructor: it then waits for a delivery
// of it under way, and none comes after.

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>

namespace druvo
{
class MacFriendlyAsyncUpdater
{
public:
    MacFriendlyAsyncUpdater();
    virtual ~MacFriendlyAsyncUpdater();

    /** Any thread, real-time safe. */
    void triggerAsyncUpdate() noexcept;

    /** Forgets a pending trigger (any thread). */
    void cancelPendingUpdate() noexcept { pending.store (false, std::memory_order_relaxed); }

    bool isUpdatePending() const noexcept { return pending.load (std::memory_order_relaxed); }

    /** Called on the message thread. */
    virtual void handleAsyncUpdate() = 0;

    /** Delivers every queued update now (message thread); used by tests and
        by shut-down code that must not wait for the timer. */
    static void dispatchPendingUpdates();

    /** The period of the draining timer. */
    static constexpr int periodMs = 10;

protected:
    /** No delivery from now on; one under way on the message thread ends
        first (any thread; the destructor of an updater that may go off the
        message thread calls it before it takes anything apart). */
    void endDeliveries() noexcept;

private:
    friend class PolledUpdateQueue;
    std::atomic<bool> pending { false };
    const std::uint64_t serial;

    JUCE_DECLARE_NON_COPYABLE (MacFriendlyAsyncUpdater)
};
} // namespace druvo
