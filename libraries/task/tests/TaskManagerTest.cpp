// The task manager's worker pool with real threads: order, lanes, removal,
// suspension, holding back, idle stop and shut-down.

#include "TaskTestSupport.h"

#include <task/task_TaskManager.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using tasktest::FunctionTask;

/** Hears how jobs leave the pool. */
class JobRecorder : public task::ThreadPoolTaskJobListener
{
public:
    void jobStopped (task::ThreadPoolTaskJob* j) override { add (j, false); }
    void jobFinished (task::ThreadPoolTaskJob* j) override { add (j, true); }

    int stopped() const { std::lock_guard<std::mutex> g (m); return numStopped; }
    int finished() const { std::lock_guard<std::mutex> g (m); return numFinished; }
    int total() const { return stopped() + finished(); }

private:
    void add (task::ThreadPoolTaskJob*, bool f)
    {
        std::lock_guard<std::mutex> g (m);
        (f ? numFinished : numStopped)++;
    }

    mutable std::mutex m;
    int numStopped = 0, numFinished = 0;
};

/** A task and its job, with a record of the order in which tasks ran. */
struct Work
{
    Work (const juce::String& name, float priority, int lane, FunctionTask::Body body, JobRecorder* recorder = nullptr)
        : task (new FunctionTask (name, std::move (body))),
          job (std::make_unique<task::ThreadPoolTaskJob> (task.get(), task.get(), priority, lane))
    {
        job->setListener (recorder);
    }

    // An owner deletes its job only once the pool is done with it.
    ~Work()
    {
        tandro::test::waitUntil ([this] { return job->getPool() == nullptr; });
    }

    core::Ref<FunctionTask> task;
    std::unique_ptr<task::ThreadPoolTaskJob> job;
};

/** Adds a job to a lane and waits until it has run. The pool takes jobs of a
    lane oldest first, so once this barrier ran every older job the lane's
    thread was allowed to take has been taken: what has not run then never will
    until something changes. */
bool runBarrier (task::TaskManager& manager, int lane)
{
    std::atomic<bool> ran { false };
    Work barrier ("barrier", 0.0f, lane, [&] (FunctionTask&) { ran = true; return true; });
    manager.addJob (barrier.job.get());
    return tandro::test::waitUntil ([&] { return ran.load(); });
}

struct OrderLog
{
    void add (const juce::String& s)
    {
        std::lock_guard<std::mutex> g (m);
        items.add (s);
    }
    juce::StringArray get() const
    {
        std::lock_guard<std::mutex> g (m);
        return items;
    }
    mutable std::mutex m;
    juce::StringArray items;
};

using tandro::test::waitUntil;

FunctionTask::Body logging (OrderLog& log, const juce::String& name)
{
    return [&log, name] (FunctionTask&) { log.add (name); return true; };
}

FunctionTask::Body gate (std::atomic<bool>& entered, std::atomic<bool>& release)
{
    return [&entered, &release] (FunctionTask& t) {
        entered = true;
        return tasktest::waitForReleaseOrStop (t, release);
    };
}

TEST (TaskManager, EqualPriorityNewestFirstAndHigherPriorityBeforeAll)
{
    task::TaskManager manager (1);
    JobRecorder recorder;
    OrderLog log;
    std::atomic<bool> entered { false }, release { false };

    Work blocker ("blocker", 0.0f, 0, gate (entered, release), &recorder);
    manager.addJob (blocker.job.get());
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));

    Work first ("first", 0.5f, 0, logging (log, "first"), &recorder);
    Work second ("second", 0.5f, 0, logging (log, "second"), &recorder);
    Work urgent ("urgent", 0.9f, 0, logging (log, "urgent"), &recorder);
    Work low ("low", 0.1f, 0, logging (log, "low"), &recorder);
    for (auto* w : { &first, &second, &urgent, &low })
        manager.addJob (w->job.get());

    release = true;
    ASSERT_TRUE (waitUntil ([&] { return recorder.finished() == 5; }));
    EXPECT_EQ (log.get(), juce::StringArray ({ "urgent", "second", "first", "low" }));
    EXPECT_EQ (manager.getPool().getNumJobs(), 0);
}

