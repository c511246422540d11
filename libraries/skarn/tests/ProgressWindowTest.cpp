// The thread with a modal progress window: real worker threads, a real modal
// loop on the message thread and key presses delivered to the window.

#include <skarn/skarn_SkarnThreadWithProgressWindow.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>


namespace
{
using Window = skarn::SkarnThreadWithProgressWindow;

/** A progress-window thread whose work is a function. */
class FunctionWorker : public Window
{
public:
    FunctionWorker (bool hasCancel, std::function<void (FunctionWorker&)> workToRun, int timeOut = -1)
        : Window ("Working", hasCancel, timeOut), work (std::move (workToRun)) {}

    ~FunctionWorker() override { stopWorker (-1); }

    void run() override
    {
        work (*this);
        workEnded = true;
    }

    void cancelled() override { ++cancelCalls; }

    // The worker's view of its own exit flag.
    bool shouldStop() const { return threadShouldExit(); }
    void hold (const juce::String& name) { holdForTest (name); }

    std::function<void (FunctionWorker&)> work;
    std::atomic<int> cancelCalls { 0 };
    std::atomic<bool> workEnded { false };
};

/** Runs steps on the message thread while a modal loop turns: each step waits
    for its condition, then acts once. */
class Driver : private juce::Timer
{
public:
    struct Step
    {
        std::function<bool()> ready;
        std::function<void()> act;
    };

    explicit Driver (std::vector<Step> stepsToRun) : steps (std::move (stepsToRun)) { startTimer (10); }
    ~Driver() override { stopTimer(); }

    bool allDone() const { return next >= steps.size(); }

private:
    void timerCallback() override
    {
        while (next < steps.size() && steps[next].ready())
            steps[next++].act();

        if (allDone())
            stopTimer();
    }

