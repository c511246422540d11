#include <druvo/deck_panel/druvo_DruvorController.h>

#include <druvo/base/druvo_BeatClock.h>
#include <druvo/deck_panel/druvo_DeckSliders.h>
#include <druvo/session_parts/druvo_Device.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>

#include <control/control_ControlCenter.h>
#include <control/control_ControlCommand.h>
#include <control/control_Modifiers.h>
#include <services/services_Services.h>

#include <cmath>

namespace druvo
{
namespace
{
struct LoopSize
{
    const char* text;
    double beats;
};

constexpr LoopSize loopSizes[] = {
    { "1/32", 0.03125 }, { "1/16", 0.0625 }, { "1/8", 0.125 }, { "1/4", 0.25 }, { "1/2", 0.5 },
    { "1", 1.0 }, { "2", 2.0 }, { "4", 4.0 }, { "8", 8.0 }, { "16", 16.0 }, { "32", 32.0 },
    { "1/3", 1.0 / 3.0 }, { "3/4", 0.75 }
};
static_assert (std::size (loopSizes) == DruvorController::numLoopSizes);

// The deck controls the controller publishes.
constexpr juce::uint8 autoLoopSelectId = 16, autoLoopSelectAndTriggerId = 18;
// The sync tools' commands: sync A on B, sync B on A, match A with B, match B with A.
constexpr juce::uint8 syncAOnB = 5, syncBOnA = 6, matchAWithB = 1, matchBWithA = 2;

bool isTriggerSlot (int index) noexcept
{
    return index == DruvorController::seekForwardSlot || index == DruvorController::seekBackwardSlot;
}

bool isLocatorSlot (int index) noexcept
{
    return index >= DruvorController::firstLocatorSlot && index < DruvorController::firstLocatorSlot + 8;
}
} // namespace

int loopControlId (bool flag) noexcept
{
    return flag ? 11 : 13;
}

DruvorController::DruvorController (Player& d, Publisher p)
    : deck (d), publisher (std::move (p)), instance ((juce::uint8) (d.getDeckNumber() == 1 ? 1 : 2))
{
    triggers.addListener (this);
    deck.addListener (this);
}

DruvorController::~DruvorController()
{
    releaseButtons();
    triggers.removeListener (this);
    deck.removeListener (this);
}

juce::String DruvorController::getLoopSizeText (int index)
{
    return index >= 0 && index < numLoopSizes ? juce::String (loopSizes[index].text) : juce::String();
}

double DruvorController::getLoopSizeBeats (int index) noexcept
{
    return index >= 0 && index < numLoopSizes ? loopSizes[index].beats : 0.0;
}

//==============================================================================
juce::Button* DruvorController::getButton (int index) const noexcept
{
    return index >= 0 && index < numSlots ? buttons[(size_t) index] : nullptr;
}

AutoLoopDisplay* DruvorController::display() const noexcept
{
    return dynamic_cast<AutoLoopDisplay*> (buttons[displaySlot]);
}

void DruvorController::setButton (juce::Button* button, int index)
{
    if (index < 0 || index >= numSlots)
        return;
    if (auto* old = buttons[(size_t) index])
        old->removeListener (this);
    buttons[(size_t) index] = button;
    if (button != nullptr)
    {
        button->setTriggeredOnMouseDown (true);
        button->addListener (this);
    }
}

void DruvorController::setTriggerButton (juce::Button* button, int index)
{
    if (index < 0 || index >= numSlots)
        return;
    if (isTriggerSlot (index))
    {
        triggers.removeButton (buttons[(size_t) index]);
        buttons[(size_t) index] = button;
        if (button != nullptr)
            triggers.addButton (button);
        return;
    }
    setButton (button, index);
    if (index == displaySlot)
    {
        if (auto* d = display())
        {
            d->setToggleState (false, juce::dontSendNotification);
            d->setText ("4");
        }
        deck.setAutoLoopBeats (4.0);
    }
}

void DruvorController::setLocatorButton (juce::Button* button, int index)
{
    if (! isLocatorSlot (index))
        return;
    triggers.removeButton (buttons[(size_t) index]);
    buttons[(size_t) index] = button;
    if (button == nullptr)
        return;
    triggers.addButton (button);
    if (auto* locator = dynamic_cast<LocatorButton*> (button))
        locator->setActionCallback (this);
}

void DruvorController::releaseButtons()
{
    for (int k = 0; k < numSlots; ++k)
    {
        auto*& b = buttons[(size_t) k];
        if (b == nullptr)
            continue;
        if (isLocatorSlot (k) || isTriggerSlot (k))
            triggers.removeButton (b);
        else
            b->removeListener (this);
        if (auto* locator = dynamic_cast<LocatorButton*> (b); locator != nullptr && locator->getActionCallback() == this)
            locator->setActionCallback (nullptr);
        b = nullptr;
    }
}

int DruvorController::locatorIndexOf (juce::Button* button) const noexcept
{
    for (int n = 0; n < 8; ++n)
        if (button != nullptr && buttons[(size_t) (firstLocatorSlot + n)] == button)
            return n;
    return -1;
}

void DruvorController::light (int slot, bool on)
{
    if (auto* b = getButton (slot))
        b->setToggleState (on, juce::dontSendNotification);
}

void DruvorController::publish (juce::uint8 controlId, const control::ControlValue& value)
{
    if (publisher)
        publisher (controlId, value);
    else
        sendControlValue (control::ControlAddress (control::PlayerFamily, instance, 0, controlId), value, false);
}

//==============================================================================
int DruvorController::getLoopSize() const
{
    auto* d = display();
    if (d == nullptr)
        return shownSize;
    for (int k = 0; k < numLoopSizes; ++k)
        if (d->getText() == loopSizes[k].text)
            return k;
    return -1;
}

int DruvorController::limitFor (int index) const noexcept
{
    return loopActive && index <= lastPowerOfTwo ? lastPowerOfTwo : numLoopSizes - 1;
}

void DruvorController::showLoopSize (int index, bool active)
{
    if (auto* d = display())
        d->setToggleState (active, juce::dontSendNotification);
    if (index >= 0 && index < numLoopSizes)
    {
        deck.setAutoLoopBeats (loopSizes[index].beats);
        shownSize = index;
        if (auto* d = display())
            d->setText (loopSizes[index].text);
    }
    publish (autoLoopSelectId, control::ControlValue::integer (index + 1));
    publish (autoLoopSelectAndTriggerId, control::ControlValue::integer (active ? index + 1 : 0));
    if (auto* b = getButton (decrementSlot))
        b->setEnabled (index > 0);
    if (auto* b = getButton (incrementSlot))
        b->setEnabled (index < limitFor (index));
}

void DruvorController::applyLoopSize (int index, bool enable, bool keep)
{
    if (! deck.hasMediaSource() || ! enable)
    {
        showLoopSize (index, false);
        light (displaySlot, false);
        return;
    }
    if (loopActive && index == getLoopSize())
    {
        deck.setLoopFlags (false, true);
        loopActive = false;
    }
    else if (index >= 0 && index < numLoopSizes) // a display showing no size (-1) makes no loop
    {
        const auto current = deck.getActiveLoop();
        if (keep && (! current.isActive() || ! deck.isPositionInActiveLoop()))
            deck.setLoopInAtPlayhead (false);
        deck.setAutoLoopBeats (getLoopSizeBeats (index));
        loopActive = deck.setLoopOut (false, getLoopSizeBeats (index));
    }
    showLoopSize (index, loopActive);
    const auto range = deck.getActiveLoop();
    light (loopOnOffSlot, range.engaged);
    light (loopInSlot, range.valid);
    light (loopOutSlot, range.active);
}

bool DruvorController::selectLoopSize (int index)
{
    if (index < 0 || index >= numLoopSizes || index == getLoopSize())
        return false;
    applyFlag = true;
    applyLoopSize (index, loopActive, true);
    return true;
}

bool DruvorController::previousLoopSize (bool powersOnly)
{
    const int current = getLoopSize();
    int candidate = current - 1;
    if (candidate < 0)
        candidate = lastPowerOfTwo;
    if (candidate == current)
        return false;
    if (loopActive)
    {
        applyFlag = true;
        applyLoopSize (candidate, true, deck.isPositionInActiveLoop());
    }
    else
    {
        showLoopSize (candidate, false);
    }
    juce::ignoreUnused (powersOnly);
    return true;
}

bool DruvorController::nextLoopSize (bool powersOnly)
{
    const int current = getLoopSize();
    const int limit = powersOnly ? lastPowerOfTwo : numLoopSizes - 1;
    int candidate = current + 1;
    if (candidate > limit)
        candidate = 0;
    if (candidate == current)
        return false;
    if (loopActive)
    {
        applyFlag = true;
        applyLoopSize (candidate, true, deck.isPositionInActiveLoop());
    }
    else
    {
        showLoopSize (candidate, false);
    }
    return true;
}

bool DruvorController::triggerLoopSizeButton (bool apply)
{
    applyFlag = apply;
    applyLoopSize (getLoopSize(), true, applyFlag);
    applyFlag = true;
    return true;
}

void DruvorController::resetLoopSize()
{
    showLoopSize (defaultLoopSize, loopActive && getLoopSize() == defaultLoopSize);
}

void DruvorController::sendLoopSize()
{
    loopActive = false;
    light (decrementSlot, false);
    light (incrementSlot, false);
    light (displaySlot, false);
    publish (autoLoopSelectAndTriggerId, control::ControlValue::integer (0));
    publish (autoLoopSelectId, control::ControlValue::integer (getLoopSize() + 1));
}

bool DruvorController::detectLoopSize()
{
    const auto range = deck.getActiveLoop();
    if (! range.isActive())
        return false;
    const double tempo = deck.getTempoAt (range.entryPosition(), 1.0);
    if (tempo == 0.0)
        return false;
    const double beat = 60000.0 / tempo;
    const double length = range.range.length;

    int index = -1;
    const auto fine = std::llround (length * 100000.0 / beat);
    if (fine == 3125)
        index = 0;
    else if (fine == 6250)
        index = 1;
    else
    {
        static constexpr std::pair<long long, int> thousandths[] = {
            { 125, 2 }, { 250, 3 }, { 333, 11 }, { 500, 4 }, { 750, 12 }, { 1000, 5 },
            { 2000, 6 }, { 4000, 7 }, { 8000, 8 }, { 16000, 9 }, { 32000, 10 }
        };
        const auto coarse = std::llround (length * 1000.0 / beat);
        for (const auto& [value, k] : thousandths)
            if (coarse == value)
                index = k;
    }

    if (index >= 0)
    {
        loopActive = range.engaged;
        showLoopSize (index, loopActive);
        return loopActive;
    }
    loopActive = false;
    showLoopSize (getLoopSize(), false);
    return false;
}

void DruvorController::afterLoopAction()
{
    if (! detectLoopSize())
        sendLoopSize();
}

//==============================================================================
bool DruvorController::loopIn()
{
    return setLoopPoint (true);
}

bool DruvorController::loopOut()
{
    return setLoopPoint (false);
}

bool DruvorController::setLoopPoint (bool in)
{
    if (! deck.hasMediaSource())
        return false;
    // Mode 1 adjusts the loop-in, mode 2 the loop-out.
    const int mode = in ? 1 : 2, otherMode = in ? 2 : 1;
    const auto setAtPosition = [&] { return in ? deck.loopIn() : deck.setLoopOutSnapped (0.0); };
    if (deck.getLoopAdjustMode() == mode)
        deck.setLoopAdjustMode (0);
    else if (! deck.isSourceLooping() || ! deck.isPlaying())
        setAtPosition();
    else
    {
        if (deck.getLoopAdjustMode() == otherMode)
            deck.setLoopAdjustMode (0);
        if (! deck.setLoopAdjustMode (mode))
            setAtPosition();
    }
    afterLoopAction();
    return true;
}

bool DruvorController::halveLoop()
{
    return runInsideLoop ([this] { deck.halveLoop(); });
}

bool DruvorController::doubleLoop()
{
    return runInsideLoop ([this] { deck.doubleLoop(); });
}

bool DruvorController::runInsideLoop (const std::function<void()>& action)
{
    if (! deck.hasMediaSource() || ! deck.isPositionInActiveLoop())
        return false;
    action();
    afterLoopAction();
    return true;
}

bool DruvorController::setLoopOnOff (bool on)
{
    return runOnActiveLoop ([this, on] { deck.setLoopFlags (on, true); });
}

bool DruvorController::reloop (bool on)
{
    return runOnActiveLoop ([this, on] { deck.reloopOrExit (on); });
}

bool DruvorController::runOnActiveLoop (const std::function<void()>& action)
{
    if (! deck.hasMediaSource())
        return false;
    if (! deck.getActiveLoop().isActive())
    {
        light (loopOnOffSlot, false);
        return false;
    }
    action();
    afterLoopAction();
    return true;
}

//==============================================================================
bool DruvorController::isLocatorLatched (int index) const noexcept
{
    if (index < 0)
    {
        for (bool l : latched)
            if (l)
                return true;
        return false;
    }
    return index < 8 && latched[(size_t) index];
}

void DruvorController::clearLatchedLocators()
{
    latched.fill (false);
    held.fill (false);
    // Play was pressed while a locator held the deck: it goes on playing.
    deck.keepLocatorPreview();
}

void DruvorController::pressLocatorAt (int n, bool down)
{
    if (n < 0 || n >= 8 || ! deck.hasMediaSource())
        return;
    const bool stored = deck.getLocator (n).getStart() >= 0.0;
    if (! stored)
    {
        if (down)
            deck.storeLocator (n, deck.getSnapSizeIndex() != resolutionNone, tracks::CueLoop (-1.0, -1.0), true);
        held[(size_t) n] = false;
        return;
    }
    if (down)
    {
        const bool external = deck.isExternallyControlled();
        latched[(size_t) n] = (! deck.isPlaying() && ! external) || isLocatorLatched (-1);
        deck.pressLocator (n);
        held[(size_t) n] = true;
    }
    else
    {
        deck.playLocator (n);
        latched[(size_t) n] = false;
        held[(size_t) n] = false;
    }
}

void DruvorController::releaseLocatorAt (int n, bool fromController)
{
    if (n < 0 || n >= 8 || ! deck.hasMediaSource())
        return;
    if (fromController && pendingClear[(size_t) n])
    {
        clearLocator (n);
        held[(size_t) n] = false;
        return;
    }
    if (deck.getLocator (n).getStart() >= 0.0)
    {
        const bool otherHeld = [&] {
            for (int k = 0; k < 8; ++k)
                if (k != n && held[(size_t) k])
                    return true;
            return false;
        }();
        const bool otherLatched = [&] {
            for (int k = 0; k < 8; ++k)
                if (k != n && latched[(size_t) k])
                    return true;
            return false;
        }();
        if (deck.isExternallyControlled() && deck.getExternalControlMode() == PlayerAudioProcessor::flexibleStoppedMode)
            pressLocatorAt (n, false);
        else if (latched[(size_t) n])
        {
            if (otherLatched)
                latched[(size_t) n] = false;
            else
            {
                deck.requestStateRefresh (true);
                pressLocatorAt (n, false);
            }
        }
        else if (! otherHeld)
            deck.endLocatorPreview();
    }
    held[(size_t) n] = false;
}

void DruvorController::pressLocator (juce::Button* button, bool down)
{
    pressLocatorAt (locatorIndexOf (button), down);
}

void DruvorController::pressLocatorPending (juce::Button* button, bool down, bool pending)
{
    pressLocatorPendingAt (locatorIndexOf (button), down, pending);
}

void DruvorController::pressLocatorPendingAt (int n, bool down, bool pending)
{
    pressLocatorAt (n, down);
    if (n >= 0 && n < 8)
        pendingClear[(size_t) n] = pending;
}

void DruvorController::releaseLocator (juce::Button* button, bool fromController)
{
    releaseLocatorAt (locatorIndexOf (button), fromController);
}

void DruvorController::clearLocator (int index)
{
    deck.removeLocator (index);
}

//==============================================================================
void DruvorController::pressed (juce::Button* button)
{
    if (const int n = locatorIndexOf (button); n >= 0)
    {
        pressLocatorAt (n, true);
        pendingClear[(size_t) n] = false;
        return;
    }
    if (button != nullptr && (button == buttons[seekForwardSlot] || button == buttons[seekBackwardSlot]))
        deck.smartSeek (button == buttons[seekBackwardSlot], true, 1.0);
}

void DruvorController::released (juce::Button* button)
{
    if (const int n = locatorIndexOf (button); n >= 0)
    {
        releaseLocatorAt (n, false);
        return;
    }
    if (button != nullptr && (button == buttons[seekForwardSlot] || button == buttons[seekBackwardSlot]))
        deck.stopSeek();
}

void DruvorController::sendSyncCommand (bool sync)
{
    auto* centre = program::getControlCenter();
    if (centre == nullptr)
        return;
    const bool isA = instance == 1;
    const auto id = sync ? (isA ? syncAOnB : syncBOnA) : (isA ? matchAWithB : matchBWithA);
    centre->perform (control::ControlCommand (control::ControlAddress (control::SyncToolsFamily, 1, 0, id),
                                              control::ControlAction (control::ControlAction::Trigger)),
                     control::Modifiers());
}

void DruvorController::buttonClicked (juce::Button* button)
{
    int slot = -1;
    for (int k = 0; k < numSlots; ++k)
        if (buttons[(size_t) k] == button)
            slot = k;
    if (slot < 0)
        return;

    if (slot >= firstClearSlot && slot < firstClearSlot + 8)
    {
        const auto& id = button->getProperties()["id"];
        clearLocator (id.isVoid() ? slot - firstClearSlot : (int) id);
        return;
    }
    switch (slot)
    {
        case reverseSlot:
            deck.setReverse (! button->getToggleState(), true);
            break;
        case syncSlot: sendSyncCommand (true); break;
        case matchSlot: sendSyncCommand (false); break;
        case loopInSlot: loopIn(); break;
        case loopOutSlot: loopOut(); break;
        case loopOnOffSlot: setLoopOnOff (button->getToggleState()); break;
        case decrementSlot: previousLoopSize (loopActive && getLoopSize() <= lastPowerOfTwo); break;
        case incrementSlot: nextLoopSize (loopActive && getLoopSize() <= lastPowerOfTwo); break;
        case displaySlot:
            applyLoopSize (getLoopSize(), true, applyFlag);
            applyFlag = true;
            break;
        default: break;
    }
}

void DruvorController::activeLoopChanged (Player*, LoopRange)
{
    detectLoopSize();
    // The loop buttons show the deck's loop as it is now (the audio side
    // takes a request a moment after the click that made it).
    const auto loop = deck.getActiveLoop();
    light (loopOnOffSlot, loop.engaged);
    light (loopInSlot, loop.valid);
    light (loopOutSlot, loop.active);
}

void DruvorController::locatorDropped (int targetIndex, int sourceIndex)
{
    deck.swapLocators (sourceIndex, targetIndex);
}

void DruvorController::locatorLabelEdited (int index, const juce::String& label)
{
    deck.setLocatorName (index, label);
}
} // namespace druvo
