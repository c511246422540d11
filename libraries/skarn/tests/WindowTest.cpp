#include <skarn/skarn_FullScreenState.h>
#include <skarn/skarn_Window.h>
#include <skarn/skarn_WindowHelpers.h>
#include <TestSupport.h>
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct EmptyMenu final : juce::MenuBarModel
{
    juce::StringArray getMenuBarNames() override { return { "File" }; }
    juce::PopupMenu getMenuForIndex (int, const juce::String&) override { return {}; }
    void menuItemSelected (int, int) override {}
};

struct CountedComponent final : juce::Component
{
    explicit CountedComponent (int& live) : alive (live) { ++alive; }
    ~CountedComponent() override { --alive; }
    int& alive;
};

// A window that is not on the desktop, laid out with a title bar of its own.
struct TestWindow final : skarn::Window
{
    TestWindow() : skarn::Window ("Test", juce::Colours::black, juce::DocumentWindow::allButtons, false)
    {
        setUsingNativeTitleBar (false);
        setSize (800, 600);
    }
    using skarn::Window::activeWindowStatusChanged;
};
}

TEST (WindowOptions, Defaults)
{
    const skarn::WindowOptions o;
    EXPECT_TRUE (o.resizable);
    EXPECT_FALSE (o.startMaximised);
    EXPECT_TRUE (o.nativeTitleBar);
    EXPECT_TRUE (o.titleCentred);
    EXPECT_EQ (o.backgroundColour.getARGB(), 0xff000000u);
    EXPECT_EQ (o.width, 1280);
    EXPECT_EQ (o.height, 720);
    EXPECT_EQ (o.maximumWidth, 2048);
    EXPECT_EQ (o.maximumHeight, 2048);
    EXPECT_EQ (o.defaultPosition, juce::Point<int> (100, 100));
    EXPECT_EQ (o.defaultSize, juce::Point<int> (1280, 720));
}

TEST (Window, SideComponentSizes)
{
    TestWindow window;
    int alive = 0;
    auto* side = new CountedComponent (alive);
    window.setMenuBarSideComponent (side, 0, 0);
    EXPECT_EQ (window.getMenuBarSideComponentWidth(), 100);
    EXPECT_EQ (window.getMenuBarSideComponentHeight(), window.getLookAndFeel().getDefaultMenuBarHeight());
    EXPECT_EQ (side->getWidth(), 100);
    EXPECT_EQ (side->getRight(), window.getWidth() - window.getBorderThickness().getRight());

    // The same component again keeps its size.
    window.setMenuBarSideComponent (side, 300, 50);
    EXPECT_EQ (window.getMenuBarSideComponentWidth(), 100);

    // None removes and deletes it.
    window.setMenuBarSideComponent (nullptr, 0, 0);
    EXPECT_EQ (alive, 0);
    EXPECT_EQ (window.getMenuBarSideComponent(), nullptr);

    auto* another = new CountedComponent (alive);
    window.setMenuBarSideComponent (another, 209, 0);
    EXPECT_EQ (another->getWidth(), 209);
}

TEST (Window, ContentStartsBelowTheTallerOfMenuBarAndSideComponent)
{
    TestWindow window;
    EmptyMenu menu;
    skarn::setWindowMenuBar (window, &menu);
    ASSERT_NE (window.getMenuBarComponent(), nullptr);
    window.setMenuBarSideComponent (new juce::Component(), 120, 40);
    window.setSize (801, 600);

    const int b = window.getBorderThickness().getTop();
    const int t = window.getTitleBarHeight();
    const int menuHeight = window.getMenuBarComponent()->getHeight();
    ASSERT_LT (menuHeight, 40);
    EXPECT_EQ (window.getContentComponentBorder().getTop(), b + 40 + t);
    EXPECT_EQ (window.getMenuBarComponent()->getWidth(), window.getWidth() - 120 - 2 * b);

    // Without the side component the menu bar takes the full width again.
    window.setMenuBarSideComponent (nullptr, 0, 0);
    EXPECT_EQ (window.getContentComponentBorder().getTop(), b + menuHeight + t);
    EXPECT_EQ (window.getMenuBarComponent()->getWidth(), window.getWidth() - 2 * b);

    skarn::clearWindowMenuBar (window);
    EXPECT_EQ (window.getMenuBarComponent(), nullptr);
}

