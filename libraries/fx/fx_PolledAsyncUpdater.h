#pragma once

// An asynchronous update that any thread, the audio thread included, can
// trigger without locking or allocating: triggering only sets an atomic flag,
// and a 10 ms timer on the message thread turns a set flag into one call of
// handleAsyncUpdate. Repeated triggers between two ticks give one call.
//
// Create and destroy it on the message thread (the timer starts with the
// object when a message manager exists, and stops with it).

#include <juce_events/juce_events.h>

#include <atomic>

namespace fx
{
class PolledAsyncUpdater
{
public:
    static constexpr int pollIntervalMs = 10;

    PolledAsyncUpdater();
    virtual ~PolledAsyncUpdater();

    /** Lock-free and allocation-free; callable from any thread. */
    void triggerAsyncUpdate() noexcept { pending.store (true, std::memory_order_release); }

    /** Drops a pending update. */
    void cancelPendingUpdate() noexcept { pending.store (false, std::memory_order_release); }

    bool isUpdatePending() const noexcept { return pending.load (std::memory_order_acquire); }

    /** Runs a pending update now, on the message thread. */
    void handleUpdateNowIfNeeded();

    /** Whether the calling thread is the message thread this object was made
        on, told without locking. */
    bool isMessageThread() const noexcept;

protected:
    /** Called on the message thread for a triggered update. */
    virtual void handleAsyncUpdate() = 0;

private:
    class Ticker;

    std::atomic<bool> pending { false };
    juce::Thread::ThreadID messageThread = nullptr;
    std::unique_ptr<Ticker> ticker;

    PolledAsyncUpdater (const PolledAsyncUpdater&) = delete;
    PolledAsyncUpdater& operator= (const PolledAsyncUpdater&) = delete;
};
}
