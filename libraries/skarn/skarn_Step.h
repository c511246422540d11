#pragma once

// One named step of a longer job. A weighted step runs its work on a worker
// thread behind a modal progress window while the message thread waits; an
// unweighted one runs at once on the calling thread and reports to nobody.

#include <skarn/skarn_SkarnThreadWithProgressWindow.h>

#include <juce_core/juce_core.h>

#include <atomic>

namespace skarn
{
/** Where a step tells how far it got. */
class ProgressReporter
{
public:
    virtual ~ProgressReporter() = default;
    /** A fraction from 0 to 1; negative shows the busy display. */
    virtual void setProgress (double fraction) = 0;
    virtual void setStatus (const juce::String& text) = 0;

    /** done / total, or 1 when total is 0. */
    void setProgress (int64_t done, int64_t total) { setProgress (total == 0 ? 1.0 : (double) done / (double) total); }
};

/** Hears nothing; one shared instance. */
class SilentProgressReporter : public ProgressReporter
{
public:
    void setProgress (double) override {}
    void setStatus (const juce::String&) override {}
    using ProgressReporter::setProgress;

    static SilentProgressReporter& getInstance();
};

class Step
{
public:
    Step (const juce::String& stepName, bool inProgressWindow) : name (stepName), runsInProgressWindow (inProgressWindow) {}
    virtual ~Step() = default;

    const juce::String& getName() const noexcept { return name; }
    bool isRunInProgressWindow() const noexcept { return runsInProgressWindow; }

    /** The work; true to go on, false to stop. On the progress window's
        worker when the step is weighted, else on the caller's thread. */
    virtual bool perform (ProgressReporter& progress) = 0;

    /** Runs the step and answers its result. A weighted step shows a window
        titled by its name (no cancel button) and waits for its worker;
        message thread only then. A step whose worker must not touch what
        the message thread owns overrides this to gather its input before
        and to apply its output after Step::run. */
    virtual bool run();

    /** The progress window of a weighted step. */
    class Window;

private:
    juce::String name;
    bool runsInProgressWindow;

    JUCE_DECLARE_NON_COPYABLE (Step)
};

class Step::Window : public SkarnThreadWithProgressWindow
{
public:
    static constexpr int stopTimeOutMs = 10000;

    explicit Window (Step& stepToRun);
    ~Window() override;

    void run() override;
    bool getResult() const noexcept { return result; }

    /** Forwards both reports to the window. */
    class ProgressReporter : public skarn::ProgressReporter
    {
    public:
        explicit ProgressReporter (Window& w) : window (w) {}
        void setProgress (double fraction) override { window.setProgress (fraction); }
        void setStatus (const juce::String& text) override { window.setStatusMessage (text); }
        using skarn::ProgressReporter::setProgress;

    private:
        Window& window;
    };

private:
    Step& step;
    std::atomic<bool> result { false };
};
}
