#pragma once

// Hears the login manager say that the system is about to sleep and that it
// has woken: the "PrepareForSleep" signal of org.freedesktop.login1 on the
// system bus, whose one argument is true before the sleep and false after.
//
// Threads: one thread ("Sleep signal") owns the bus connection from start to
// end: it connects, asks the bus for the signal and waits on the connection,
// so a bus that is slow to answer never holds the message thread. What it
// hears reaches the callbacks on the message thread, in order; none arrives
// after the watcher is deleted. Made and deleted on the message thread.
//
// Built without the bus library, or with no bus to reach, it says once that
// it is not listening, and its owner keeps to other means.

#include <druvo/device/druvo_PollWake.h>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace druvo
{
class SleepSignalWatcher : private juce::Thread, private juce::AsyncUpdater
{
public:
    struct Callbacks
    {
        /** true: the system is about to sleep; false: it has woken. */
        std::function<void (bool aboutToSleep)> sleep;
        /** true once the bus took the subscription; false when the bus
            cannot be reached, refused it, or went away. */
        std::function<void (bool listening)> listening;
    };

    /** busAddress: a D-Bus address ("unix:path=..."); empty: the system bus. */
    explicit SleepSignalWatcher (Callbacks callbacks, const juce::String& busAddress = {});
    ~SleepSignalWatcher() override;

    /** The program was built with the bus library. */
    static bool isAvailable() noexcept;

    /** The last word of the thread (message thread). */
    bool isListening() const noexcept { return listeningNow; }

    /** The word of a PrepareForSleep signal's body as it came (its arguments'
        D-Bus signature and the value of a lone boolean); -1 for another
        signature, whose signal is ignored. */
    static int sleepWordOf (const char* signature, int value) noexcept;

private:
    enum class Event
    {
        sleeping,
        woken,
        listening,
        notListening
    };

    void run() override;
    void handleAsyncUpdate() override;
    void post (Event event);
    friend struct SleepSignalBusHandlers;  // the bus library's callbacks

    Callbacks callbacks;
    juce::String address;
    PollWake wake;
    bool listeningNow = false;  // message thread
    juce::CriticalSection eventsLock;
    std::vector<Event> events;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SleepSignalWatcher)
};
} // namespace druvo
