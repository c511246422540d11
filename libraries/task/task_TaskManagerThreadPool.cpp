#include <task/task_TaskManagerThreadPool.h>

#include <task/task_Task.h>

namespace task
{
namespace
{
// Every job that enters a job set, in any pool, takes the next number.
std::atomic<uint64_t> jobSequenceCounter { 0 };
std::atomic<bool> jobOrderingInitialised { false };

constexpr int threadWaitMs = 500;
constexpr int pollMs = 2;
constexpr int destructionRemoveTimeOutMs = 4000;

juce::uint32 now() noexcept { return juce::Time::getMillisecondCounter(); }
}

void initialiseJobOrdering()
{
    // The counter is constant-initialised, so no job can be numbered before
    // this; a later call keeps the numbers already given, so jobs queued
    // before it keep their order.
    jobOrderingInitialised.store (true);
}

bool isJobOrderingInitialised() noexcept { return jobOrderingInitialised.load(); }

//==============================================================================
TaskManagerThreadPoolThread::TaskManagerThreadPoolThread (TaskManagerThreadPool& owner, int threadLane)
    : juce::Thread ("Pool"), pool (owner), lane (threadLane)
{
}

TaskManagerThreadPoolThread::~TaskManagerThreadPoolThread()
{
    // The pool has already asked this thread to exit and waited for it.
    jassert (! isThreadRunning());
}

void TaskManagerThreadPoolThread::run()
{
    pool.runWorker (*this);
}

//==============================================================================
TaskManagerThreadPool::TaskManagerThreadPool (int threadCount, int idleStopTimeMs, juce::Thread::Priority priority)
    : idleStopTime (idleStopTimeMs), threadPriority (priority)
{
    const int count = juce::jmax (1, threadCount);

    for (int lane = count; --lane >= 0;)
        threads.insert (0, new TaskManagerThreadPoolThread (*this, lane));

    lastJobEnd = now();
}

TaskManagerThreadPool::~TaskManagerThreadPool()
{
    bool stoppedAlready;
    {
        const juce::ScopedLock sl (lock);
        stoppedAlready = stopped;
    }
    if (! stoppedAlready)
        stopWithin (destructionRemoveTimeOutMs);

    // A task that ignores the stop request delays the end, but no thread is
    // ever killed: killing leaves locks and the task's state broken.
    for (auto* t : threads)
        t->waitForThreadToExit (-1);
}

bool TaskManagerThreadPool::stopWithin (int timeOutMs)
{
    const auto start = now();
    const auto left = [&]
    {
        if (timeOutMs < 0)
            return -1;
        return (int) juce::jmax ((juce::int64) 0, (juce::int64) timeOutMs - (juce::int64) (now() - start));
    };

    removeAllJobs (true, timeOutMs);

    {
        const juce::ScopedLock sl (lock);
        shuttingDown = true;
        stopped = true;
    }

    for (int i = threads.size(); --i >= 0;)
    {
        threads[i]->signalThreadShouldExit();
        threads[i]->notify();
    }

    bool allEnded = true;
    for (auto* t : threads)
    {
        bool inGivenUpJob;
        {
            const juce::ScopedLock sl (lock);
            inGivenUpJob = t->current != nullptr && t->current->givenUp;
        }
        // A thread in a job given up on (a read that never returns) is not
        // waited for again: it ends whenever its run returns.
        if (inGivenUpJob ? t->isThreadRunning() : ! t->waitForThreadToExit (left()))
            allEnded = false;
    }
    return allEnded;
}

bool TaskManagerThreadPool::haveAllThreadsEnded() const
{
    for (auto* t : threads)
        if (t->isThreadRunning())
            return false;
    return true;
}

bool TaskManagerThreadPool::jobOrder (const ThreadPoolTaskJob* a, const ThreadPoolTaskJob* b) noexcept
{
    if (a->priority != b->priority)
        return a->priority < b->priority;

    if (a->sequence != b->sequence)
        return a->sequence < b->sequence;

    return std::less<const ThreadPoolTaskJob*>() (a, b);
}

void TaskManagerThreadPool::insertLocked (ThreadPoolTaskJob* job)
{
    job->sequence = ++jobSequenceCounter;
    jobs.insert (job);
    members.insert (job);
}

void TaskManagerThreadPool::eraseLocked (ThreadPoolTaskJob* job)
{
    jobs.erase (job);
    members.erase (job);
}

void TaskManagerThreadPool::leavePoolLocked (ThreadPoolTaskJob* job, bool finished)
{
    job->shouldStop = true;
    job->hasStopped = true;
    job->active = false;

    if (auto* l = job->listener)
    {
        if (finished)
            l->jobFinished (job);
        else
            l->jobStopped (job);
    }

    // Cleared last, still under the lock: whoever sees no pool knows that the
    // pool is done with the job and its listener.
    job->pool = nullptr;
}

bool TaskManagerThreadPool::addJob (ThreadPoolTaskJob* job)
{
    if (job == nullptr)
        return false;

    {
        const juce::ScopedLock sl (lock);

        if (job->pool != nullptr || shuttingDown)
            return false;

        job->pool = this;
        job->shouldStop = false;
        job->active = false;
        job->hasStopped = false;
        job->cancelled = false;
        job->givenUp = false;

        if (deferCount != -1)
        {
            deferredJobs.push_back (job);
            return true;
        }

        insertLocked (job);
        startThreadsLocked();
    }

    wakeThreads();
    return true;
}

void TaskManagerThreadPool::startThreadsLocked()
{
    if (shuttingDown)
        return;

    bool startedAny = false;

    for (auto* t : threads)
    {
        if (t->inLoop)
        {
            t->retiring = false; // a thread about to retire stays for the new work
            continue;
        }

        // The thread left its loop; its last instructions take no pool lock,
        // so waiting for them here cannot block it.
        if (t->isThreadRunning())
            t->waitForThreadToExit (1000);

        if (! t->isThreadRunning())
        {
            t->inLoop = true;
            t->retiring = false;

            if (t->startThread (threadPriority))
                startedAny = true;
            else
                t->inLoop = false;
        }
    }

    if (startedAny)
        lastJobEnd = now();
}

void TaskManagerThreadPool::wakeThreads()
{
    for (auto* t : threads)
        t->notify();
}

ThreadPoolTaskJob* TaskManagerThreadPool::takeJobLocked (int lane)
{
    for (auto it = jobs.rbegin(); it != jobs.rend(); ++it)
    {
        auto* job = *it;

        if (job->lane == lane && ! job->active && ! job->shouldStop)
        {
            job->active = true;
            job->hasStopped = false;
            return job;
        }
    }

    return nullptr;
}

void TaskManagerThreadPool::runWorker (TaskManagerThreadPoolThread& thread)
{
    while (! thread.threadShouldExit())
    {
        ThreadPoolTaskJob* job = nullptr;

        {
            const juce::ScopedLock sl (lock);

            // Leaving the loop is decided and recorded under the lock, so that
            // addJob either keeps this thread or sees it gone and restarts it.
            if (thread.retiring)
            {
                thread.inLoop = false;
                thread.retiring = false;
                return;
            }

            if (suspendCount == -1 && deferCount == -1)
                job = takeJobLocked (thread.lane);
            thread.current = job;
        }

        if (job != nullptr)
        {
            const int result = job->runJob();
            lastJobEnd = now();
            jobReturned (thread, job, result);
            continue;
        }

        if (idleStopTime > 0 && now() - lastJobEnd.load() > (juce::uint32) idleStopTime)
        {
            const juce::ScopedLock sl (lock);

            if (jobs.empty())
            {
                for (int i = threads.size(); --i >= 0;)
                    threads[i]->retiring = true;

                wakeThreads();
                continue;
            }
        }

        thread.wait (threadWaitMs);
    }

    const juce::ScopedLock sl (lock);
    thread.inLoop = false;
    thread.retiring = false;
}

void TaskManagerThreadPool::jobReturned (TaskManagerThreadPoolThread& thread, ThreadPoolTaskJob* job, int result)
{
    const juce::ScopedLock sl (lock);
    thread.current = nullptr;

    if (members.count (job) == 0)
        return;

    job->givenUp = false;

    job->active = false;

    // A job asked to stop for good leaves, even when a suspension asked it
    // to keep its place too: it never runs again.
    if (result == ThreadPoolTaskJob::kept && ! job->cancelled)
    {
        job->hasStopped = true;

        // Stopped for a suspension that has already ended: run it again.
        if (suspendCount == -1)
        {
            job->shouldStop = false;
            job->hasStopped = false;
        }

        return;
    }

    eraseLocked (job);
    leavePoolLocked (job, result == ThreadPoolTaskJob::finished);
}

bool TaskManagerThreadPool::waitUntil (const std::function<bool()>& conditionUnderLock, int timeOutMs)
{
    const auto start = now();

    for (;;)
    {
        {
            const juce::ScopedLock sl (lock);
            if (conditionUnderLock())
                return true;
        }

        if (timeOutMs >= 0 && now() - start >= (juce::uint32) timeOutMs)
            return false;

        juce::Thread::sleep (pollMs);
    }
}

bool TaskManagerThreadPool::removeJob (ThreadPoolTaskJob* job, bool interrupt, int timeOutMs)
{
    if (job == nullptr)
        return true;

    {
        const juce::ScopedLock sl (lock);

        if (deferCount != -1)
        {
            auto it = std::find (deferredJobs.begin(), deferredJobs.end(), job);

            if (it != deferredJobs.end())
            {
                deferredJobs.erase (it);
                leavePoolLocked (job, false);
                return true;
            }
        }

        if (members.count (job) == 0)
            return true;

        if (! job->active)
        {
            eraseLocked (job);
            leavePoolLocked (job, false);
            return true;
        }

        if (interrupt)
        {
            job->shouldStop = true;
            job->cancelled = true;
            if (job->task != nullptr)
                job->task->requestCancel();
        }
    }

    if (waitUntil ([this, job, interrupt]
                   {
                       if (members.count (job) == 0)
                           return true;
                       if (interrupt)
                           repeatStopLocked (job);
                       return false;
                   },
                   timeOutMs))
        return true;

    if (timeOutMs > 0)
    {
        const juce::ScopedLock sl (lock);
        if (members.count (job) != 0)
            giveUpLocked (job);
    }
    return false;
}

void TaskManagerThreadPool::giveUpLocked (ThreadPoolTaskJob* job)
{
    if (job->active && job->cancelled)
        job->givenUp = true;
}

void TaskManagerThreadPool::repeatStopLocked (ThreadPoolTaskJob* job)
{
    // A stop asked for between the job's start and its task's execute(),
    // which clears the task's flags, would be lost: it is asked again while
    // the job is waited for.
    if (job->active && job->shouldStop && job->task != nullptr && job->task->shouldContinue())
        job->task->requestCancel();
}

bool TaskManagerThreadPool::removeAllJobs (bool interrupt, int timeOutMs)
{
    {
        const juce::ScopedLock sl (lock);

        auto held = std::move (deferredJobs);
        deferredJobs.clear();

        for (auto* job : held)
            leavePoolLocked (job, false);

        std::vector<ThreadPoolTaskJob*> idle;

        for (auto* job : jobs)
        {
            if (! job->active)
                idle.push_back (job);
            else if (interrupt)
            {
                job->shouldStop = true;
                job->cancelled = true;
                if (job->task != nullptr)
                    job->task->requestCancel();
            }
        }

        for (auto* job : idle)
        {
            eraseLocked (job);
            leavePoolLocked (job, false);
        }
    }

    const bool onlyGivenUpLeft = waitUntil ([this, interrupt]
                                            {
                                                if (interrupt)
                                                    for (auto* job : jobs)
                                                        repeatStopLocked (job);
                                                for (auto* job : jobs)
                                                    if (! job->givenUp)
                                                        return false;
                                                return true;
                                            },
                                            timeOutMs);

    const juce::ScopedLock sl (lock);
    if (! onlyGivenUpLeft && timeOutMs > 0)
        for (auto* job : jobs)
            giveUpLocked (job);
    return jobs.empty();
}

bool TaskManagerThreadPool::suspend (int timeOutMs)
{
    std::vector<ThreadPoolTaskJob*> running;

    {
        const juce::ScopedLock sl (lock);

        if (++suspendCount != 0)
            return true;

        for (auto* job : jobs)
        {
            if (job->active)
            {
                job->shouldStop = true;
                if (job->task != nullptr)
                    job->task->requestSuspend();
                running.push_back (job);
            }
        }
    }

    if (running.empty())
        return true;

    // A job that left the set may already be deleted: test membership by address first.
    if (waitUntil ([this, &running]
                   {
                       for (auto* job : running)
                           if (members.count (job) != 0 && ! job->hasStopped && ! job->givenUp)
                               return false;
                       return true;
                   },
                   timeOutMs))
        return true;

    if (timeOutMs > 0)
    {
        const juce::ScopedLock sl (lock);
        for (auto* job : running)
            if (members.count (job) != 0 && ! job->hasStopped)
                giveUpLocked (job);
    }
    return false;
}

void TaskManagerThreadPool::resume()
{
    {
        const juce::ScopedLock sl (lock);

        if (suspendCount == -1)
            return;

        for (auto* job : jobs)
        {
            if (job->shouldStop && job->hasStopped)
            {
                job->shouldStop = false;
                job->hasStopped = false;
            }
        }

        --suspendCount;
    }

    wakeThreads();
}

juce::StringArray TaskManagerThreadPool::getUnpausedJobNames() const
{
    juce::StringArray names;
    const juce::ScopedLock sl (lock);
    if (suspendCount == -1)
        return names;
    for (auto* job : jobs)
        if (job->active && job->shouldStop && ! job->hasStopped)
            names.add (job->getJobName());
    return names;
}

juce::StringArray TaskManagerThreadPool::getGivenUpJobNames() const
{
    juce::StringArray names;
    const juce::ScopedLock sl (lock);
    for (auto* job : jobs)
        if (job->givenUp)
            names.add (job->getJobName());
    return names;
}

void TaskManagerThreadPool::deferNewJobs()
{
    const juce::ScopedLock sl (lock);
    ++deferCount;
}

void TaskManagerThreadPool::releaseDeferredJobs()
{
    {
        const juce::ScopedLock sl (lock);

        if (deferCount == -1)
            return;

        if (deferCount-- != 0)
            return;

        // Served newest first, so numbering them from the last to the first
        // makes them run in the order they were added.
        for (auto it = deferredJobs.rbegin(); it != deferredJobs.rend(); ++it)
            insertLocked (*it);

        const bool any = ! deferredJobs.empty();
        deferredJobs.clear();

        if (any)
            startThreadsLocked();
    }

    wakeThreads();
}

int TaskManagerThreadPool::getNumRunningThreads() const
{
    const juce::ScopedLock sl (lock);
    int n = 0;
    for (auto* t : threads)
        if (t->inLoop)
            ++n;
    return n;
}

int TaskManagerThreadPool::getNumJobs() const
{
    const juce::ScopedLock sl (lock);
    return (int) (jobs.size() + deferredJobs.size());
}

bool TaskManagerThreadPool::containsJob (ThreadPoolTaskJob* job) const
{
    const juce::ScopedLock sl (lock);
    return members.count (job) != 0
        || std::find (deferredJobs.begin(), deferredJobs.end(), job) != deferredJobs.end();
}

bool TaskManagerThreadPool::isSuspended() const
{
    const juce::ScopedLock sl (lock);
    return suspendCount != -1;
}

bool TaskManagerThreadPool::isDeferring() const
{
    const juce::ScopedLock sl (lock);
    return deferCount != -1;
}
}
