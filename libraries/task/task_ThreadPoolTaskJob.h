#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace task
{
class Task;
class ThreadPoolTaskJob;
class TaskManagerThreadPool;

/** Told when a job leaves the pool. Called with the pool's lock held, on the
    worker thread after a run or on the thread that removed a queued job: a
    listener must not call back into the pool. */
class ThreadPoolTaskJobListener
{
public:
    virtual ~ThreadPoolTaskJobListener() = default;

    /** The job left the pool without finishing: its run returned false, or it
        was removed before it ran. */
    virtual void jobStopped (ThreadPoolTaskJob*) = 0;

    /** The job's run completed. */
    virtual void jobFinished (ThreadPoolTaskJob*) = 0;
};

/** One task run on the worker pool. The job does not own its task; its owner
    (the wrapper that created it) gives it the task manager to run with. */
class ThreadPoolTaskJob
{
public:
    enum Result
    {
        stopped = 0,
        finished = 1,
        kept = 2
    };

    ThreadPoolTaskJob (Task* owner, Task* task, float priority, int lane);
    virtual ~ThreadPoolTaskJob();

    /** Runs the task with the owner's manager: finished when the run completed,
        kept when it stopped for a suspension, stopped otherwise. */
    virtual int runJob();

    void setListener (ThreadPoolTaskJobListener* newListener) noexcept { listener = newListener; }
    ThreadPoolTaskJobListener* getListener() const noexcept { return listener; }

    const juce::String& getJobName() const noexcept { return jobName; }
    float getPriority() const noexcept { return priority; }
    int getLane() const noexcept { return lane; }
    Task* getTask() const noexcept { return task; }
    Task* getOwner() const noexcept { return owner; }

    /** The pool the job is in (queued, running or held back), or null. */
    TaskManagerThreadPool* getPool() const noexcept { return pool.load(); }

private:
    friend class TaskManagerThreadPool;

    const juce::String jobName;
    std::atomic<TaskManagerThreadPool*> pool { nullptr }; // written under the pool's lock
    bool shouldStop = false;
    bool active = false;
    bool hasStopped = false;
    bool cancelled = false; // asked to stop for good (a removal that interrupts)
    bool givenUp = false;   // cancelled, and still running when a bounded wait ended: waited for no more
    const float priority;
    const int lane;
    Task* const task;
    Task* const owner;
    ThreadPoolTaskJobListener* listener = nullptr;
    uint64_t sequence = ~(uint64_t) 0;

    JUCE_DECLARE_NON_COPYABLE (ThreadPoolTaskJob)
};
}
