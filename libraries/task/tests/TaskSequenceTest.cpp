// Serial tasks and sequences, run synchronously and on the pool.

#include "TaskTestSupport.h"

#include <task/task_AsyncThreadedTask.h>
#include <task/task_SerialTask.h>
#include <task/task_TaskManager.h>
#include <task/task_TaskSequence.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using tandro::test::runPendingMessages;
using tandro::test::runMessageLoopUntil;
using tasktest::FunctionTask;
using tasktest::RecordingListener;

TEST (SerialTask, RelaysAtOnceAndEndsByTheResult)
{
    for (bool result : { true, false })
    {
        auto* inner = new FunctionTask ("inner", [result] (FunctionTask& t) {
            t.setStatus ("working");
            t.setProgress (40.0f);
            t.setProperty (3, 7);
            return result;
        });
        task::SerialTask serial (inner);
        RecordingListener l;
        serial.addListener (&l);

        EXPECT_EQ (serial.getInitialName(), "inner");
        EXPECT_EQ (serial.getDecoratedTask(), inner);
        EXPECT_EQ (serial.execute (nullptr), result);
        EXPECT_EQ (l.names(), (std::vector<std::string> { "status", "progress", "property", result ? "finished" : "cancelled" }));
        EXPECT_EQ (serial.getStatus(), "working");
        EXPECT_EQ (serial.getProperty (3).getNumeric(), 7.0);
        EXPECT_EQ (inner->getNumListeners(), 0);
        serial.removeListener (&l);
    }
}

TEST (SerialTask, CancelReachesTheWrappedTask)
{
    auto* inner = new FunctionTask ("inner", {});
    task::SerialTask serial (inner);
    serial.cancel();
    EXPECT_FALSE (inner->shouldContinue());

    auto* inner2 = new FunctionTask ("inner2", {});
    task::SerialTask serial2 (inner2);
    serial2.requestSuspend();
    EXPECT_FALSE (inner2->shouldContinue());
    EXPECT_TRUE (inner2->testAndSetKeep());
}

/** A serial sub-task that records its run and can hold at 50 percent. */
task::Task* step (juce::StringArray& log, const juce::String& name, std::function<void (FunctionTask&)> during = {}, bool result = true)
{
    return new task::SerialTask (new FunctionTask (name, [&log, name, during, result] (FunctionTask& t) {
        log.add (name);
        if (during)
            during (t);
        return result;
    }));
}

TEST (TaskSequence, RunsSerialSubTasksInOrderAndFinishesOnce)
{
    juce::StringArray log;
    task::TaskSequence sequence ("all");
    float progressAtHalf = -1.0f;

    sequence.addTask (step (log, "one"));
    sequence.addTask (step (log, "two", [&] (FunctionTask& t) {
        t.setProgress (50.0f);
        progressAtHalf = sequence.getProgress();
    }));
    sequence.addTask (step (log, "three"));
    EXPECT_EQ (sequence.getNumTasks(), 3);

    RecordingListener l;
    sequence.addListener (&l);
    EXPECT_TRUE (sequence.execute (nullptr));

    EXPECT_EQ (log, juce::StringArray ({ "one", "two", "three" }));
    EXPECT_FLOAT_EQ (progressAtHalf, 50.0f);
    EXPECT_EQ (l.count ("finished"), 1);
    EXPECT_EQ (l.count ("cancelled"), 0);
    EXPECT_TRUE (sequence.isFinished());
    EXPECT_EQ (sequence.getCurrentTask(), nullptr);
    sequence.removeListener (&l);
}

TEST (TaskSequence, WithoutSubTasksFinishesAtOnce)
{
    task::TaskSequence sequence ("empty");
    RecordingListener l;
    sequence.addListener (&l);
    EXPECT_TRUE (sequence.execute (nullptr));
    EXPECT_EQ (l.names(), (std::vector<std::string> { "finished" }));
    sequence.removeListener (&l);
}

TEST (TaskSequence, CancelledSecondSubTaskCancelsTheSequence)
{
    juce::StringArray log;
    task::TaskSequence sequence ("all");
    sequence.addTask (step (log, "one"));
    sequence.addTask (step (log, "two", {}, false));
    sequence.addTask (step (log, "three"));

    RecordingListener l;
    sequence.addListener (&l);
    EXPECT_FALSE (sequence.execute (nullptr));
    EXPECT_EQ (log, juce::StringArray ({ "one", "two" }));
    EXPECT_EQ (l.count ("cancelled"), 1);
    EXPECT_EQ (l.count ("finished"), 0);
    sequence.removeListener (&l);
}

TEST (TaskSequence, PlainSubTasksThatNeverAnnounceDoNotHoldItUp)
{
    juce::StringArray log;
    task::TaskSequence sequence ("plain");
    sequence.addTask (new FunctionTask ("a", [&] (FunctionTask&) { log.add ("a"); return true; }));
    sequence.addTask (new FunctionTask ("b", [&] (FunctionTask&) { log.add ("b"); return true; }));
    RecordingListener l;
    sequence.addListener (&l);
    EXPECT_TRUE (sequence.execute (nullptr));
    EXPECT_EQ (log, juce::StringArray ({ "a", "b" }));
    EXPECT_EQ (l.count ("finished"), 1);
    sequence.removeListener (&l);

    task::TaskSequence failing ("failing");
    failing.addTask (new FunctionTask ("x", [] (FunctionTask&) { return false; }));
    failing.addTask (new FunctionTask ("y", [&] (FunctionTask&) { log.add ("y"); return true; }));
    RecordingListener l2;
    failing.addListener (&l2);
    EXPECT_FALSE (failing.execute (nullptr));
    EXPECT_EQ (l2.names(), (std::vector<std::string> { "cancelled" }));
    EXPECT_FALSE (log.contains ("y"));
    failing.removeListener (&l2);
}

