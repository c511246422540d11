#pragma once

// Tells when a sound card is plugged in while the program runs: the system
// device manager's (udev's) "add" of a card of the sound subsystem. One
// thread ("Sound cards") waits on the device manager's monitor; an arrival
// reaches the listeners on the message thread, with the card's system name
// ("card1"). The source is shared: it lives while someone holds it. Built
// without libudev, or where no device manager runs (a container), nothing
// arrives. Made, held and let go on the message thread.

#include <druvo/device/druvo_PollWake.h>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

namespace druvo
{
class SoundCardArrivals : private juce::Thread, private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void soundCardArrived (const juce::String& card) = 0;
    };

    /** The process-wide source, made when nobody holds it. Message thread. */
    static std::shared_ptr<SoundCardArrivals> shared();

    /** watchSystem false: a source that only tests announce to. */
    explicit SoundCardArrivals (bool watchSystem = true);
    ~SoundCardArrivals() override;

    /** The program was built with libudev. */
    static bool isAvailable() noexcept;
    /** The system's monitor is open (any thread). */
    bool isWatching() const noexcept { return watching.load(); }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** What one device event says: a card of the sound subsystem was added
        (its system name "card" and a number; its control and stream devices
        come with it and say nothing more). */
    static bool isCardArrival (const char* action, const char* subsystem, const char* systemName) noexcept;

    /** Tells the listeners, in order, as an arrival does (message thread). */
    void announce (const juce::String& card);

private:
    void run() override;
    void handleAsyncUpdate() override;
    friend struct SoundCardMonitor;  // the thread's udev side

    std::vector<Listener*> listeners;
    juce::CriticalSection arrivedLock;
    juce::StringArray arrived;  // under arrivedLock
    std::atomic<bool> watching { false };
    PollWake wake;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundCardArrivals)
};
} // namespace druvo
