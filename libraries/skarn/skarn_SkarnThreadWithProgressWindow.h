#pragma once

#include <skarn/skarn_SkarnProgressBar.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace skarn
{
/** A worker thread whose work runs while a modal window shows a title, a
    status line, a progress bar and, optionally, a Cancel button.

    Derive from it, put the work into run() and start it with runThread() on the
    message thread. The work reports through setProgress(), setStatusMessage()
    and setTitle(); the window picks the values up on its 100 ms poll. When the
    user cancels, cancelled() is called and the thread is asked to exit: the
    work must poll threadShouldExit(). The window stays, its Cancel disabled
    and "Cancelling..." shown, until the work has ended (a second press of
    Cancel or Escape lands on it and does nothing). A window told to
    goAtCancel() leaves the screen at the Cancel instead: the program takes
    no input until the work has ended (or the time-out passed), and then
    runThread() returns.

    The thread is never killed: when it does not end within the stop time-out
    after a cancel, the window closes, runThread() returns (reporting the
    cancel) and the destructor keeps waiting for it. A subclass whose run() uses its own
    members must call stopWorker() in its destructor. */
class SkarnThreadWithProgressWindow : public juce::Thread,
                                      private juce::Timer,
                                      private juce::AsyncUpdater
{
public:
    class ProgressWindow;

    /** stopTimeOutMs: how long runThread() waits for the thread to end after
        the window closed; -1 waits without limit. */
    SkarnThreadWithProgressWindow (const juce::String& title, bool hasCancelButton, int stopTimeOutMs);
    ~SkarnThreadWithProgressWindow() override;

    /** Starts the work and shows the window modally until the work ends or the
        user cancels; a popup menu still open is closed first. Returns true when the work ended by itself, false when the
        user cancelled or the work did not end within the stop time-out after
        the window closed. Message thread only. */
    bool runThread (juce::Thread::Priority priority = juce::Thread::Priority::normal);

    /** The progress as a fraction 0 to 1; a negative value shows the busy display. */
    void setProgress (double newProgress);
    void setStatusMessage (const juce::String& newStatusMessage);
    void setTitle (const juce::String& newTitle);

    double getProgress() const;
    juce::String getStatusMessage() const;
    juce::String getTitle() const;

    /** Copies title and status into the window soon, without waiting for the poll. */
    void triggerWindowUpdate();

    /** Stops the poll and closes the window as if the work had ended. May be
        called from the worker; then the closing is posted to the message thread. */
    void stopTimerAndHide();

    /** The window; for the owner's layout tweaks and for tests. */
    ProgressWindow& getWindow() noexcept { return *window; }

    /** The window leaves the screen as soon as the user cancels, for work
        that winds down at once (what it still does after the Cancel only
        waits for a thread's turn): on a busy machine the turn can come
        seconds later. Until the work has ended the window stays modal, off
        the screen, so that no click starts anything new behind it. */
    void goAtCancel() noexcept { goesAtCancel = true; }

    /** Whether the user cancelled the last run. */
    bool wasCancelled() const noexcept { return userCancelled; }

    /** The name of the hold a worker waits at for a test (see
        setTestHolds); empty while none does. */
    static juce::String getTestHeldAt();

    /** For tests: the worker passing a hold named here waits at it until it
        is asked to stop (a Cancel), so that a test acts in a phase it has
        seen begin and that cannot end before its key arrives. Empty: none.
        The program under its test probe (TANDRO_TEST_PROBE set) reads the
        names, one a line, from the file TANDRO_TEST_HOLD names, and writes
        the name of a hold it waits at into that file's ".held" sibling. */
    static void setTestHolds (const juce::StringArray& names);

protected:
    /** Called on the message thread when the user cancelled the window, before
        the thread is asked to exit. Empty by default. */
    virtual void cancelled();

    /** On the worker: when a test asked for a hold of this name, waits
        there until the thread is asked to exit; at once otherwise. */
    void holdForTest (const juce::String& name);

    /** Asks the thread to exit and waits at most the given time (-1: no limit).
        Returns true when the thread is no longer running. */
    bool stopWorker (int timeOutMs);

    juce::CriticalSection lock;
    juce::String title;
    double progress = 0.0;
    juce::String status;

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void copyIntoWindow();
    /** The window's Cancel (message thread): the work is asked to end, once. */
    void cancelRequested();

    const int stopTimeOut;
    double shownProgress = 0.0; // the window's copy; message thread only
    bool userCancelled = false;
    bool goesAtCancel = false;
    juce::uint32 cancelledAt = 0;
    std::unique_ptr<ProgressWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkarnThreadWithProgressWindow)
};

