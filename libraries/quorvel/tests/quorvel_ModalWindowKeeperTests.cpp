// An alert shown before the main window is mapped stays above it and keeps
// the keyboard, also on an X server without a window manager (as under
// xvfb-run, where the windows are stacked in the order they were mapped).

#include <quorvel/quorvel_ModalWindowKeeper.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The tests of where the keyboard goes look at the display's focus, which the
// GUI tests on a shared display move: CTest runs them on a display of their
// own (ModalWindowKeeper.TheKeyboardTestsOnADisplayOfTheirOwn, see the
// library's CMakeLists.txt), where only the test's own windows are.
bool onADisplayOfItsOwn() { return std::getenv ("TANDRO_DISPLAY_OF_ITS_OWN") != nullptr; }
constexpr const char* sharedDisplay = "looks at the keyboard's focus: runs on a display of its own, as "
                                      "ModalWindowKeeper.TheKeyboardTestsOnADisplayOfTheirOwn";

void showMainWindow (juce::DocumentWindow& main)
{
    main.setBounds (0, 0, 640, 400);
    main.setVisible (true);
    ASSERT_TRUE (tandro::test::runPendingMessages());
}

/** The main window shown, then a modal alert above it that the keeper keeps. */
struct AlertOverMain
{
    juce::DocumentWindow main { "main", juce::Colours::black, 0, true };
    std::unique_ptr<quorvel::ModalWindowKeeper> keeper;
    std::unique_ptr<juce::AlertWindow> alert;
};

/** False where a window manager focuses the windows (the keeper then leaves them). */
bool showAlertOverMain (AlertOverMain& scene)
{
    showMainWindow (scene.main);
    scene.keeper = std::make_unique<quorvel::ModalWindowKeeper>();
    if (scene.keeper->hasWindowManager())
        return false;
    scene.alert = std::make_unique<juce::AlertWindow> ("Files Not Added", "1 file was not added.", juce::MessageBoxIconType::WarningIcon);
    scene.alert->addButton ("OK", 1);
    scene.alert->enterModalState (true);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_TRUE (scene.keeper->keepModalWindowInFront());
    return true;
}
} // namespace

TEST (ModalWindowKeeper, AnAlertStaysAboveAWindowMappedAfterItAndTakesTheKeyboard)
{
    if (! onADisplayOfItsOwn())
        GTEST_SKIP() << sharedDisplay;
    juce::AlertWindow alert ("No device", "Couldn't open an output device!", juce::MessageBoxIconType::WarningIcon);
    alert.addButton ("OK", 1);
    alert.enterModalState (true);
    ASSERT_TRUE (tandro::test::runPendingMessages());

    // The main window comes up afterwards, over the alert.
    juce::DocumentWindow main ("main", juce::Colours::black, 0, true);
    showMainWindow (main);
    quorvel::ModalWindowKeeper keeper;
    if (keeper.hasWindowManager())
        GTEST_SKIP() << "a window manager stacks the windows here";
    // Until the keeper acts, the main window covers the alert.
    EXPECT_FALSE (keeper.isAboveTheOtherWindows (alert));

    // The keyboard goes to the alert, never to the main window.
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return keeper.isAboveTheOtherWindows (alert) && keeper.hasInputFocus (alert); }));
    EXPECT_FALSE (keeper.hasInputFocus (main));
    EXPECT_TRUE (alert.isCurrentlyModal());

    // Gone: nothing more is kept.
    alert.exitModalState (1);
    alert.setVisible (false);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_FALSE (keeper.keepModalWindowInFront());
}

TEST (ModalWindowKeeper, TheAlertsWindowIsKeptAsItIsSoThatAClickOnItStays)
{
    // A DJ's click lands on the window shown; a window made anew in its
    // place (as making it always on top does on Linux) would lose it.
    juce::DocumentWindow main ("main", juce::Colours::black, 0, true);
    showMainWindow (main);
    juce::AlertWindow alert ("Analyze", "Are you sure you want to launch the analysis ?", juce::MessageBoxIconType::QuestionIcon);
    alert.addButton ("OK", 1);
    alert.enterModalState (true);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    auto* peer = alert.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto handle = peer->getNativeHandle();

    quorvel::ModalWindowKeeper keeper;
    EXPECT_TRUE (keeper.keepModalWindowInFront());
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_TRUE (keeper.keepModalWindowInFront());
    ASSERT_EQ (alert.getPeer(), peer) << "the alert's window was made anew";
    EXPECT_EQ (alert.getPeer()->getNativeHandle(), handle);
    if (! keeper.hasWindowManager())
    {
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return keeper.isAboveTheOtherWindows (alert); }));
    }
    alert.exitModalState (1);
}

TEST (ModalWindowKeeper, TheKeyboardGoesBackToTheMainWindowWhenTheAlertHasGone)
{
    if (! onADisplayOfItsOwn())
        GTEST_SKIP() << sharedDisplay;
    AlertOverMain scene;
    if (! showAlertOverMain (scene))
        GTEST_SKIP() << "a window manager focuses the windows here";
    auto& [main, keeperOwner, alert] = scene;
    auto& keeper = *keeperOwner;
    // The keyboard goes to the alert.
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return keeper.hasInputFocus (*alert); }));
    EXPECT_FALSE (keeper.hasInputFocus (main));

    // Closed: the X server leaves the keyboard with the root window, where a
    // click on the main window only focuses it and keys are lost; the keeper
    // gives it back to the main window.
    alert->exitModalState (1);
    alert.reset();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return keeper.hasInputFocus (main); }));
    EXPECT_FALSE (keeper.isKeyboardWithNoWindow());
}

