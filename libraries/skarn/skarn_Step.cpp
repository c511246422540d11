#include "skarn_Step.h"

namespace skarn
{
SilentProgressReporter& SilentProgressReporter::getInstance()
{
    static SilentProgressReporter silent;
    return silent;
}

bool Step::run()
{
    if (! runsInProgressWindow)
        return perform (SilentProgressReporter::getInstance());

    Window window (*this);
    window.setStatusMessage (TRANS ("This can take up to several minutes"));
    window.setProgress (-1.0);
    window.runThread (juce::Thread::Priority::normal);
    return window.getResult();
}

Step::Window::Window (Step& stepToRun)
    : SkarnThreadWithProgressWindow (stepToRun.getName(), false, stopTimeOutMs), step (stepToRun)
{
}

Step::Window::~Window() { stopWorker (-1); }

void Step::Window::run()
{
    ProgressReporter reporter (*this);
    result = step.perform (reporter);
}
}
