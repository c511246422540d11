#include <druvo/device/druvo_SleepSignalWatcher.h>

#include <algorithm>
#include <cstring>

#if TANDRO_HAVE_SD_BUS
 #include <systemd/sd-bus.h>

 #include <poll.h>

 #include <cerrno>
 #include <cstdint>
 #include <ctime>
#endif

namespace druvo
{
int SleepSignalWatcher::sleepWordOf (const char* signature, int value) noexcept
{
    if (signature == nullptr || std::strcmp (signature, "b") != 0)
        return -1;
    return value != 0 ? 1 : 0;
}

#if TANDRO_HAVE_SD_BUS
struct SleepSignalBusHandlers
{
    static int signalArrived (sd_bus_message* message, void* self, sd_bus_error*)
    {
        // Only a lone boolean is read: a body of another shape is not the
        // login manager's and says nothing.
        const char* signature = sd_bus_message_get_signature (message, 1);
        int value = 0;
        if (signature != nullptr && std::strcmp (signature, "b") == 0 && sd_bus_message_read (message, "b", &value) < 0)
            signature = nullptr;
        const int word = SleepSignalWatcher::sleepWordOf (signature, value);
        if (word < 0)
        {
            juce::Logger::writeToLog ("A PrepareForSleep signal with the arguments \""
                                      + juce::String (juce::CharPointer_UTF8 (signature != nullptr ? signature : "")).substring (0, 40)
                                      + "\" is ignored");
            return 0;
        }
        static_cast<SleepSignalWatcher*> (self)->post (word == 1 ? SleepSignalWatcher::Event::sleeping
                                                                 : SleepSignalWatcher::Event::woken);
        return 0;
    }

    static int subscriptionAnswered (sd_bus_message* message, void* self, sd_bus_error*)
    {
        auto* watcher = static_cast<SleepSignalWatcher*> (self);
        if (const auto* error = sd_bus_message_get_error (message); error != nullptr)
        {
            juce::Logger::writeToLog ("The system bus refused to pass on the login manager's sleep signal ("
                                      + juce::String (juce::CharPointer_UTF8 (error->name != nullptr ? error->name : "")) + ")");
            watcher->post (SleepSignalWatcher::Event::notListening);
            return 0;
        }
        watcher->post (SleepSignalWatcher::Event::listening);
        return 0;
    }
};

namespace
{
juce::String busError (int negativeErrno) { return juce::String (std::strerror (-negativeErrno)); }

int openBus (const juce::String& address, sd_bus** bus)
{
    if (address.isEmpty())
        return sd_bus_open_system (bus);
    int r = sd_bus_new (bus);
    if (r >= 0)
        r = sd_bus_set_address (*bus, address.toRawUTF8());
    if (r >= 0)
        r = sd_bus_set_bus_client (*bus, 1);
    if (r >= 0)
        r = sd_bus_start (*bus);
    if (r < 0)
        *bus = sd_bus_unref (*bus);
    return r;
}

// The time to wait for the connection (ms), -1 for none.
int waitMs (sd_bus* bus)
{
    std::uint64_t until = 0;
    if (sd_bus_get_timeout (bus, &until) < 0 || until == UINT64_MAX)
        return -1;
    timespec now {};
    clock_gettime (CLOCK_MONOTONIC, &now);
    const auto nowUs = (std::uint64_t) now.tv_sec * 1000000u + (std::uint64_t) now.tv_nsec / 1000u;
    return until <= nowUs ? 0 : (int) std::min<std::uint64_t> ((until - nowUs + 999u) / 1000u, 60000u);
}
} // namespace
#endif

bool SleepSignalWatcher::isAvailable() noexcept
{
   #if TANDRO_HAVE_SD_BUS
    return true;
   #else
    return false;
   #endif
}

SleepSignalWatcher::SleepSignalWatcher (Callbacks c, const juce::String& busAddress)
    : juce::Thread ("Sleep signal"), callbacks (std::move (c)), address (busAddress)
{
   #if TANDRO_HAVE_SD_BUS
    if (wake.isValid() && startThread (juce::Thread::Priority::low))
        return;
    juce::Logger::writeToLog ("The system bus is not watched for sleep: no thread to watch it");
   #endif
    post (Event::notListening);
}

SleepSignalWatcher::~SleepSignalWatcher()
{
    signalThreadShouldExit();
    wake.wake();
    stopThread (5000);
    cancelPendingUpdate();
}

void SleepSignalWatcher::post (Event event)
{
    {
        const juce::ScopedLock scoped (eventsLock);
        events.push_back (event);
    }
    triggerAsyncUpdate();
}

void SleepSignalWatcher::handleAsyncUpdate()
{
    std::vector<Event> arrived;
    {
        const juce::ScopedLock scoped (eventsLock);
        arrived.swap (events);
    }
    for (const auto event : arrived)
    {
        switch (event)
        {
            case Event::sleeping:
            case Event::woken:
                if (callbacks.sleep)
                    callbacks.sleep (event == Event::sleeping);
                break;
            case Event::listening:
            case Event::notListening:
                listeningNow = event == Event::listening;
                if (callbacks.listening)
                    callbacks.listening (listeningNow);
                break;
        }
    }
}

void SleepSignalWatcher::run()
{
   #if TANDRO_HAVE_SD_BUS
    sd_bus* bus = nullptr;
    if (const int r = openBus (address, &bus); r < 0)
    {
        juce::Logger::writeToLog ("The system bus cannot be reached (" + busError (r) + "): sleep is noticed by the clocks");
        post (Event::notListening);
        return;
    }

    sd_bus_slot* slot = nullptr;
    if (const int r = sd_bus_match_signal_async (bus, &slot, "org.freedesktop.login1", "/org/freedesktop/login1",
                                                 "org.freedesktop.login1.Manager", "PrepareForSleep",
                                                 &SleepSignalBusHandlers::signalArrived,
                                                 &SleepSignalBusHandlers::subscriptionAnswered, this);
        r < 0)
    {
        juce::Logger::writeToLog ("The login manager's sleep signal cannot be asked for (" + busError (r) + ")");
        post (Event::notListening);
        sd_bus_close_unref (bus);
        return;
    }

    while (! threadShouldExit())
    {
        const int processed = sd_bus_process (bus, nullptr);
        if (processed < 0)
        {
            juce::Logger::writeToLog ("The system bus went away (" + busError (processed) + "): sleep is noticed by the clocks");
            post (Event::notListening);
            break;
        }
        if (processed > 0)
            continue;

        pollfd fds[2] {};
        fds[0].fd = sd_bus_get_fd (bus);
        const int wanted = sd_bus_get_events (bus);
        fds[0].events = (short) (wanted > 0 ? wanted : POLLIN);
        fds[1].fd = wake.fd();
        fds[1].events = POLLIN;
        if (::poll (fds, 2, waitMs (bus)) < 0 && errno != EINTR)
        {
            post (Event::notListening);
            break;
        }
    }

    // Nothing of ours waits to be sent: a bus that stopped reading must not
    // hold the thread with a flush.
    sd_bus_slot_unref (slot);
    sd_bus_close_unref (bus);
   #endif
}
} // namespace druvo