TEST (TaskManager, JobsRunOnlyInTheirLane)
{
    task::TaskManager manager (2);
    JobRecorder recorder;
    std::atomic<bool> entered { false }, release { false };

    // Lane 1 is busy; lane 0 is idle but must not take the lane-1 job.
    Work busy ("busy", 0.5f, 1, gate (entered, release), &recorder);
    manager.addJob (busy.job.get());
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));

    std::atomic<bool> laneOneRan { false };
    Work waiting ("waiting", 0.5f, 1, [&] (FunctionTask&) { laneOneRan = true; return true; }, &recorder);
    manager.addJob (waiting.job.get());

    std::atomic<bool> laneZeroRan { false };
    Work other ("other", 0.5f, 0, [&] (FunctionTask&) { laneZeroRan = true; return true; }, &recorder);
    manager.addJob (other.job.get());

    ASSERT_TRUE (waitUntil ([&] { return laneZeroRan.load(); }));
    ASSERT_TRUE (runBarrier (manager, 0));
    EXPECT_FALSE (laneOneRan.load());

    release = true;
    EXPECT_TRUE (waitUntil ([&] { return laneOneRan.load() && recorder.finished() == 3; }));
}

TEST (TaskManager, JobOfLaneBeyondTheThreadsNeverRuns)
{
    task::TaskManager manager (2);
    JobRecorder recorder;
    std::atomic<bool> ran { false };
    Work stray ("stray", 0.5f, 5, [&] (FunctionTask&) { ran = true; return true; }, &recorder);
    manager.addJob (stray.job.get());
    ASSERT_TRUE (runBarrier (manager, 0));
    ASSERT_TRUE (runBarrier (manager, 1));
    EXPECT_FALSE (ran.load());
    EXPECT_TRUE (manager.removeJob (stray.job.get(), true, 0));
    EXPECT_EQ (recorder.stopped(), 1);
}

TEST (TaskManager, RemovingAQueuedJobTellsItsListenerAtOnce)
{
    task::TaskManager manager (1);
    JobRecorder recorder;
    std::atomic<bool> entered { false }, release { false };
    Work blocker ("blocker", 0.5f, 0, gate (entered, release), &recorder);
    manager.addJob (blocker.job.get());
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));

    Work queued ("queued", 0.5f, 0, {}, &recorder);
    manager.addJob (queued.job.get());
    EXPECT_TRUE (manager.removeJob (queued.job.get(), false, 0));
    EXPECT_EQ (recorder.stopped(), 1);
    EXPECT_EQ (queued.job->getPool(), nullptr);
    EXPECT_EQ (queued.task->runs.load(), 0);

    // Removed jobs can be queued again.
    EXPECT_TRUE (manager.addJob (queued.job.get()));
    release = true;
    EXPECT_TRUE (waitUntil ([&] { return recorder.finished() == 2; }));
    EXPECT_EQ (queued.task->runs.load(), 1);
}

TEST (TaskManager, RemovingARunningJobWithoutWaitingAsksItToStop)
{
    task::TaskManager manager (1);
    JobRecorder recorder;
    std::atomic<bool> entered { false }, release { false };
    Work running ("running", 0.5f, 0, gate (entered, release), &recorder);
    manager.addJob (running.job.get());
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));

    EXPECT_FALSE (manager.removeJob (running.job.get(), true, 0));
    EXPECT_TRUE (waitUntil ([&] { return recorder.stopped() == 1; }));
    EXPECT_EQ (recorder.finished(), 0);
    EXPECT_TRUE (manager.removeJob (running.job.get(), true, 0)); // already gone
    EXPECT_TRUE (manager.removeJob (nullptr, true, 0));
}

TEST (TaskManager, RemovingARunningJobWaitsForItToLeave)
{
    task::TaskManager manager (1);
    JobRecorder recorder;
    std::atomic<bool> entered { false }, release { false };
    Work running ("running", 0.5f, 0, gate (entered, release), &recorder);
    manager.addJob (running.job.get());
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));

    EXPECT_TRUE (manager.removeJob (running.job.get(), true, -1));
    EXPECT_EQ (recorder.stopped(), 1);
}

TEST (TaskManager, SuspendStopsRunningJobsAndResumeRunsThemAgain)
{
    task::TaskManager manager (1);
    JobRecorder recorder;
    std::atomic<bool> entered { false }, release { false };
    Work work ("work", 0.5f, 0, gate (entered, release), &recorder);
    manager.addJob (work.job.get());
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));

    EXPECT_TRUE (manager.suspend (-1));
    EXPECT_EQ (work.task->runs.load(), 1);
    EXPECT_TRUE (manager.getPool().containsJob (work.job.get()));
    EXPECT_EQ (recorder.total(), 0);

    // Nested: still suspended after one resume.
    EXPECT_TRUE (manager.suspend (0));
    manager.resume();
    EXPECT_TRUE (manager.getPool().isSuspended());
    EXPECT_EQ (work.task->runs.load(), 1);

    entered = false;
    manager.resume();
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));
    EXPECT_EQ (work.task->runs.load(), 2);

    release = true;
    EXPECT_TRUE (waitUntil ([&] { return recorder.finished() == 1; }));
    EXPECT_FALSE (manager.getPool().isSuspended());
}

