// The X headers of the framework are needed here, and only here: this file
// is compiled on its own, outside the precompiled header and the unity batches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <skarn/skarn_QueuedXEventDispatcher.h>

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

#include <atomic>

namespace skarn
{
struct QueuedXEventDispatcher::Pending
{
    std::atomic<bool> posted { false };
};

namespace
{
#if JUCE_LINUX || JUCE_BSD
::Display* xDisplayIfOpen()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
#endif
}

QueuedXEventDispatcher::QueuedXEventDispatcher (int intervalMs) : pending (std::make_shared<Pending>())
{
#if JUCE_LINUX || JUCE_BSD
    startTimer (juce::jmax (1, intervalMs));
#else
    juce::ignoreUnused (intervalMs);
#endif
}

QueuedXEventDispatcher::~QueuedXEventDispatcher() { stopTimer(); }

int QueuedXEventDispatcher::getNumQueuedEvents()
{
#if JUCE_LINUX || JUCE_BSD
    if (auto* display = xDisplayIfOpen())
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
    }
#endif
    return 0;
}

bool QueuedXEventDispatcher::dispatchQueuedEventsSoon()
{
#if JUCE_LINUX || JUCE_BSD
    if (pending->posted.load() || getNumQueuedEvents() <= 0)
        return false;

    pending->posted = true;
    // Dispatched as a posted message, not from this timer: an event may start
    // a modal loop (a drop that imports under a progress window), and a timer
    // that does not return holds back every other timer.
    juce::MessageManager::callAsync ([weakPending = std::weak_ptr<Pending> (pending)]
    {
        auto stillPending = weakPending.lock();
        if (stillPending == nullptr)
            return;
        stillPending->posted = false;
        if (auto* display = xDisplayIfOpen())
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
    });
    return true;
#else
    return false;
#endif
}

void QueuedXEventDispatcher::timerCallback() { dispatchQueuedEventsSoon(); }
}
