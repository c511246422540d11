#pragma once

#include <task/task_DecoratedTask.h>
#include <task/task_ThreadPoolTaskJob.h>
#include <task/task_ThreadSafeAsyncUpdater.h>

#include <core/core_CriticalSection.h>

#include <atomic>
#include <memory>
#include <set>

namespace task
{
/** Runs the wrapped task on the worker pool and relays its notifications to
    the message thread, so that views can listen to it safely.

    execute() (on the message thread) queues the job and returns at once. The
    wrapped task's started, progress and property changes are queued under the
    wrapper's lock and delivered together on the message thread; each run ends
    there with exactly one finished or cancelled notification, sent once the
    job has really left the pool. Name and status changes are relayed at once,
    on the thread that made them.

    A wrapper held through core::Ref stays alive while its job is in the pool
    (the pool's hold is let go on the message thread after the last delivery).
    A wrapper deleted directly waits in its destructor for its job to stop. */
class AsyncThreadedTask : public DecoratedTask,
                          public ThreadSafeAsyncUpdater,
                          public ThreadPoolTaskJobListener
{
public:
    AsyncThreadedTask (Task* taskToWrap, float priority, int lane = 0);
    ~AsyncThreadedTask() override;

    /** Queues the job on the manager's pool and answers true at once (false,
        reporting cancelled later, when there is no manager). */
    bool run() override;

    /** Removes a queued job at once, or asks a running one to stop, without
        waiting; cancelled (or finished) is reported when the job has left. */
    void cancel() override;

    bool announcesEnd() const override;

    /** The wrapped task (null when none). */
    Task* getWrappedTask() const noexcept { return decorated.get(); }

    ThreadPoolTaskJob& getJob() noexcept { return *job; }
    float getPriority() const noexcept { return priority; }

    // Relays of the wrapped task, on the thread that runs it.
    void taskStarted (Task*) override;
    void taskProgressChanged (Task*, float percent) override;
    void taskPropertyChanged (Task*, PropertyId) override;

    // The job leaving the pool, with the pool's lock held.
    void jobStopped (ThreadPoolTaskJob*) override;
    void jobFinished (ThreadPoolTaskJob*) override;

    /** Delivers the queued events; message thread. */
    void handleAsyncUpdate() override;

protected:
    /** Runs the wrapped task on the calling thread, not on the pool; its
        relayed events and its end are delivered before the call returns when
        it is made on the message thread, otherwise by the next update. */
    bool executeHere (TaskManager* manager) override;

private:
    enum Event
    {
        eventStarted = 0,
        eventStopped = 1,
        eventFinished = 2,
        eventProgress = 3,
        eventProperty = 4
    };

    void queueEvent (int code);
    void queueProperty (PropertyId id);
    void jobLeft (int code);
    void repeatCancel();

    std::set<int> events;
    std::set<PropertyId> changedProperties;
    core::CriticalSection lock;
    std::unique_ptr<ThreadPoolTaskJob> job;
    const float priority;
    std::atomic<int> poolHolds { 0 };
    std::atomic<bool> destroying { false };
    std::atomic<bool> cancelWanted { false }; // repeated to the task while it reports
};
}
