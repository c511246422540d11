// The asynchronous wrapper: a real pool, real threads and a real message loop.

#include "TaskTestSupport.h"

#include <task/task_AsyncThreadedTask.h>
#include <task/task_TaskManager.h>

#include <lube/types/lube_StringType.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

namespace
{
using tandro::test::runPendingMessages;
using tandro::test::runMessageLoopUntil;
using tasktest::FunctionTask;
using tasktest::RecordingListener;

using tandro::test::waitUntil;

TEST (AsyncThreadedTask, ProgressBetweenTwoTurnsIsDeliveredOnceWithTheLastValue)
{
    task::TaskManager manager (2);
    std::atomic<bool> reported { false }, release { false };
    auto* inner = new FunctionTask ("inner", [&] (FunctionTask& t) {
        t.announceStarted();
        t.setProgress (10.0f);
        t.setProgress (20.0f);
        t.setProgress (30.0f);
        reported = true;
        return tasktest::waitForReleaseOrStop (t, release);
    });
    core::Ref<task::AsyncThreadedTask> wrapper (new task::AsyncThreadedTask (inner, 0.5f, 0));
    RecordingListener l;
    wrapper->addListener (&l);

    EXPECT_TRUE (wrapper->execute (&manager));
    ASSERT_TRUE (waitUntil ([&] { return reported.load(); }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return l.count ("progress") > 0; }));
    ASSERT_TRUE (runPendingMessages());

    EXPECT_EQ (l.names(), (std::vector<std::string> { "started", "progress" }));
    EXPECT_EQ (l.entries()[1].percent, 30.0f);
    EXPECT_EQ (wrapper->getProgress(), 30.0f);

    release = true;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return l.ends() == 1; }));
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (l.count ("finished"), 1);
    EXPECT_EQ (l.count ("cancelled"), 0);
    EXPECT_TRUE (l.allOnMessageThread ("started"));
    EXPECT_TRUE (l.allOnMessageThread ("progress"));
    EXPECT_TRUE (l.allOnMessageThread ("finished"));
    EXPECT_EQ (wrapper->getProgress(), 100.0f);
    wrapper->removeListener (&l);
}

TEST (AsyncThreadedTask, NameAndStatusArriveAtOnceOnTheWorkerAndPropertiesOnTheMessageThread)
{
    task::TaskManager manager (1);
    auto* inner = new FunctionTask ("inner", [] (FunctionTask& t) {
        t.setStatus ("Reading tags");
        t.setProperty (42, "Artist");
        return true;
    });
    core::Ref<task::AsyncThreadedTask> wrapper (new task::AsyncThreadedTask (inner, 0.5f, 0));
    RecordingListener l;
    wrapper->addListener (&l);
    EXPECT_EQ (wrapper->getInitialName(), "inner");

    wrapper->execute (&manager);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return l.ends() == 1; }));

    EXPECT_EQ (l.names(), (std::vector<std::string> { "status", "property", "finished" }));
    EXPECT_FALSE (l.entries()[0].onMessageThread);
    EXPECT_TRUE (l.entries()[1].onMessageThread);
    EXPECT_EQ (l.entries()[1].id, task::PropertyId (42));
    EXPECT_EQ (wrapper->getStatus(), "Reading tags");
    EXPECT_EQ (wrapper->getProperty (42).get<lube::StringType>(), "Artist");
    wrapper->removeListener (&l);
}

TEST (AsyncThreadedTask, FinishedWinsOverStoppedWhenDeliveredTogether)
{
    auto wrapper = std::make_unique<task::AsyncThreadedTask> (new FunctionTask ("t", {}), 0.5f, 0);
    RecordingListener l;
    wrapper->addListener (&l);

    wrapper->jobStopped (&wrapper->getJob());
    wrapper->jobFinished (&wrapper->getJob());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return l.ends() > 0; }));
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (l.names(), (std::vector<std::string> { "finished" }));
    wrapper->removeListener (&l);
}

TEST (AsyncThreadedTask, TaskThatFinishesAfterTheCancelReportsFinishedOnly)
{
    task::TaskManager manager (1);
    std::atomic<bool> entered { false }, sawStop { false };
    auto* inner = new FunctionTask ("stubborn", [&] (FunctionTask& t) {
        entered = true;
        while (t.shouldContinue())
            juce::Thread::sleep (1);
        sawStop = true;
        return true; // completes its work anyway
    });
    core::Ref<task::AsyncThreadedTask> wrapper (new task::AsyncThreadedTask (inner, 0.5f, 0));
    RecordingListener l;
    wrapper->addListener (&l);

    wrapper->execute (&manager);
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));
    wrapper->cancel();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return l.ends() == 1; }));
    ASSERT_TRUE (runPendingMessages());
    EXPECT_TRUE (sawStop.load());
    EXPECT_EQ (l.count ("finished"), 1);
    EXPECT_EQ (l.count ("cancelled"), 0);
    wrapper->removeListener (&l);
}

