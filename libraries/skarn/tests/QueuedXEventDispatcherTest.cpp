// Events that Xlib read into its own queue while it waited for an answer
// (the tooltip's pointer query, a window-property read) reach the windows
// without the next event from the server. The test sends its window a
// "mapped" notice, as the server does when the window comes up, and then
// waits for an answer from the server, which reads the notice into Xlib's
// queue and leaves the socket empty: the framework's loop alone would not see
// it until some other event came.

// GoogleTest before the X headers, whose macros (None) it would not survive.
#include <gtest/gtest.h>

// The framework's X declarations; this unit is compiled on its own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <skarn/skarn_QueuedXEventDispatcher.h>
#include <TestSupport.h>

namespace
{
/** Counts the "mapped" notices it gets: each brings it to the front. */
struct MapCountingWindow final : juce::TopLevelWindow
{
    MapCountingWindow() : juce::TopLevelWindow ("queued events", true) { setBounds (10, 10, 200, 100); }
    void broughtToFront() override { ++mapNotices; }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); } // an opaque window paints all of itself
    int mapNotices = 0;
};

/** Sends the window a "mapped" notice, then waits for the server's answer to
    a round trip; answers whether the notice now waits in Xlib's queue. */
bool sendMapNoticeIntoXlibQueue (juce::Component& window)
{
    auto* x = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = x != nullptr ? x->getDisplay() : nullptr;
    auto* peer = window.getPeer();
    if (display == nullptr || peer == nullptr)
        return false;
    auto& symbols = *juce::X11Symbols::getInstance();
    XEvent event {};
    event.xmap.type = MapNotify;
    event.xmap.display = display;
    event.xmap.event = event.xmap.window = (::Window) peer->getNativeHandle();
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    symbols.xSendEvent (display, event.xmap.window, False, NoEventMask, &event);
    symbols.xSync (display, False);
    return symbols.xEventsQueued (display, QueuedAlready) > 0;
}
}

TEST (QueuedXEventDispatcher, DispatchesEventsThatWaitInXlibsQueue)
{
    MapCountingWindow window;
    window.setVisible (true);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    // Whatever the start left in the queue is handled first.
    skarn::QueuedXEventDispatcher dispatcher (1);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([] { return skarn::QueuedXEventDispatcher::getNumQueuedEvents() == 0; }));

    const int before = window.mapNotices;
    ASSERT_TRUE (sendMapNoticeIntoXlibQueue (window));
    EXPECT_GT (skarn::QueuedXEventDispatcher::getNumQueuedEvents(), 0);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return window.mapNotices > before; }));
    EXPECT_EQ (window.mapNotices, before + 1);
    // Other events may come meanwhile (the display is shared): they go too.
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([] { return skarn::QueuedXEventDispatcher::getNumQueuedEvents() == 0; }));
}

TEST (QueuedXEventDispatcher, PostsOneDispatchAtATime)
{
    MapCountingWindow window;
    window.setVisible (true);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    // A long interval: only the explicit calls below look at the queue.
    skarn::QueuedXEventDispatcher dispatcher (100000);
    const int before = window.mapNotices;
    ASSERT_TRUE (sendMapNoticeIntoXlibQueue (window));
    EXPECT_TRUE (dispatcher.dispatchQueuedEventsSoon());
    EXPECT_FALSE (dispatcher.dispatchQueuedEventsSoon()) << "a second dispatch was posted before the first ran";
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return window.mapNotices > before; }));
    // Once what waited is handled, none is posted (other events on the
    // shared display may take a dispatch or two more meanwhile).
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! dispatcher.dispatchQueuedEventsSoon(); }))
        << "nothing waits any more";
}
