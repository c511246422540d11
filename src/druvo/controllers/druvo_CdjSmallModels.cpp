#include <druvo/controllers/druvo_CDJ350.h>
#include <druvo/controllers/druvo_CDJ850.h>
#include <druvo/deck/druvo_PlayerComponent.h>

namespace druvo
{
using namespace cdjcontrols;
using control::ControlAction;
using control::ControlValue;

namespace
{
constexpr juce::uint8 firstDeck = 1;
constexpr juce::uint8 currentDeck = control::ControlAddress::currentByte;
} // namespace

//==============================================================================
// CDJ-850

void CDJ850HIDSoft::loopIn (bool pressed)
{
    if (pressed)
        performOnDeck (LoopIn, ControlAction (ControlAction::Trigger));
}

void CDJ850HIDSoft::locatorPrevious (bool pressed)
{
    if (pressed)
        stepToMark (false); // never a loop halve on this model
}

void CDJ850HIDSoft::locatorNext (bool pressed)
{
    if (pressed)
        stepToMark (true);
}

void CDJ850HIDSoft::reverseSwitch (bool on)
{
    if (on)
        performOnDeck (Reverse, ControlAction (ControlAction::ToggleLogic));
}

void CDJ850HIDSoft::tempoSlider (double position, bool initial)
{
    // The device object has already turned the slider round.
    tempoValue = juce::jlimit (0.0, 1.0, position);
    performOnDeck (PitchValue, valued (initial ? ControlAction::SetNormal : ControlAction::SetNormalTakeOver,
                                       ControlValue::normal (tempoValue)));
}

void CDJ850HIDSoft::autoLoopButton (int number, bool pressed)
{
    if (! pressed || ! isBound() || number < 0 || number > 4)
        return;
    if (number == 0)
    {
        bank = 1 - bank;
        refreshAutoLoopLights();
        return;
    }
    performOnDeck (AutoLoopSelectAndTrigger,
                   valued (ControlAction::SetInteger, ControlValue::integer (bankValue (bank, number - 1))));
}

void CDJ850HIDSoft::setLight (int index, bool on)
{
    lightPhases[index] = on;
    device.setAutoLoopLight (index + 1, on);
}

void CDJ850HIDSoft::refreshAutoLoopLights()
{
    steadyIndex = blinkingIndex = -1;
    for (int k = 0; k < 4; ++k)
    {
        if (bankValue (bank, k) == autoLoopValue)
            steadyIndex = k;
        else if (bankValue (1 - bank, k) == autoLoopValue)
            blinkingIndex = k;
    }
    if (steadyIndex >= 0)
    {
        blinkingIndex = -1;
        stop (Timer::autoLoopBlink);
        setLight (steadyIndex, true);
    }
    else if (blinkingIndex >= 0)
    {
        setLight (blinkingIndex, true);
        startUnlessRunning (Timer::autoLoopBlink, 90);
    }
    for (int k = 0; k < 4; ++k)
        if (k != steadyIndex && k != blinkingIndex)
            setLight (k, bank == 0);
}

void CDJ850HIDSoft::loopBlinkChanged (bool running, bool phase)
{
    // The auto loop button of the playing loop blinks with the loop lights.
    if (steadyIndex >= 0)
        setLight (steadyIndex, running ? phase : true);
}

bool CDJ850HIDSoft::modelTimer (Timer role)
{
    if (role != Timer::autoLoopBlink)
        return false;
    if (blinkingIndex >= 0)
        setLight (blinkingIndex, ! lightPhases[blinkingIndex]);
    return true;
}

void CDJ850HIDSoft::refreshBrowseList()
{
    auto* browser = getCdjHost().browser;
    if (browser == nullptr || ! isBound())
        return;
    std::vector<cdj::BrowseItem> items (3);
    int selected = 0;
    browser->getActiveBrowsableItems (items, selected, false);
    if (! items.empty())
        device.setBrowseLines (items, selected);
    reselectWhenNone (selected);
}

//==============================================================================
// CDJ-400

void CDJ400HIDSoft::loopIn (bool pressed)
{
    if (! pressed)
        return;
    if (inLoop())
        performOnDeck (ReloopOnOff, valued (ControlAction::SetLogic, ControlValue::logic (true)));
    else
        performOnDeck (LoopIn, ControlAction (ControlAction::Trigger));
}

void CDJ400HIDSoft::halveOrDouble (bool pressed, juce::uint8 inLoopControl)
{
    if (! pressed)
        return;
    if (inLoop())
        performOnDeck (inLoopControl, ControlAction (ControlAction::Trigger));
    else
        performOnDeck (AutoLoopSelectAndTrigger, valued (ControlAction::SetInteger, ControlValue::integer (8)));
}

void CDJ400HIDSoft::loopHalve (bool pressed) { halveOrDouble (pressed, LoopHalve); }
void CDJ400HIDSoft::loopDouble (bool pressed) { halveOrDouble (pressed, LoopDouble); }

void CDJ400HIDSoft::hotCueMode (bool pressed)
{
    hotCueModeHeld = pressed;
}

void CDJ400HIDSoft::hotCue (int number, bool pressed)
{
    if (! isBound() || number < 1 || number > 4)
        return;
    if (pressed && hotCueModeHeld)
        performOnDeck ((juce::uint8) (Locator1Clear + number - 1), ControlAction (ControlAction::Trigger));
    else
        performOnDeck ((juce::uint8) (Locator1Control + number - 1), valued (ControlAction::SetLogic, ControlValue::logic (pressed)));
}

void CDJ400HIDSoft::reverseSwitch (bool on)
{
    if (on)
        performOnDeck (Reverse, ControlAction (ControlAction::ToggleLogic));
}

void CDJ400HIDSoft::autoLoopValueChanged()
{
    device.setAutoLoopLight (autoLoopValue > 0);
}

void CDJ400HIDSoft::loadedFeedback (const ControlValue& v)
{
    device.setDisplayMode (asBool (v));
}

void CDJ400HIDSoft::trackModifiedFeedback (const ControlValue&)
{
    auto* outputs = PlayerComponent::getOutputs();
    if (outputs == nullptr || ! isBound())
        return;
    const auto deck = deckIndex();
    device.setTrackText (1, outputs->outputTrackText (deck));
    device.setTrackText (2, outputs->outputTrackText3 (deck)); // the album
    device.setTrackText (3, outputs->outputTrackText2 (deck)); // the artist
    sendTrackLength();
}

void CDJ400HIDSoft::refreshBrowseList()
{
    auto* browser = getCdjHost().browser;
    if (browser == nullptr || ! isBound())
        return;
    std::vector<cdj::BrowseItem> items (1);
    int selected = 0;
    browser->getActiveBrowsableItems (items, selected, false);
    if (! items.empty())
        device.setBrowseText (items.front());
    reselectWhenNone (selected);
}

void CDJ400HIDSoft::addModelFeedback (const FeedbackAdder& add)
{
    for (int n = 1; n <= 3; ++n)
        add ("fam(Player)[__PLAYERID__].Locator" + juce::String (n) + "Control",
             [this, n] (const ControlValue& v) { device.setHotCueLight (n, asBool (v) ? 1 : 0); });
}

//==============================================================================
// CDJ-350

void CDJ350HIDSoft::match (bool pressed)
{
    if (! pressed || ! isBound())
        return;
    const auto index = deckIndex();
    const juce::uint8 id = index == firstDeck ? MatchAWithB : index == firstDeck + 1 ? MatchBWithA : MatchActiveWithOther;
    performOnFamily (control::SyncToolsFamily, id, ControlAction (ControlAction::Trigger));
}

void CDJ350HIDSoft::trackModifiedFeedback (const ControlValue&)
{
    auto* outputs = PlayerComponent::getOutputs();
    if (outputs == nullptr || ! isBound())
        return;
    const auto deck = deckIndex();
    device.setTrackTexts (outputs->outputTrackText (deck), outputs->outputTrackText2 (deck), outputs->outputTrackText3 (deck));
    sendTrackLength();
}

void CDJ350HIDSoft::refreshBrowseList()
{
    auto* browser = getCdjHost().browser;
    if (browser == nullptr || ! isBound())
        return;
    std::vector<cdj::BrowseItem> items (2);
    int selected = 1;
    browser->getActiveBrowsableItems (items, selected, true);
    if (! items.empty())
        device.setBrowseItems (items[0], items.size() > 1 ? items[1] : cdj::BrowseItem());
    reselectWhenNone (selected);
}

void CDJ350HIDSoft::addModelFeedback (const FeedbackAdder& add)
{
    const auto index = deckIndex();
    const char* alias = index == firstDeck       ? "fam(SyncTools).MatchAWithBFeedback"
                        : index == firstDeck + 1 ? "fam(SyncTools).MatchBWithAFeedback"
                        : index == currentDeck   ? "fam(SyncTools).MatchActiveWithOtherFeedback"
                                                 : nullptr;
    if (alias != nullptr)
        add (alias, [this] (const ControlValue& v) { device.setMatchLight (asBool (v)); });
}
} // namespace druvo
