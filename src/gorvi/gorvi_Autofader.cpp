#include <gorvi/gorvi_Autofader.h>

#include <cmath>

namespace gorvi
{
Autofader::Autofader()
{
    towardsOnePort.setValue (false);
    for (auto* port : std::initializer_list<pipes::ConnectionPortBase*> { &startTrigger, &startValuePort, &towardsOnePort, &valuePort })
        port->addListener (this);
    startValuePort.setValue (0.0f);
    lfo->period.connect (&durationPort, false);
    durationPort.setValue (1000);
    clock.interval.setValue (clockPeriodMs);
    lfo->waveform.setValue (lube::Lfo::sawToothUp);
    lfo->amplitude.setValue (0.5f);
    lfo->offset.setValue (0.5f);
    lfo->cycles.setValue (1);
}

Autofader::~Autofader()
{
    for (auto* port : std::initializer_list<pipes::ConnectionPortBase*> { &startTrigger, &startValuePort, &towardsOnePort, &valuePort })
        port->removeListener (this);
    valuePort.disconnect();
    lfo->time.disconnect();
    lfo->period.disconnect();
}

void Autofader::portChanged (pipes::ConnectionPortBase* port)
{
    if (port == &startTrigger)
    {
        lfo->trigger.trigger();
        lfo->time.connect (&clock.time, true);
        // Connected with an immediate pull, so that the ramp starts at the
        // start value and the stage hears every later tick.
        valuePort.connect (&lfo->value, true);
    }
    else if (port == &startValuePort)
    {
        const float a = startValuePort.getValue();
        const bool d = towardsOnePort.getValue();
        const float level = std::abs ((1.0f - a - (d ? 0.0f : 1.0f)) * 0.5f);
        lfo->amplitude.setValue (level);
        lfo->offset.setValue ((d ? a : 0.0f) + level);
    }
    else if (port == &towardsOnePort)
    {
        lfo->waveform.disableNotifications();
        lfo->waveform.setValue (towardsOnePort.getValue() ? lube::Lfo::sawToothUp : lube::Lfo::sawToothDown);
        lfo->waveform.enableNotifications();
        lfo->waveform.update();
    }
    else if (port == &valuePort)
    {
        if (! lfo->time.isConnected() || ! valuePort.isConnected())
            return;
        const float v = valuePort.getValue();
        const bool d = towardsOnePort.getValue();
        // The single cycle is over (its phase held at 1), or the value has
        // reached the end: a rounding below the end never leaves the fade
        // waiting.
        if (lfo->isFinished() || (d && v >= 1.0f) || (! d && v <= 0.0f))
            arrive (d);
    }
}

void Autofader::arrive (bool towardsOne)
{
    valuePort.disconnect();
    lfo->time.disconnect();
    valuePort.setValue (towardsOne ? 1.0f : 0.0f);
    finishedTrigger.fire();
}
}
