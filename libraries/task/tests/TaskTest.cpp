// Tasks: flags, progress, texts, properties and their notifications.

#include "TaskTestSupport.h"

#include <task/task_SequenceNumber.h>

#include <lube/types/lube_StringType.h>

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace
{
using tasktest::FunctionTask;
using tasktest::RecordingListener;

TEST (Task, StartsWithItsNameAsNameAndStatus)
{
    FunctionTask t ("Analyse", {});
    EXPECT_EQ (t.getInitialName(), "Analyse");
    EXPECT_EQ (t.getName(), "Analyse");
    EXPECT_EQ (t.getStatus(), "Analyse");
    EXPECT_EQ (t.getProgress(), 0.0f);
    EXPECT_FALSE (t.isStarted());
    EXPECT_EQ (t.getManager(), nullptr);
    EXPECT_TRUE (t.serialize().isEmpty());

    t.setName ("Other");
    EXPECT_EQ (t.getInitialName(), "Analyse");
}

TEST (Task, SameProgressTwiceNotifiesOnce)
{
    FunctionTask t ("t", {});
    RecordingListener l;
    t.addListener (&l);
    t.setProgress (40.0f);
    t.setProgress (40.0f);
    EXPECT_EQ (l.count ("progress"), 1);
    EXPECT_EQ (l.entries()[0].percent, 40.0f);

    t.setProgress (41.0f, false);
    EXPECT_EQ (l.count ("progress"), 1);
    EXPECT_EQ (t.getProgress(), 41.0f);
}

TEST (Task, ProgressOfDoneAndTotal)
{
    struct Case
    {
        double done, total;
        float expected;
    };

    for (auto c : { Case { 3, 12, 25.0f }, Case { 0, 5, 0.0f }, Case { 5, 5, 100.0f }, Case { 1, 3, 100.0f / 3.0f } })
    {
        FunctionTask t ("t", {});
        t.setProgress (c.done, c.total);
        EXPECT_FLOAT_EQ (t.getProgress(), c.expected) << c.done << " of " << c.total;
    }

    FunctionTask t ("t", {});
    t.setProgress (3, 12);
    EXPECT_EQ (t.getProgress(), 25.0f);
    t.setProgress ((juce::int64) 1, (juce::int64) 4);
    EXPECT_EQ (t.getProgress(), 25.0f);
}

TEST (Task, ProgressWithNoTotalLeavesTheProgressAndTellsNothing)
{
    for (int total : { 0, -3 })
    {
        FunctionTask t ("t", {});
        RecordingListener l;
        t.setProgress (30.0f);
        t.addListener (&l);
        t.setProgress (5, total);
        EXPECT_EQ (t.getProgress(), 30.0f);
        EXPECT_EQ (l.count ("progress"), 0);
        EXPECT_TRUE (std::isfinite (t.getProgress()));
    }
}

TEST (Task, SameStatusOrNameTwiceNotifiesOnce)
{
    FunctionTask t ("t", {});
    RecordingListener l;
    t.addListener (&l);
    t.setStatus ("Reading");
    t.setStatus ("Reading");
    t.setName ("Named");
    t.setName ("Named");
    t.setStatus ("Quiet", false);
    EXPECT_EQ (l.names(), (std::vector<std::string> { "status", "name" }));
    EXPECT_EQ (t.getStatus(), "Quiet");
    EXPECT_EQ (t.getName(), "Named");
}

TEST (Task, FinishedAndCancelledSetFlagsAndProgress)
{
    FunctionTask t ("t", {});
    RecordingListener l;
    t.addListener (&l);

    EXPECT_TRUE (t.execute (nullptr));
    EXPECT_TRUE (t.isStarted());
    t.setProgress (50.0f, false);
    t.setFinished();
    EXPECT_FALSE (t.isStarted());
    EXPECT_TRUE (t.isFinished());
    EXPECT_EQ (t.getProgress(), 100.0f);

    t.execute (nullptr);
    t.setProgress (50.0f, false);
    t.setCancelled();
    EXPECT_FALSE (t.isStarted());
    EXPECT_FALSE (t.isFinished());
    EXPECT_EQ (t.getProgress(), 0.0f);

    t.announceStarted();
    EXPECT_EQ (l.names(), (std::vector<std::string> { "finished", "cancelled", "started" }));
}

TEST (Task, Properties)
{
    FunctionTask t ("t", {});
    RecordingListener l;
    t.addListener (&l);

    lube::Value value;
    EXPECT_FALSE (t.getProperty (7, value));
    EXPECT_TRUE (t.getProperty (7).isVoid());

    t.setProperty (7, 12);
    t.setProperty (7, 12);
    EXPECT_EQ (l.count ("property"), 1);
    EXPECT_EQ (l.entries()[0].id, task::PropertyId (7));

    // A value of another type is a change, even when it looks the same.
    t.setProperty (7, "12");
    EXPECT_EQ (l.count ("property"), 2);

    t.setProperty (8, 1.5, false);
    EXPECT_EQ (l.count ("property"), 2);
    ASSERT_TRUE (t.getProperty (8, value));
    EXPECT_EQ (value.getNumeric(), 1.5);
    EXPECT_TRUE (t.getProperty (7).is<lube::StringType>());
    EXPECT_EQ (t.getProperty (7).get<lube::StringType>(), "12");
}

TEST (Task, IsAnObjectWithoutTextForm)
{
    core::Ref<FunctionTask> t (new FunctionTask ("t", {}));
    lube::Object* object = t.get();
    EXPECT_TRUE (object->isSerializable());
    EXPECT_TRUE (object->asSerializable()->serialize().isEmpty());
    EXPECT_EQ (t->getReferenceCount(), 1);
}

TEST (Task, SuspendSetsKeep)
{
    FunctionTask t ("t", {});
    t.requestSuspend();
    EXPECT_FALSE (t.shouldContinue());
    EXPECT_TRUE (t.testAndSetKeep());
    EXPECT_TRUE (t.testAndSetKeep());
}

TEST (Task, CancelClearsKeepUntilExecute)
{
    FunctionTask t ("t", {});
    t.requestSuspend();
    t.requestCancel();
    EXPECT_FALSE (t.shouldContinue());
    EXPECT_FALSE (t.testAndSetKeep());
    EXPECT_TRUE (t.testAndSetKeep());

    // execute clears keep and the stop request again
    bool sawContinue = false;
    t.body = [&] (FunctionTask& self) { sawContinue = self.shouldContinue(); return true; };
    t.execute (nullptr);
    EXPECT_TRUE (sawContinue);
    EXPECT_FALSE (t.testAndSetKeep());
}

TEST (Task, ExecuteAfterCancelledRunStartsFresh)
{
    float progressAtStart = -1.0f;
    bool continueAtStart = false;
    FunctionTask t ("t", [&] (FunctionTask& self) {
        progressAtStart = self.getProgress();
        continueAtStart = self.shouldContinue();
        return true;
    });

    t.setProgress (70.0f);
    t.requestCancel();
    t.setCancelled();
    t.setProgress (30.0f);

    auto* manager = reinterpret_cast<task::TaskManager*> (0x10);
    EXPECT_TRUE (t.execute (manager));
    EXPECT_EQ (progressAtStart, 0.0f);
    EXPECT_TRUE (continueAtStart);
    EXPECT_EQ (t.getManager(), manager);
}

TEST (Task, ExecuteReturnsTheRunResultAndSendsNothing)
{
    FunctionTask t ("t", [] (FunctionTask&) { return false; });
    RecordingListener l;
    t.addListener (&l);
    EXPECT_FALSE (t.execute (nullptr));
    EXPECT_TRUE (l.entries().empty());
}

TEST (Task, CancelFromAnotherThreadStopsTheWork)
{
    std::atomic<bool> running { false };
    FunctionTask t ("t", [&] (FunctionTask& self) {
        running = true;
        while (self.shouldContinue())
            self.setProgress ((float) (juce::Time::getMillisecondCounter() % 100), false);
        return false;
    });

    std::thread worker ([&] { EXPECT_FALSE (t.execute (nullptr)); });
    while (! running)
        std::this_thread::yield();
    t.requestCancel();
    worker.join();
}

TEST (SequenceNumber, CountsUpAcrossThreads)
{
    const int first = task::nextSequenceNumber();
    EXPECT_GE (first, 1);
    int second = 0;
    task::nextSequenceNumber (second);
    EXPECT_EQ (second, first + 1);

    std::mutex m;
    std::set<int> seen;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back ([&] {
            for (int k = 0; k < 1000; ++k)
            {
                const int n = task::nextSequenceNumber();
                std::lock_guard<std::mutex> g (m);
                seen.insert (n);
            }
        });
    for (auto& th : threads)
        th.join();

    EXPECT_EQ (seen.size(), 4000u);
    EXPECT_EQ (*seen.begin(), second + 1);
    EXPECT_EQ (*seen.rbegin(), second + 4000);
}
}
