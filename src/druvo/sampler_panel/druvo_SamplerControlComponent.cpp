#include <druvo/sampler_panel/druvo_SamplerControlComponent.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/sampler_panel/druvo_BankBoxModel.h>
#include <druvo/sampler_panel/druvo_SamplerComponent.h>
#include <druvo/session/druvo_PlayerSessionDeck.h>
#include <druvo/session/druvo_SamplePlayerAudioProcessor.h>
#include <druvo/session/druvo_SamplerAudioProcessor.h>
#include <druvo/widgets/druvo_SkinLookup.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/session/druvo_SessionDeck.h>
#include <druvo/waveform/druvo_RotaryClockMeter.h>
#include <druvo/widgets/druvo_DruvoButton.h>

#include <control/control_ControlAddress.h>
#include <control/control_ControlCenter.h>
#include <services/services_Services.h>

namespace druvo
{
namespace
{
juce::String sampled (const juce::String& stem, int samplerIndex) { return stem + juce::String (samplerIndex + 1); }


void registerBarWidget (juce::Component& c, const juce::String& id)
{
    if (auto* layout = maquillage::LayoutManager::getInstance())
        layout->registerComponentPlugin (&c, id);
}

void unregisterBarWidget (juce::Component& c)
{
    if (auto* layout = maquillage::LayoutManager::getInstance())
        layout->getFactory().unregisterNativeComponent (&c);
}

enum EditorTimers { stepUpTimer = 0, stepDownTimer = 1, tempoTimer = 2 };
enum BarTimers { bankMenuTimer = 1, syncFlashTimer = 2, meterTimer = 3 };

/** "samplerASyncMeterToggleMode" for the first sampler, "samplerBSyncMeterToggleMode" for the second. */
std::int32_t meterSettingId (int samplerIndex) { return (std::int32_t) (0xff02004bu + (unsigned) samplerIndex); }
} // namespace

//==============================================================================
BeatClockEditor::BeatClockEditor (int index, SamplerAudioProcessor* samplerToUse, settings::SettingsManager* settingsToUse)
    : samplerIndex (index), sampler (samplerToUse), settings (settingsToUse)
{
    bpmLabel.setName ("bpmEditor" + juce::String (index + 1));
    bpmLabel.setEditable (true, false, false);
    bpmLabel.setJustificationType (juce::Justification::centred);
    bpmLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
    bpmLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xff202020));
    bpmLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    bpmLabel.setTooltip (TRANS ("Sampler tempo (BPM)"));
    bpmLabel.addListener (this);
    registerBarWidget (bpmLabel, sampled ("bpmEditor", samplerIndex));
    triggers.addButton (&stepUp);
    triggers.addButton (&stepDown);
    triggers.addListener (this);
    showTempo (getTempo());
    // The clock's tempo changes on the audio thread; the label follows.
    startTimer (tempoTimer, 100);
    if (sampler != nullptr)
        sampler->addClockListener (this);
}

BeatClockEditor::~BeatClockEditor()
{
    stopTimer (stepUpTimer);
    stopTimer (stepDownTimer);
    stopTimer (tempoTimer);
    if (sampler != nullptr)
        sampler->removeClockListener (this);
    forgetSkinButtons();
    triggers.removeListener (this);
    unregisterBarWidget (bpmLabel);
}

bool BeatClockEditor::isClockRunning() const { return sampler != nullptr && sampler->getClockState() != 0; }
bool BeatClockEditor::isBeatClockRunning() const { return sampler != nullptr && sampler->getClock().isRunning(); }
int BeatClockEditor::getClockState() const { return sampler != nullptr ? sampler->getClockState() : 0; }

void BeatClockEditor::startClock()
{
    if (sampler != nullptr)
        sampler->setClockReference (nullptr);
    changed();
}

void BeatClockEditor::stopClock()
{
    if (sampler != nullptr)
        sampler->resetClockReference();
    changed();
}

