#pragma once

// A barrier for the framework's timers: shows that a timer does not fire, or
// fires no more, without waiting for a fixed while.

namespace tandro::test
{
/** Runs the message loop until a timer of the period, started now, has fired,
    then delivers what was posted meanwhile. The framework calls timers in the
    order they fall due, so every timer that fell due within the period has
    had its call by then, however late a busy machine runs them. Returns false
    if the timer did not fire within the time-out. */
bool runTimersDueWithin (int periodMs, int timeoutMs = 10000);
}
