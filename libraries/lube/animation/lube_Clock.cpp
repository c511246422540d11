#include <lube/animation/lube_Clock.h>

namespace lube
{
Clock::Clock()
{
    interval.setValue (20);
    start.addListener (this);
    stop.addListener (this);
    time.setValue (juce::Time (juce::Time::currentTimeMillis()));
    startTimer (juce::jmax (1, interval.getValue()));
}

Clock::~Clock()
{
    stopTimer();
    start.removeListener (this);
    stop.removeListener (this);
}

void Clock::portChanged (pipes::ConnectionPortBase* port)
{
    if (port == &start)
    {
        invalidate();
        startTimer (juce::jmax (1, interval.getValue()));
    }
    else if (port == &stop)
        stopTimer();
    else
        pipes::Filter::portChanged (port);
}

void Clock::process()
{
    const int ms = juce::jmax (1, interval.getValue());
    if (isTimerRunning() && ms != getTimerInterval())
        startTimer (ms);
    tick.fire();
    time.setValue (juce::Time (juce::Time::currentTimeMillis()));
}
}