/** The modal window of a SkarnThreadWithProgressWindow: a top-level window that
    behaves like the framework's alert window and can be dragged anywhere but
    never off the screen. */
class SkarnThreadWithProgressWindow::ProgressWindow : public juce::TopLevelWindow,
                                                      private juce::Button::Listener
{
public:
    ProgressWindow (const juce::String& title, const juce::String& message,
                    double& progressToShow, bool hasCancelButton);
    ~ProgressWindow() override;

    /** Sets the text under the title (cut to 2048 characters). */
    void setMessage (const juce::String& text);
    const juce::String& getMessage() const noexcept { return message; }

    void addButton (const juce::String& name, int result,
                    const juce::KeyPress& key1 = {}, const juce::KeyPress& key2 = {});
    void addProgressBar (double& progressToShow);

    int getNumButtons() const noexcept { return buttons.size(); }
    juce::TextButton* getButton (int index) const noexcept { return buttons[index]; }
    int getNumProgressBars() const noexcept { return progressBars.size(); }
    SkarnProgressBar* getProgressBar (int index) const noexcept { return progressBars[index]; }

    /** How many times the contents were laid out; a message that did not change
        causes no new layout. */
    int getLayoutCount() const noexcept { return layoutCount; }

    juce::Rectangle<int> getTitleArea() const noexcept { return titleArea; }
    juce::Rectangle<int> getTextArea() const noexcept { return textArea; }

    bool keyPressed (const juce::KeyPress&) override;
    /** A click elsewhere while the window is off the screen goes without a sound. */
    void inputAttemptWhenModal() override;

    /** Called by the button of result 1 (Cancel) in place of ending the
        modal state, when set. */
    std::function<void()> onCancel;

    /** Takes the window off the screen while it stays modal; the next
        modal run shows it again. */
    void leaveScreen();
    bool hasLeftScreen() const noexcept { return leftScreen; }

protected:
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void visibilityChanged() override;

private:
    void buttonClicked (juce::Button*) override;
    void updateLayout();

    juce::String message;
    juce::TextLayout textLayout;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::Array<int> buttonResults;
    juce::OwnedArray<SkarnProgressBar> progressBars;
    juce::Array<juce::Component*> allComponents;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    juce::Rectangle<int> titleArea, textArea;
    int layoutCount = 0;
    bool leftScreen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressWindow)
};

/** Runs the work on the message thread and waits for it: from a window's
    worker, the window's modal loop runs it meanwhile (what the message
    thread owns stays the message thread's). The wait ends when the calling
    thread is asked to stop (a quitting program stops delivering messages
    while the window waits for its worker): the work then never runs, and
    the answer is false. Work that has started is waited for. On the message
    thread, or without one, the work runs at once. */
bool handToMessageThread (const std::function<void()>& work);

/** From a window's worker between two hand-overs: waits until the message
    thread has run what was queued so far, then a breath more, so that its
    loop turns and reads the display's input. A hand-over posted at once
    would run in the same turn as what was queued before it, turn after
    turn, and a click on the window's Cancel would wait behind the whole
    work. False when the calling thread is asked to stop. */
bool letMessageThreadTurn (int breathMs = 10);
}
