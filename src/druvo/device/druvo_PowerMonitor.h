#pragma once

// Tells its owner when the system is about to sleep and when it has woken.
// Power events arrive as event codes (0: the system asks to suspend, 7: it
// resumed; others mean nothing here). On this platform the monitor hears the
// login manager's sleep signal on the system bus (SleepSignalWatcher): about
// to sleep is code 0, woken is code 7. While that is not heard (no bus, or
// built without the bus library) the monitor learns of a sleep from the
// clocks: once a second it compares the boot-time clock, which counts the
// time asleep, with the monotonic clock, which does not; when the boot-time
// clock has run ahead by more than a second the system slept, and the owner
// hears suspend, then resume. Message thread.

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace druvo
{
class SleepSignalWatcher;

class PowerMonitor : private juce::Timer
{
public:
    enum EventCode
    {
        querySuspend = 0,
        resumeSuspend = 7
    };

    /** With watchSystem the sleep signal of the bus is listened to and,
        while it is not heard, the clock check runs (every second).
        busAddress: a D-Bus address for the signal; empty: the system bus. */
    PowerMonitor (std::function<void()> suspendHandler, std::function<void()> resumeHandler, bool watchSystem = true,
                  const juce::String& busAddress = {});
    ~PowerMonitor() override;

    /** One power event: code 0 calls the suspend handler, code 7 the resume
        handler, any other code nothing. */
    void handlePowerEvent (int eventCode);

    /** One look at the clocks (nanoseconds); true when a sleep was seen and
        the handlers were told. The first look only takes the offset. */
    bool checkClocks (std::int64_t bootTimeNs, std::int64_t monotonicNs);
    bool checkClocksNow();

    void simulateSuspend() { handlePowerEvent (querySuspend); }
    void simulateResume() { handlePowerEvent (resumeSuspend); }

    /** The bus's sleep signal is heard (the clock check then rests). */
    bool isListeningToTheBus() const noexcept { return listening; }
    /** The clock check runs. */
    bool isWatchingTheClocks() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override { checkClocksNow(); }
    void watchClocks();
    void listeningChanged (bool nowListening);

    std::function<void()> onSuspend, onResume;
    bool haveOffset = false;
    bool listening = false;
    std::int64_t offsetNs = 0;
    std::unique_ptr<SleepSignalWatcher> watcher;
};
} // namespace druvo
