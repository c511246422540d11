#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>

namespace task
{
/** An asynchronous update that any thread may trigger without a lock: the
    first trigger posts one message to the message thread, further ones post
    nothing until the update has run. Create and destroy it on the message
    thread. */
class ThreadSafeAsyncUpdater
{
public:
    ThreadSafeAsyncUpdater();
    virtual ~ThreadSafeAsyncUpdater();

    /** Runs on the message thread (or in handleUpdateNowIfNeeded). */
    virtual void handleAsyncUpdate() = 0;

    /** From any thread. */
    void triggerAsyncUpdate();

    /** When an update is pending, runs it now on the calling thread. */
    void handleUpdateNowIfNeeded();

    bool isUpdatePending() const noexcept { return pending.load() != 0; }

private:
    struct Receiver : juce::MessageListener
    {
        explicit Receiver (ThreadSafeAsyncUpdater& o) : owner (o) {}
        void handleMessage (const juce::Message&) override;
        ThreadSafeAsyncUpdater& owner;
    };

    std::atomic<int32_t> pending { 0 };
    Receiver receiver;

    JUCE_DECLARE_NON_COPYABLE (ThreadSafeAsyncUpdater)
};
}
