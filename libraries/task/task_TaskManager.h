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
    ~TaskManager();

    bool addJob (ThreadPoolTaskJob* job);
    bool removeJob (ThreadPoolTaskJob* job, bool interrupt, int timeOutMs);

    /** Removes every job, interrupting running ones, waiting without limit. */
    void removeAllJobs();

    bool suspend (int timeOutMs);
    void resume();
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

private:
    std::unique_ptr<TaskManagerThreadPool> pool;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (TaskManager)
};
}