TEST (AsyncThreadedTask, CancellingAQueuedWrapperReportsCancelledOnce)
{
    task::TaskManager manager (1);
    std::atomic<bool> entered { false }, release { false };
    core::Ref<task::AsyncThreadedTask> blocker (new task::AsyncThreadedTask (
        new FunctionTask ("blocker", [&] (FunctionTask& t) { entered = true; return tasktest::waitForReleaseOrStop (t, release); }),
        0.5f, 0));
    auto* queuedTask = new FunctionTask ("queued", {});
    core::Ref<task::AsyncThreadedTask> queued (new task::AsyncThreadedTask (queuedTask, 0.5f, 0));
    RecordingListener l;
    queued->addListener (&l);

    blocker->execute (&manager);
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));
    queued->execute (&manager);
    EXPECT_NE (queued->getJob().getPool(), nullptr);

    queued->cancel();
    EXPECT_EQ (queued->getJob().getPool(), nullptr);
    queued->cancel(); // a second cancel reports nothing more
    ASSERT_TRUE (runMessageLoopUntil ([&] { return l.ends() == 1; }));
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (l.names(), (std::vector<std::string> { "cancelled" }));
    EXPECT_TRUE (l.allOnMessageThread ("cancelled"));
    EXPECT_EQ (queuedTask->runs.load(), 0);

    release = true;
    queued->removeListener (&l);
}

TEST (AsyncThreadedTask, CancelDoesNotWaitAndReportsOnlyOnceTheTaskHasStopped)
{
    task::TaskManager manager (1);
    std::atomic<bool> entered { false }, sawStop { false }, mayEnd { false }, ended { false };
    auto* inner = new FunctionTask ("slow to stop", [&] (FunctionTask& t) {
        entered = true;
        while (t.shouldContinue())
            juce::Thread::sleep (1);
        sawStop = true;
        while (! mayEnd)
            juce::Thread::sleep (1);
        ended = true;
        return false;
    });
    core::Ref<task::AsyncThreadedTask> wrapper (new task::AsyncThreadedTask (inner, 0.5f, 0));
    RecordingListener l;
    wrapper->addListener (&l);

    wrapper->execute (&manager);
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));

    // Would never return if cancel waited for the task: it ends only after mayEnd.
    wrapper->cancel();
    ASSERT_TRUE (waitUntil ([&] { return sawStop.load(); }));
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (l.ends(), 0) << "reported before the task stopped";
    EXPECT_FALSE (ended.load());

    mayEnd = true;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return l.ends() == 1; }));
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (l.names(), (std::vector<std::string> { "cancelled" }));
    wrapper->removeListener (&l);
}

TEST (AsyncThreadedTask, SharedWrapperLivesUntilItsTaskHasStopped)
{
    task::TaskManager manager (1);
    std::atomic<bool> entered { false }, release { false };
    const int destroyedBefore = FunctionTask::destroyed().load();

    {
        core::Ref<task::AsyncThreadedTask> wrapper (new task::AsyncThreadedTask (
            new FunctionTask ("shared", [&] (FunctionTask& t) {
                entered = true;
                while (! release) // slow to react to the stop request
                    juce::Thread::sleep (1);
                return t.shouldContinue();
            }),
            0.5f, 0));
        wrapper->execute (&manager);
        ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));
        wrapper->cancel();
        // the last outside reference goes here, while the task may still run
    }

    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (FunctionTask::destroyed().load(), destroyedBefore) << "deleted while its task runs";

    release = true;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return FunctionTask::destroyed().load() == destroyedBefore + 1; }));
    EXPECT_EQ (manager.getPool().getNumJobs(), 0);
}

TEST (AsyncThreadedTask, DirectlyOwnedWrapperWaitsForItsTaskWhenDestroyed)
{
    task::TaskManager manager (1);
    std::atomic<bool> entered { false }, ended { false };
    auto wrapper = std::make_unique<task::AsyncThreadedTask> (
        new FunctionTask ("owned", [&] (FunctionTask& t) {
            entered = true;
            while (t.shouldContinue())
                juce::Thread::sleep (1);
            // Goes on a while after the stop request: the time is the input here.
            juce::Thread::sleep (20);
            ended = true;
            return false;
        }),
        0.5f, 0);
    RecordingListener l;
    wrapper->addListener (&l);
    wrapper->execute (&manager);
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));

    wrapper.reset();
    EXPECT_TRUE (ended.load());
    EXPECT_EQ (l.names(), (std::vector<std::string> { "cancelled" }));
    ASSERT_TRUE (runPendingMessages()); // a late posted update must find nothing to do
}

