#pragma once

// Keeps at most one running task per key object (a track, an artwork row):
// the owner listens to each task it starts, lets go of tasks that ended on
// the message thread, and can cancel everything at once.

#include <task/task_AsyncThreadedTask.h>
#include <task/task_Task.h>

#include <core/core_RefCounted.h>

#include <juce_events/juce_events.h>

#include <map>

namespace task
{
/** The table of key objects with their task handle (both shared), the tasks
    that were removed and wait for their cancelled event, and the tasks to
    release on the message thread. Used on the message thread: task events
    reach it there through the relaying wrapper. */
template <class Key>
class AsyncTaskOwner : public TaskListener, public juce::AsyncUpdater
{
public:
    AsyncTaskOwner() = default;

    /** Cancels every task, then frees the tables. */
    ~AsyncTaskOwner() override
    {
        cancelAll();
        cancelPendingUpdate();
        toRelease.clear();
    }

    bool hasTask (const Key* key) const { return entries.find (key) != entries.end(); }

    /** The key's task handle, or null. */
    Task* getTask (const Key* key) const
    {
        auto it = entries.find (key);
        return it != entries.end() ? it->second.task.get() : nullptr;
    }

    /** The number of keys with a task. */
    int getNumTasks() const noexcept { return (int) entries.size(); }

    /** The keys that have a task, in table order. */
    std::vector<Key*> getKeys() const
    {
        std::vector<Key*> keys;
        for (auto& [k, entry] : entries)
            keys.push_back (entry.key.get());
        return keys;
    }

    /** Subscribes to the handle and stores it as the key's entry; an earlier
        handle of the key is left and released on the message thread. */
    void setTask (Key* key, Task* handle)
    {
        auto& entry = entries[key];
        if (entry.task != nullptr && entry.task.get() != handle)
            leave (entry.task);

        entry.key = key;
        entry.task = handle;
        if (handle != nullptr)
            handle->addListener (this);
    }

    /** False without a task; otherwise the handle waits among the removed
        tasks for its cancelled event, the task is cancelled and the entry goes. */
    bool removeTask (const Key* key)
    {
        auto it = entries.find (key);
        if (it == entries.end())
            return false;

        core::Ref<Task> handle = it->second.task;
        entries.erase (it);

        if (handle != nullptr)
        {
            removed[handle.get()] = handle;
            handle->cancel();
        }
        return true;
    }

    /** Cancels every task and leaves it (a removal during its notification is
        done after it); with deliverPending, each wrapper first delivers its
        waiting events at once. Then the table and both sets are emptied. */
    void cancelAll (bool deliverPending = false)
    {
        auto taken = std::move (entries);
        entries.clear();

        for (auto& [k, entry] : taken)
        {
            if (entry.task == nullptr)
                continue;

            entry.task->cancel();
            entry.task->removeListener (this);

            if (deliverPending)
                if (auto* wrapper = dynamic_cast<AsyncThreadedTask*> (entry.task.get()))
                    wrapper->handleUpdateNowIfNeeded();
        }

        for (auto& [t, handle] : removed)
            handle->removeListener (this);

        removed.clear();
        // The handles go here, outside any of their notifications.
        taken.clear();
        toRelease.clear();
    }

    void taskFinished (Task* t) override
    {
        for (auto it = entries.begin(); it != entries.end(); ++it)
        {
            if (it->second.task.get() == t)
            {
                auto handle = it->second.task;
                entries.erase (it);
                leave (handle);
                return;
            }
        }

        taskCancelled (t);
    }

    void taskCancelled (Task* t) override
    {
        auto it = removed.find (t);
        if (it == removed.end())
            return;

        auto handle = it->second;
        removed.erase (it);
        leave (handle);
    }

    void handleAsyncUpdate() override { toRelease.clear(); }

    /** The tasks waiting to be released (tests). */
    int getNumTasksToRelease() const noexcept { return (int) toRelease.size(); }
    int getNumRemovedTasks() const noexcept { return (int) removed.size(); }

private:
    struct Entry
    {
        core::Ref<Key> key;
        core::Ref<Task> task;
    };

    void leave (const core::Ref<Task>& handle)
    {
        handle->removeListener (this);
        toRelease[handle.get()] = handle;
        triggerAsyncUpdate();
    }

    std::map<const Key*, Entry> entries;
    std::map<Task*, core::Ref<Task>> removed;
    std::map<Task*, core::Ref<Task>> toRelease;
};
}
