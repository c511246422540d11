#pragma once

// A clock that ticks for as long as it exists: each tick fires the tick port
// and then sets the time port to the current time.

#include <pipes/pipes_Input.h>
#include <pipes/pipes_IntPort.h>
#include <pipes/pipes_TimePort.h>
#include <pipes/pipes_TriggerPort.h>

#include <juce_events/juce_events.h>

namespace lube
{
class PermanentClock : public pipes::ConnectionPortBaseListener, private juce::Timer
{
public:
    PermanentClock();
    ~PermanentClock() override;

    void portChanged (pipes::ConnectionPortBase* port) override;

    pipes::Input<pipes::IntPort> interval;
    pipes::Input<pipes::TriggerPort> tick;
    pipes::Input<pipes::TimePort> time;

private:
    void timerCallback() override;
};
}
