#pragma once

// Helpers for tests of widgets in real windows (run under Xvfb): a window on
// the desktop holding the component under test, mouse, wheel and key input
// sent through the window's peer (so hit tests and the framework's mouse
// handling take part), painting into an image, and snapshots saved as
// snapshots/<test>.png in the build folder for a person to look at.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace tandro::test
{
/** A borderless window on the desktop whose content is the given component
    (not owned), sized to it and shown. */
class TestWindow
{
public:
    explicit TestWindow (juce::Component& content, juce::Colour background = juce::Colours::black);
    ~TestWindow();

    juce::Component& getHolder() noexcept { return holder; }
    juce::ComponentPeer& getPeer() const;

private:
    juce::Component holder;
    JUCE_DECLARE_NON_COPYABLE (TestWindow)
};

/** Gives the component the keyboard focus and runs the message loop until it
    holds it. The tests share one display, where another program's window may
    hold the X focus: the framework then gives the focus to nobody, so the
    window's focus is asked for again until the component has it. */
bool giveKeyboardFocus (juce::Component& component, int timeoutMs = 5000);

/** Gives `from` the keyboard focus and presses the key there, as often as it
    takes for the focus to reach `to`: another program's window may take the X
    focus between the two, and the press then moves the focus to nobody. Fails
    at once when `from` does not take the key, and after the time-out when the
    focus never reaches `to`, saying where it is. */
::testing::AssertionResult pressMovesFocus (juce::Component& from, const juce::KeyPress& key, juce::Component& to,
                                            int timeoutMs = 5000);

/** While one exists, this process owns the display's pointer. Test programs
    running in parallel share one display and its one pointer, and the
    framework reads the pointer's real position for hover checks: a test that
    moves the pointer and then checks what is under it must not have another
    program move it in between. Held through a file lock named after the
    display, so it is let go however the process ends; nested holders in one
    process share it. */
class PointerLock
{
public:
    PointerLock();
    ~PointerLock();

private:
    JUCE_DECLARE_NON_COPYABLE (PointerLock)
};

/** Mouse and key input through the peer of the window that shows a component.
    Positions are in the component's own coordinates. Holds the pointer
    (PointerLock) while it exists. */
class PeerInput
{
public:
    explicit PeerInput (juce::Component& target);

    void move (juce::Point<int> position);
    void press (juce::Point<int> position, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void release (juce::Point<int> position);
    /** Move there, press and release. */
    void click (juce::Point<int> position, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 8);
    void wheel (juce::Point<int> position, float deltaY, float deltaX = 0.0f);
    bool key (const juce::KeyPress& key);
    /** Moves the mouse off the window. */
    void leave();

private:
    juce::Point<float> toPeer (juce::Point<int> position) const;
    void send (juce::Point<int> position, juce::ModifierKeys mods);

    PointerLock pointer;
    juce::Component& target;
    juce::int64 time;
};

/** The component painted (with its children) into a new ARGB image of its size. */
juce::Image paintToImage (juce::Component& component);

/** How many pixels of the image are exactly this colour. */
int countPixelsOf (const juce::Image& image, juce::Colour colour);

/** The build folder's snapshots/ folder. */
juce::File snapshotFolder();

/** Saves the component as snapshots/<test>[-suffix].png, <test> being the
    running test's "Suite.Name". Returns the file written. */
juce::File saveSnapshot (juce::Component& component, const juce::String& suffix = {});

/** Saves an image the same way. */
juce::File saveSnapshot (const juce::Image& image, const juce::String& suffix = {});

/** While it exists, the framework takes the test program for one made by its
    start-up macro, whose application object a test may then make (the
    framework asserts on an application object in any other program). At most
    one at a time; the test still makes one application object at a time. */
class ScopedStandaloneProgram
{
public:
    ScopedStandaloneProgram() : previous (juce::JUCEApplicationBase::createInstance)
    {
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    }
    ~ScopedStandaloneProgram() { juce::JUCEApplicationBase::createInstance = previous; }

private:
    juce::JUCEApplicationBase::CreateInstanceFunction previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedStandaloneProgram)
};
}
