#pragma once

#include <task/task_ThreadPoolTaskJob.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

namespace task
{
class TaskManagerThreadPool;

/** Starts the process-wide numbers that order queued jobs of equal
    priority (start-up, once; later calls change nothing). */
void initialiseJobOrdering();
bool isJobOrderingInitialised() noexcept;

/** One worker of the pool: a thread named "Pool" that runs only the jobs of
    its lane. */
class TaskManagerThreadPoolThread : public juce::Thread
{
public:
    TaskManagerThreadPoolThread (TaskManagerThreadPool& pool, int lane);
    ~TaskManagerThreadPoolThread() override;

    int getLane() const noexcept { return lane; }
    void run() override;

private:
    friend class TaskManagerThreadPool;

    TaskManagerThreadPool& pool;
    const int lane;
    bool inLoop = false;   // guarded by the pool's lock: the thread is in its work loop
    ThreadPoolTaskJob* current = nullptr; // guarded by the pool's lock: the job it runs
    bool retiring = false; // guarded by the pool's lock: asked to end after the idle time

    JUCE_DECLARE_NON_COPYABLE (TaskManagerThreadPoolThread)
};

/** The worker pool of the task manager.

    Queued jobs are ordered by priority and then by age; each thread takes the
    job of its own lane with the highest priority and, among equals, the most
    recently queued one. Threads start when work arrives and end when no job
    ended for the idle stop time and the queue is empty. The pool can suspend
    its running jobs (they run again from the start after resume) and hold
    back new jobs. One lock guards the job set, the lists, the counts and every
    job's flags; tasks run outside it. Threads are only ever stopped by asking
    them and waiting.

    A job asked to stop for good (a removal that interrupts) that is still
    running when a bounded wait for it ends (a read of a disk that never
    answers) is given up on: no later wait of the pool (a suspension, a
    removal of all jobs, stopWithin) waits for it again, and it stays in the
    pool until its run returns. */
class TaskManagerThreadPool
{
public:
    /** idleStopTimeMs: 0 or less never stops idle threads. */
    TaskManagerThreadPool (int threadCount, int idleStopTimeMs = 5000,
                           juce::Thread::Priority priority = juce::Thread::Priority::low);

    /** stopWithin (4000) unless stopped already, then waits for every thread
        without limit: the pool is never deleted under a running thread. */
    ~TaskManagerThreadPool();

    /** Removes all jobs (interrupting running ones), asks every thread to
        exit and waits for them, all within timeOutMs; a thread in a job given
        up on is not waited for. True when every thread has ended; false
        leaves the pool to the threads still running (a caller that cannot
        wait for them keeps the pool alive: see TaskManager). New jobs are
        refused from now on. */
    bool stopWithin (int timeOutMs);

    /** Whether no thread of the pool runs (after stopWithin: it may be deleted). */
    bool haveAllThreadsEnded() const;

    /** Queues the job (or holds it back while new jobs are deferred) and starts
        threads. False when the job already belongs to a pool. */
    bool addJob (ThreadPoolTaskJob* job);

    /** Removes the job. A queued or held-back job leaves at once and its
        listener hears that it stopped. A running one is asked to stop when
        interrupt is set and is waited for, polling every 2 ms, until it left
        (true) or the time-out passed (false; negative waits without limit). */
    bool removeJob (ThreadPoolTaskJob* job, bool interrupt, int timeOutMs);

    /** Removes every job; idle ones leave at once (their listeners hear that
        they stopped), running ones are asked to stop when interrupt is set.
        Waits until the pool is empty (true) or the time-out passed (false);
        jobs given up on are not waited for (false while they run), and a
        time-out gives up on the interrupted jobs still running. */
    bool removeAllJobs (bool interrupt, int timeOutMs);

    /** Counted suspension. The first one asks every running job to stop for a
        while and waits until they stopped (true) or the time-out passed
        (false); either way the pool stays suspended until resume(). Jobs
        given up on are not waited for; a time-out gives up on the running
        jobs that were asked to stop for good. */
    bool suspend (int timeOutMs);

    /** Ends one suspension; jobs stopped by it run again from the start. */
    void resume();

    /** While suspended: the names of the running jobs that were asked to stop
        and have not stopped yet. Empty when the pool is not suspended. */
    juce::StringArray getUnpausedJobNames() const;

    /** The names of the jobs given up on whose runs have not returned yet. */
    juce::StringArray getGivenUpJobNames() const;

    /** Counted: from now on new jobs are held back, and no thread starts a job. */
    void deferNewJobs();

    /** Ends one hold; at the outermost, the held-back jobs are queued so that
        they run in the order they were added. */
    void releaseDeferredJobs();

    int getNumThreads() const noexcept { return threads.size(); }
    int getNumRunningThreads() const;
    int getNumJobs() const;
    bool containsJob (ThreadPoolTaskJob* job) const;
    bool isSuspended() const;
    bool isDeferring() const;

private:
    friend class TaskManagerThreadPoolThread;

    static bool jobOrder (const ThreadPoolTaskJob* a, const ThreadPoolTaskJob* b) noexcept;

    void runWorker (TaskManagerThreadPoolThread& thread);
    ThreadPoolTaskJob* takeJobLocked (int lane);
    void jobReturned (TaskManagerThreadPoolThread& thread, ThreadPoolTaskJob* job, int result);
    void insertLocked (ThreadPoolTaskJob* job);
    void eraseLocked (ThreadPoolTaskJob* job);
    void leavePoolLocked (ThreadPoolTaskJob* job, bool finished);
    void startThreadsLocked();
    void wakeThreads();
    bool waitUntil (const std::function<bool()>& conditionUnderLock, int timeOutMs);
    void repeatStopLocked (ThreadPoolTaskJob* job);
    void giveUpLocked (ThreadPoolTaskJob* job);

    const int idleStopTime;
    const juce::Thread::Priority threadPriority;
    juce::OwnedArray<TaskManagerThreadPoolThread> threads;
    std::set<ThreadPoolTaskJob*, decltype (&jobOrder)> jobs { &jobOrder };
    std::unordered_set<const ThreadPoolTaskJob*> members; // membership by address alone
    std::vector<ThreadPoolTaskJob*> deferredJobs;
    juce::CriticalSection lock;
    std::atomic<juce::uint32> lastJobEnd { 0 };
    int suspendCount = -1;
    int deferCount = -1;
    bool shuttingDown = false;
    bool stopped = false; // stopWithin has run

    JUCE_DECLARE_NON_COPYABLE (TaskManagerThreadPool)
};
}
