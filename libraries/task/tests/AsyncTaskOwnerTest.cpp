// The owner of one task per key, the done flag, synchronous runs and the
// job ordering start.

#include "TaskTestSupport.h"

#include <task/task_AsyncTaskOwner.h>
#include <task/task_TaskManager.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using tandro::test::runMessageLoopUntil;
using tandro::test::runPendingMessages;
using tasktest::FunctionTask;
using tasktest::RecordingListener;

struct Key : core::RefCounted
{
};

TEST (TaskDoneFlag, SetOnceByTheTestAndByTheEndOfARun)
{
    core::Ref<FunctionTask> t (new FunctionTask ("t", {}));
    EXPECT_FALSE (t->isDone());
    EXPECT_FALSE (t->testAndSetDone());
    EXPECT_TRUE (t->testAndSetDone());

    // execute clears it, the end of the run sets it.
    bool doneDuringRun = true;
    t->body = [&] (FunctionTask& self) { doneDuringRun = self.isDone(); return true; };
    EXPECT_TRUE (t->execute (nullptr));
    EXPECT_FALSE (doneDuringRun);
    EXPECT_TRUE (t->isDone());
    EXPECT_TRUE (t->testAndSetDone());
}

TEST (TaskRunSynchronously, AWrapperRunsItsTaskOnTheCallingThreadAndReportsBeforeReturning)
{
    task::TaskManager manager (2);
    const auto caller = std::this_thread::get_id();
    std::thread::id ranOn;

    struct Case { bool result; const char* end; };
    for (auto c : { Case { true, "finished" }, Case { false, "cancelled" } })
    {
        SCOPED_TRACE (c.end);
        auto* inner = new FunctionTask ("inner", [&] (FunctionTask& t) {
            ranOn = std::this_thread::get_id();
            t.announceStarted();
            t.setProgress (50.0f);
            return c.result;
        });
        const int destroyedBefore = FunctionTask::destroyed().load();
        RecordingListener l;
        {
            auto* wrapper = new task::AsyncThreadedTask (inner, 0.5f);
            wrapper->addListener (&l);
            core::Ref<task::AsyncThreadedTask> keep (wrapper);
            EXPECT_EQ (task::Task::runSynchronously (wrapper, &manager), c.result);
            EXPECT_EQ (ranOn, caller);
            EXPECT_EQ (manager.getPool().getNumJobs(), 0);
            EXPECT_EQ (l.names(), (std::vector<std::string> { "started", "progress", c.end }));
            wrapper->removeListener (&l);
        }
        // The only other hold was let go of at the end of the call.
        EXPECT_EQ (FunctionTask::destroyed().load(), destroyedBefore + 1);
    }
}

TEST (TaskRunSynchronously, ATaskWithoutOtherHoldsIsReleasedAtTheEnd)
{
    const int destroyedBefore = FunctionTask::destroyed().load();
    EXPECT_TRUE (task::Task::runSynchronously (new FunctionTask ("t", {}), nullptr));
    EXPECT_EQ (FunctionTask::destroyed().load(), destroyedBefore + 1);
    EXPECT_FALSE (task::Task::runSynchronously (nullptr, nullptr));
}

TEST (TaskRunSynchronously, CancellingTheWrapperStopsTheTaskRunningHere)
{
    core::Ref<task::AsyncThreadedTask> wrapper;
    auto* inner = new FunctionTask ("inner", [&] (FunctionTask& t) {
        wrapper->cancel();
        return t.shouldContinue();
    });
    wrapper = new task::AsyncThreadedTask (inner, 0.5f);
    EXPECT_FALSE (task::Task::runSynchronously (wrapper.get(), nullptr));
}

