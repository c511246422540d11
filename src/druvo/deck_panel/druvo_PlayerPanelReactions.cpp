// The deck panel's reactions to its deck and tempo tapper: every reported
// change is published as the state of the matching deck control.

#include <druvo/deck_panel/druvo_PlayerPanel.h>
#include <druvo/deck_panel/druvo_DeckAnswers.h>

#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_panel/druvo_PlayerDropZone.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/deck_panel/druvo_PlayerPanelControls.h>
#include <druvo/deck_panel/druvo_TempoEditor.h>

#include <maquillage/maquillage_LayoutManager.h>
#include <skarn/skarn_Blinker.h>

#include <cmath>

namespace druvo
{
namespace ids = PlayerControlIds;
using control::ControlValue;

namespace
{
int locatorKind (bool present, const tracks::CueLoop& loop) noexcept
{
    return ! present ? 0 : loop.isLoop() ? 2 : 1;
}
} // namespace

void PlayerPanel::setAnswers (DeckAnswers* board)
{
    if (answers != nullptr)
        answers->withdraw (getDeviceIndex());
    answers = board;
    answerPeaks = nullptr;
    publishAnswers (true);
}

void PlayerPanel::publishAnswers (bool readPeaks)
{
    if (answers == nullptr)
        return;
    auto snapshot = DeckAnswers::read (deck, false);
    if (readPeaks || answerPeaks == nullptr)
        answerPeaks = DeckAnswers::readPeaks (deck);
    snapshot.peaks = answerPeaks;
    answers->publish (getDeviceIndex(), std::move (snapshot));
}

void PlayerPanel::updateFocus (bool isActive)
{
    if (active == isActive)
        return;
    active = isActive;
    sendControl (ids::isActivePlayer, ControlValue::logic (active));
    deck.sendCurrentState (this);
    // The editor is the panel's own state, not the deck's.
    sendControl (ids::beatGridEditOnOff, ControlValue::logic (gridController != nullptr && gridController->isEditorShown()));
}

void PlayerPanel::publishExternalControlModes (bool enabled, int mode)
{
    const bool on = enabled && mode >= 0 && mode < 3;
    sendControl (ids::relativeMode, ControlValue::logic (on && mode == 1));
    sendControl (ids::absoluteMode, ControlValue::logic (on && mode == 0));
    sendControl (ids::flexibleMode, ControlValue::logic (on && mode == 2));
}

void PlayerPanel::reloadAsClone (bool alreadyAllowed)
{
    auto* other = deck.getOtherDeck();
    if (other == nullptr || other->getTrack() == nullptr)
        return;
    // The clone loads with the defaults, which force the load: the security
    // setting is applied here.
    if (! alreadyAllowed && ! deck.canLoad())
        return;
    deck.loadTrackWithDefaults (other->getTrack());
}

void PlayerPanel::setTapTempoState (int state)
{
    tapTempoState = state;
    sendControl (ids::tapTempoState, ControlValue::integer (state));
}

void PlayerPanel::timerCallback (int timerId)
{
    stopTimer (timerId);
    if (timerId == tapBlinkTimer)
        sendControl (ids::tapTempoBlink, ControlValue::logic (false));
    else if (timerId == beatFlashTimer && ! beatFlashOn)
        sendControl (ids::beatFlash, ControlValue::logic (false));
}

//==============================================================================
void PlayerPanel::trackChanged (Player*)
{
    publishAnswers (true);
    deckReset();
}

void PlayerPanel::positionChanged (Player*, double positionMs)
{
    publishAnswers();
    updateTimeOutputs (positionMs);
}

void PlayerPanel::directionChanged (Player*, bool forward)
{
    if (widgets != nullptr && widgets->reverse != nullptr)
        widgets->reverse->setToggleState (! forward, juce::dontSendNotification);
    sendControl (ids::reverse, ControlValue::logic (! forward));
}

void PlayerPanel::playbackStateChanged (Player*, int state, bool)
{
    // The deck reports 0 playing, 1 stopped, 2 playing from the cue point.
    const bool playing = state == PlayerAudioProcessor::playing || state == PlayerAudioProcessor::playingFromCue;
    if (widgets != nullptr && widgets->playPause != nullptr)
        widgets->playPause->setToggleState (playing, juce::dontSendNotification);
    sendControl (ids::playPause, ControlValue::logic (playing));
}

void PlayerPanel::pitchChanged (Player*, double position, double ratio, bool atUnity)
{
    if (position != lastPitchPosition)
    {
        lastPitchPosition = position;
        sendControl (ids::pitchValue, ControlValue::normal (position));
        sendControl (ids::invertedPitchValue, ControlValue::normal (1.0 - position));
    }
    if (widgets != nullptr && widgets->pitchSlider != nullptr && ! widgets->pitchSlider->isMouseButtonDown()
        && widgets->pitchSlider->getValue() != position)
        widgets->pitchSlider->setValue (position, juce::dontSendNotification);
    if (widgets != nullptr && widgets->pitchReset != nullptr)
        widgets->pitchReset->setToggleState (atUnity, juce::dontSendNotification);
    if (ratio != lastPitchRatio)
    {
        lastPitchRatio = ratio;
        sendControl (ids::playerPitch, ControlValue::real (ratio * 100.0 - 100.0));
        if (auto* display = widgets != nullptr ? dynamic_cast<PitchDisplay*> (widgets->pitchDisplay.get()) : nullptr)
            display->setValue (ratio);
        updatePitchRangeItems();
    }
    sendControl (ids::pitchZeroOutput, ControlValue::logic (atUnity));
}

void PlayerPanel::pitchRangeChanged (Player*, int rangeIndex)
{
    if (pitchRangeSelector == nullptr)
        return;
    if (pitchRangeSelector->getSelectedId() != rangeIndex + 1)
        pitchRangeSelector->setSelectedId (rangeIndex + 1, juce::dontSendNotification);
    updatePitchRangeItems();
    sendControl (ids::pitchRange, ControlValue::integer (rangeIndex));
}

void PlayerPanel::pitchModeChanged (Player*, int mode)
{
    if (auto* button = widgets != nullptr ? dynamic_cast<DruvoButton*> (widgets->pitchMode.get()) : nullptr)
        button->setState (mode == 1 || mode == 2 ? mode : 0, false);
    sendControl (ids::pitchMode, ControlValue::integer (mode == 1 || mode == 2 ? mode : 0));
}

void PlayerPanel::vinylModeChanged (Player*, int vinylMode)
{
    sendControl (ids::vinylMode, ControlValue::logic (vinylMode == 0));
}

void PlayerPanel::cueStateChanged (Player*, int cueState)
{
    if (cueState == 2)
    {
        if (auto* blinker = skarn::SlowBlinker::getInstance(); blinker != nullptr && cueDisplayBlinker.getBlinker() != blinker)
            blinker->addElement (&cueDisplayBlinker);
        cueBlinking = true;
        sendControl (ids::cueStateOutput, ControlValue::integer (2));
        return;
    }
    cueDisplayBlinker.detach();
    cueBlinking = false;
    sendControl (ids::cueStateOutput, ControlValue::integer (cueState == 1 ? 1 : 0));
    sendControl (ids::cueDisplayOutput, ControlValue::logic (cueState == 1));
}

void PlayerPanel::cuePointChanged (Player*, double, bool)
{
    publishAnswers();
    sendControl (ids::setCue, ControlValue::trigger());
}

void PlayerPanel::locatorChanged (Player*, int locatorIndex, tracks::CueLoop loop, bool present)
{
    publishAnswers();
    if (locatorIndex < 0 || locatorIndex >= 8)
        return;
    const int kind = locatorKind (present, loop);
    if (widgets != nullptr && widgets->locators[(size_t) locatorIndex] != nullptr && processor() != nullptr
        && processor()->getMediaSource() != nullptr)
    {
        widgets->locators[(size_t) locatorIndex]->setToggleState (present, juce::dontSendNotification);
        // The hot cue's button shows its name, else its time (or range).
        if (auto* button = dynamic_cast<LocatorButton*> (widgets->locators[(size_t) locatorIndex].get()))
        {
            button->setState (present ? 1 : 0, false);
            button->setToggleState (present, juce::dontSendNotification);
            button->setStartTime (present ? loop.getStart() : 0.0);
            button->setEndTime (present ? loop.getEnd() : 0.0);
            button->setLabel (present ? deck.getLocatorName (locatorIndex) : juce::String());
        }
    }
    sendControl ((juce::uint8) (ids::locator1Control + locatorIndex), ControlValue::logic (present));
    sendControl ((juce::uint8) (ids::locator1KindControl + locatorIndex), ControlValue::integer (kind));
    if (locatorIndex == activeLocator)
    {
        sendControl (ids::activeLocatorControl, ControlValue::logic (present));
        sendControl (ids::activeLocatorKindControl, ControlValue::integer (kind));
    }
}

void PlayerPanel::loopEngaged (Player*)
{
    publishAnswers();
    if (widgets != nullptr && widgets->loopOnOff != nullptr)
        widgets->loopOnOff->setToggleState (true, juce::dontSendNotification);
    sendControl (ids::loopOnOff, ControlValue::logic (true));
}

void PlayerPanel::loopDisengaged (Player*)
{
    publishAnswers();
    if (widgets != nullptr && widgets->loopOnOff != nullptr)
        widgets->loopOnOff->setToggleState (false, juce::dontSendNotification);
    sendControl (ids::loopOnOff, ControlValue::logic (false));
}

void PlayerPanel::activeLoopChanged (Player*, LoopRange loop)
{
    publishAnswers();
    sendControl (ids::loopInSet, ControlValue::logic (loop.valid));
    sendControl (ids::loopOutSet, ControlValue::logic (loop.valid && loop.active));
    sendControl (ids::loopOnOff, ControlValue::logic (loop.isActive() && loop.engaged));
}

void PlayerPanel::tempoChanged (Player*, double bpm)
{
    if (tapTempoState == 0)
    {
        showTempo (bpm);
        sendControl (ids::playerBpm, ControlValue::real (bpm));
    }
    lastTempo = bpm;
}

void PlayerPanel::bendStateChanged (Player*, bool up, bool down)
{
    sendControl (ids::bendUp, ControlValue::logic (up));
    sendControl (ids::bendDown, ControlValue::logic (down));
}

void PlayerPanel::pitchStepStateChanged (Player*, bool up, bool down, bool)
{
    sendControl (ids::pitchStepUp, ControlValue::logic (up));
    sendControl (ids::pitchStepDown, ControlValue::logic (down));
}

void PlayerPanel::endOfTrackAlarmChanged (Player*, bool alarm)
{
    sendControl (ids::endOfTrackAlarm, ControlValue::logic (alarm));
}

void PlayerPanel::beatFlashChanged (Player*, bool nearBeat)
{
    beatFlashOn = nearBeat;
    if (nearBeat)
    {
        sendControl (ids::beatFlash, ControlValue::logic (true));
        startTimer (beatFlashTimer, beatFlashMs);
    }
    else if (! isTimerRunning (beatFlashTimer))
    {
        sendControl (ids::beatFlash, ControlValue::logic (false));
    }
}

void PlayerPanel::trackModified (Player*)
{
    publishAnswers();
    sendControl (ids::trackModified, ControlValue::trigger());
}

void PlayerPanel::externallyControlledChanged (Player*, bool on)
{
    auto* p = processor();
    if (on)
        publishExternalControlModes (true, p != nullptr ? p->getExternalControlMode() : 1);
    else
        publishExternalControlModes (false, 0);
}

void PlayerPanel::externalControlStateChanged (Player*, int mode, bool, bool)
{
    auto* p = processor();
    const bool controlled = p != nullptr && p->isExternallyControlled();
    publishExternalControlModes (controlled && mode < 2, mode);
}

void PlayerPanel::keylockChanged (Player*, bool on)
{
    sendControl (ids::keyLockOutput, ControlValue::logic (on));
}

void PlayerPanel::smartSeekLengthChanged (Player*, int lengthIndex)
{
    if (widgets != nullptr && widgets->seekLength != nullptr)
        widgets->seekLength->setValue (lengthIndex, juce::dontSendNotification);
}

void PlayerPanel::smartSeekChanged (Player*, bool backward, bool forward)
{
    if (widgets != nullptr && widgets->seekBackward != nullptr)
        widgets->seekBackward->setToggleState (backward, juce::dontSendNotification);
    if (widgets != nullptr && widgets->seekForward != nullptr)
        widgets->seekForward->setToggleState (forward, juce::dontSendNotification);
    sendControl (ids::smartSeek, ControlValue::integer (backward ? -1 : forward ? 1 : 0));
}

void PlayerPanel::loadingStateChanged (Player*, bool loading, bool loaded)
{
    publishAnswers();
    sendControl (ids::loading, ControlValue::logic (loading));
    sendControl (ids::loaded, ControlValue::logic (loaded));
}

void PlayerPanel::slipStateChanged (Player*, bool slipMode, bool slipRunning)
{
    publishAnswers();
    const int state = ! slipMode ? 0 : slipRunning ? 2 : 1;
    sendControl (ids::slipMode, ControlValue::logic (slipMode));
    sendControl (ids::slipState, ControlValue::integer (state));
    if (auto* layout = maquillage::LayoutManager::getInstance())
        layout->evaluateScript (juce::String (isDeckA() ? "changeSlipAState(" : "changeSlipBState(") + juce::String (state) + ");");
}

void PlayerPanel::loopAdjustModeChanged (Player*, int mode)
{
    sendControl (ids::loopInAdjustOnOff, ControlValue::logic (mode == 1));
    sendControl (ids::loopOutAdjustOnOff, ControlValue::logic (mode == 2));
}

void PlayerPanel::waitQuantizeChanged (Player*, bool waiting)
{
    // The drop zone's outline blinks while a quantized action waits for its beat.
    auto* zone = widgets != nullptr ? widgets->dropZone.get() : nullptr;
    if (zone == nullptr)
        return;
    if (! waiting)
    {
        zone->detach();
        zone->repaint();
        return;
    }
    if (auto* blinker = skarn::VeryFastBlinker::getInstance(); blinker != nullptr && zone->getBlinker() != blinker)
        blinker->addElement (zone);
}

void PlayerPanel::duplicateRequested (Player*)
{
    // The deck asks only for a load it allows.
    reloadAsClone (true);
}

void PlayerPanel::artworkChanged (Player*)
{
    sendControl (ids::artworkChanged, ControlValue::trigger());
}

void PlayerPanel::peaksChanged (Player*)
{
    publishAnswers (true);
    sendControl (ids::peakChanged, ControlValue::trigger());
}

void PlayerPanel::safelyBreakableChanged (Player*, bool on)
{
    sendControl (ids::safelyBreakable, ControlValue::logic (on));
}

//==============================================================================
void PlayerPanel::tapWhileStarting (TempoTapper*) { setTapTempoState (1); }
void PlayerPanel::tapperReset (TempoTapper*)
{
    setTapTempoState (0);
    showTempo (lastTempo);
}

void PlayerPanel::tapperBeat (TempoTapper*)
{
    sendControl (ids::tapTempoBlink, ControlValue::logic (true));
    startTimer (tapBlinkTimer, tapBlinkMs);
}

void PlayerPanel::tapperError (TempoTapper*) { setTapTempoState (4); }
void PlayerPanel::tapperValidating (TempoTapper*) { setTapTempoState (2); }
void PlayerPanel::tapperValidated (TempoTapper*) { setTapTempoState (3); }
void PlayerPanel::tapperDiscarded (TempoTapper*) { setTapTempoState (4); }
} // namespace druvo