    std::vector<Step> steps;
    size_t next = 0;
};

void waitUntilStopped (FunctionWorker& w)
{
    while (! w.shouldStop())
        juce::Thread::sleep (2);
}

TEST (ProgressWindow, WorkEndingBeforeTheFirstPollReportsSuccess)
{
    FunctionWorker worker (true, [] (FunctionWorker&) {});
    EXPECT_TRUE (worker.runThread());
    EXPECT_FALSE (worker.wasCancelled());
    EXPECT_EQ (worker.cancelCalls.load(), 0);
    EXPECT_TRUE (worker.workEnded.load());
    EXPECT_FALSE (worker.getWindow().isVisible());
}

TEST (ProgressWindow, ReturnOrEscapeCancelsAWindowWithCancelButton)
{
    for (auto keyCode : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        SCOPED_TRACE (keyCode);
        std::atomic<bool> sawStop { false };
        FunctionWorker worker (true, [&] (FunctionWorker& w) {
            w.setProgress (0.25);
            waitUntilStopped (w);
            sawStop = true;
        });

        Driver driver ({ { [&] { return worker.getWindow().isCurrentlyModal (false); },
                           [&] { EXPECT_TRUE (worker.getWindow().keyPressed (juce::KeyPress (keyCode))); } } });

        EXPECT_FALSE (worker.runThread());
        EXPECT_TRUE (driver.allDone());
        EXPECT_TRUE (worker.wasCancelled());
        EXPECT_EQ (worker.cancelCalls.load(), 1);
        EXPECT_TRUE (sawStop.load());
        EXPECT_FALSE (worker.isThreadRunning());
    }
}

// The work takes a moment to wind down after Cancel: the window stays,
// saying so, its Cancel disabled, and a second press (a click or Escape)
// lands on it and does nothing.
TEST (ProgressWindow, ACancelledWindowStaysUntilTheWorkEndsAndTakesASecondPressForNothing)
{
    std::atomic<bool> release { false };
    FunctionWorker worker (true, [&] (FunctionWorker& w) {
        waitUntilStopped (w);
        // Until the checks below are made (a window that closed at once
        // never makes them: then at most 5 s).
        for (const auto start = juce::Time::getMillisecondCounter(); ! release && juce::Time::getMillisecondCounter() - start < 5000;)
            juce::Thread::sleep (2);
    });
    auto& window = worker.getWindow();
    bool stayed = false, disabled = false;
    juce::String said;
    Driver driver ({ { [&] { return window.isCurrentlyModal (false); },
                       [&] { EXPECT_TRUE (window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); } },
                     { [&] { return worker.shouldStop(); },
                       [&] {
                           window.getButton (0)->triggerClick();
                           window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
                       } },
                     // Past two polls and the pressed button's messages.
                     { [&, start = juce::Time::getMillisecondCounter()]
                       { return juce::Time::getMillisecondCounter() - start > 250; },
                       [&] {
                           stayed = window.isCurrentlyModal (false) && window.isVisible();
                           disabled = ! window.getButton (0)->isEnabled();
                           said = window.getMessage();
                           release = true;
                       } } });

    EXPECT_FALSE (worker.runThread());
    EXPECT_TRUE (stayed);
    EXPECT_TRUE (disabled);
    EXPECT_EQ (said, "Cancelling...");
    EXPECT_TRUE (worker.wasCancelled());
    EXPECT_EQ (worker.cancelCalls.load(), 1);
    EXPECT_TRUE (worker.workEnded.load());
    EXPECT_FALSE (window.isVisible());

    // Run again, the window takes a cancel again.
    release = false;
    Driver again ({ { [&] { return window.isCurrentlyModal (false) && window.getButton (0)->isEnabled(); },
                      [&] { window.getButton (0)->triggerClick(); release = true; } } });
    EXPECT_FALSE (worker.runThread());
    EXPECT_EQ (worker.cancelCalls.load(), 2);
}

// A window that goes at Cancel leaves the screen at once while the work
// winds down (a test held it in its step until the key came); it stays
// modal meanwhile, and runThread returns when the work has ended. The next
// run shows it again.
TEST (ProgressWindow, AWindowThatGoesAtCancelLeavesTheScreenAtOnceAndReturnsOnceTheWorkHasEnded)
{
    skarn::SkarnThreadWithProgressWindow::setTestHolds ({ "step" });
    std::atomic<bool> release { false };
    FunctionWorker worker (true, [&] (FunctionWorker& w) {
        w.hold ("step");
        // Until the checks below are made (then at most 5 s).
        for (const auto start = juce::Time::getMillisecondCounter(); ! release && juce::Time::getMillisecondCounter() - start < 5000;)
            juce::Thread::sleep (2);
    });
    worker.goAtCancel();
    auto& window = worker.getWindow();
    bool offScreenAndModal = false, endedFirst = true;
    Driver driver ({ { [&] { return Window::getTestHeldAt() == "step" && window.isCurrentlyModal (false); },
                       [&] { EXPECT_TRUE (window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); } },
                     { [&] { return window.hasLeftScreen(); },
                       [&] {
                           offScreenAndModal = window.isCurrentlyModal (false);
                           endedFirst = worker.workEnded.load();
                           release = true;
                       } } });
    EXPECT_FALSE (worker.runThread());
    skarn::SkarnThreadWithProgressWindow::setTestHolds ({});
    EXPECT_TRUE (driver.allDone());
    EXPECT_TRUE (offScreenAndModal);
    EXPECT_FALSE (endedFirst);
    EXPECT_TRUE (worker.workEnded.load());
    EXPECT_TRUE (worker.wasCancelled());
    EXPECT_EQ (Window::getTestHeldAt(), "");
    EXPECT_FALSE (window.isVisible());

    // Shown again on the next run.
    bool shown = false;
    Driver again ({ { [&] { return window.isCurrentlyModal (false); },
                      [&] { shown = ! window.hasLeftScreen() && window.isShowing(); release = true; window.getButton (0)->triggerClick(); } } });
    release = false;
    EXPECT_FALSE (worker.runThread());
    EXPECT_TRUE (shown);
}

TEST (ProgressWindow, AMenuStillOpenWhenTheWindowComesIsClosed)
{
    juce::PopupMenu menu;
    menu.addItem (1, "Import File...");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 20, 20, 40, 20 }));
    const auto visibleOthers = [] (const juce::Component& window)
    {
        int n = 0;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != &window && c->isVisible())
                ++n;
        return n;
    };

    FunctionWorker worker (true, [] (FunctionWorker& w) { waitUntilStopped (w); });
    ASSERT_EQ (visibleOthers (worker.getWindow()), 1) << "the menu does not show";
    int shownBeside = -1;
    Driver driver ({ { [&] { return worker.getWindow().isCurrentlyModal (false); },
                       [&] {
                           shownBeside = visibleOthers (worker.getWindow());
                           EXPECT_TRUE (worker.getWindow().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
                       } } });

    EXPECT_FALSE (worker.runThread());
    EXPECT_EQ (shownBeside, 0) << "the menu stayed above the window";
}

