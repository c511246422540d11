#include <lube/animation/lube_PermanentClock.h>

namespace lube
{
PermanentClock::PermanentClock()
{
    interval.addListener (this);
    // Until the first tick the time port tells the time of construction, so
    // that a stage started before it does not start at the epoch.
    time.setValue (juce::Time (juce::Time::currentTimeMillis()));
    interval.setValue (20);
    startTimer (20);
}

PermanentClock::~PermanentClock()
{
    stopTimer();
    interval.removeListener (this);
}

void PermanentClock::portChanged (pipes::ConnectionPortBase* port)
{
    if (port != &interval)
        return;
    const int ms = juce::jmax (1, interval.getValue());
    if (ms != getTimerInterval())
        startTimer (ms);
}

void PermanentClock::timerCallback()
{
    tick.fire();
    time.setValue (juce::Time (juce::Time::currentTimeMillis()));
}
}