TEST (JobOrdering, InitialisingTwiceKeepsTheOrderOfQueuedJobs)
{
    task::initialiseJobOrdering();
    EXPECT_TRUE (task::isJobOrderingInitialised());

    task::TaskManager manager (1);
    manager.deferNewJobs();
    std::vector<int> order;
    std::vector<core::Ref<task::AsyncThreadedTask>> wrappers;
    for (int i = 0; i < 3; ++i)
    {
        wrappers.emplace_back (new task::AsyncThreadedTask (new FunctionTask ("t", [&order, i] (FunctionTask&) {
            order.push_back (i);
            return true;
        }), 0.1f));
        wrappers.back()->execute (&manager);
        task::initialiseJobOrdering();
    }
    manager.releaseDeferredJobs();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return wrappers.back()->isFinished(); }));
    EXPECT_EQ (order, (std::vector<int> { 0, 1, 2 }));
}

class Owner : public task::AsyncTaskOwner<Key>
{
};

TEST (AsyncTaskOwner, FinishedTasksLeaveTheTableAndAreReleasedOnTheMessageThread)
{
    task::TaskManager manager (2);
    Owner owner;
    core::Ref<Key> key (new Key);
    const int destroyedBefore = FunctionTask::destroyed().load();

    {
        core::Ref<task::Task> handle (new task::AsyncThreadedTask (new FunctionTask ("t", {}), 0.1f));
        owner.setTask (key.get(), handle.get());
        EXPECT_TRUE (owner.hasTask (key.get()));
        EXPECT_EQ (owner.getTask (key.get()), handle.get());
        handle->execute (&manager);
    }

    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! owner.hasTask (key.get()); }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return FunctionTask::destroyed().load() == destroyedBefore + 1; }));
    EXPECT_EQ (owner.getNumTasks(), 0);
    EXPECT_EQ (owner.getNumTasksToRelease(), 0);
}

TEST (AsyncTaskOwner, RemovedTasksWaitForTheirCancelledEvent)
{
    task::TaskManager manager (1);
    Owner owner;
    core::Ref<Key> key (new Key);
    std::atomic<bool> release { false };

    // One running task keeps the one thread busy, so the second stays queued.
    core::Ref<task::Task> busy (new task::AsyncThreadedTask (new FunctionTask ("busy", [&] (FunctionTask& t) {
        return tasktest::waitForReleaseOrStop (t, release);
    }), 0.1f));
    busy->execute (&manager);

    core::Ref<task::Task> queued (new task::AsyncThreadedTask (new FunctionTask ("t", {}), 0.1f));
    owner.setTask (key.get(), queued.get());
    queued->execute (&manager);

    EXPECT_FALSE (owner.removeTask (nullptr));
    EXPECT_TRUE (owner.removeTask (key.get()));
    EXPECT_FALSE (owner.hasTask (key.get()));
    EXPECT_EQ (owner.getNumRemovedTasks(), 1);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return owner.getNumRemovedTasks() == 0; }));
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (owner.getNumTasksToRelease(), 0);
    release = true;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return busy->isFinished(); }));
}

TEST (AsyncTaskOwner, CancelAllEmptiesEverythingAndHearsNoMore)
{
    task::TaskManager manager (1);
    std::atomic<bool> release { false };
    RecordingListener l;
    core::Ref<task::Task> running (new task::AsyncThreadedTask (new FunctionTask ("run", [&] (FunctionTask& t) {
        return tasktest::waitForReleaseOrStop (t, release);
    }), 0.1f));
    {
        Owner owner;
        std::vector<core::Ref<Key>> keys { new Key, new Key, new Key };
        owner.setTask (keys[0].get(), running.get());
        running->addListener (&l);
        running->execute (&manager);
        for (int i = 1; i < 3; ++i)
        {
            core::Ref<task::Task> h (new task::AsyncThreadedTask (new FunctionTask ("q", {}), 0.1f));
            owner.setTask (keys[(size_t) i].get(), h.get());
            h->execute (&manager);
        }
        EXPECT_EQ (owner.getNumTasks(), 3);
        owner.cancelAll (true);
        EXPECT_EQ (owner.getNumTasks(), 0);
        EXPECT_EQ (owner.getNumRemovedTasks(), 0);
        EXPECT_EQ (owner.getNumTasksToRelease(), 0);
    }
    // The running one stops and reports to its other listeners only.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return l.ends() == 1; }));
    EXPECT_EQ (l.count ("cancelled"), 1);
    running->removeListener (&l);
}
}
