// The native child window over a component: it is made in the top-level
// window's peer, follows the component's moves, hides with its parent, is
// never shown at zero size, moves only while a renderer's lock is set and the
// lock allows it, and takes no events of its own; without a window the
// component is an opaque grey block.

// GoogleTest before the X headers, whose macros (None) it would not survive.
#include <gtest/gtest.h>

// The framework's X declarations; this unit is compiled on its own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <skarn/skarn_HeavyWeightWindowComponent.h>
#include <GuiTestSupport.h>

#include <atomic>
#include <thread>

namespace
{
struct TestLock final : public skarn::RenderLock
{
    bool mayMoveWindow() override { ++questions; return allowMoves.load(); }
    std::atomic<bool> allowMoves { true };
    std::atomic<int> questions { 0 };
};

struct XState
{
    bool exists = false, viewable = false;
    juce::Rectangle<int> bounds;
    ::Window parent = 0;
    long eventMask = -1;
};

/** What the X server says of the window (after every request reached it). */
XState xStateOf (juce::pointer_sized_int handle)
{
    XState s;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    x->xSync (display, False);
    ::XWindowAttributes attributes {};
    if (handle == 0 || x->xGetWindowAttributes (display, (::Window) handle, &attributes) == 0)
        return s;
    s.exists = true;
    s.viewable = attributes.map_state == IsViewable;
    s.bounds = { attributes.x, attributes.y, attributes.width, attributes.height };
    s.eventMask = attributes.your_event_mask;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (x->xQueryTree (display, (::Window) handle, &root, &parent, &children, &count) != 0)
        s.parent = parent;
    if (children != nullptr)
        x->xFree (children);
    return s;
}

/** A top-level window with a panel holding the component. */
struct HeavyWeightWindow : public ::testing::Test
{
    void SetUp() override
    {
        top.setBounds (40, 40, 400, 300);
        top.addAndMakeVisible (panel);
        panel.setBounds (20, 30, 300, 200);
        panel.addAndMakeVisible (native);
        native.setBounds (10, 15, 160, 90);
        top.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        top.setVisible (true);
    }

    void TearDown() override { native.setLock (nullptr); }