TEST (TaskManager, SuspendThatTimesOutStillRunsTheJobAgainAfterResume)
{
    task::TaskManager manager (1);
    JobRecorder recorder;
    std::atomic<bool> entered { false }, release { false }, stopNow { false };

    // Work that ignores the suspension for a while.
    Work work ("stubborn", 0.5f, 0, [&] (FunctionTask& t) {
        entered = true;
        while (! stopNow)
            juce::Thread::sleep (1);
        if (! t.shouldContinue() && ! release)
            return false;
        return true;
    }, &recorder);
    manager.addJob (work.job.get());
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));

    EXPECT_FALSE (manager.suspend (20));
    manager.resume();
    stopNow = true; // returns false (kept) after the suspension has ended

    ASSERT_TRUE (waitUntil ([&] { return work.task->runs.load() == 2; }));
    release = true;
    EXPECT_TRUE (waitUntil ([&] { return recorder.finished() == 1; }));
}

TEST (TaskManager, HeldBackJobsStartAfterReleaseInTheOrderAdded)
{
    task::TaskManager manager (1);
    JobRecorder recorder;
    OrderLog log;

    manager.deferNewJobs();
    manager.deferNewJobs();
    std::vector<std::unique_ptr<Work>> work;
    for (auto name : { "a", "b", "c" })
    {
        work.push_back (std::make_unique<Work> (name, 0.5f, 0, logging (log, name), &recorder));
        manager.addJob (work.back()->job.get());
    }

    EXPECT_TRUE (manager.getPool().isDeferring());
    EXPECT_TRUE (log.get().isEmpty());
    manager.releaseDeferredJobs();
    EXPECT_TRUE (manager.getPool().isDeferring()) << "held back twice, released once";
    EXPECT_TRUE (log.get().isEmpty());

    manager.releaseDeferredJobs();
    ASSERT_TRUE (waitUntil ([&] { return recorder.finished() == 3; }));
    EXPECT_EQ (log.get(), juce::StringArray ({ "a", "b", "c" }));
}

TEST (TaskManager, RemovingAHeldBackJobTellsItsListener)
{
    task::TaskManager manager (1);
    JobRecorder recorder;
    Work work ("held", 0.5f, 0, {}, &recorder);
    manager.deferNewJobs();
    manager.addJob (work.job.get());
    EXPECT_TRUE (manager.removeJob (work.job.get(), true, 0));
    EXPECT_EQ (recorder.stopped(), 1);
    EXPECT_EQ (work.job->getPool(), nullptr);
    manager.releaseDeferredJobs();
}

TEST (TaskManager, AddingTheSameJobTwiceQueuesItOnce)
{
    task::TaskManager manager (1);
    JobRecorder recorder;
    manager.deferNewJobs();
    Work work ("once", 0.5f, 0, {}, &recorder);
    EXPECT_TRUE (manager.addJob (work.job.get()));
    EXPECT_FALSE (manager.addJob (work.job.get()));
    EXPECT_EQ (manager.getPool().getNumJobs(), 1);
    manager.releaseDeferredJobs();
    ASSERT_TRUE (waitUntil ([&] { return recorder.finished() == 1; }));
    ASSERT_TRUE (runBarrier (manager, 0));
    EXPECT_EQ (work.task->runs.load(), 1);
}

TEST (TaskManager, IdleThreadsEndAndStartAgainWithNewWork)
{
    task::TaskManager manager (2, 100);
    JobRecorder recorder;
    EXPECT_EQ (manager.getPool().getNumRunningThreads(), 0);

    Work a ("a", 0.5f, 0, {}, &recorder);
    manager.addJob (a.job.get());
    EXPECT_EQ (manager.getPool().getNumRunningThreads(), 2);
    ASSERT_TRUE (waitUntil ([&] { return recorder.finished() == 1; }));

    ASSERT_TRUE (waitUntil ([&] { return manager.getPool().getNumRunningThreads() == 0; }, 3000));

    Work b ("b", 0.5f, 1, {}, &recorder);
    manager.addJob (b.job.get());
    EXPECT_GT (manager.getPool().getNumRunningThreads(), 0);
    EXPECT_TRUE (waitUntil ([&] { return recorder.finished() == 2; }));
}