void BeatClockEditor::setLinked (bool link)
{
    if (sampler == nullptr || isClockRunning() == link)
        return;
    // A link made while the deck stands and a pad plays brings the deck to
    // the sampler's tempo first.
    auto* deck = Session::deckProcessorAt (samplerIndex);
    if (link && deck != nullptr && ! deck->isPlaying() && isAnyPadPlaying())
    {
        if (auto* player = dynamic_cast<PlayerSessionDeck*> (deck))
            player->getPlayer().requestClockResync();
        if (matchDeckToSampler)
            matchDeckToSampler (samplerIndex);
    }
    sampler->setClockRunning (link, link);
    changed();
}

bool BeatClockEditor::isAnyPadPlaying() const
{
    for (int p = 0; sampler != nullptr && p < SamplerAudioProcessor::numPlayers; ++p)
        if (auto* pad = sampler->getSamplePlayerProcessor (p); pad != nullptr && pad->isPlaying())
            return true;
    return false;
}

bool BeatClockEditor::syncWithPlayer()
{
    auto* deck = Session::deckProcessorAt (samplerIndex);
    const bool asked = sampler != nullptr && sampler->isClockStarting() && sampler->getClock().isRunning() && deck != nullptr
                       && deck->getBeatClock().isRunning();
    if (asked)
        sampler->requestResync();
    return asked;
}

double BeatClockEditor::getTempo() const { return sampler != nullptr ? sampler->getClock().getTempo (false) : 0.0; }

void BeatClockEditor::setTempo (double bpm)
{
    if (! std::isfinite (bpm))
        bpm = 0.0;
    bpm = juce::jlimit (0.0, 999.0, bpm);
    if (sampler != nullptr)
        sampler->getClock().requestTempo (bpm);
    showTempo (bpm);
}

void BeatClockEditor::showTempo (double bpm)
{
    shownTempo = bpm;
    bpmLabel.setText (juce::String (bpm, 2), juce::dontSendNotification);
}

double BeatClockEditor::getBendFraction() const
{
    int value = 1;
    if (settings != nullptr && settings->hasSetting (SettingIds::bendValue) && settings->getValue (SettingIds::bendValue).isInt())
        value = settings->getValue (SettingIds::bendValue).getInt();
    return juce::jlimit (1, 50, value) / 100.0;
}

void BeatClockEditor::startBend (int direction)
{
    // A bend started while the other is held keeps the tempo saved first.
    if (bendsHeld++ == 0)
        savedTempo = shownTempo >= 0.0 ? shownTempo : getTempo();
    bendDirection = direction;
    changed();
    setTempo (savedTempo + direction * getBendFraction() * savedTempo);
}

void BeatClockEditor::endBend()
{
    if (bendsHeld > 0)
        --bendsHeld;
    if (bendsHeld > 0)
        return;
    bendDirection = 0;
    setTempo (savedTempo);
    changed();
}

void BeatClockEditor::startStep (int direction)
{
    stopTimer (direction > 0 ? stepDownTimer : stepUpTimer);
    startTimer (direction > 0 ? stepUpTimer : stepDownTimer, 100);
    setTempo (shownTempo + direction);
    changed();
}

void BeatClockEditor::stopTimers()
{
    stopTimer (stepUpTimer);
    stopTimer (stepDownTimer);
    changed();
}

int BeatClockEditor::getStepDirection() const noexcept
{
    return isTimerRunning (stepUpTimer) ? 1 : isTimerRunning (stepDownTimer) ? -1 : 0;
}

void BeatClockEditor::timerCallback (int id)
{
    if (id == stepUpTimer)
        setTempo (shownTempo + 1.0);
    else if (id == stepDownTimer)
        setTempo (shownTempo - 1.0);
    else if (id == tempoTimer && ! bpmLabel.isBeingEdited() && sampler != nullptr)
    {
        // Until the next block takes a tempo this editor asked for, the clock
        // still holds the one before: showing it would undo what was asked
        // (a released bend shown at its bent tempo).
        auto& clock = sampler->getClock();
        if (clock.getTempo (false) != shownTempo && ! clock.isTempoChangePending() && ! clock.isTempoRequestPending()
            && getStepDirection() == 0 && bendDirection == 0)
            showTempo (clock.getTempo (false));
    }
}

