#include <druvo/device/druvo_PowerMonitor.h>
#include <druvo/device/druvo_SleepSignalWatcher.h>

#include <time.h>

namespace druvo
{
namespace
{
constexpr std::int64_t sleepThresholdNs = 1000000000;

std::int64_t readClock (clockid_t clock)
{
    timespec now {};
    clock_gettime (clock, &now);
    return (std::int64_t) now.tv_sec * 1000000000 + now.tv_nsec;
}
}

PowerMonitor::PowerMonitor (std::function<void()> suspendHandler, std::function<void()> resumeHandler, bool watchSystem,
                            const juce::String& busAddress)
    : onSuspend (std::move (suspendHandler)), onResume (std::move (resumeHandler))
{
    if (! watchSystem)
        return;
    // The clocks until the bus has taken the subscription.
    watchClocks();
    SleepSignalWatcher::Callbacks callbacks;
    callbacks.sleep = [this] (bool aboutToSleep) { handlePowerEvent (aboutToSleep ? querySuspend : resumeSuspend); };
    callbacks.listening = [this] (bool nowListening) { listeningChanged (nowListening); };
    watcher = std::make_unique<SleepSignalWatcher> (std::move (callbacks), busAddress);
}

PowerMonitor::~PowerMonitor()
{
    watcher.reset();
    stopTimer();
}

void PowerMonitor::watchClocks()
{
    // A fresh offset: the time asleep that the bus reported is not a sleep to
    // report again.
    haveOffset = false;
    checkClocksNow();
    startTimer (1000);
}

void PowerMonitor::listeningChanged (bool nowListening)
{
    listening = nowListening;
    if (listening)
        stopTimer();
    else if (! isTimerRunning())
        watchClocks();
}

void PowerMonitor::handlePowerEvent (int eventCode)
{
    if (eventCode == querySuspend && onSuspend)
        onSuspend();
    else if (eventCode == resumeSuspend && onResume)
        onResume();
}

bool PowerMonitor::checkClocks (std::int64_t bootTimeNs, std::int64_t monotonicNs)
{
    const auto offset = bootTimeNs - monotonicNs;
    if (! haveOffset)
    {
        haveOffset = true;
        offsetNs = offset;
        return false;
    }
    const bool slept = offset - offsetNs > sleepThresholdNs;
    // The offset only grows while asleep; keeping the latest folds the small
    // drifts between the two readings.
    offsetNs = offset;
    if (! slept)
        return false;
    handlePowerEvent (querySuspend);
    handlePowerEvent (resumeSuspend);
    return true;
}

bool PowerMonitor::checkClocksNow()
{
    return checkClocks (readClock (CLOCK_BOOTTIME), readClock (CLOCK_MONOTONIC));
}
} // namespace druvo
