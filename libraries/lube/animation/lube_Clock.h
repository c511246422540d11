#pragma once

// A clock that can be stopped and started again: each tick triggers its
// outputs, and reading one of them fires the tick port and sets the time port
// to the time of the tick.

#include <pipes/pipes_Filter.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_IntPort.h>
#include <pipes/pipes_Output.h>
#include <pipes/pipes_TimePort.h>
#include <pipes/pipes_TriggerPort.h>

#include <juce_events/juce_events.h>

namespace lube
{
class Clock : public pipes::Filter, private juce::Timer
{
public:
    /** Running at 20 ms from construction. */
    Clock();
    ~Clock() override;

    juce::String getFilterName() const override { return "Clock"; }
    void process() override;
    void portChanged (pipes::ConnectionPortBase* port) override;

    bool isRunning() const noexcept { return isTimerRunning(); }

    pipes::Input<pipes::IntPort> interval;
    pipes::Input<pipes::TriggerPort> start;
    pipes::Input<pipes::TriggerPort> stop;
    pipes::Output<pipes::TriggerPort> tick { *this };
    pipes::Output<pipes::TimePort> time { *this };

    /** What the timer does; public so that a test can tick without waiting. */
    void tickNow() { invalidate(); }

private:
    void timerCallback() override { tickNow(); }
};
}