    juce::Component top, panel;
    skarn::HeavyWeightWindowComponent native;
    TestLock lock;
};

TEST_F (HeavyWeightWindow, TheWindowIsMadeInThePeerOverTheComponentAndTakesNoEvents)
{
    EXPECT_EQ (native.getNativeHandle(), 0);
    native.setLock (&lock);
    ASSERT_TRUE (native.createWindowLocked());
    ASSERT_NE (native.getNativeHandle(), 0);
    EXPECT_EQ (lock.changed, 1);

    const auto s = xStateOf (native.getNativeHandle());
    ASSERT_TRUE (s.exists);
    EXPECT_EQ (s.parent, (::Window) (juce::pointer_sized_uint) top.getPeer()->getNativeHandle());
    EXPECT_TRUE (s.viewable);
    EXPECT_EQ (s.bounds, juce::Rectangle<int> (30, 45, 160, 90));
    EXPECT_EQ (s.eventMask, 0) << "presses must go on to the peer";

    // Made again: a new window, the old one gone.
    const auto first = native.getNativeHandle();
    lock.changed = 0;
    ASSERT_TRUE (native.createWindowLocked());
    EXPECT_EQ (lock.changed, 1);
    EXPECT_FALSE (xStateOf (first).exists && native.getNativeHandle() != first);
    EXPECT_TRUE (xStateOf (native.getNativeHandle()).viewable);
}

TEST_F (HeavyWeightWindow, TheWindowFollowsTheComponentsMovesAndItsParentsToo)
{
    native.setLock (&lock);
    ASSERT_TRUE (native.createWindowLocked());
    lock.changed = 0;
    native.setBounds (50, 60, 120, 70);
    EXPECT_EQ (xStateOf (native.getNativeHandle()).bounds, juce::Rectangle<int> (70, 90, 120, 70));
    EXPECT_EQ (lock.changed, 1);
    panel.setTopLeftPosition (5, 5);
    EXPECT_EQ (xStateOf (native.getNativeHandle()).bounds, juce::Rectangle<int> (55, 65, 120, 70));
}

TEST_F (HeavyWeightWindow, TheWindowHidesWithItsParentAndComesBackMarkedChanged)
{
    native.setLock (&lock);
    ASSERT_TRUE (native.createWindowLocked());
    panel.setVisible (false);
    EXPECT_FALSE (xStateOf (native.getNativeHandle()).viewable);
    EXPECT_FALSE (native.isNativeWindowShown());
    lock.changed = 0;
    panel.setVisible (true);
    EXPECT_TRUE (xStateOf (native.getNativeHandle()).viewable);
    EXPECT_EQ (lock.changed, 1);
    native.setVisible (false);
    EXPECT_FALSE (xStateOf (native.getNativeHandle()).viewable);
}

TEST_F (HeavyWeightWindow, AComponentOfZeroSizeKeepsItsWindowUnshownAndUnmoved)
{
    native.setSize (0, 0);
    native.setLock (&lock);
    ASSERT_TRUE (native.createWindowLocked());
    auto s = xStateOf (native.getNativeHandle());
    EXPECT_FALSE (s.viewable);
    EXPECT_EQ (s.bounds, juce::Rectangle<int> (0, 0, 1, 1));
    native.setBounds (10, 10, 0, 50);
    s = xStateOf (native.getNativeHandle());
    EXPECT_FALSE (s.viewable);
    EXPECT_EQ (s.bounds, juce::Rectangle<int> (0, 0, 1, 1));
    // Given a size, it shows where the component is.
    native.setBounds (10, 10, 40, 50);
    s = xStateOf (native.getNativeHandle());
    EXPECT_TRUE (s.viewable);
    EXPECT_EQ (s.bounds, juce::Rectangle<int> (30, 40, 40, 50));
}

TEST_F (HeavyWeightWindow, WithoutALockOrWhenTheLockSaysNoTheWindowStays)
{
    native.setLock (&lock);
    ASSERT_TRUE (native.createWindowLocked());
    native.setLock (nullptr);
    native.setBounds (100, 100, 60, 40);
    EXPECT_EQ (xStateOf (native.getNativeHandle()).bounds, juce::Rectangle<int> (30, 45, 160, 90));

    // The paint asks the lock first; a move notice does not.
    native.setLock (&lock);
    lock.allowMoves = false;
    lock.changed = 0;
    native.updateWindowBounds (true);
    EXPECT_EQ (xStateOf (native.getNativeHandle()).bounds, juce::Rectangle<int> (30, 45, 160, 90));
    EXPECT_EQ (lock.changed, 0);
    EXPECT_GT (lock.questions.load(), 0);
    native.updateWindowBounds (false);
    EXPECT_EQ (xStateOf (native.getNativeHandle()).bounds, juce::Rectangle<int> (120, 130, 60, 40));
    EXPECT_EQ (lock.changed, 1);
}

TEST_F (HeavyWeightWindow, TheMinimisedByteFollowsTheTopLevelWindow)
{
    native.setLock (&lock);
    native.minimisationStateChanged (true);
    EXPECT_EQ (lock.minimised, 1);
    native.minimisationStateChanged (false);
    EXPECT_EQ (lock.minimised, 0);
    native.setLock (nullptr);
    native.minimisationStateChanged (true);
    EXPECT_EQ (lock.minimised, 0);
}

TEST_F (HeavyWeightWindow, AWindowGoneWithItsPeerIsForgotten)
{
    native.setLock (&lock);
    ASSERT_TRUE (native.createWindowLocked());
    top.removeFromDesktop();
    EXPECT_EQ (native.getNativeHandle(), 0);
    EXPECT_FALSE (native.createWindowLocked()) << "no peer, no window";
}

// The renderer's thread reads and clears the bytes under the lock while the
// component moves, hides and is minimised on the message thread.
TEST_F (HeavyWeightWindow, TheRendererAndTheComponentTakeTurnsThroughTheLock)
{
    native.setLock (&lock);
    ASSERT_TRUE (native.createWindowLocked());
    std::atomic<bool> stop { false };
    std::atomic<int> changesSeen { 0 };
    std::thread renderer ([&]
    {
        while (! stop.load())
        {
            const std::lock_guard<std::mutex> guard (lock.mutex);
            if (lock.changed != 0)
                ++changesSeen;
            lock.changed = 0;
            juce::ignoreUnused (lock.minimised);
        }
    });
    for (int i = 0; i < 200; ++i)
    {
        native.setBounds (10 + i % 50, 15, 160, 90);
        panel.setVisible (i % 7 != 0);
        native.minimisationStateChanged (i % 2 == 0);
        native.updateWindowBounds (true);
    }
    panel.setVisible (true);
    stop = true;
    renderer.join();
    EXPECT_GT (changesSeen.load(), 0);
    const std::lock_guard<std::mutex> guard (lock.mutex);
    EXPECT_EQ (lock.minimised, 0);
}

TEST (HeavyWeightWindowAlone, WithoutAWindowItIsAnOpaqueGreyBlock)
{
    skarn::HeavyWeightWindowComponent native;
    native.setSize (30, 20);
    EXPECT_TRUE (native.isOpaque());
    EXPECT_FALSE (native.createWindowLocked()) << "no peer to make it in";
    const auto image = tandro::test::paintToImage (native);
    EXPECT_EQ (tandro::test::countPixelsOf (image, juce::Colour::fromRGB (128, 128, 128)), 30 * 20);
}
} // namespace