void BeatClockEditor::labelTextChanged (juce::Label* label)
{
    if (label != &bpmLabel)
        return;
    // Text that is no number reads as 0.
    const double typed = bpmLabel.getText().getDoubleValue();
    if (juce::String (typed, 2) != juce::String (shownTempo, 2))
        setTempo (typed);
    else
        showTempo (typed);
}

void BeatClockEditor::pressed (juce::Button* button)
{
    if (button == bendDownButton)
        startBendDown();
    else if (button == bendUpButton)
        startBendUp();
    if (button == &stepUp)
        startStepUp();
    else if (button == &stepDown)
        startStepDown();
    else if (button == startButton)
        startClock();
    else if (button == stopButton)
        stopClock();
}

void BeatClockEditor::released (juce::Button* button)
{
    if (button == bendUpButton || button == bendDownButton)
        endBend();
    else if (button == &stepUp || button == &stepDown)
        stopTimers();
}

void BeatClockEditor::findSkinButtons()
{
    forgetSkinButtons();
    struct Part { juce::Button** slot; const char* stem; const char* tooltip; const char* text; };
    const Part parts[] = { { &bendUpButton, "pitchBendUp", "Pitch Bend Up", "Up" }, { &bendDownButton, "pitchBendDown", "Pitch Bend Down", "Down" },
                           { &startButton, "startClock", "Start Beatclock", "Start" }, { &stopButton, "stopClock", "Stop Beatclock", "Stop" } };
    for (const auto& part : parts)
        if ((*part.slot = findSkinWidget<juce::Button> (sampled (part.stem, samplerIndex))) != nullptr)
        {
            (*part.slot)->setTooltip (part.tooltip);
            (*part.slot)->setButtonText (part.text);
            triggers.addButton (*part.slot);
        }
}

void BeatClockEditor::forgetSkinButtons()
{
    for (auto** slot : { &bendUpButton, &bendDownButton, &startButton, &stopButton })
    {
        if (*slot != nullptr)
            triggers.removeButton (*slot);
        *slot = nullptr;
    }
}

void BeatClockEditor::changed()
{
    if (onChange)
        onChange();
}

//==============================================================================
SamplerControlComponent::SamplerControlComponent (int index, SamplerAudioProcessor* sampler, settings::SettingsManager* settings)
    : samplerIndex (index),
      settingsManager (settings),
      editor (std::make_unique<BeatClockEditor> (index, sampler, settings)),
      linkButton (std::make_unique<DruvoButton> ("LINK", 3)),
      meter (std::make_unique<RotaryClockMeter> (meterSettingId (index), sampled ("syncMeterSampler", index), settings))
{
    linkButton->setTooltip (TRANS ("Link the sampler's clock to its deck"));
    linkButton->addListener (this);
    registerBarWidget (*linkButton, sampled ("linkButton", samplerIndex));
    meter->setName (sampled ("syncMeterSampler", samplerIndex));
    if (sampler != nullptr)
    {
        samplerClock = &sampler->getClock();
        meter->setClock (1, samplerClock);
        meter->setAlwaysUpdate (1, true);
    }
    meterWrapper = std::make_unique<RotaryClockMeterWrapper> (*meter);
    meterWrapper->setName (sampled ("syncMeter", samplerIndex));
    registerBarWidget (*meterWrapper, sampled ("syncMeter", samplerIndex));
    lastLinkState = editor->isClockRunning();
    updateMeter();
    editor->onChange = [this]
    {
        broadcastClockControls();
        linkStateChanged();
        // A link starts the clock a little later: the meter looks again
        // until the clock runs or stands.
        updateMeter();
        startTimer (meterTimer, meterUpdateMs);
    };
    if (auto* s = getSettings())
        s->addListener (this);
}