TEST (AsyncThreadedTask, DestroyingWithAnUndeliveredFinishDeliversItFirst)
{
    task::TaskManager manager (1);
    auto wrapper = std::make_unique<task::AsyncThreadedTask> (new FunctionTask ("quick", {}), 0.5f, 0);
    RecordingListener l;
    wrapper->addListener (&l);
    wrapper->execute (&manager);
    ASSERT_TRUE (waitUntil ([&] { return wrapper->getJob().getPool() == nullptr; }));
    EXPECT_TRUE (wrapper->isUpdatePending());
    EXPECT_EQ (l.ends(), 0);

    wrapper.reset();
    EXPECT_EQ (l.names(), (std::vector<std::string> { "finished" }));
    ASSERT_TRUE (runPendingMessages());
}

TEST (AsyncThreadedTask, WithoutManagerReportsCancelled)
{
    core::Ref<task::AsyncThreadedTask> wrapper (new task::AsyncThreadedTask (new FunctionTask ("t", {}), 0.5f, 0));
    RecordingListener l;
    wrapper->addListener (&l);
    EXPECT_FALSE (wrapper->execute (nullptr));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return l.ends() == 1; }));
    EXPECT_EQ (l.names(), (std::vector<std::string> { "cancelled" }));
    wrapper->removeListener (&l);
}

TEST (AsyncThreadedTask, SuspendedTaskRunsAgainAndFinishesOnce)
{
    task::TaskManager manager (1);
    std::atomic<bool> entered { false }, release { false };
    auto* inner = new FunctionTask ("resumable", [&] (FunctionTask& t) {
        entered = true;
        return tasktest::waitForReleaseOrStop (t, release);
    });
    core::Ref<task::AsyncThreadedTask> wrapper (new task::AsyncThreadedTask (inner, 0.5f, 0));
    RecordingListener l;
    wrapper->addListener (&l);
    wrapper->execute (&manager);
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));

    EXPECT_TRUE (manager.suspend (-1));
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (l.ends(), 0);
    entered = false;
    manager.resume();
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));
    release = true;

    ASSERT_TRUE (runMessageLoopUntil ([&] { return l.ends() == 1; }));
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (inner->runs.load(), 2);
    EXPECT_EQ (l.count ("finished"), 1);
    EXPECT_EQ (l.count ("cancelled"), 0);
    wrapper->removeListener (&l);
}

TEST (AsyncThreadedTask, ManyTasksCancelledUnderLoadEachEndOnce)
{
    task::TaskManager manager (2);
    constexpr int count = 300;

    struct Item
    {
        core::Ref<task::AsyncThreadedTask> wrapper;
        FunctionTask* inner = nullptr;
        RecordingListener listener;
        bool cancelled = false;
    };

    std::vector<std::unique_ptr<Item>> items;
    std::mt19937 random (1234);

    for (int i = 0; i < count; ++i)
    {
        auto item = std::make_unique<Item>();
        const int steps = (int) (random() % 20);
        item->inner = new FunctionTask ("t" + juce::String (i), [steps] (FunctionTask& t) {
            t.announceStarted();
            for (int s = 0; s < steps; ++s)
            {
                if (! t.shouldContinue())
                    return false;
                t.setProgress (s, steps);
                juce::Thread::yield();
            }
            return true;
        });
        item->wrapper = new task::AsyncThreadedTask (item->inner, (float) (random() % 3), i % 2);
        item->wrapper->addListener (&item->listener);
        items.push_back (std::move (item));
    }

    for (int i = 0; i < count; ++i)
    {
        items[(size_t) i]->wrapper->execute (&manager);

        // Cancel some earlier one now and then, at whatever state it is in.
        if (i % 3 == 0)
        {
            auto& victim = *items[(size_t) (random() % (unsigned) (i + 1))];
            victim.wrapper->cancel();
            victim.cancelled = true;
        }

        if (i % 50 == 0)
            runPendingMessages (1);
    }

    ASSERT_TRUE (runMessageLoopUntil ([&] {
        for (auto& item : items)
            if (item->listener.ends() == 0)
                return false;
        return true;
    }, 15000));
    ASSERT_TRUE (runPendingMessages());

    int finished = 0, cancelled = 0;
    for (auto& item : items)
    {
        EXPECT_EQ (item->listener.ends(), 1) << item->inner->getInitialName();
        EXPECT_TRUE (item->listener.allOnMessageThread ("finished"));
        EXPECT_TRUE (item->listener.allOnMessageThread ("cancelled"));
        finished += item->listener.count ("finished");
        cancelled += item->listener.count ("cancelled");

        if (! item->cancelled)
        {
            EXPECT_EQ (item->listener.count ("finished"), 1);
        }
        if (item->listener.count ("cancelled") == 1)
        {
            EXPECT_TRUE (item->cancelled);
        }
        EXPECT_LE (item->inner->runs.load(), 1);
    }

    EXPECT_EQ (finished + cancelled, count);
    EXPECT_EQ (manager.getPool().getNumJobs(), 0);

    for (auto& item : items)
        item->wrapper->removeListener (&item->listener);
}