TEST (Window, SideComponentFollowsActivation)
{
    TestWindow window;
    auto* side = new juce::Component();
    window.setMenuBarSideComponent (side, 50, 20);
    window.activeWindowStatusChanged();
    EXPECT_EQ (side->isEnabled(), window.isActiveWindow());
    EXPECT_FALSE (side->isEnabled());   // a window off the desktop is not active
}

namespace
{
struct DesktopWindow final : skarn::Window
{
    DesktopWindow() : skarn::Window ("Full screen test", juce::Colours::black, juce::DocumentWindow::allButtons, true)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, false);
        setBounds (60, 70, 500, 400);
        setVisible (true);
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([this] { return getPeer() != nullptr && isShowing(); }));
    }
};
}

TEST (FullScreenState, OnTwiceOffOnceRestoresTheWindow)
{
    DesktopWindow window;
    skarn::FullScreenState state (window);
    EXPECT_FALSE (state.isFullScreen());
    EXPECT_TRUE (state.setFullScreen (false));   // off while off changes nothing
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (60, 70, 500, 400));

    const auto before = window.getBounds();
    const auto monitor = juce::Desktop::getInstance().getDisplays().getDisplayForRect (before)->totalArea;
    state.setFullScreen (true);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return window.getBounds() == monitor.expanded (1); }));
    state.setFullScreen (true);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_TRUE (state.isFullScreen());
    EXPECT_TRUE (state.isFullScreenOrMaximised());
    EXPECT_FALSE (window.isUsingNativeTitleBar());
    EXPECT_FALSE (window.isResizable());
    EXPECT_EQ (window.getBounds(), monitor.expanded (1));

    state.setFullScreen (false);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return window.getBounds() == before; }));
    EXPECT_FALSE (state.isFullScreen());
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_TRUE (window.isResizable());
    EXPECT_EQ (window.getBounds(), before);
}

TEST (FullScreenState, SavedStateReplacesWhereTheWindowReturns)
{
    DesktopWindow window;
    skarn::FullScreenState state (window);
    state.setFullScreen (true);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return state.isFullScreen(); }));
    state.setSavedState ("30 40 520 410");
    state.setFullScreen (false);
    tandro::test::runMessageLoopUntil ([&] { return window.getBounds() == juce::Rectangle<int> (30, 40, 520, 410); });
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (30, 40, 520, 410));
}

TEST (WindowHelpers, LargestMonitorAndFocus)
{
    int w = 0, h = 0;
    skarn::getLargestMonitorSize (w, h);
    EXPECT_GT (w, 0);
    EXPECT_GT (h, 0);

    juce::Component outer, middle, inner;
    outer.addAndMakeVisible (middle);
    middle.addAndMakeVisible (inner);
    outer.setWantsKeyboardFocus (true);
    middle.setWantsKeyboardFocus (true);
    middle.setEnabled (false);
    outer.setBounds (0, 0, 100, 100);
    middle.setBounds (0, 0, 50, 50);
    inner.setBounds (0, 0, 20, 20);

    skarn::giveFocusToAncestor (inner); // not showing: nobody is asked
    EXPECT_FALSE (outer.hasKeyboardFocus (false));

    outer.addToDesktop (0);
    outer.setVisible (true);
    skarn::giveFocusToAncestor (inner); // middle is disabled: outer takes the focus
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return outer.hasKeyboardFocus (false); }));
    EXPECT_FALSE (middle.hasKeyboardFocus (false));
}