TEST (ProgressWindow, ClickingCancelCancels)
{
    FunctionWorker worker (true, [] (FunctionWorker& w) { waitUntilStopped (w); });
    ASSERT_EQ (worker.getWindow().getNumButtons(), 1);
    EXPECT_EQ (worker.getWindow().getButton (0)->getButtonText(), "Cancel");

    Driver driver ({ { [&] { return worker.getWindow().isCurrentlyModal (false); },
                       [&] { worker.getWindow().getButton (0)->triggerClick(); } } });

    EXPECT_FALSE (worker.runThread());
    EXPECT_EQ (worker.cancelCalls.load(), 1);
}

TEST (ProgressWindow, WindowWithoutCancelButtonIgnoresReturnAndEscape)
{
    std::atomic<bool> release { false };
    FunctionWorker worker (false, [&] (FunctionWorker& w) {
        while (! release && ! w.shouldStop())
            juce::Thread::sleep (2);
    });
    EXPECT_EQ (worker.getWindow().getNumButtons(), 0);

    Driver driver ({ { [&] { return worker.getWindow().isCurrentlyModal (false); },
                       [&] {
                           EXPECT_FALSE (worker.getWindow().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
                           EXPECT_FALSE (worker.getWindow().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
                       } },
                     // Two polls later the window must still be up and the work running.
                     { [&, start = juce::Time::getMillisecondCounter()]
                       { return juce::Time::getMillisecondCounter() - start > 250; },
                       [&] {
                           EXPECT_TRUE (worker.getWindow().isCurrentlyModal (false));
                           EXPECT_FALSE (worker.workEnded.load());
                           release = true;
                       } } });

    EXPECT_TRUE (worker.runThread());
    EXPECT_TRUE (worker.workEnded.load());
    EXPECT_EQ (worker.cancelCalls.load(), 0);
}

TEST (ProgressWindow, ShowsProgressStatusAndTitleFromTheWorker)
{
    std::atomic<bool> reported { false };
    FunctionWorker worker (true, [&] (FunctionWorker& w) {
        w.setProgress (0.5);
        w.setStatusMessage ("Analysing track 3");
        w.setTitle ("Analysis");
        reported = true;
        waitUntilStopped (w);
    });

    juce::String barText, message, name;
    Driver driver ({ { [&] { return reported && worker.getWindow().getMessage() == "Analysing track 3"; },
                       [&] {
                           barText = worker.getWindow().getProgressBar (0)->getProgressText();
                           message = worker.getWindow().getMessage();
                           name = worker.getWindow().getName();
                           worker.getWindow().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
                       } } });

    EXPECT_FALSE (worker.runThread());
    EXPECT_EQ (barText, "50%");
    EXPECT_EQ (message, "Analysing track 3");
    EXPECT_EQ (name, "Analysis");
}

TEST (ProgressWindow, TriggeredUpdateCopiesTheStatusWithoutThePoll)
{
    FunctionWorker worker (true, [] (FunctionWorker&) {});
    worker.setStatusMessage ("Now");
    worker.triggerWindowUpdate();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return worker.getWindow().getMessage() == "Now"; }, 2000));
}

TEST (ProgressWindow, StopTimerAndHideFromTheWorkerEndsTheWindowAsDone)
{
    FunctionWorker worker (true, [] (FunctionWorker& w) {
        w.stopTimerAndHide();
        // The work goes on after the window has closed, until the run asks it to end.
        waitUntilStopped (w);
    });
    EXPECT_TRUE (worker.runThread());
    EXPECT_EQ (worker.cancelCalls.load(), 0);
    EXPECT_TRUE (worker.workEnded.load());
}

