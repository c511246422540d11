#pragma once

// Keeps the window of the topmost modal component (an alert such as
// "Couldn't open an output device!", a question, a progress window, a file
// chooser) above the program's other windows and gives it the keyboard,
// without making the window anew (a click on it would be lost). A window
// manager does that from the window's "above" state, which the keeper asks
// for; where none
// runs (a bare X server), the keeper restacks and focuses the window itself,
// and once the modal window has gone it gives the keyboard back to the
// program's topmost window (the X server would leave it with the root
// window, so that the next click on the main window only focuses it and
// keys go nowhere). Another program's window that has the keyboard keeps it:
// the keeper waits until it leaves the keyboard with no window. Message
// thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvel
{
class ModalWindowKeeper : private juce::Timer
{
public:
    /** Looks at the modal components every 100 ms from now on. */
    ModalWindowKeeper();
    ~ModalWindowKeeper() override;

    /** Brings the topmost modal component's window to the front and gives it
        the keyboard when it needs it; false when no modal component is shown. */
    bool keepModalWindowInFront();

    /** Whether the component's window is stacked above every other window of
        the program (always true where windows are not stacked by the X
        server alone). */
    bool isAboveTheOtherWindows (juce::Component& window) const;
    /** Whether the component's window has the X server's keyboard focus
        (always true where the keeper cannot tell). */
    bool hasInputFocus (juce::Component& window) const;
    /** Whether no window has the X server's keyboard focus (it is with the
        root window or none; false where the keeper cannot tell). */
    bool isKeyboardWithNoWindow() const;
    /** Whether a window manager runs (it then stacks and focuses the windows). */
    bool hasWindowManager() const noexcept { return windowManager; }

private:
    void timerCallback() override { keepModalWindowInFront(); }
    /** Where a window manager runs, asks it to keep the window above the
        others (its state "above"); the window is not made anew. */
    void askWindowManagerToKeepAbove (juce::Component& window) const;
    enum class KeyboardBack
    {
        settled,            ///< given, or a showing window of the program's has it
        later,              ///< none of the program's windows shows to take it
        withAnotherProgram, ///< left there; looked at again while it stays
    };
    /** Gives the keyboard to the program's topmost window when it is with no
        window or with one of the program's hidden ones. */
    KeyboardBack giveKeyboardBack();
    /** How many looks (2 s) the keyboard is watched for after a modal window
        has gone while none of the program's windows shows to take it. While
        another program's window has it, the looks go on uncounted: when that
        window closes, the X server leaves the keyboard with no window, and
        the program takes it then. */
    static constexpr int giveBackTries = 20;

    juce::Component::SafePointer<juce::Component> kept;
    /** Looks left to give the keyboard back after a kept modal window. */
    int keyboardToGiveBack = 0;
    void* display = nullptr;
    bool windowManager = true;
};
} // namespace quorvel
