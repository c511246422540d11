#include <druvo/deck_panel/druvo_PlayerPanel.h>
#include <druvo/mixer/druvo_PluginManager.h>

#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/deck_panel/druvo_DeckAnswers.h>
#include <druvo/deck_panel/druvo_DeckSliders.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/deck_panel/druvo_InfoDisplay.h>
#include <druvo/deck_panel/druvo_PeakView.h>
#include <druvo/deck_panel/druvo_PlayerPanelControls.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/deck_panel/druvo_TempoEditor.h>
#include <druvo/deck_panel/druvo_TimeDisplay.h>
#include <druvo/waveform/druvo_WaveformView.h>

#include <control/control_Control.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <control/control_ControlCenter.h>
#include <control/control_Modifiers.h>
#include <services/services_Services.h>
#include <settings/settings_SettingsManager.h>

#include <cmath>

namespace druvo
{
namespace ids = PlayerControlIds;
using control::ControlAction;
using control::ControlValue;

namespace
{
constexpr int32_t startTimeA = (int32_t) 0xff02005d;
constexpr int32_t brakeTimeA = (int32_t) 0xff02005e;
constexpr int32_t startTimeB = (int32_t) 0xff02005f;
constexpr int32_t brakeTimeB = (int32_t) 0xff020060;

// The analysis part of the tempo with its beat grid.
constexpr uint32_t tempoAndGridAnalysis = 4;

int positiveModulo (int v, int n) noexcept
{
    const int r = v % n;
    return r < 0 ? r + n : r;
}

/** Applies the command's action to a current value of the given type. */
ControlValue applyToCurrent (const control::ControlCommand& command, ControlValue current)
{
    command.action.apply (current);
    return current;
}

/** A Normal control made of two functions, so that the control centre's
    take-over rule can be applied to a value the panel reads and writes. */
struct DeckFunctionControl : public control::NormalValueControl
{
    DeckFunctionControl (std::function<double()> g, std::function<void (double)> s) : getter (std::move (g)), setter (std::move (s)) {}
    double getNormal() override { return getter(); }
    void setNormal (double v) override { setter (v); }
    std::function<double()> getter;
    std::function<void (double)> setter;
};
} // namespace

PlayerPanel::PlayerPanel (Player& d, juce::uint8 indexToUse, settings::SettingsManager* s)
    : PlayerPanel (d, indexToUse, s, nullptr)
{
}

PlayerPanel::PlayerPanel (Player& d, juce::uint8 indexToUse, settings::SettingsManager* s, PlayerSkin& skin)
    : PlayerPanel (d, indexToUse, s, &skin)
{
}

PlayerPanel::PlayerPanel (Player& d, juce::uint8 indexToUse, settings::SettingsManager* s, PlayerSkin* skin)
    : Device (indexToUse, control::PlayerFamily, indexToUse == 1 ? "Player A" : "Player B"), deck (d), settings (s),
      loops (d, [this] (juce::uint8 id, const ControlValue& v) { sendControl (id, v); })
{
    setIdentity (control::PlayerFamily, indexToUse, indexToUse == 1 ? "Player A" : "Player B");
    deck.addListener (this);
    deck.getTempoTapper().addListener (this);
    if (settings != nullptr)
    {
        settings->addListener (this);
        const auto deckIds = getDeckSettingIds (isDeckA());
        for (auto id : { deckIds.scale, deckIds.scrollMode, deckIds.pitchMode, deckIds.pitchRange })
            if (settings->hasSetting (id))
                settingChanged (*settings, id);
    }
    deck.setTimeDisplayHook (&PlayerJogSlots::fetchPendingJog, &jogSlots);
    if (auto* centre = program::getControlCenter())
        centre->addTakeOverListener (this);

    if (skin != nullptr)
    {
        widgets = std::make_unique<PlayerPanelWidgets>();
        widgets->create (*skin, isDeckA());
        widgets->createWaveform (deck, getDeckColour());
    }
    createBeatGridController (skin);
    if (widgets == nullptr)
        return;

    bindWidgets();
    installLoopButtons();
    widgets->registerWithLayout (isDeckA());
    if (settings != nullptr)
    {
        const auto deckIds = getDeckSettingIds (isDeckA());
        for (auto id : { deckIds.scale, deckIds.scrollMode, deckIds.pitchMode })
            if (settings->hasSetting (id))
                settingChanged (*settings, id);
    }
}

void PlayerPanel::createBeatGridController (PlayerSkin* skin)
{
    // With a skin the controller's buttons are the skin's grid buttons, the
    // ones the layout places; without one it makes plain buttons nobody shows.
    BeatGridControls::ButtonMaker maker;
    if (skin != nullptr)
        maker = [skin] (int i, bool isA) { return PlayerPanelWidgets::createGridButton (*skin, i, isA); };
    gridController = std::make_unique<BeatGridController> (deck, std::move (maker), getDeviceIndex());
    gridController->setScriptRunner ([] (const juce::String& script) {
        if (auto* layout = maquillage::LayoutManager::getInstance())
            layout->evaluateScript (script);
    });
    BeatGridController::Analysis analysis;
    analysis.isBusy = [] (tracks_db::CollectionTrack& track) {
        auto* owner = AnalysisTaskOwner::getInstanceWithoutCreating();
        return owner != nullptr && owner->hasTask (&track);
    };
    analysis.queue = [] (tracks_db::CollectionTrack& track) {
        if (auto* owner = AnalysisTaskOwner::getInstance())
            owner->queueAnalysis (&track, tempoAndGridAnalysis);
    };
    gridController->setAnalysis (std::move (analysis));
    deck.addListener (gridController.get());
    gridController->addListener (this);

    if (widgets != nullptr)
    {
        for (int i = 0; i < BeatGridControls::numButtons; ++i)
            widgets->gridButtons[(size_t) i] = gridController->getButton (i);
        if (widgets->waveform != nullptr)
            widgets->waveform->getTimeLine().setBeatGridController (gridController.get());
        // The overview draws the current beat segment in the deck's colour
        // and the grid's section marks.
        if (widgets->peakView != nullptr)
        {
            widgets->peakView->getPeakTimeLine().setController (gridController.get());
            widgets->peakView->getSubGridMarkers().setController (gridController.get());
            for (auto* listener : widgets->peakView->getBeatGridListeners())
                gridController->addListener (listener);
        }
    }
    // A deck that holds a track already has its grid edited from the start.
    if (deck.getLoadedTrack() != nullptr)
        gridController->trackLoaded();
}

void PlayerPanel::releaseBeatGridController()
{
    if (gridController == nullptr)
        return;
    if (widgets != nullptr)
    {
        if (widgets->waveform != nullptr)
            widgets->waveform->getTimeLine().setBeatGridController (nullptr);
        if (widgets->peakView != nullptr)
        {
            for (auto* listener : widgets->peakView->getBeatGridListeners())
                gridController->removeListener (listener);
            widgets->peakView->getPeakTimeLine().setController (nullptr);
            widgets->peakView->getSubGridMarkers().setController (nullptr);
        }
        widgets->gridButtons.fill (nullptr);
    }
    gridController->removeListener (this);
    deck.removeListener (gridController.get());
    gridController = nullptr;
}

void PlayerPanel::editorShownChanged (BeatGridController*, bool shown)
{
    sendControl (ids::beatGridEditOnOff, ControlValue::logic (shown));
}

void PlayerPanel::performGridRepeat (const control::ControlCommand& command, int lessCommand, int moreCommand)
{
    const juce::int64 v = applyToCurrent (command, ControlValue::integer (0)).getInteger();
    const auto count = juce::jmin (v < 0 ? -v : v, (juce::int64) maxGridRepeats);
    for (juce::int64 i = 0; i < count; ++i)
        gridController->runGridCommand (v < 0 ? lessCommand : moreCommand);
}

void PlayerPanel::installLoopButtons()
{
    auto& w = *widgets;
    using C = DruvorController;
    loops.setTriggerButton (w.reverse.get(), C::reverseSlot);
    loops.setTriggerButton (w.sync.get(), C::syncSlot);
    loops.setTriggerButton (w.match.get(), C::matchSlot);
    loops.setTriggerButton (w.loopOnOff.get(), C::loopOnOffSlot);
    loops.setTriggerButton (w.loopIn.get(), C::loopInSlot);
    loops.setButton (w.autoLoopDecrement.get(), C::decrementSlot);
    loops.setButton (w.autoLoopIncrement.get(), C::incrementSlot);
    loops.setTriggerButton (dynamic_cast<juce::Button*> (w.autoLoopDisplay.get()), C::displaySlot);
    loops.setTriggerButton (w.loopOut.get(), C::loopOutSlot);
    loops.setTriggerButton (w.seekForward.get(), C::seekForwardSlot);
    loops.setTriggerButton (w.seekBackward.get(), C::seekBackwardSlot);
    for (int n = 0; n < 8; ++n)
    {
        loops.setLocatorButton (w.locators[(size_t) n].get(), C::firstLocatorSlot + n);
        loops.setTriggerButton (w.delocators[(size_t) n].get(), C::firstClearSlot + n);
    }
}

void PlayerPanel::bindWidgets()
{
    auto& w = *widgets;
    if (w.playPause != nullptr)
        w.playPause->onClick = [this] { togglePlayPause(); };
    if (w.cue != nullptr)
        w.cue->onStateChange = [this, button = w.cue.get(), down = false] () mutable
        {
            const bool isDown = button->isDown();
            if (isDown != down)
            {
                down = isDown;
                performCue (isDown);
            }
        };
    if (w.cuePlay != nullptr)
        w.cuePlay->onClick = [this] {
            performHere (control::ControlCommand (control::ControlAddress (control::PlayerFamily, getDeviceIndex(), 0, ids::cuePlay),
                                                  ControlAction (ControlAction::Trigger)),
                         control::Modifiers());
        };
    if (w.pitchSlider != nullptr)
        w.pitchSlider->onValueChange = [this, slider = w.pitchSlider.get()] { deck.setTempo (slider->getValue(), false); };
    if (w.seekLength != nullptr)
    {
        w.seekLength->setValue (deck.getSmartSeekStepIndex(), juce::dontSendNotification);
        w.seekLength->onValueChange = [this, slider = w.seekLength.get()] { deck.setSmartSeekLength ((int) slider->getValue()); };
    }
    if (w.pitchReset != nullptr)
        w.pitchReset->onClick = [this] { deck.resetPitch(); };
    if (auto* pitchMode = dynamic_cast<DruvoButton*> (w.pitchMode.get()))
        pitchMode->addListener (static_cast<DruvoButtonListener*> (this));
    if (w.zoomIn != nullptr)
        w.zoomIn->onClick = [this] { zoomClicked (1, juce::ModifierKeys::getCurrentModifiers()); };
    if (w.zoomOut != nullptr)
        w.zoomOut->onClick = [this] { zoomClicked (-1, juce::ModifierKeys::getCurrentModifiers()); };
    if (w.zoomReset != nullptr)
        w.zoomReset->onClick = [this] { zoomClicked (0, juce::ModifierKeys::getCurrentModifiers()); };
    if (w.scrollMode != nullptr)
    {
        if (w.waveform != nullptr)
            w.scrollMode->setToggleState (w.waveform->getScrollMode() == 1, juce::dontSendNotification);
        w.scrollMode->onClick = [this, button = w.scrollMode.get()] {
            if (widgets->waveform != nullptr)
                widgets->waveform->setScrollMode (button->getToggleState() ? 1 : 2);
        };
    }
    if (auto* info = dynamic_cast<InfoDisplay*> (w.infoDisplay.get()))
    {
        deck.addListener (info);
        info->setOwner (this);
        // A deck that holds a track already shows it from the start.
        info->trackChanged (&deck);
    }
    if (auto* time = dynamic_cast<TimeDisplay*> (w.timeDisplay.get()))
        time->addChangeListener (this);
    if (w.waveform != nullptr)
        w.waveform->addChangeListener (this);
    if (auto* pitch = dynamic_cast<PitchDisplay*> (w.pitchDisplay.get()))
        pitch->setValue (1.0);
    if (auto* tempo = dynamic_cast<TempoEditor*> (w.bpmDisplay.get()))
        tempo->setTempoTapper (&deck.getTempoTapper());
    if (w.scratchMode != nullptr)
    {
        w.scratchMode->setToggleState (true, juce::dontSendNotification);
        w.scratchMode->onClick = [this] { deck.setVinylMode (deck.isVinylModeOff() ? 1 : 0, true); };
    }
}

void PlayerPanel::buttonClicked (DruvoButton& button)
{
    if (widgets == nullptr || &button != widgets->pitchMode.get())
        return;
    const int style = button.getState();
    deck.setPitchMode (style == 1 || style == 2 ? style : 0);
    if (settings != nullptr)
        settings->setValue (getDeckSettingIds (isDeckA()).pitchMode, settings::PropertyValue ((int32_t) style));
}

void PlayerPanel::togglePlayPause()
{
    deck.togglePlayPause();
}

PlayerPanel::~PlayerPanel()
{
    setAnswers (nullptr);
    if (auto* centre = program::getControlCenter())
        centre->removeTakeOverListener (this);
    if (settings != nullptr)
        settings->removeListener (this);
    attachPitchRangeSelector (nullptr);
    loops.releaseButtons();
    if (widgets != nullptr)
    {
        widgets->unregisterFromLayout();
        if (auto* info = dynamic_cast<InfoDisplay*> (widgets->infoDisplay.get()))
        {
            deck.removeListener (info);
            info->setOwner (nullptr);
        }
        if (auto* time = dynamic_cast<TimeDisplay*> (widgets->timeDisplay.get()))
            time->removeChangeListener (this);
        if (widgets->waveform != nullptr)
            widgets->waveform->removeChangeListener (this);
        if (auto* pitchMode = dynamic_cast<DruvoButton*> (widgets->pitchMode.get()))
            pitchMode->removeListener (static_cast<DruvoButtonListener*> (this));
    }
    // The timeline lets go of the controller, and the layout of its buttons, before it goes.
    releaseBeatGridController();
    cueDisplayBlinker.setOwner (nullptr);
    cueDisplayBlinker.detach();
    stopTimer (tapBlinkTimer);
    stopTimer (beatFlashTimer);
    deck.getTempoTapper().removeListener (this);
    deck.removeListener (this);
    deck.setTimeDisplayHook (nullptr, nullptr);
}

PlayerAudioProcessor* PlayerPanel::processor() const noexcept
{
    return deck.getAudioProcessor();
}

void PlayerPanel::setParameter (int parameter, float value)
{
    if (auto* p = processor())
        p->setParameter (parameter, value);
}

//==============================================================================
int PlayerPanel::getNumControls()
{
    return ids::count;
}

bool PlayerPanel::getControlInfo (int controlIndex, control::ControlInfo& info)
{
    return describe (control::ControlAddress (control::PlayerFamily, getDeviceIndex(), 0, (juce::uint8) (controlIndex + 1)), info);
}

bool PlayerPanel::describe (const control::ControlAddress& address, control::ControlInfo& info)
{
    info.address = address;
    const bool page = settings != nullptr && settings->isExternalControlPageEnabled();
    return describePlayerControl (address.getControl(), page, info);
}

bool PlayerPanel::findControlInfo (const control::ControlAddress& address, control::ControlInfo& info)
{
    return control::LegacyDevice::findControlInfo (address, info);
}

bool PlayerPanel::getValue (int controlId, ControlValue& value)
{
    return readControlValue (controlId, value);
}

juce::String& PlayerPanel::getOutputText (juce::uint8 controlId)
{
    return outputTexts[controlId];
}

bool PlayerPanel::isLocatorSet (int n) const
{
    return n >= 0 && n < 8 && deck.getLocator (n).getStart() != -1.0;
}

int PlayerPanel::getLocatorKind (int n) const
{
    if (! isLocatorSet (n))
        return 0;
    return deck.getLocator (n).isLoop() ? 2 : 1;
}

double PlayerPanel::getStartBrakeMs (bool brake) const
{
    if (settings == nullptr)
        return 0.0;
    const auto id = isDeckA() ? (brake ? brakeTimeA : startTimeA) : (brake ? brakeTimeB : startTimeB);
    const auto& v = settings->getValue (id);
    return v.isDouble() ? v.getDouble() : v.isInt() ? (double) v.getInt() : 0.0;
}

int PlayerPanel::getTargetFxSection() const
{
    if (! fxSide)
        return -1;
    for (int k = 0; k < 2; ++k)
        if (fxSide (k + 1) == getDeviceIndex() - 1)
            return k;
    return -1;
}

bool PlayerPanel::readControlValue (int id, ControlValue& value)
{
    auto* p = processor();
    const double ratio = p != nullptr ? p->getPitchRatio() : 1.0;
    const double pitchPosition = p != nullptr ? (double) p->getValue (PlayerAudioProcessor::pitchValueParam) : 0.5;
    const auto loop = deck.getActiveLoop();

    if (id >= ids::locator1Control && id <= ids::locator8Control)
    {
        value = ControlValue::logic (isLocatorSet (id - ids::locator1Control));
        return true;
    }
    if (id >= ids::locator1KindControl && id <= ids::locator8KindControl)
    {
        value = ControlValue::integer (getLocatorKind (id - ids::locator1KindControl));
        return true;
    }

    switch (id)
    {
        case ids::playPause: value = ControlValue::logic (deck.isPlaying() && ! (p != nullptr && p->isStuttering())); return true;
        case ids::loopOnOff: value = ControlValue::logic (loop.engaged); return true;
        case ids::autoLoopSelect:
        case ids::autoLoopSelectAndTriggerFromInPoint: value = ControlValue::integer (loops.getLoopSize() + 1); return true;
        case ids::autoLoopSelectAndTrigger: value = ControlValue::integer (loops.isLoopActive() ? loops.getLoopSize() + 1 : 0); return true;
        case ids::pitchValue: value = ControlValue::normal (pitchPosition); return true;
        case ids::pitchRange: value = ControlValue::integer (p != nullptr ? p->getPitchRangeIndex() : 6); return true;
        case ids::pitchMode: value = ControlValue::integer (p != nullptr ? p->getState (PlayerAudioProcessor::pitchModeParam, 2) : 0); return true;
        case ids::bendUp: value = ControlValue::logic (p != nullptr && p->getState (PlayerAudioProcessor::bendStateParam, 2) == 1); return true;
        case ids::bendDown: value = ControlValue::logic (p != nullptr && p->getState (PlayerAudioProcessor::bendStateParam, 2) == 2); return true;
        case ids::pitchStepUp: value = ControlValue::logic (stepUpHeld); return true;
        case ids::pitchStepDown: value = ControlValue::logic (stepDownHeld); return true;
        case ids::smartSeek: value = ControlValue::integer (0); return true;
        case ids::activeLocatorControl: value = ControlValue::logic (isLocatorSet (juce::jmax (0, activeLocator))); return true;
        case ids::reverse: value = ControlValue::logic (p != nullptr && p->isReverse()); return true;
        case ids::vinylMode: value = ControlValue::logic (p != nullptr && p->getVinylMode() == 0); return true;
        case ids::sideDisplayMode:
        {
            int state = 0;
            if (auto* plugins = PluginManager::getInstance(); plugins != nullptr && plugins->queryCoversState (state))
            {
                value = ControlValue::integer (state != 0 ? 1 : 0);
                return true;
            }
            const bool covers = settings != nullptr && (settings->getValue (SettingIds::maquillageLayout).getInt() & 2) != 0;
            value = ControlValue::integer (covers ? 1 : 0);
            return true;
        }
        case ids::startTime: value = ControlValue::normal (startBrakeMsToValue (getStartBrakeMs (false))); return true;
        case ids::brakeTime: value = ControlValue::normal (startBrakeMsToValue (getStartBrakeMs (true))); return true;
        case ids::startBrakeTime: value = ControlValue::normal (0.0); return true;
        case ids::pioneerRestrictions: value = ControlValue::logic (p != nullptr && p->hasPioneerRestrictions()); return true;
        case ids::trackFriendlyName:
        case ids::trackArtist:
        case ids::trackTitle:
        case ids::trackElapsedTime:
        case ids::trackDurationTime:
            // The text goes out when it is sent; a reader gets no value.
            value = ControlValue::string (getOutputText ((juce::uint8) id));
            return false;
        case ids::playerBpm: value = ControlValue::real (juce::jmin (999.99, deck.getTempo())); return true;
        case ids::playerPitch: value = ControlValue::real (ratio * 100.0 - 100.0); return true;
        case ids::cueStateOutput: value = ControlValue::integer (p != nullptr ? p->getState (PlayerAudioProcessor::cueStateParam, 2) : 0); return true;
        case ids::cueDisplayOutput: value = ControlValue::logic (p != nullptr && p->getState (PlayerAudioProcessor::cueStateParam, 2) == 1); return true;
        case ids::pitchZeroOutput: value = ControlValue::logic (ratio >= 0.999 && ratio <= 1.001); return true;
        case ids::keyLockOutput: value = ControlValue::logic (p != nullptr && p->isOn (PlayerAudioProcessor::keylockParam)); return true;
        case ids::loopInSet: value = ControlValue::logic (loop.valid); return true;
        case ids::loopOutSet: value = ControlValue::logic (loop.valid && loop.active); return true;
        case ids::absoluteMode:
        case ids::relativeMode:
        case ids::flexibleMode:
        {
            const int mode = p != nullptr ? p->getExternalControlMode() : 1;
            value = ControlValue::logic (mode == id - ids::absoluteMode);
            return true;
        }
        case ids::loading: value = ControlValue::logic (false); return true;
        case ids::loaded: value = ControlValue::logic (p != nullptr && p->getMediaSource() != nullptr); return true;
        case ids::isActivePlayer: value = ControlValue::logic (active); return true;
        case ids::beatGridEditOnOff: value = ControlValue::logic (gridController != nullptr && gridController->isEditorShown()); return true;
        case ids::tapTempoState: value = ControlValue::integer (tapTempoState); return true;
        case ids::tapTempoBlink: value = ControlValue::logic (false); return true;
        case ids::slipState:
        {
            const bool slip = p != nullptr && p->isOn (PlayerAudioProcessor::slipModeParam);
            value = ControlValue::integer (! slip ? 0 : p->isSlipRunning() ? 2 : 1);
            return true;
        }
        case ids::endOfTrackAlarm: value = ControlValue::logic (deck.getEndOfTrackAlarm()); return true;
        case ids::beatFlash: value = ControlValue::logic (deck.getBeatFlash()); return true;
        case ids::invertedPitchValue: value = ControlValue::normal (1.0 - pitchPosition); return true;
        case ids::activeLocatorKindControl: value = ControlValue::integer (getLocatorKind (juce::jmax (0, activeLocator))); return true;
        case ids::loopInAdjustOnOff: value = ControlValue::logic (p != nullptr && p->getLoopAdjustMode() == 1); return true;
        case ids::loopOutAdjustOnOff: value = ControlValue::logic (p != nullptr && p->getLoopAdjustMode() == 2); return true;
        case ids::artworkChanged:
        case ids::peakChanged:
        case ids::trackModified: value = ControlValue::trigger(); return true;
        case ids::safelyBreakable: value = ControlValue::logic (false); return true;
        case ids::targetFxOnOff:
        case ids::targetFxAmount:
        case ids::targetFxDepth:
        {
            const int k = getTargetFxSection();
            auto* centre = program::getControlCenter();
            ControlValue read;
            double v = 0.0;
            if (k >= 0 && centre != nullptr
                && centre->getControlValue (control::ControlAddress (control::FxFamily, (juce::uint8) (k + 1), 0,
                                                                     (juce::uint8) (3 + id - ids::targetFxOnOff)), read))
                v = read.getType() == ControlValue::logicType ? (read.getLogic() ? 1.0 : 0.0) : read.getDouble();
            value = ControlValue::normal (v);
            return true;
        }
        default: return false;
    }
}

//==============================================================================
void PlayerPanel::sendControl (juce::uint8 controlId, const ControlValue& value)
{
    Device::sendControl (controlId, value, active);
}

juce::String PlayerPanel::formatTrackTime (double seconds)
{
    const auto totalMs = (juce::int64) std::floor (std::abs (seconds) * 1000.0 + 1.0e-6);
    const auto minutes = totalMs / 60000;
    const auto secs = (totalMs / 1000) % 60;
    const auto ms = totalMs % 1000;
    return juce::String (minutes).paddedLeft ('0', 2) + ":" + juce::String (secs).paddedLeft ('0', 2) + ":"
           + juce::String (ms).paddedLeft ('0', 3);
}

void PlayerPanel::sendOutputText (juce::uint8 controlId, const juce::String& text)
{
    auto& stored = getOutputText (controlId);
    if (stored == text)
        return;
    stored = text;
    if (text.isNotEmpty())
        sendControl (controlId, ControlValue::string (text));
}

void PlayerPanel::updateTrackOutputs()
{
    // The length of the source the deck plays: the deck's own copy of it
    // is set only after its listeners heard of the new track.
    const double length = deck.getLengthMs();
    const bool hasTrack = deck.getTrack() != nullptr;
    sendControl (ids::trackDurationTime, ControlValue::string (hasTrack ? formatTrackTime (length / 1000.0) : juce::String()));
    if (auto* time = widgets != nullptr ? dynamic_cast<TimeDisplay*> (widgets->timeDisplay.get()) : nullptr)
        time->setLength (length);
    sendOutputText (ids::trackDurationTime, formatTrackTime (length / 1000.0));
    updateTimeOutputs (0.0);
}

void PlayerPanel::updateTimeOutputs (double positionMs)
{
    updateTimeOutputs (positionMs, deck.getLengthMs());
}

void PlayerPanel::updateTimeOutputs (double positionMs, double length)
{
    if (auto* time = widgets != nullptr ? dynamic_cast<TimeDisplay*> (widgets->timeDisplay.get()) : nullptr)
        time->setPosition (positionMs);
    const double fraction = length > 0.0 ? juce::jlimit (0.0, 1.0, positionMs / length) : 0.0;
    const int step = juce::roundToInt (fraction * 128.0);
    if (step != lastNeedleStep)
    {
        lastNeedleStep = step;
        sendControl (ids::needleSearch, ControlValue::normal (fraction));
    }
    sendOutputText (ids::trackElapsedTime, formatTrackTime (positionMs / 1000.0));
    sendOutputText (ids::trackRemainingTime, "-" + formatTrackTime ((length - positionMs) / -1000.0));
}

void PlayerPanel::deckReset()
{
    auto* p = processor();
    if (widgets != nullptr)
    {
        auto& w = *widgets;
        if (w.reverse != nullptr)
            w.reverse->setToggleState (p != nullptr && p->isReverse(), juce::dontSendNotification);
        for (auto* b : { w.loopOnOff.get(), w.loopIn.get(), w.loopOut.get() })
            if (b != nullptr)
                b->setToggleState (false, juce::dontSendNotification);
        for (auto& b : w.locators)
            if (b != nullptr)
                b->setToggleState (false, juce::dontSendNotification);
    }
    loops.sendLoopSize();
    updateTrackOutputs();
    sendControl (ids::reverse, ControlValue::logic (p != nullptr && p->isReverse()));
    sendControl (ids::loopInSet, ControlValue::logic (false));
    sendControl (ids::loopOutSet, ControlValue::logic (false));
    sendControl (ids::loopOnOff, ControlValue::logic (false));
    sendControl (ids::autoLoopSelectAndTrigger, ControlValue::integer (0));
    for (int n = 0; n < 8; ++n)
        sendControl ((juce::uint8) (ids::locator1Control + n), ControlValue::logic (false));
    for (int n = 0; n < 8; ++n)
        sendControl ((juce::uint8) (ids::locator1KindControl + n), ControlValue::integer (0));
    artworkChanged (&deck);
    peaksChanged (&deck);
    trackModified (&deck);
}

void PlayerPanel::selectLocator (int delta)
{
    bool changed = false;
    if (activeLocator < 0)
    {
        activeLocator = 0;
        changed = true;
        if (delta < 0)
            ++delta;
    }
    const int next = positiveModulo (activeLocator + delta, 8);
    changed = changed || next != activeLocator;
    activeLocator = next;
    if (changed)
        sendControl (ids::activeLocatorSelect, ControlValue::integer (activeLocator));
}

void PlayerPanel::selectLocatorAt (int locatorIndex)
{
    selectLocator (positiveModulo (locatorIndex, 8) - juce::jmax (0, activeLocator));
}

//==============================================================================
bool PlayerPanel::performHere (const control::ControlCommand& command, const control::Modifiers&)
{
    const int id = command.address.getControl();
    if (id < 1 || id > ids::count || (id >= ids::firstOutputOnly && id <= ids::lastOutputOnly))
        return false;

    auto* p = processor();
    const auto logicOf = [&] (bool current) { return applyToCurrent (command, ControlValue::logic (current)).getLogic(); };
    const auto integerOf = [&] (int current) { return applyToCurrent (command, ControlValue::integer (current)).getInteger(); };

    if (id >= ids::locator1Control && id <= ids::locator8Control)
    {
        performLocatorButton (id - ids::locator1Control, command);
        return true;
    }
    if (id >= ids::locator1Clear && id <= ids::locator8Clear)
    {
        const int n = id - ids::locator1Clear;
        clickClearButton (n);
        return true;
    }

    switch (id)
    {
        case ids::playPause:
        case ids::playPauseNoTorque:
        {
            ControlValue current;
            readControlValue (ids::playPause, current);
            performPlayPause (logicOf (current.getLogic()), id == ids::playPauseNoTorque);
            return true;
        }
        case ids::cue: performCue (logicOf (p != nullptr && p->isCueing())); return true;
        case ids::cuePlay:
            if (p != nullptr && ! p->isStuttering() && ! p->isActionPending() && ! p->isExternallyControlled())
                deck.cuePlay();
            else
                deck.returnToCuePoint();
            return true;
        case ids::setCue:
            deck.setPauseCueFlag (true);
            deck.setCuePointSnapped (-1.0, true);
            return true;
        case ids::hybridCue:
        {
            const bool v = logicOf (false);
            if (p != nullptr && p->isExternallyControlled())
            {
                if (! v)
                {
                    deck.setPauseCueFlag (false);
                    if (cueHeld && ! hybridPlay)
                        deck.returnToCuePoint();
                    cueHeld = v;
                    return true;
                }
                if (deck.getCueState() == 2)
                {
                    deck.setCuePointSnapped (-1.0, true);
                    deck.setPauseCueFlag (false);
                }
                else if (! cueHeld)
                {
                    if (hybridPlay)
                    {
                        hybridPlay = false;
                        cueHeld = v;
                        return true;
                    }
                    deck.returnToCuePoint();
                }
            }
            if (v)
                hybridPlay = false;
            cueHeld = v;
            return true;
        }
        case ids::hybridPlayPause:
        {
            const bool v = logicOf (hybridPlay);
            if (deck.isExternallyControlled())
                deck.setPauseCueFlag (! v);
            hybridPlay = v;
            return true;
        }
        case ids::loopIn: loops.loopIn(); return true;
        case ids::loopOut: loops.loopOut(); return true;
        case ids::loopOnOff:
        case ids::reloopOnOff:
        {
            const bool v = logicOf (deck.getActiveLoop().engaged);
            if (id == ids::loopOnOff)
                loops.setLoopOnOff (v);
            else
                loops.reloop (v);
            return true;
        }
        case ids::loopHalve: loops.halveLoop(); return true;
        case ids::loopDouble: loops.doubleLoop(); return true;
        case ids::autoLoopTrigger: loops.triggerLoopSizeButton (true); return true;
        case ids::loopInAdjustOnOffInput:
        case ids::loopOutAdjustOnOffInput:
        {
            const int mode = id == ids::loopInAdjustOnOffInput ? 1 : 2;
            const bool v = logicOf (p != nullptr && p->getLoopAdjustMode() == mode);
            if (p != nullptr)
                p->setLoopAdjustMode (v ? mode : 0);
            return true;
        }
        case ids::autoLoopSelect:
        case ids::autoLoopSelectAndTrigger:
        case ids::autoLoopSelectAndTriggerFromInPoint: performLoopSize (id, command); return true;
        case ids::pitchValue:
        {
            DeckFunctionControl control ([this] { auto* q = processor(); return q != nullptr ? (double) q->getValue (PlayerAudioProcessor::pitchValueParam) : 0.5; },
                                           [this] (double v) { deck.setTempo (v, false); });
            ControlValue cached (ControlValue::normalType);
            if (auto* centre = program::getControlCenter())
                centre->performWithTakeOver (control, command, cached);
            else
            {
                control.get (cached);
                command.action.apply (cached);
                control.set (cached);
            }
            return true;
        }
        case ids::pitchRange: performPitchRange (command); return true;
        case ids::pitchMode:
        {
            const int modes = 3;
            int v = positiveModulo (integerOf (p != nullptr ? p->getState (PlayerAudioProcessor::pitchModeParam, 2) : 0), modes);
            deck.setPitchMode (v == 1 || v == 2 ? v : 0);
            return true;
        }
        case ids::bendUp:
        case ids::bendDown:
        {
            ControlValue current;
            readControlValue (id, current);
            const bool v = logicOf (current.getLogic());
            deck.setPitchBend (v, id == ids::bendUp);
            return true;
        }
        case ids::finePitchStepUp:
        case ids::finePitchStepDown:
        case ids::pitchStepUp:
        case ids::pitchStepDown:
        case ids::coarsePitchStepUp:
        case ids::coarsePitchStepDown:
        {
            const bool up = ((id - ids::finePitchStepUp) & 1) == 0;
            performPitchStep (id, logicOf (up ? stepUpHeld : stepDownHeld));
            return true;
        }
        case ids::smartSeek:
        {
            // A single seek of v steps, forward for v above 0, backward below.
            const juce::int64 v = integerOf (0);
            if (v != 0)
                deck.smartSeek (v < 0, false, (double) (v < 0 ? -v : v));
            return true;
        }
        case ids::smartSeekLength:
        case ids::smartSeekLengthForward:
        case ids::smartSeekLengthBackward:
            deck.setSmartSeekLength (positiveModulo (integerOf (deck.getSmartSeekStepIndex()), 10));
            if (id != ids::smartSeekLength)
                deck.smartSeek (id == ids::smartSeekLengthBackward, false, 1.0);
            return true;
        case ids::activeLocatorSelect:
        {
            const int v = integerOf (juce::jmax (0, activeLocator));
            selectLocator (0);
            selectLocatorAt (v);
            return true;
        }
        case ids::activeLocatorControl:
            selectLocator (0);
            performLocatorButton (activeLocator, command);
            return true;
        case ids::activeLocatorClear:
            selectLocator (0);
            if (activeLocator >= 0)
                juce::MessageManager::callAsync ([n = activeLocator, alive = juce::WeakReference<PlayerPanel> (this)] {
                    if (alive != nullptr)
                        alive->clickClearButton (n);
                });
            return true;
        case ids::activeLocatorSelectAndSeek: performSelectAndSeek (command); return true;
        case ids::reverse:
            deck.setReverse (logicOf (p != nullptr && p->isReverse()), true);
            return true;
        case ids::vinylMode:
        {
            const bool v = logicOf (deck.isVinylModeOff());
            deck.setVinylMode (v ? 0 : 1, true);
            return true;
        }
        case ids::scratchJog:
        case ids::cdJog:
        case ids::comboJog:
        case ids::pitchBendJog:
        {
            static constexpr PlayerJogSlots::Slot slots[] { PlayerJogSlots::scratchSlot, PlayerJogSlots::cdSlot,
                                                            PlayerJogSlots::comboSlot, PlayerJogSlots::pitchBendSlot };
            const auto slot = slots[id - ids::scratchJog];
            jogSlots.merge (slot, PlayerJogSlots::makeEvent (slot, command.action.getArgumentRef().getScratch()));
            return true;
        }
        case ids::pitchBend:
        {
            const double current = p != nullptr ? ((double) p->getValue (PlayerAudioProcessor::pitchBendParam) - 0.5) * 2.0 : 0.0;
            const auto v = applyToCurrent (command, ControlValue::polar (current)).getDouble();
            setParameter (PlayerAudioProcessor::pitchBendParam, (float) (v * 0.5 + 0.5));
            return true;
        }
        case ids::tapTempo: deck.getTempoTapper().tap(); return true;
        case ids::confirmTappedTempo: deck.getTempoTapper().confirm(); return true;
        case ids::discardTappedTempo: deck.getTempoTapper().discard(); return true;
        case ids::absoluteModeTrigger:
        case ids::relativeModeTrigger:
        case ids::flexibleModeTrigger:
        {
            // The mode buttons' own handlers switch the external control mode.
            if (widgets == nullptr || settings == nullptr || ! settings->isExternalControlPageEnabled() || ! deck.isExternallyControlled())
                return true;
            auto& button = id == ids::absoluteModeTrigger ? widgets->absolute : id == ids::relativeModeTrigger ? widgets->relative : widgets->flexible;
            if (button != nullptr)
                button->triggerClick();
            return true;
        }
        case ids::emptyPlayer:
            deck.unloadTrack ({ .restoreExternalMode = true, .onlyWhenLoadable = true, .requester = &deck.getManualController() });
            return true;
        case ids::slipMode:
        {
            const bool v = logicOf (p != nullptr && p->isOn (PlayerAudioProcessor::slipModeParam));
            setParameter (PlayerAudioProcessor::slipModeParam, v ? 1.0f : 0.0f);
            return true;
        }
        case ids::needleSearch:
        {
            const double length = deck.getTrackLengthMs();
            const double current = p != nullptr ? p->getPlayedFraction (false) : 0.0;
            const auto v = ControlValue::limitNormal (applyToCurrent (command, ControlValue::normal (current)).getDouble());
            if (p != nullptr && length > 0.0)
                p->seekTo (v * length, 0, true);
            return true;
        }
        case ids::reloadAsClone:
        {
            reloadAsClone();
            return true;
        }
        case ids::sideDisplayMode:
        {
            ControlValue current;
            readControlValue (id, current);
            const int v = integerOf (current.getInteger());
            if (auto* plugins = PluginManager::getInstance(); plugins != nullptr && plugins->forwardDeckEvent (v != 0 ? 1 : 0))
                return true;
            if (v != current.getInteger())
                if (auto* layout = maquillage::LayoutManager::getInstance())
                    layout->evaluateScript ("toggleCovers();");
            return true;
        }
        case ids::startTime:
        case ids::brakeTime:
        case ids::startBrakeTime:
        {
            ControlValue current;
            readControlValue (id, current);
            performStartBrake (id, ControlValue::limitNormal (applyToCurrent (command, current).getDouble()));
            return true;
        }
        case ids::pioneerRestrictions:
        {
            const bool v = logicOf (p != nullptr && p->hasPioneerRestrictions());
            setParameter (PlayerAudioProcessor::pioneerRestrictionsParam, v ? 1.0f : 0.0f);
            return true;
        }
        case ids::targetFxOnOff:
        case ids::targetFxAmount:
        case ids::targetFxDepth:
        {
            ControlValue current;
            readControlValue (id, current);
            if (id == ids::targetFxOnOff)
                performTargetFx (id, ControlValue::logic (logicOf (current.getDouble() >= 0.5)));
            else
                performTargetFx (id, ControlValue::normal (ControlValue::limitNormal (applyToCurrent (command, current).getDouble())));
            return true;
        }
        case ids::beatGridEditOnOff:
            gridController->performGridCommand (BeatGridController::hideShowGridEdit, logicOf (gridController->isEditorShown()));
            return true;
        case ids::beatGridShrinkExpand:
            performGridRepeat (command, BeatGridController::shrinkBeatIntervals, BeatGridController::expandBeatIntervals);
            return true;
        case ids::beatGridMove:
            performGridRepeat (command, BeatGridController::moveGridLeft, BeatGridController::moveGridRight);
            return true;
        case ids::beatGridDefineDownBeat: gridController->runGridCommand (BeatGridController::defineDownBeat); return true;
        case ids::beatGridShrink: gridController->runGridCommand (BeatGridController::shrinkBeatIntervals); return true;
        case ids::beatGridExpand: gridController->runGridCommand (BeatGridController::expandBeatIntervals); return true;
        case ids::beatGridAddGrid: gridController->runGridCommand (BeatGridController::addSubGrid); return true;
        case ids::beatGridRemoveGrid: gridController->runGridCommand (BeatGridController::removeSubGrid); return true;
        case ids::beatGridMoveLeft: gridController->runGridCommand (BeatGridController::moveGridLeft); return true;
        case ids::beatGridMoveRight: gridController->runGridCommand (BeatGridController::moveGridRight); return true;
        case ids::beatGridDoubleBpm: gridController->runGridCommand (BeatGridController::doubleBpm); return true;
        case ids::beatGridHalveBpm: gridController->runGridCommand (BeatGridController::halveBpm); return true;
        case ids::beatGridClearAnalyze: gridController->runGridCommand (BeatGridController::clearAnalyzeBeatGrid); return true;
        default:
            return true; // the deck's widgets and controllers are not there: nothing to do
    }
}

void PlayerPanel::performPlayPause (bool on, bool instant)
{
    if (processor() == nullptr)
        return;
    deck.setPauseCueFlag (true);
    if (on)
    {
        if (! loops.isLocatorLatched (-1) && ! deck.isPlaying())
            deck.play (false, instant);
    }
    else if (loops.isLocatorLatched (-1))
    {
        // Play was pressed while a locator holds the deck: it goes on playing.
        loops.clearLatchedLocators();
    }
    else
    {
        deck.pause (instant);
    }
}

void PlayerPanel::clickClearButton (int n)
{
    // The clear button names the locator it removes.
    if (auto* button = loops.getButton (DruvorController::firstClearSlot + n))
        loops.buttonClicked (button);
    else
        loops.clearLocator (n);
}

void PlayerPanel::performLocatorButton (int n, const control::ControlCommand& command)
{
    if (n < 0 || n >= 8)
        return;
    const bool v = applyToCurrent (command, ControlValue::logic (loops.isLocatorLatched (n))).getLogic();
    // A press never marks the locator for clearing: a release would then
    // delete the hot cue the press just played.
    if (v)
        loops.pressLocatorPendingAt (n, true, false);
    else
        loops.releaseLocatorAt (n, true);
}

void PlayerPanel::performCue (bool on)
{
    auto* p = processor();
    if (p == nullptr)
        return;
    deck.setPauseCueFlag (true);

    if (on)
    {
        if (cueBlinking)
        {
            deck.setCuePointSnapped (-1.0, true);
            cuePressed = true;
        }
        else if (! p->isStuttering() && ! p->isExternallyControlled())
        {
            if (! p->isActionPending() && ! deck.isPlaying())
                deck.startCue();
            else
                deck.cueRelease();
        }
        else
        {
            deck.setCuePointSnapped (-1.0, true);
        }
        return;
    }

    if ((! cuePressed || ! deck.isPlaying()) && ! p->isStuttering() && ! p->isActionPending() && ! p->isExternallyControlled())
    {
        if (! deck.isPlaying())
            deck.returnToCuePoint();
        deck.cueRelease();
    }
    cuePressed = false;
}

void PlayerPanel::performPitchStep (int id, bool on)
{
    const bool up = ((id - ids::finePitchStepUp) & 1) == 0;
    (up ? stepUpHeld : stepDownHeld) = on;

    if (stepUpHeld && stepDownHeld)
    {
        deck.endPitchStep();
        deck.resetPitch();
        stepUpHeld = stepDownHeld = false;
        return;
    }

    // The deck's step kinds: 0 normal, 1 fine, 2 coarse.
    const int kind = id <= ids::finePitchStepDown ? 1 : id <= ids::pitchStepDown ? 0 : 2;
    if (on)
        deck.startPitchStep (up, kind);
    else
        deck.endPitchStep();
}

void PlayerPanel::performPitchRange (const control::ControlCommand& command)
{
    auto* p = processor();
    const int current = p != nullptr ? p->getPitchRangeIndex() : 6;
    int v = applyToCurrent (command, ControlValue::integer (current)).getInteger();

    const auto& action = command.action;
    if (p != nullptr && action.getKind() == ControlAction::AddInteger && action.getArgumentRef().getInteger() != 0)
    {
        const int narrowest = p->selectPitchRange (p->getPitchRatio());
        if (positiveModulo (v, 7) < narrowest)
        {
            if (action.getArgumentRef().getInteger() > 0)
                v = narrowest;
            else
                while (positiveModulo (v, 7) < narrowest)
                    v = positiveModulo (v - 1, 7);
        }
    }
    deck.setPitchRangeIndex (positiveModulo (v, 7));
}

void PlayerPanel::performSelectAndSeek (const control::ControlCommand& command)
{
    selectLocator (0);
    const int previous = activeLocator;
    const int chosen = positiveModulo (applyToCurrent (command, ControlValue::integer (previous)).getInteger(), 8);
    selectLocatorAt (chosen);

    if (! isLocatorSet (activeLocator))
    {
        int step = activeLocator - previous;
        if (step >= 5)
            step -= 8;
        else if (step < -4)
            step += 8;
        if (step == 0)
        {
            selectLocatorAt (previous);
            return;
        }
        bool found = false;
        for (int n = 0; n < 8 && ! found; ++n)
        {
            const int next = positiveModulo (activeLocator + step, 8);
            if (next == chosen)
                break;
            selectLocatorAt (next);
            found = isLocatorSet (activeLocator);
        }
        if (! found)
        {
            selectLocatorAt (previous);
            return;
        }
    }

    if (auto* p = processor())
    {
        const auto locator = deck.getLocator (activeLocator);
        p->seekTo (locator.getStart(), 0, true);
    }
}

void PlayerPanel::performLoopSize (int id, const control::ControlCommand& command)
{
    const int current = loops.getLoopSize();
    const int v = applyToCurrent (command, ControlValue::integer (current + 1)).getInteger();
    const bool loopActive = loops.isLoopActive();
    const int sizes = (id == ids::autoLoopSelect && loopActive && current <= DruvorController::lastPowerOfTwo) ? 11 : 13;
    if (v < 1 || v > sizes)
        return;
    const bool changed = loops.selectLoopSize (v - 1);
    if (id != ids::autoLoopSelect && ! (changed && loopActive))
        loops.triggerLoopSizeButton (id == ids::autoLoopSelectAndTrigger);
}

void PlayerPanel::performStartBrake (int id, double x)
{
    if (settings == nullptr)
        return;
    const settings::PropertyValue ms (startBrakeValueToMs (x));
    if (id == ids::startTime || id == ids::startBrakeTime)
        settings->setValue (isDeckA() ? startTimeA : startTimeB, ms);
    if (id == ids::brakeTime || id == ids::startBrakeTime)
        settings->setValue (isDeckA() ? brakeTimeA : brakeTimeB, ms);
}

void PlayerPanel::performTargetFx (int id, const ControlValue& value)
{
    auto* centre = program::getControlCenter();
    if (centre == nullptr || ! fxSide)
        return;
    const auto kind = id == ids::targetFxOnOff ? ControlAction::SetLogic : ControlAction::SetNormal;
    for (int k = 1; k <= 2; ++k)
        if (fxSide (k) == getDeviceIndex() - 1)
            centre->perform (control::ControlCommand (control::ControlAddress (control::FxFamily, (juce::uint8) k, 0,
                                                                                (juce::uint8) (3 + id - ids::targetFxOnOff)),
                                                      ControlAction (kind, value)),
                             centre->getModifiers());
}
} // namespace druvo