TEST (AsyncThreadedTask, RemovingAllJobsReportsEveryWrapperCancelledOnce)
{
    task::TaskManager manager (2);
    std::atomic<bool> release { false };
    constexpr int count = 40;
    std::vector<core::Ref<task::AsyncThreadedTask>> wrappers;
    std::vector<std::unique_ptr<RecordingListener>> listeners;

    for (int i = 0; i < count; ++i)
    {
        wrappers.emplace_back (new task::AsyncThreadedTask (
            new FunctionTask ("w", [&] (FunctionTask& t) { return tasktest::waitForReleaseOrStop (t, release); }),
            0.5f, i % 2));
        listeners.push_back (std::make_unique<RecordingListener>());
        wrappers.back()->addListener (listeners.back().get());
        wrappers.back()->execute (&manager);
    }

    manager.removeAllJobs();
    ASSERT_TRUE (runMessageLoopUntil ([&] {
        for (auto& l : listeners)
            if (l->ends() == 0)
                return false;
        return true;
    }));
    ASSERT_TRUE (runPendingMessages());

    for (auto& l : listeners)
        EXPECT_EQ (l->names(), (std::vector<std::string> { "cancelled" }));

    for (int i = 0; i < count; ++i)
        wrappers[(size_t) i]->removeListener (listeners[(size_t) i].get());
}

TEST (ThreadSafeAsyncUpdater, ManyTriggersFromThreadsGiveOneUpdate)
{
    struct Counter : task::ThreadSafeAsyncUpdater
    {
        void handleAsyncUpdate() override { ++updates; }
        std::atomic<int> updates { 0 };
    } counter;

    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back ([&] { for (int k = 0; k < 100; ++k) counter.triggerAsyncUpdate(); });
    for (auto& t : threads)
        t.join();

    EXPECT_TRUE (counter.isUpdatePending());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return counter.updates.load() == 1; }));
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (counter.updates.load(), 1);

    counter.triggerAsyncUpdate();
    counter.handleUpdateNowIfNeeded();
    EXPECT_EQ (counter.updates.load(), 2);
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (counter.updates.load(), 2);
}
}

namespace
{
struct CountedTask : FunctionTask
{
    CountedTask (std::atomic<int>& d) : FunctionTask ("counted", [] (FunctionTask&) { return true; }), deleted (d) {}
    ~CountedTask() override { ++deleted; }
    std::atomic<int>& deleted;
};

/** The pool's hold on a wrapper whose message can no longer run: 0 when it is
    let go of by the framework's shut-down and not before, else the failed step. */
int poolsHoldAfterTheLoopHasStopped()
{
    std::atomic<int> deleted { 0 };
    {
        task::TaskManager manager (1);
        auto* inner = new CountedTask (deleted);
        core::Ref<task::AsyncThreadedTask> wrapper (new task::AsyncThreadedTask (inner, 0.5f, 0));

        // The loop stops (as at quit): messages can no longer be posted.
        juce::MessageManager::getInstance()->stopDispatchLoop();

        if (! wrapper->execute (&manager))
            return 1;
        if (! waitUntil ([&] { return wrapper->getJob().getPool() == nullptr; }, 10000))
            return 2;
        wrapper = nullptr; // the pool's hold alone keeps it now
        if (deleted.load() != 0)
            return 3;
    }

    // The framework's shut-down lets go of it.
    juce::DeletedAtShutdown::deleteAll();
    return deleted.load() == 1 ? 0 : 4;
}
} // namespace

TEST (AsyncThreadedTaskDeathTest, ThePoolsHoldIsLetGoOfWhenTheMessageLoopHasStopped)
{
    // In a child process started afresh: a stopped loop never runs again, and
    // the rest of the program needs its loop and its shut-down objects.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::exit (poolsHoldAfterTheLoopHasStopped()), ::testing::ExitedWithCode (0), "");
}