SamplerControlComponent::~SamplerControlComponent()
{
    if (auto* s = getSettings())
        s->removeListener (this);
    stopTimer (syncFlashTimer);
    stopTimer (bankMenuTimer);
    layoutAboutToLoad (nullptr);
    bankList.reset();
    linkButton->removeListener (this);
    unregisterBarWidget (*linkButton);
    stopTimer (meterTimer);
    unregisterBarWidget (*meterWrapper);
    meterWrapper.reset();
    meter.reset();
}

settings::SettingsManager* SamplerControlComponent::getSettings() const
{
    return settingsManager != nullptr ? settingsManager : program::getSettings();
}

void SamplerControlComponent::updateMeter()
{
    const int state = editor->getClockState();
    if (state != scriptedClockState)
    {
        // The skin's script restyles the clock's buttons for the new state.
        scriptedClockState = state;
        if (auto* layout = maquillage::LayoutManager::getInstance())
            layout->evaluateScript ("toggleBeatClock(" + juce::String (samplerIndex + 1) + "," + juce::String (state) + ")");
    }
    const bool running = editor->isBeatClockRunning();
    meter->setSectorImage (0, running ? juce::jlimit (0, 1, samplerIndex) : 3);
    if (samplerClock != nullptr)
    {
        // The clock moves on the audio thread; its listeners (the beat
        // matcher's meter while linked among them) hear it from here.
        samplerClock->dispatchPositionChange (samplerIndex + 1);
        meter->updateFromClock (*samplerClock, 1);
    }
    meter->repaint();
    // The clock tells no one of its place: the meter reads it while it runs
    // (started by hand as well as linked).
    if (! editor->isClockRunning() && ! running)
        stopTimer (meterTimer);
}

void SamplerControlComponent::linkStateChanged()
{
    const bool linked = editor->isClockRunning();
    if (linked == lastLinkState)
        return;
    lastLinkState = linked;
    // While the deck's clock runs, the beat matcher's own routing keeps its
    // meter on the clock that leads.
    auto* deck = Session::deckProcessorAt (samplerIndex);
    if (deck != nullptr && deck->getBeatClock().isRunning())
        return;
    if (moveMatcherMeter && samplerClock != nullptr)
        moveMatcherMeter (samplerClock, linked, samplerIndex);
}

void SamplerControlComponent::settingChanged (settings::SettingsManager& changed, std::int32_t id)
{
    // Every meter and light showing the mode follows a change made anywhere
    // (the meter's own toggle, another bar, a controller).
    if (id == meterSettingId (samplerIndex) && controlTarget != nullptr)
        broadcast (7, changed.getValue (id).getInt() == RotaryClockMeter::cycleMode);
}

void SamplerControlComponent::layoutLoaded (maquillage::LayoutManager*)
{
    editor->findSkinButtons();
    // The new layout's script has not heard the clock's state yet.
    scriptedClockState = -1;
    updateMeter();
    bankList.reset();
    auto* selector = findSkinWidget<maquillage::StylableImageButtonComponent> (sampled ("sampleBankSelector", samplerIndex));
    bankSelector = selector;
    if (selector != nullptr)
    {
        selector->setTooltip (TRANS ("Select a Sample Bank"));
        auto* save = findSkinWidget<juce::Button> (sampled ("saveButton", samplerIndex));
        if (save != nullptr)
            save->setTooltip (TRANS ("Save Sample Bank"));
        bankList = std::make_unique<BankBoxModel> (*selector, save, (juce::uint8) (samplerIndex + 1), this, padLookup);
    }
    if ((syncButton = findSkinWidget<juce::Button> (sampled ("syncSamplerButton", samplerIndex))) != nullptr)
    {
        syncButton->setTooltip (TRANS ("Sync with Player"));
        syncButton->addListener (this);
    }
    broadcastClockControls();
}

void SamplerControlComponent::layoutAboutToLoad (maquillage::LayoutManager*)
{
    stopTimer (bankMenuTimer);
    bankList.reset();
    bankSelector = nullptr;
    editor->forgetSkinButtons();
    if (syncButton != nullptr)
        syncButton->removeListener (this);
    syncButton = nullptr;
}

