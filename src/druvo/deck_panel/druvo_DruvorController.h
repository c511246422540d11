#pragma once

// The loop, locator, sync, match, reverse and seek buttons of one deck panel
// turned into deck actions. The controller keeps the auto-loop size display in
// step with the deck's loops: a loop made elsewhere (a controller, the
// waveform) selects the matching size when it has one. The panel's loop and
// locator controls reach the deck through the same operations as the mouse.

#include <druvo/deck_panel/druvo_LocatorButton.h>
#include <druvo/deck/druvo_PlayerListener.h>
#include <druvo/deck_panel/druvo_TriggerButtonManager.h>

#include <control/control_ControlValue.h>

#include <array>
#include <functional>

namespace druvo
{
class AutoLoopDisplay;
class Player;

/** The deck control a loop flag refreshes: ReloopOnOff (11) for true,
    LoopOutAdjustOnOffInput (13) for false. */
int loopControlId (bool flag) noexcept;

class DruvorController : public juce::Button::Listener,
                         public TriggerButtonListener,
                         public PlayerListener,
                         public LocatorButtonActionCallback
{
public:
    /** The button slots. */
    enum Slot
    {
        reverseSlot = 0, syncSlot = 1, matchSlot = 2, firstLocatorSlot = 4, firstClearSlot = 12,
        loopInSlot = 20, loopOutSlot = 21, loopOnOffSlot = 22, seekForwardSlot = 23, seekBackwardSlot = 24,
        decrementSlot = 25, incrementSlot = 26, displaySlot = 27, numSlots = 28
    };
    static constexpr int numLoopSizes = 13, lastPowerOfTwo = 10, defaultLoopSize = 7;

    /** Publishes one of the deck's states (the deck panel's own publishing);
        without one the state goes to the deck's own address. */
    using Publisher = std::function<void (juce::uint8 controlId, const control::ControlValue& value)>;

    explicit DruvorController (Player& deck, Publisher publisher = {});
    ~DruvorController() override;

    /** The text and length in beats of size index 0 to 12 ("1/32" ... "32", "1/3", "3/4"). */
    static juce::String getLoopSizeText (int index);
    static double getLoopSizeBeats (int index) noexcept;

    // Button installation
    void setButton (juce::Button* button, int index);
    void setTriggerButton (juce::Button* button, int index);
    void setLocatorButton (juce::Button* button, int index);
    /** Detaches every button (before the panel deletes them). */
    void releaseButtons();
    juce::Button* getButton (int index) const noexcept;

    // Loops: each answers false and changes nothing without a media source.
    bool loopIn();
    bool loopOut();
    bool halveLoop();
    bool doubleLoop();
    bool setLoopOnOff (bool on);
    bool reloop (bool on);
    /** False when it is the shown size already (or outside 0 to 12). */
    bool selectLoopSize (int index);
    bool previousLoopSize (bool powersOnly);
    bool nextLoopSize (bool powersOnly);
    /** Clicks the size display with the given apply flag. */
    bool triggerLoopSizeButton (bool apply);
    /** The index of the shown size; -1 when the display shows another text.
        Without a display the controller keeps the size it last showed. */
    int getLoopSize() const;
    void resetLoopSize();
    void sendLoopSize();
    /** Selects the size of the deck's active loop; false when none matches. */
    bool detectLoopSize();
    bool isLoopActive() const noexcept { return loopActive; }

    // Locators (index 0 to 7)
    void pressLocator (juce::Button* button, bool down);
    /** The same by locator index, for a panel without buttons. */
    void pressLocatorAt (int index, bool down);
    void pressLocatorPendingAt (int index, bool down, bool pending);
    void releaseLocatorAt (int index, bool fromController);
    void pressLocatorPending (juce::Button* button, bool down, bool pending);
    void releaseLocator (juce::Button* button, bool fromController);
    void clearLocator (int index);
    /** Locator index latched, or any with -1. */
    bool isLocatorLatched (int index) const noexcept;
    void clearLatchedLocators();
    bool isLocatorHeld (int index) const noexcept { return index >= 0 && index < 8 && held[(size_t) index]; }

    // TriggerButtonListener
    void pressed (juce::Button* button) override;
    void released (juce::Button* button) override;
    // juce::Button::Listener
    void buttonClicked (juce::Button* button) override;

    // PlayerListener: only the active loop matters.
    void trackChanged (Player*) override {}
    void positionChanged (Player*, double) override {}
    void directionChanged (Player*, bool) override {}
    void playbackStateChanged (Player*, int, bool) override {}
    void pitchChanged (Player*, double, double, bool) override {}
    void pitchModeChanged (Player*, int) override {}
    void vinylModeChanged (Player*, int) override {}
    void loopEngaged (Player*) override {}
    void loopDisengaged (Player*) override {}
    void activeLoopChanged (Player*, LoopRange) override;
    void tempoChanged (Player*, double) override {}

    // LocatorButtonActionCallback
    void locatorDropped (int targetIndex, int sourceIndex) override;
    void locatorLabelEdited (int index, const juce::String& label) override;

    TriggerButtonManager& getTriggerButtonManager() noexcept { return triggers; }

private:
    AutoLoopDisplay* display() const noexcept;
    int locatorIndexOf (juce::Button* button) const noexcept;
    int limitFor (int index) const noexcept;
    void showLoopSize (int index, bool active);
    void applyLoopSize (int index, bool enable, bool keep);
    void afterLoopAction();
    /** Runs a loop action when the deck has media and an active loop, then
        what follows every loop action; else unlights loop on/off (false). */
    bool runOnActiveLoop (const std::function<void()>& action);
    /** Runs a loop action when the deck has media and plays inside its loop,
        then what follows every loop action; else false. */
    bool runInsideLoop (const std::function<void()>& action);
    bool setLoopPoint (bool in);
    void light (int slot, bool on);
    void publish (juce::uint8 controlId, const control::ControlValue& value);
    void sendSyncCommand (bool sync);

    bool applyFlag = true;
    Player& deck;
    Publisher publisher;
    TriggerButtonManager triggers;
    std::array<juce::Button*, numSlots> buttons {};
    std::array<bool, 8> latched {};
    std::array<bool, 8> held {};
    bool loopActive = false;
    std::array<bool, 8> pendingClear {};
    // The size shown, kept for a panel without a size display.
    int shownSize = defaultLoopSize;
    juce::uint8 instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DruvorController)
};
} // namespace druvo
