#include <task/task_ThreadSafeAsyncUpdater.h>

namespace task
{
ThreadSafeAsyncUpdater::ThreadSafeAsyncUpdater() : receiver (*this)
{
    // Create the receiver's weak-reference holder here, on the message thread,
    // so that posting from other threads only ever shares the existing one.
    juce::WeakReference<juce::MessageListener> prime (&receiver);
}

ThreadSafeAsyncUpdater::~ThreadSafeAsyncUpdater() = default;

void ThreadSafeAsyncUpdater::triggerAsyncUpdate()
{
    int32_t expected = 0;

    if (pending.compare_exchange_strong (expected, 1))
        receiver.postMessage (new juce::Message());
}

void ThreadSafeAsyncUpdater::handleUpdateNowIfNeeded()
{
    int32_t expected = 1;

    if (pending.compare_exchange_strong (expected, 0))
        handleAsyncUpdate();
}

void ThreadSafeAsyncUpdater::Receiver::handleMessage (const juce::Message&)
{
    owner.handleUpdateNowIfNeeded();
}
}