bool SamplerControlComponent::isBankMenuOpen() const
{
    return bankSelector != nullptr && bankSelector->isMenuShowing();
}

namespace
{
/** The open pop-up menu's window takes the key as a press on it. */
void pressOnOpenMenu (const juce::KeyPress& key)
{
    if (auto* menu = juce::Component::getCurrentlyModalComponent())
        menu->keyPressed (key);
}
} // namespace

bool SamplerControlComponent::browseMenu (maquillage::StylableImageButtonComponent& selector, int steps)
{
    if (! selector.isShowing())
        return false;
    if (! selector.isMenuShowing())
        selector.showPopupMenu();
    if (! selector.isMenuShowing())
        return false;
    const juce::KeyPress key (steps < 0 ? juce::KeyPress::upKey : juce::KeyPress::downKey);
    for (int i = 0; i < std::abs (steps); ++i)
        pressOnOpenMenu (key);
    return true;
}

bool SamplerControlComponent::chooseHighlighted (maquillage::StylableImageButtonComponent& selector)
{
    if (! selector.isShowing() || ! selector.isMenuShowing())
        return false;
    pressOnOpenMenu (juce::KeyPress (juce::KeyPress::returnKey));
    return true;
}

void SamplerControlComponent::browseBankList (int steps)
{
    if (bankSelector != nullptr && browseMenu (*bankSelector, steps))
        startTimer (bankMenuTimer, bankMenuMs);
}

void SamplerControlComponent::loadSelectedBank()
{
    if (bankSelector != nullptr && chooseHighlighted (*bankSelector))
        stopTimer (bankMenuTimer);
}

void SamplerControlComponent::setMeterMode (bool cycle)
{
    // The setting's change broadcasts the mode (settingChanged).
    SettingChoice (meterSettingId (samplerIndex), settingsManager).setSix (cycle);
}

bool SamplerControlComponent::getMeterMode() const { return SettingChoice (meterSettingId (samplerIndex), settingsManager).equalsSix(); }

void SamplerControlComponent::setBankMode (int mode)
{
    if (controlTarget != nullptr)
        controlTarget->setBankMode (mode);
}

void SamplerControlComponent::buttonClicked (juce::Button* button)
{
    if (button == linkButton.get())
        editor->setLinked (! editor->isClockRunning());
    else if (button == syncButton)
        syncWithPlayer();
}

void SamplerControlComponent::syncWithPlayer()
{
    if (! editor->syncWithPlayer())
        return;
    syncFeedback = true;
    broadcast (112, true);
    if (syncButton != nullptr)
        syncButton->setToggleState (true, juce::dontSendNotification);
    startTimer (syncFlashTimer, 100);
}

void SamplerControlComponent::timerCallback (int id)
{
    if (id == meterTimer)
    {
        updateMeter();
        return;
    }
    if (id == bankMenuTimer)
    {
        stopTimer (bankMenuTimer);
        if (isBankMenuOpen())
            juce::PopupMenu::dismissAllActiveMenus();
        return;
    }
    stopTimer (syncFlashTimer);
    syncFeedback = false;
    if (syncButton != nullptr)
        syncButton->setToggleState (false, juce::dontSendNotification);
    broadcast (112, false);
}

void SamplerControlComponent::broadcastClockControls()
{
    linkButton->setState (editor->isClockRunning() ? 2 : 0, false);
    broadcast (1, editor->isClockRunning());
    broadcast (2, editor->isBeatClockRunning());
    broadcast (3, editor->getStepDirection() > 0);
    broadcast (4, editor->getStepDirection() < 0);
    broadcast (5, editor->getBendDirection() > 0);
    broadcast (6, editor->getBendDirection() < 0);
    broadcast (7, getMeterMode());
}

void SamplerControlComponent::broadcast (int controlId, bool state)
{
    if (auto* centre = program::getControlCenter())
        centre->broadcastState (control::ControlState (
            control::ControlAddress (control::SamplerFamily, (juce::uint8) (samplerIndex + 1), 0, (juce::uint8) controlId),
            control::ControlValue::logic (state)));
}
} // namespace druvo
