#include <druvo/deck_panel/druvo_ButtonFlashers.h>

#include <druvo/deck_panel/druvo_PlayerPanel.h>
#include <druvo/deck_panel/druvo_PlayerPanelControls.h>

namespace druvo
{
ButtonFlasher::ButtonFlasher (juce::Button* b, int period) : button (b), periodMs (period) {}

ButtonFlasher::~ButtonFlasher()
{
    stopTimer();
}

void ButtonFlasher::flash()
{
    if (button == nullptr)
        return;
    button->setToggleState (true, juce::dontSendNotification);
    startTimer (periodMs);
}

void ButtonFlasher::timerCallback()
{
    stopTimer();
    if (button != nullptr)
        button->setToggleState (false, juce::dontSendNotification);
}

//==============================================================================
BlinkingButton::~BlinkingButton()
{
    detach();
}

void BlinkingButton::blink (bool on)
{
    if (button != nullptr)
        button->setToggleState (on, juce::dontSendNotification);
}

//==============================================================================
BlinkingCueControl::~BlinkingCueControl()
{
    detach();
}

void BlinkingCueControl::blink (bool on)
{
    if (owner != nullptr)
        owner->sendControl (PlayerControlIds::cueDisplayOutput, control::ControlValue::logic (on));
}
} // namespace druvo
