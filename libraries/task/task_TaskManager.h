#pragma once

#include <task/task_TaskManagerThreadPool.h>

#include <memory>

namespace task
{
/** The only way the program puts background work on its worker threads.
    Every call forwards to the pool; see TaskManagerThreadPool. */
class TaskManager
{
public:
    /** threadCount worker threads (the program uses 2), started on demand and
        stopped after idleStopTimeMs without work. */
    explicit TaskManager (int threadCount, int idleStopTimeMs = 5000);
    /** Stops the pool within the suspend wait. A job that does not stop by
        then (a read of a disk that never answers) is written to the log and
        left to run: its pool, which its thread still uses, is kept among the
        left pools (releaseLeftPools) instead of being deleted. */
    ~TaskManager();

    /** Deletes the left pools whose threads have all ended; returns how many
        are still kept. Any thread but a pool's own. */
    static int releaseLeftPools();

    bool addJob (ThreadPoolTaskJob* job);
    bool removeJob (ThreadPoolTaskJob* job, bool interrupt, int timeOutMs);

    /** Removes every job, interrupting running ones, waiting at most the
        suspend wait: a job still running then (a read of a disk that never
        answers) is written to the log and given up on (see
        TaskManagerThreadPool); the caller goes on beside it. */
    void removeAllJobs();

    bool suspend (int timeOutMs);
    void resume();

    /** The longest a bounded suspension waits for running jobs to pause, in
        milliseconds (3000 unless set; tests shorten it). */
    void setSuspendWaitMs (int ms) noexcept { suspendWaitMs = juce::jmax (0, ms); }
    int getSuspendWaitMs() const noexcept { return suspendWaitMs; }

    /** Suspends the pool, waiting at most the suspend wait. Every running job
        that has not paused by then is written to the log by name, with the
        reason; the caller goes on beside it (one asked to stop for good is
        given up on: no later wait waits for it). The pool stays suspended
        until resume() in either case. True when every running job paused. */
    bool suspendBounded (const juce::String& reason);
    void deferNewJobs();
    void releaseDeferredJobs();

    TaskManagerThreadPool& getPool() noexcept { return *pool; }

    /** Suspends the pool without time limit for its lifetime. */
    class ScopedSuspend
    {
    public:
        explicit ScopedSuspend (TaskManager& m) : manager (m) { manager.suspend (-1); }
        ~ScopedSuspend() { manager.resume(); }

    private:
        TaskManager& manager;
        JUCE_DECLARE_NON_COPYABLE (ScopedSuspend)
    };

    /** A bounded suspension for its lifetime; the pool is resumed on exit
        whether or not every job paused. A null manager does nothing. */
    class ScopedBoundedSuspend
    {
    public:
        ScopedBoundedSuspend (TaskManager* m, const juce::String& reason)
            : manager (m), paused (m == nullptr || m->suspendBounded (reason)) {}
        ~ScopedBoundedSuspend()
        {
            if (manager != nullptr)
                manager->resume();
        }
        /** Whether every running job paused within the wait. */
        bool allPaused() const noexcept { return paused; }

    private:
        TaskManager* manager;
        const bool paused;
        JUCE_DECLARE_NON_COPYABLE (ScopedBoundedSuspend)
    };

private:
    std::unique_ptr<TaskManagerThreadPool> pool;
    int suspendWaitMs = 3000;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (TaskManager)
};
}