TEST (TaskSequence, PlainSubTaskThatAnnouncesItselfIsFollowedOnce)
{
    int runsOfSecond = 0;
    task::TaskSequence sequence ("self");
    sequence.addTask (new FunctionTask ("a", [] (FunctionTask& t) { t.setFinished(); return true; }));
    sequence.addTask (new FunctionTask ("b", [&] (FunctionTask&) { ++runsOfSecond; return true; }));
    RecordingListener l;
    sequence.addListener (&l);
    sequence.execute (nullptr);
    EXPECT_EQ (runsOfSecond, 1);
    EXPECT_EQ (l.count ("finished"), 1);
    sequence.removeListener (&l);
}

TEST (TaskSequence, TakesNameAndStatusOfTheCurrentSubTask)
{
    task::TaskSequence sequence ("seq");
    sequence.addTask (new task::SerialTask (new FunctionTask ("sub", [] (FunctionTask& t) {
        t.setName ("Exporting");
        t.setStatus ("file 1");
        return true;
    })));
    sequence.execute (nullptr);
    EXPECT_EQ (sequence.getName(), "Exporting");
    EXPECT_EQ (sequence.getStatus(), "file 1");
}

TEST (TaskSequence, AsynchronousSubTasksRunOneAfterAnotherOnThePool)
{
    task::TaskManager manager (2);
    std::mutex m;
    juce::StringArray log;
    std::atomic<int> running { 0 }, maxRunning { 0 };

    task::TaskSequence sequence ("async");
    for (auto name : { "one", "two", "three" })
        sequence.addTask (new task::AsyncThreadedTask (new FunctionTask (name, [&, name] (FunctionTask&) {
            const int now = ++running;
            maxRunning = juce::jmax (maxRunning.load(), now);
            { std::lock_guard<std::mutex> g (m); log.add (name); }
            // A while in which a sub-task started too early would overlap: the time is the input here.
            juce::Thread::sleep (5);
            --running;
            return true;
        }), 0.5f, name[0] == 't' ? 1 : 0));

    RecordingListener l;
    sequence.addListener (&l);
    EXPECT_TRUE (sequence.execute (&manager));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return l.ends() == 1; }));
    ASSERT_TRUE (runPendingMessages());

    EXPECT_EQ (l.count ("finished"), 1);
    EXPECT_EQ (log, juce::StringArray ({ "one", "two", "three" }));
    EXPECT_EQ (maxRunning.load(), 1);
    EXPECT_FLOAT_EQ (sequence.getProgress(), 100.0f);
    sequence.removeListener (&l);
}

TEST (TaskSequence, CancellingStopsTheCurrentSubTaskAndStartsNoOther)
{
    task::TaskManager manager (1);
    std::atomic<bool> entered { false }, thirdRan { false };
    std::atomic<bool> never { false };

    task::TaskSequence sequence ("cancel");
    sequence.addTask (new task::AsyncThreadedTask (new FunctionTask ("one", {}), 0.5f, 0));
    sequence.addTask (new task::AsyncThreadedTask (new FunctionTask ("two", [&] (FunctionTask& t) {
        entered = true;
        return tasktest::waitForReleaseOrStop (t, never);
    }), 0.5f, 0));
    sequence.addTask (new task::AsyncThreadedTask (new FunctionTask ("three", [&] (FunctionTask&) { thirdRan = true; return true; }), 0.5f, 0));

    RecordingListener l;
    sequence.addListener (&l);
    sequence.execute (&manager);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return entered.load(); }));

    sequence.cancel();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return l.ends() == 1; }));
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (l.names().back(), "cancelled");
    EXPECT_EQ (l.ends(), 1);
    EXPECT_FALSE (thirdRan.load());
    sequence.removeListener (&l);
}

TEST (TaskSequence, SequenceOnThePoolIsCancelledByItsWrapper)
{
    task::TaskManager manager (1);
    std::atomic<bool> entered { false }, never { false }, secondRan { false };
    auto* sequence = new task::TaskSequence ("pooled");
    sequence->addTask (new FunctionTask ("wait", [&] (FunctionTask& t) {
        entered = true;
        return tasktest::waitForReleaseOrStop (t, never);
    }));
    sequence->addTask (new FunctionTask ("after", [&] (FunctionTask&) { secondRan = true; return true; }));

    core::Ref<task::AsyncThreadedTask> wrapper (new task::AsyncThreadedTask (sequence, 0.5f, 0));
    RecordingListener l;
    wrapper->addListener (&l);
    wrapper->execute (&manager);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return entered.load(); }));

    wrapper->cancel();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return l.ends() == 1; }));
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (l.names(), (std::vector<std::string> { "cancelled" }));
    EXPECT_FALSE (secondRan.load());
    wrapper->removeListener (&l);
}
}