TEST (TaskManager, ThreadsAreNamedPool)
{
    task::TaskManager manager (1);
    JobRecorder recorder;
    juce::String threadName;
    Work w ("name", 0.5f, 0, [&] (FunctionTask&) {
        threadName = juce::Thread::getCurrentThread()->getThreadName();
        return true;
    }, &recorder);
    manager.addJob (w.job.get());
    ASSERT_TRUE (waitUntil ([&] { return recorder.finished() == 1; }));
    EXPECT_EQ (threadName, "Pool");
}

TEST (TaskManager, RemoveAllTellsQueuedJobsAndStopsRunningOnes)
{
    task::TaskManager manager (2);
    JobRecorder recorder;
    std::atomic<bool> entered0 { false }, entered1 { false }, release { false };
    Work run0 ("run0", 0.5f, 0, gate (entered0, release), &recorder);
    Work run1 ("run1", 0.5f, 1, gate (entered1, release), &recorder);
    manager.addJob (run0.job.get());
    manager.addJob (run1.job.get());
    ASSERT_TRUE (waitUntil ([&] { return entered0 && entered1; }));

    std::vector<std::unique_ptr<Work>> queued;
    for (int i = 0; i < 10; ++i)
    {
        queued.push_back (std::make_unique<Work> ("q", 0.5f, i % 2, FunctionTask::Body(), &recorder));
        manager.addJob (queued.back()->job.get());
    }

    manager.removeAllJobs();
    EXPECT_EQ (manager.getPool().getNumJobs(), 0);
    EXPECT_EQ (recorder.stopped(), 12);
    EXPECT_EQ (recorder.finished(), 0);
    for (auto& w : queued)
        EXPECT_EQ (w->task->runs.load(), 0);
}

TEST (TaskManager, DestructionAsksAndWaitsForTheThreads)
{
    JobRecorder recorder;
    std::atomic<bool> entered { false }, release { false };
    std::atomic<bool> workEnded { false };
    Work work ("long", 0.5f, 0, [&] (FunctionTask& t) {
        entered = true;
        while (t.shouldContinue())
            juce::Thread::sleep (1);
        // Ignores the stop request for a while, longer than a pool that stops
        // its threads with a time-out would wait: the time is the input here.
        juce::Thread::sleep (700);
        workEnded = true;
        return t.shouldContinue();
    }, &recorder);

    {
        task::TaskManager manager (1);
        manager.addJob (work.job.get());
        ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));
    }

    EXPECT_TRUE (workEnded.load());
    EXPECT_EQ (recorder.stopped(), 1);
}

TEST (TaskManager, ScopedSuspendResumesOnExit)
{
    task::TaskManager manager (1);
    {
        task::TaskManager::ScopedSuspend suspended (manager);
        EXPECT_TRUE (manager.getPool().isSuspended());
    }
    EXPECT_FALSE (manager.getPool().isSuspended());
}
}

namespace
{
TEST (TaskManager, ABoundedSuspendLogsTheJobThatNeverPausesAndTheScopeResumesThePool)
{
    task::TaskManager manager (2);
    // Long enough for the polite job to pause however busy the machine; the
    // other job makes the suspend wait all of it.
    manager.setSuspendWaitMs (1000);
    JobRecorder recorder;
    std::atomic<bool> entered { false }, release { false }, politeEntered { false }, politeRelease { false };

    // One job ignores every request to stop until the test lets it go; the other pauses.
    Work stubborn ("never pauses", 0.5f, 0, [&] (FunctionTask&) {
        entered = true;
        while (! release)
            juce::Thread::sleep (1);
        return true;
    }, &recorder);
    Work polite ("pauses", 0.5f, 1, gate (politeEntered, politeRelease), &recorder);
    manager.addJob (stubborn.job.get());
    manager.addJob (polite.job.get());
    ASSERT_TRUE (waitUntil ([&] { return entered.load() && politeEntered.load(); }));

    tandro::test::ScopedLogCapture log;
    const auto started = juce::Time::getMillisecondCounter();
    {
        task::TaskManager::ScopedBoundedSuspend suspended (&manager, "test");
        EXPECT_FALSE (suspended.allPaused());
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 4000u);
        EXPECT_TRUE (manager.getPool().isSuspended());
        EXPECT_EQ (manager.getPool().getUnpausedJobNames(), juce::StringArray ("never pauses"));
        // The polite job has paused: it can enter again only after the resume.
        politeEntered = false;
    }
    EXPECT_EQ (log.getLines().size(), 1);
    EXPECT_TRUE (log.contains ("\"never pauses\" did not pause within 1000 ms (test)"));
    EXPECT_FALSE (manager.getPool().isSuspended());
    EXPECT_TRUE (manager.getPool().getUnpausedJobNames().isEmpty());

