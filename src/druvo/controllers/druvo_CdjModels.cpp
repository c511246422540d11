#include <druvo/controllers/druvo_CDJ2000.h>
#include <druvo/controllers/druvo_CDJ900.h>

namespace druvo
{
using namespace cdjcontrols;
using control::ControlAction;
using control::ControlValue;

//==============================================================================
// CDJ-2000

void CDJ2000HIDSoft::loopIn (bool pressed)
{
    if (pressed)
        performOnDeck (LoopIn, ControlAction (ControlAction::Trigger));
}

void CDJ2000HIDSoft::locatorPrevious (bool pressed)
{
    if (pressed)
        stepToMark (false); // even in a loop: this model has no loop halve here
}

void CDJ2000HIDSoft::locatorNext (bool pressed)
{
    if (pressed)
        stepToMark (true);
}

void CDJ2000HIDSoft::autoLoopButton (int number, bool pressed)
{
    if (number != 0 || ! isBound())
        return;
    if (! pressed)
    {
        stop (Timer::autoLoopHold);
        return;
    }
    if (inLoop())
    {
        stop (Timer::autoLoopHold);
        performOnDeck (LoopHalve, ControlAction (ControlAction::Trigger));
        return;
    }
    performOnDeck (AutoLoopSelectAndTrigger, valued (ControlAction::SetInteger, ControlValue::integer (8)));
    start (Timer::autoLoopHold, 1000);
}

void CDJ2000HIDSoft::needleSearchStrip (bool touched, double position)
{
    // Only a deck that may be broken off seeks; there is no warning light.
    if (touched && isBound() && ! notSafelyBreakable)
        performOnDeck (NeedleSearch, valued (ControlAction::SetNormal, ControlValue::normal (position)));
}

bool CDJ2000HIDSoft::modelTimer (Timer role)
{
    if (role != Timer::autoLoopHold)
        return false;
    stop (Timer::autoLoopHold);
    performOnDeck (AutoLoopSelectAndTriggerFromInPoint, valued (ControlAction::SetInteger, ControlValue::integer (9)));
    return true;
}

//==============================================================================
// CDJ-900

void CDJ900HIDSoft::loopIn (bool pressed)
{
    if (pressed)
        performOnDeck (LoopIn, ControlAction (ControlAction::Trigger));
}

void CDJ900HIDSoft::locatorPrevious (bool pressed)
{
    if (pressed)
        stepToMark (false);
}

void CDJ900HIDSoft::locatorNext (bool pressed)
{
    if (pressed)
        stepToMark (true);
}

void CDJ900HIDSoft::reverseSwitch (bool on)
{
    if (on)
        performOnDeck (Reverse, ControlAction (ControlAction::ToggleLogic));
}

void CDJ900HIDSoft::tempoSlider (double position, bool initial)
{
    // The device object has already turned the slider round.
    tempoValue = juce::jlimit (0.0, 1.0, position);
    performOnDeck (PitchValue, valued (initial ? ControlAction::SetNormal : ControlAction::SetNormalTakeOver,
                                       ControlValue::normal (tempoValue)));
}

void CDJ900HIDSoft::autoLoopButton (int number, bool pressed)
{
    if (! isBound() || number < 0 || number > 4)
        return;
    if (number > 0)
    {
        if (! pressed)
            return;
        lastTriggerBank = bank;
        performOnDeck (AutoLoopSelectAndTrigger,
                       valued (ControlAction::SetInteger, ControlValue::integer (bankValues[bank][number - 1])));
        return;
    }
    // The bank button: a short press steps 0 to 1 (on release), 1 to 0 (on
    // the press) and 2 to 0 (on release); held 500 ms it selects bank 2.
    if (pressed)
    {
        bankLongPress = bankChangedOnPress = false;
        if (bank == 0)
        {
            start (Timer::bankHold, 500);
        }
        else if (bank == 1)
        {
            start (Timer::bankHold, 500);
            bank = 0;
            bankChangedOnPress = true;
            refreshAutoLoopLights();
        }
        return;
    }
    stop (Timer::bankHold);
    if (std::exchange (bankLongPress, false))
        return;
    const int before = bank;
    if (bank == 2)
        bank = 0;
    else if (bank == 0 && ! bankChangedOnPress)
        bank = 1;
    if (bank != before)
        refreshAutoLoopLights();
}

void CDJ900HIDSoft::setLight (int index, bool on)
{
    lightPhases[index] = on;
    device.setAutoLoopLight (index + 1, on);
}

void CDJ900HIDSoft::refreshAutoLoopLights()
{
    device.setBankIndicator (1, bank == 1);
    device.setBankIndicator (2, bank == 2);
    steadyIndex = blinkingIndex = -1;
    const int v = autoLoopValue;
    for (int k = 0; k < 4; ++k)
        if (bankValues[bank][k] == v)
            steadyIndex = k;
    if (steadyIndex >= 0)
    {
        stop (Timer::autoLoopBlink);
        setLight (steadyIndex, true);
    }
    else
    {
        if (v == 4 || v == 5)
            // Both values sit in banks 1 and 2: the bank last pressed in decides.
            blinkingIndex = lastTriggerBank == 1 ? (v == 4 ? 2 : 3) : (v == 4 ? 0 : 2);
        else
            for (int b = 0; b < 3 && blinkingIndex < 0; ++b)
                for (int k = 0; k < 4; ++k)
                    if (b != bank && bankValues[b][k] == v)
                        blinkingIndex = k;
        if (blinkingIndex >= 0)
        {
            setLight (blinkingIndex, true);
            startUnlessRunning (Timer::autoLoopBlink, 90);
        }
    }
    for (int k = 0; k < 4; ++k)
        if (k != steadyIndex && k != blinkingIndex)
            setLight (k, bank == 0);
}

void CDJ900HIDSoft::loopBlinkChanged (bool running, bool phase)
{
    // The steady auto loop light blinks with the loop lights while a loop is on.
    if (steadyIndex >= 0)
        setLight (steadyIndex, running ? phase : true);
}

bool CDJ900HIDSoft::modelTimer (Timer role)
{
    if (role == Timer::autoLoopBlink)
    {
        if (blinkingIndex >= 0)
            setLight (blinkingIndex, ! lightPhases[blinkingIndex]);
        return true;
    }
    if (role == Timer::bankHold)
    {
        stop (Timer::bankHold);
        bankLongPress = true;
        if (bank != 2)
        {
            bank = 2;
            refreshAutoLoopLights();
        }
        return true;
    }
    return false;
}
} // namespace druvo
