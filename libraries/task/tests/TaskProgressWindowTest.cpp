// A task under the modal progress window, under a real modal loop (Xvfb).

#include "TaskTestSupport.h"

#include <task/task_TaskManager.h>
#include <task/task_TaskProgressWindow.h>

#include "TestSupport.h"

#include <gtest/gtest.h>


namespace
{
using tasktest::FunctionTask;

/** Acts once on the message thread, inside the modal loop, when ready. */
class WhenReady : private juce::Timer
{
public:
    WhenReady (std::function<bool()> r, std::function<void()> a) : ready (std::move (r)), act (std::move (a)) { startTimer (10); }
    ~WhenReady() override { stopTimer(); }
    bool done = false;

private:
    void timerCallback() override
    {
        if (! done && ready())
        {
            done = true;
            stopTimer();
            act();
        }
    }

    std::function<bool()> ready;
    std::function<void()> act;
};

TEST (TaskProgressWindow, ShowsTheTaskAndCancelsItOnEscape)
{
    task::TaskManager manager (1);
    std::atomic<bool> halfway { false }, sawStop { false };
    auto* work = new FunctionTask ("Importing", [&] (FunctionTask& t) {
        t.setStatus ("Track 5 of 10");
        t.setProgress (5, 10);
        halfway = true;
        while (t.shouldContinue())
            juce::Thread::sleep (2);
        sawStop = true;
        return false;
    });

    task::TaskProgressWindow window (work, &manager);
    auto& w = window.getWindow();
    EXPECT_EQ (w.getNumButtons(), 1);

    juce::String barText, message, title;
    WhenReady driver ([&] { return halfway && w.getMessage() == "Track 5 of 10"; },
                      [&] {
                          barText = w.getProgressBar (0)->getProgressText();
                          message = w.getMessage();
                          title = w.getName();
                          EXPECT_TRUE (w.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
                      });

    EXPECT_FALSE (window.runThread());
    EXPECT_TRUE (driver.done);
    EXPECT_EQ (barText, "50%");
    EXPECT_EQ (message, "Track 5 of 10");
    EXPECT_EQ (title, "Importing");
    EXPECT_TRUE (sawStop.load());
    EXPECT_FALSE (window.taskCompleted());
    EXPECT_EQ (work->getManager(), &manager);
    EXPECT_EQ (work->getNumListeners(), 0);
}

TEST (TaskProgressWindow, TaskThatEndsByItselfReportsSuccess)
{
    task::TaskManager manager (1);
    juce::String threadName;
    auto* work = new FunctionTask ("Quick", [&] (FunctionTask& t) {
        threadName = juce::Thread::getCurrentThread()->getThreadName();
        t.setName ("Renamed");
        return true;
    });

    task::TaskProgressWindow window (work, &manager);
    EXPECT_TRUE (window.runThread());
    EXPECT_TRUE (window.taskCompleted());
    EXPECT_EQ (threadName, "Skarn Progress Window");
    EXPECT_EQ (window.getTitle(), "Renamed");
    EXPECT_EQ (window.getProgress(), -1.0); // never reported any progress
}

TEST (TaskProgressWindow, CancelButtonCancelsAPlainTask)
{
    std::atomic<bool> started { false };
    auto* work = new FunctionTask ("Plain", [&] (FunctionTask& t) {
        started = true;
        while (t.shouldContinue())
            juce::Thread::sleep (2);
        return false;
    });

    task::TaskProgressWindow window (work, nullptr);
    WhenReady driver ([&] { return started.load(); }, [&] { window.getWindow().getButton (0)->triggerClick(); });
    EXPECT_FALSE (window.runThread());
    EXPECT_FALSE (window.isThreadRunning());
}
}