    // Both jobs go on after the resume and end normally.
    EXPECT_TRUE (waitUntil ([&] { return politeEntered.load(); }));
    release = true;
    politeRelease = true;
    EXPECT_TRUE (waitUntil ([&] { return recorder.finished() == 2; }));
}

TEST (TaskManager, ABoundedSuspendOfPausingJobsLogsNothing)
{
    task::TaskManager manager (1);
    std::atomic<bool> entered { false }, release { false };
    Work work ("work", 0.5f, 0, gate (entered, release));
    manager.addJob (work.job.get());
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));
    tandro::test::ScopedLogCapture log;
    EXPECT_TRUE (manager.suspendBounded ("test"));
    EXPECT_TRUE (manager.getPool().getUnpausedJobNames().isEmpty());
    manager.resume();
    release = true;
    EXPECT_TRUE (log.getLines().isEmpty());
    { task::TaskManager::ScopedBoundedSuspend none (nullptr, "no manager"); EXPECT_TRUE (none.allPaused()); }
}
}

namespace
{
// A job whose run never returns while the test holds it (a read of a disk
// that stopped answering): the quit's waits are bounded, and what the job
// uses stays alive until its run returns.
TEST (TaskManager, AJobThatNeverStopsIsGivenUpOnOnceAndThePoolOutlivesItsManager)
{
    JobRecorder recorder;
    std::atomic<bool> entered { false }, release { false }, ended { false };
    Work stuck ("never answers", 0.5f, 0, [&] (FunctionTask&) {
        entered = true;
        while (! release)
            juce::Thread::sleep (1);
        ended = true;
        return false;
    }, &recorder);

    auto manager = std::make_unique<task::TaskManager> (1);
    manager->setSuspendWaitMs (200);
    manager->addJob (stuck.job.get());
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));

    tandro::test::ScopedLogCapture log;
    // The first wait gives up on it after its bound ...
    manager->removeAllJobs();
    EXPECT_TRUE (log.contains ("\"never answers\" did not stop within 200 ms of its removal"));
    EXPECT_EQ (manager->getPool().getGivenUpJobNames(), juce::StringArray ("never answers"));

    // ... and no later wait waits for it again: a suspension, a removal, the
    // manager's end each return at once (far below their bound).
    manager->setSuspendWaitMs (60000);
    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (manager->suspendBounded ("test"));
    manager->resume();
    manager->removeAllJobs();
    manager.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 20000u);
    EXPECT_FALSE (ended.load());
    EXPECT_TRUE (log.contains ("\"never answers\" did not stop within 60000 ms of the pool's end; left to run until the process ends"));

    // Its pool stayed for it: the run returns into it and leaves as a stopped job.
    EXPECT_EQ (task::TaskManager::releaseLeftPools(), 1);
    release = true;
    EXPECT_TRUE (waitUntil ([&] { return recorder.stopped() == 1; }));
    EXPECT_TRUE (ended.load());
    EXPECT_TRUE (waitUntil ([] { return task::TaskManager::releaseLeftPools() == 0; }));
}

TEST (TaskManager, AJobThatIsOnlyPausedIsNeverGivenUpOn)
{
    task::TaskManager manager (1);
    manager.setSuspendWaitMs (50);
    JobRecorder recorder;
    std::atomic<bool> entered { false }, release { false };
    Work busy ("busy", 0.5f, 0, [&] (FunctionTask&) {
        entered = true;
        while (! release)
            juce::Thread::sleep (1);
        return true;
    }, &recorder);
    manager.addJob (busy.job.get());
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));

    // A pause that times out is not a cancellation: the next removal waits for it again.
    tandro::test::ScopedLogCapture log;
    EXPECT_FALSE (manager.suspendBounded ("test"));
    manager.resume();
    EXPECT_TRUE (manager.getPool().getGivenUpJobNames().isEmpty());
    release = true;
    EXPECT_TRUE (waitUntil ([&] { return recorder.finished() == 1; }));
}
}
