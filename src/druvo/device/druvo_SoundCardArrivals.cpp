#include <druvo/device/druvo_SoundCardArrivals.h>

#include <algorithm>
#include <cstring>

#if TANDRO_HAVE_UDEV
 #include <libudev.h>

 #include <poll.h>

 #include <cerrno>
 #include <cstdint>
#endif

namespace druvo
{
bool SoundCardArrivals::isCardArrival (const char* action, const char* subsystem, const char* systemName) noexcept
{
    if (action == nullptr || subsystem == nullptr || systemName == nullptr)
        return false;
    if (std::strcmp (action, "add") != 0 || std::strcmp (subsystem, "sound") != 0 || std::strncmp (systemName, "card", 4) != 0)
        return false;
    const char* number = systemName + 4;
    if (*number == '\0')
        return false;
    for (; *number != '\0'; ++number)
        if (*number < '0' || *number > '9')
            return false;
    return true;
}

bool SoundCardArrivals::isAvailable() noexcept
{
   #if TANDRO_HAVE_UDEV
    return true;
   #else
    return false;
   #endif
}

std::shared_ptr<SoundCardArrivals> SoundCardArrivals::shared()
{
    static std::weak_ptr<SoundCardArrivals> current;
    auto source = current.lock();
    if (source == nullptr)
    {
        source = std::make_shared<SoundCardArrivals>();
        current = source;
    }
    return source;
}

SoundCardArrivals::SoundCardArrivals (bool watchSystem) : juce::Thread ("Sound cards")
{
   #if TANDRO_HAVE_UDEV
    if (! watchSystem)
        return;
    if (! wake.isValid() || ! startThread (juce::Thread::Priority::low))
        juce::Logger::writeToLog ("Sound cards plugged in later are not noticed: no thread to watch for them");
   #else
    juce::ignoreUnused (watchSystem);
   #endif
}

SoundCardArrivals::~SoundCardArrivals()
{
    signalThreadShouldExit();
    wake.wake();
    stopThread (5000);
    cancelPendingUpdate();
}

void SoundCardArrivals::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void SoundCardArrivals::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void SoundCardArrivals::announce (const juce::String& card)
{
    // A listener may let go of itself while it hears: each is looked up again.
    const auto copy = listeners;
    for (auto* listener : copy)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->soundCardArrived (card);
}

void SoundCardArrivals::handleAsyncUpdate()
{
    juce::StringArray cards;
    {
        const juce::ScopedLock scoped (arrivedLock);
        cards.swapWith (arrived);
    }
    for (const auto& card : cards)
        announce (card);
}

#if TANDRO_HAVE_UDEV
struct SoundCardMonitor
{
    static void arrived (SoundCardArrivals& source, udev_device* device)
    {
        if (! SoundCardArrivals::isCardArrival (udev_device_get_action (device), udev_device_get_subsystem (device),
                                                udev_device_get_sysname (device)))
            return;
        {
            const juce::ScopedLock scoped (source.arrivedLock);
            source.arrived.add (juce::String (juce::CharPointer_UTF8 (udev_device_get_sysname (device))).substring (0, 32));
        }
        source.triggerAsyncUpdate();
    }
};
#endif

void SoundCardArrivals::run()
{
   #if TANDRO_HAVE_UDEV
    auto* context = udev_new();
    auto* monitor = context != nullptr ? udev_monitor_new_from_netlink (context, "udev") : nullptr;
    if (monitor == nullptr || udev_monitor_filter_add_match_subsystem_devtype (monitor, "sound", nullptr) < 0
        || udev_monitor_enable_receiving (monitor) < 0)
    {
        juce::Logger::writeToLog ("Sound cards plugged in later are not noticed: the device manager's monitor does not open");
        if (monitor != nullptr)
            udev_monitor_unref (monitor);
        if (context != nullptr)
            udev_unref (context);
        return;
    }
    watching = true;

    while (! threadShouldExit())
    {
        pollfd fds[2] {};
        fds[0].fd = udev_monitor_get_fd (monitor);
        fds[0].events = POLLIN;
        fds[1].fd = wake.fd();
        fds[1].events = POLLIN;
        if (::poll (fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        if (auto* device = udev_monitor_receive_device (monitor))
        {
            SoundCardMonitor::arrived (*this, device);
            udev_device_unref (device);
        }
    }

    watching = false;
    udev_monitor_unref (monitor);
    udev_unref (context);
   #endif
}
} // namespace druvo
