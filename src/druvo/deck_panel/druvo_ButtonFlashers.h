#pragma once

// The deck panel's flashing and blinking lights: a button lit for one short
// period (match and sync), a button that follows a blinker (cue, loop in, loop
// out), and the cue-display output that blinks in step with the cue button.

#include <skarn/skarn_Blinker.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
class PlayerPanel;

/** Lights its button for one period; a new flash restarts the period. */
class ButtonFlasher : public juce::Timer
{
public:
    ButtonFlasher (juce::Button* button, int periodMs);
    ~ButtonFlasher() override;

    /** Lights the button (without notification) and starts the period; nothing without a button. */
    void flash();

    void setButton (juce::Button* b) noexcept { button = b; }
    juce::Button* getButton() const noexcept { return button; }
    int getPeriod() const noexcept { return periodMs; }

    void timerCallback() override;

private:
    juce::Button* button;
    const int periodMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonFlasher)
};

/** A button whose toggle state follows the blinker it is attached to. */
class BlinkingButton : public skarn::BlinkingElement
{
public:
    explicit BlinkingButton (juce::Button* buttonToUse = nullptr) : button (buttonToUse) {}
    ~BlinkingButton() override;

    void blink (bool on);
    void blinkStateChanged (bool on) override { blink (on); }

    void setButton (juce::Button* b) noexcept { button = b; }
    juce::Button* getButton() const noexcept { return button; }

private:
    juce::Button* button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlinkingButton)
};

/** Publishes the deck's cue-display output (102) with the blinker's state. */
class BlinkingCueControl : public skarn::BlinkingElement
{
public:
    explicit BlinkingCueControl (PlayerPanel* ownerToUse = nullptr) : owner (ownerToUse) {}
    ~BlinkingCueControl() override;

    void blink (bool on);
    void blinkStateChanged (bool on) override { blink (on); }

    void setOwner (PlayerPanel* p) noexcept { owner = p; }

private:
    PlayerPanel* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlinkingCueControl)
};

/** Told by a layout box about one of its objects. */
class BoxListener
{
public:
    virtual ~BoxListener() = default;
    virtual void boxChanged (void* object) = 0;
};
} // namespace druvo