TEST (WindowHelpers, TextEditorPopupHandsTheFocusToTheNearestAncestorThatWantsIt)
{
    EXPECT_FALSE (skarn::showTextEditorPopup (nullptr));

    juce::Component outer, middle, inner;
    juce::TextEditor editor;
    outer.addAndMakeVisible (middle);
    middle.addAndMakeVisible (inner);
    inner.addAndMakeVisible (editor);
    outer.setBounds (0, 0, 100, 100);
    middle.setBounds (0, 0, 50, 50);
    inner.setBounds (0, 0, 40, 40);
    editor.setBounds (0, 0, 30, 20);
    outer.addToDesktop (0);
    outer.setVisible (true);
    ASSERT_TRUE (tandro::test::giveKeyboardFocus (editor));

    // No ancestor wants the focus: the editor keeps it.
    EXPECT_FALSE (skarn::showTextEditorPopup (&editor));
    EXPECT_TRUE (editor.hasKeyboardFocus (false));

    // Of two that want it, the nearer one takes it.
    outer.setWantsKeyboardFocus (true);
    middle.setWantsKeyboardFocus (true);
    EXPECT_TRUE (skarn::showTextEditorPopup (&editor));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return middle.hasKeyboardFocus (false); }));
    EXPECT_FALSE (editor.hasKeyboardFocus (false));
}

namespace
{
// A desktop window whose left half is its own area and whose right half is a
// file-drag target of its own that knows nothing of the flag.
struct DragTestWindow final : skarn::Window
{
    struct Target final : juce::Component, juce::FileDragAndDropTarget
    {
        bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
        void filesDropped (const juce::StringArray& files, int, int) override { dropped = files; }
        juce::StringArray dropped;
    };

    DragTestWindow() : skarn::Window ("Drag", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        content.setSize (400, 200);
        content.addAndMakeVisible (target);
        target.setBounds (200, 0, 200, 200);
        setContentNonOwned (&content, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }
    ~DragTestWindow() override { clearContentComponent(); }

    bool drag (int x, int y)
    {
        info.position = getPeer()->getComponent().getLocalPoint (&content, juce::Point<int> (x, y));
        return getPeer()->handleDragMove (info);
    }

    juce::Component content;
    Target target;
    juce::ComponentPeer::DragInfo info { { "/tmp/a.wav" }, {}, {} };
};
}

TEST (Window, ADesktopFileDragRaisesTheExternalDragFlagUntilItLeavesOrDrops)
{
    DragTestWindow window;
    ASSERT_NE (window.getPeer(), nullptr);
    EXPECT_FALSE (skarn::Window::isExternalDragOver());

    EXPECT_TRUE (window.drag (50, 50));
    EXPECT_TRUE (skarn::Window::isExternalDragOver());
    // Over the inner target the window has left the drag: down once the loop turns.
    EXPECT_TRUE (window.drag (300, 50));
    EXPECT_TRUE (skarn::Window::isExternalDragOver());
    tandro::test::runPendingMessages();
    EXPECT_FALSE (skarn::Window::isExternalDragOver());
    // Back over the window's own area, then off the window.
    EXPECT_TRUE (window.drag (60, 50));
    EXPECT_TRUE (skarn::Window::isExternalDragOver());
    window.getPeer()->handleDragExit (window.info);
    tandro::test::runPendingMessages();
    EXPECT_FALSE (skarn::Window::isExternalDragOver());

    // A drop on the window's own area lowers it, a drop on the inner target reaches that target.
    window.drag (50, 50);
    window.info.position = window.getPeer()->getComponent().getLocalPoint (&window.content, juce::Point<int> (50, 50));
    window.getPeer()->handleDragDrop (window.info);
    tandro::test::runPendingMessages();
    EXPECT_FALSE (skarn::Window::isExternalDragOver());
    window.drag (50, 50);
    window.drag (300, 60);
    window.info.position = window.getPeer()->getComponent().getLocalPoint (&window.content, juce::Point<int> (300, 60));
    window.getPeer()->handleDragDrop (window.info);
    tandro::test::runPendingMessages();
    EXPECT_EQ (window.target.dropped, juce::StringArray ("/tmp/a.wav"));
    EXPECT_FALSE (skarn::Window::isExternalDragOver());
}

TEST (Window, AStaleExternalDragFlagEndsAtTheNextRealMouseMove)
{
    DragTestWindow window;
    skarn::Window::externalDragEntered(); // as after a drop that another target took
    tandro::test::PeerInput (window.content).move ({ 20, 20 });
    EXPECT_FALSE (skarn::Window::isExternalDragOver());
}