TEST (ModalWindowKeeper, AModalPartOfAWindowLeavesThatWindowAndWhatItShowsAsTheyWere)
{
    // A genre box being typed into, inside a panel that takes the clicks
    // around it while it edits: the main window must not be made anew, which
    // would delete the box's text field under the DJ's typing.
    juce::DocumentWindow main ("main", juce::Colours::black, 0, true);
    juce::Component panel;
    juce::ComboBox genre;
    genre.setEditableText (true);
    panel.addAndMakeVisible (genre);
    panel.setSize (300, 100);
    genre.setBounds (10, 10, 200, 24);
    main.setContentNonOwned (&panel, true);
    showMainWindow (main);
    auto* field = genre.getChildComponent (0);
    ASSERT_NE (field, nullptr);
    const juce::Component::SafePointer<juce::Component> fieldAlive (field);
    auto* peer = main.getPeer();

    quorvel::ModalWindowKeeper keeper;
    panel.enterModalState (false);
    EXPECT_TRUE (keeper.keepModalWindowInFront()) << "its window is kept in front";
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (main.getPeer(), peer) << "the window is not made anew";
    EXPECT_FALSE (main.isAlwaysOnTop());
    EXPECT_NE (fieldAlive.getComponent(), nullptr) << "the box keeps its text field";
    EXPECT_TRUE (panel.isCurrentlyModal());

    // An alert over it is still kept in front.
    juce::AlertWindow alert ("Files Not Added", "1 file was not added.", juce::MessageBoxIconType::WarningIcon);
    alert.addButton ("OK", 1);
    alert.enterModalState (true);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_TRUE (keeper.keepModalWindowInFront());
    EXPECT_EQ (main.getPeer(), peer);
    alert.exitModalState (1);
    panel.exitModalState (0);
}

// Xlib's macros (KeyPress, Success, ...) would clash with the framework's
// names: included after them, in a file kept out of the unity batches.
#include <X11/Xlib.h>

namespace
{
/** What became of the keyboard after another program's window held it past
    the keeper's 20 looks and closed. */
enum class AfterTheOtherWindow
{
    mainHasIt,
    withNoWindow,
    disturbed, ///< a test beside this one on the display moved the keyboard meanwhile
};

AfterTheOtherWindow holdTheKeyboardElsewhereThenClose()
{
    AlertOverMain scene;
    if (! showAlertOverMain (scene))
        return AfterTheOtherWindow::mainHasIt;
    auto& keeper = *scene.keeper;

    // Another program, on a connection of its own, maps a window and takes
    // the keyboard while the alert closes, and keeps it for longer than the
    // keeper's 20 looks (2 s) after a modal window.
    Display* other = XOpenDisplay (nullptr);
    if (other == nullptr)
    {
        ADD_FAILURE() << "no second connection to the display";
        return AfterTheOtherWindow::withNoWindow;
    }
    const auto window = XCreateSimpleWindow (other, DefaultRootWindow (other), 700, 0, 100, 100, 0, 0, 0);
    XMapRaised (other, window);
    XSync (other, False);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (other, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }));
    XSetInputFocus (other, window, RevertToParent, CurrentTime);
    XSync (other, False);
    scene.alert->exitModalState (1);
    scene.alert.reset();
    // Held, never taken back: a test beside this one on the display that
    // takes the keyboard or leaves it with no window meanwhile makes the
    // attempt tell nothing.
    bool disturbed = false;
    const auto until = juce::Time::getMillisecondCounter() + 3000;
    while (juce::Time::getMillisecondCounter() < until && ! disturbed)
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus (other, &focus, &revert);
        disturbed = focus != window;
        tandro::test::runMessageLoopFor (50);
    }

    // Closed: the X server leaves the keyboard with the root window, and the
    // main window takes it.
    XDestroyWindow (other, window);
    XSync (other, False);
    XCloseDisplay (other);
    if (disturbed)
        return AfterTheOtherWindow::disturbed;
    if (tandro::test::runMessageLoopUntil ([&] { return keeper.hasInputFocus (scene.main); }))
        return AfterTheOtherWindow::mainHasIt;
    return keeper.isKeyboardWithNoWindow() ? AfterTheOtherWindow::withNoWindow : AfterTheOtherWindow::disturbed;
}
} // namespace

TEST (ModalWindowKeeper, AnotherProgramsWindowKeepsTheKeyboardAndWhenItClosesTheMainWindowTakesIt)
{
    if (! onADisplayOfItsOwn())
        GTEST_SKIP() << sharedDisplay;
    if (quorvel::ModalWindowKeeper().hasWindowManager())
        GTEST_SKIP() << "a window manager focuses the windows here";
    // On its own display nothing else moves the keyboard; an attempt that
    // something did disturb all the same (a run on a shared display) is tried
    // again. The keyboard left with no window after an undisturbed hold is the
    // keeper's fault.
    auto outcome = AfterTheOtherWindow::disturbed;
    for (int attempt = 0; attempt < 5 && outcome == AfterTheOtherWindow::disturbed; ++attempt)
        outcome = holdTheKeyboardElsewhereThenClose();
    if (outcome == AfterTheOtherWindow::disturbed)
        GTEST_SKIP() << "tests beside this one moved the keyboard in each of five attempts";
    EXPECT_NE (outcome, AfterTheOtherWindow::withNoWindow) << "the keyboard stayed with no window";
    EXPECT_EQ (outcome, AfterTheOtherWindow::mainHasIt);
}