TEST (ProgressWindow, WorkThatIgnoresTheCancelIsReportedAsCancelledAndNotKilled)
{
    std::atomic<bool> release { false };
    FunctionWorker worker (true, [&] (FunctionWorker&) {
        while (! release)
            juce::Thread::sleep (2);
    }, 50);

    Driver driver ({ { [&] { return worker.getWindow().isCurrentlyModal (false); },
                       [&] { worker.getWindow().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } } });

    EXPECT_FALSE (worker.runThread());
    EXPECT_TRUE (worker.isThreadRunning());
    release = true;
    // The destructor of the worker waits for the work to end.
}

TEST (ProgressWindow, ClosedWindowWithWorkStillRunningIsNotReportedAsDone)
{
    std::atomic<bool> release { false };
    FunctionWorker worker (false, [&] (FunctionWorker& w) {
        w.stopTimerAndHide();
        while (! release)
            juce::Thread::sleep (2);
    }, 30);

    EXPECT_FALSE (worker.runThread());
    EXPECT_FALSE (worker.wasCancelled());
    EXPECT_TRUE (worker.isThreadRunning());
    release = true;
}

TEST (ProgressWindow, LongMessageIsCutTo2048Characters)
{
    FunctionWorker worker (false, [] (FunctionWorker&) {});
    worker.getWindow().setMessage (juce::String::repeatedString ("x", 3000));
    EXPECT_EQ (worker.getWindow().getMessage().length(), 2048);
}

TEST (ProgressWindow, SameMessageTwiceCausesNoNewLayout)
{
    FunctionWorker worker (false, [] (FunctionWorker&) {});
    auto& window = worker.getWindow();
    window.setMessage ("Status");
    const int count = window.getLayoutCount();
    window.setMessage ("Status");
    EXPECT_EQ (window.getLayoutCount(), count);
    window.setMessage ("Other");
    EXPECT_GT (window.getLayoutCount(), count);
}

TEST (ProgressWindow, LayoutPlacesButtonBarAndTitle)
{
    FunctionWorker worker (true, [] (FunctionWorker&) {});
    auto& window = worker.getWindow();
    EXPECT_EQ (window.getWidth(), 400);
    EXPECT_EQ (window.getHeight(), 150);

    auto* button = window.getButton (0);
    EXPECT_EQ (button->getBottom(), juce::roundToInt (0.95 * 150));
    EXPECT_EQ (button->getX(), (400 - button->getWidth()) / 2);

    auto* bar = window.getProgressBar (0);
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (40, button->getY() - 32, 320, 22));
    EXPECT_EQ (window.getTitleArea(), juce::Rectangle<int> (10, 10, 380, 20));
}

struct BarTextCase
{
    double progress;
    const char* text;
};

class ProgressBarText : public ::testing::TestWithParam<BarTextCase> {};

TEST_P (ProgressBarText, ShowsRoundedPercentOrNothing)
{
    double value = GetParam().progress;
    skarn::SkarnProgressBar bar (value);
    EXPECT_EQ (bar.getProgressText(), juce::String (GetParam().text));
    EXPECT_EQ (skarn::SkarnProgressBar::textForProgress (GetParam().progress), juce::String (GetParam().text));
}

INSTANTIATE_TEST_SUITE_P (Values, ProgressBarText,
                          ::testing::Values (BarTextCase { -1.0, "" }, BarTextCase { 0.0, "0%" },
                                             BarTextCase { 0.5, "50%" }, BarTextCase { 0.004, "0%" },
                                             BarTextCase { 0.996, "100%" }, BarTextCase { 1.2, "120%" }));

TEST (ProgressBarTextPaint, PaintingDoesNotFail)
{
    double value = 0.5;
    skarn::SkarnProgressBar bar (value);
    bar.setSize (200, 22);
    juce::Image image (juce::Image::ARGB, 200, 22, true);
    juce::Graphics g (image);
    bar.paintEntireComponent (g, false);
    SUCCEED();
}
}
