#pragma once

// The phase of a scrolling (marquee) text: where inside its cycle a text that
// scrolls at a given frequency stands at a given time.

#include <algorithm>
#include <cmath>

namespace druvo
{
/** Four doubles, all 0 when zero-filled: start time (ms, millisecond counter),
    start phase (0..1), phase offset and frequency (cycles per second). */
struct ScrollingText
{
    double startTime = 0.0;
    double startPhase = 0.0;
    double phaseOffset = 0.0;
    double frequency = 0.0;

    /** The position 0..1 inside the cycle at the time now (ms). Before the start
        time, or at frequency 0, the start phase. */
    double getPhase (double now) const noexcept
    {
        if (now < startTime || frequency == 0.0)
            return startPhase;

        const double period = 1000.0 / frequency;
        const double phase = std::fmod (period * (startPhase + phaseOffset) + (now - startTime), period) / period;
        return std::clamp (phase, 0.0, 1.0);
    }
};
}
