#pragma once

// The crossfade ramp of autoplay: from a start value in a straight line to 1
// or to 0 over a duration, sampled by a 50 ms clock, with a trigger fired once
// on arrival.

#include <lube/animation/lube_Lfo.h>
#include <lube/animation/lube_PermanentClock.h>

#include <pipes/pipes_BoolPort.h>
#include <pipes/pipes_FloatPort.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_IntPort.h>
#include <pipes/pipes_TriggerPort.h>

namespace gorvi
{
class Autofader : public pipes::ConnectionPortBaseListener
{
public:
    static constexpr int clockPeriodMs = 50;

    Autofader();
    ~Autofader() override;

    void portChanged (pipes::ConnectionPortBase* port) override;

    /** The order for a fade: direction, start value, duration, then fire the
        start trigger. */
    pipes::Input<pipes::TriggerPort>& getStartTrigger() noexcept { return startTrigger; }
    pipes::Input<pipes::FloatPort>& getStartValuePort() noexcept { return startValuePort; }
    pipes::Input<pipes::IntPort>& getDurationPort() noexcept { return durationPort; }
    pipes::Input<pipes::BoolPort>& getTowardsOnePort() noexcept { return towardsOnePort; }
    pipes::Input<pipes::FloatPort>& getValuePort() noexcept { return valuePort; }
    pipes::TriggerPort& getFinishedTrigger() noexcept { return finishedTrigger; }

    bool isFading() const { return lfo->time.isConnected(); }
    lube::Lfo& getLfo() noexcept { return *lfo; }
    lube::PermanentClock& getClock() noexcept { return clock; }

private:
    void arrive (bool towardsOne);

    pipes::Input<pipes::TriggerPort> startTrigger;
    pipes::Input<pipes::FloatPort> startValuePort;
    pipes::Input<pipes::IntPort> durationPort;
    pipes::Input<pipes::BoolPort> towardsOnePort;
    pipes::Input<pipes::FloatPort> valuePort;
    pipes::TriggerPort finishedTrigger;
    lube::PermanentClock clock;
    core::Ref<lube::Lfo> lfo { new lube::Lfo() };
};
}
