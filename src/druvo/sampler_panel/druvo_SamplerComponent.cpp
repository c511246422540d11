#include <druvo/sampler_panel/druvo_SamplerComponent.h>

#include <druvo/sampler_panel/druvo_SamplerControlComponent.h>
#include <druvo/sampler/druvo_SamplePlayer.h>
#include <druvo/session/druvo_SamplePlayerAudioProcessor.h>
#include <druvo/session/druvo_SamplerAudioProcessor.h>
#include <druvo/widgets/druvo_SkinLookup.h>

#include <control/control_Control.h>
#include <control/control_ControlCenter.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <services/services_Services.h>

namespace druvo
{
namespace
{
const char* const playModeTexts[] = { "TOGGLE", "TRIGGER", "HOLD" };

int wrapped (int value, int size) noexcept { return ((value % size) + size) % size; }

void registerInLayout (juce::Component* c, const juce::String& id)
{
    if (auto* layout = maquillage::LayoutManager::getInstance())
        layout->registerComponentPlugin (c, id);
}

// Pad control offsets from the pad's first id.
enum PadOffset { padControl = 0, padMode, padMute, padVolume, padRolling, padBendUp, padBendDown, padLoaded, padPitchBend,
                 padEmpty, padNeedle };
} // namespace

//==============================================================================
SamplePlayerComponent::SamplePlayerComponent (SamplePlayer& p, int deckNumber, int index)
    : player (p), bank (deckNumber == 2 ? 2 : 1), padIndex (index),
      pad (p, bank == 2 ? juce::Colour (0xffF04630) : juce::Colour (0xffF0C830), index, *this)
{
    playModeButton.setName ("PlayModeButton");
    playModeButton.setButtonText (playModeTexts[0]);
    playModeButton.setTooltip (TRANS ("Select Play Mode"));
    syncButton.setClickingTogglesState (false);
    syncButton.setTooltip (TRANS ("Sync with the sampler clock"));
    masterTempoButton.setButtonText ("MT");
    masterTempoButton.setTooltip (TRANS ("Master Tempo"));
    pitchSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    pitchSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    pitchSlider.setRange (0.0, 1.0, 0.001);
    pitchSlider.setValue (0.5, juce::dontSendNotification);
    pitchSlider.setDoubleClickReturnValue (true, 0.5);
    pitchSlider.setTooltip (TRANS ("Pitch"));
    for (auto* b : { &syncButton, &masterTempoButton })
    {
        b->setColour (juce::TextButton::buttonOnColourId, bank == 2 ? juce::Colour (0xffF04630) : juce::Colour (0xffF0C830));
        b->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    }
    registerInLayout (&pad, skinId ("-Pad"));
    registerInLayout (&playModeButton, skinId ("-PlayMode"));
    registerInLayout (&syncButton, skinId ("-Sync"));
    registerInLayout (&pitchSlider, skinId ("-Pitch"));
    registerInLayout (&masterTempoButton, skinId ("-MT"));
    triggers.addButton (&pad);
    triggers.addListener (this);
    playModeButton.addListener (this);
    syncButton.addListener (this);
    masterTempoButton.addListener (this);
    pitchSlider.addListener (this);
    if ((listenedCentre = program::getControlCenter()) != nullptr)
        listenedCentre->addTakeOverListener (this);
    player.addListener (this);
    player.sendCurrentState (this);
}

void SamplePlayerComponent::fillLoopSizeBox (juce::ComboBox& selector)
{
    const char* sizes[] = { "1/32", "1/16", "1/8", "1/4", "1/2", "1", "2", "4", "8", "16", "32", "Full" };
    for (int i = 0; i < (int) std::size (sizes); ++i)
        selector.addItem (juce::String (sizes[i]).toUpperCase(), i + 1);
}

void SamplePlayerComponent::fillLoopSizeBox (maquillage::StylableImageButtonComponent& selector)
{
    juce::ComboBox texts;
    fillLoopSizeBox (texts);
    selector.clear (false);
    for (int i = 0; i < texts.getNumItems(); ++i)
        selector.addItem (texts.getItemText (i), texts.getItemId (i));
}

void SamplePlayerComponent::findSkinParts()
{
    forgetSkinParts();
    if ((muteButton = findSkinWidget<juce::Button> (skinId ("-Mute"))) != nullptr)
    {
        muteButton->setTooltip (TRANS ("Mute sample"));
        muteButton->addListener (this);
    }
    if ((volumeSlider = findSkinWidget<juce::Slider> (skinId ("-Volume"))) != nullptr)
    {
        volumeSlider->setRange (0.0, 1.0, 0.001);
        volumeSlider->setValue (1.0, juce::dontSendNotification);
        volumeSlider->setDoubleClickReturnValue (true, 1.0);
        volumeSlider->addListener (this);
    }
    if ((loopSizeBox = findSkinWidget<juce::ComboBox> (skinId ("-RollFqcy"))) != nullptr)
    {
        loopSizeBox->clear (juce::dontSendNotification);
        fillLoopSizeBox (*loopSizeBox);
        loopSizeBox->setTooltip (TRANS ("Pad Rolling Frequency"));
        loopSizeBox->addListener (this);
    }
    else if ((loopSizeMenu = findSkinWidget<maquillage::StylableImageButtonComponent> (skinId ("-RollFqcy"))) != nullptr)
    {
        fillLoopSizeBox (*loopSizeMenu);
        loopSizeMenu->setTooltip (TRANS ("Pad Rolling Frequency"));
        loopSizeMenu->addListener (static_cast<maquillage::StylableImageButtonComponent::Listener*> (this));
    }
    player.sendCurrentState (this);
}

void SamplePlayerComponent::forgetSkinParts()
{
    if (muteButton != nullptr)
        muteButton->removeListener (this);
    if (volumeSlider != nullptr)
        volumeSlider->removeListener (this);
    if (loopSizeBox != nullptr)
        loopSizeBox->removeListener (this);
    if (loopSizeMenu != nullptr)
        loopSizeMenu->removeListener (static_cast<maquillage::StylableImageButtonComponent::Listener*> (this));
    loopSizeMenu = nullptr;
    muteButton = nullptr;
    volumeSlider = nullptr;
    loopSizeBox = nullptr;
}

void SamplePlayerComponent::showVolumeSlider()
{
    if (auto* layout = maquillage::LayoutManager::getInstance())
        layout->evaluateScript ("showVolumeSlider(" + juce::String (bank) + "," + juce::String (padIndex + 1) + ", 1000)");
}

void SamplePlayerComponent::takeOverChanged (const control::ControlAddress& address, const control::ControlValue& controllerValue,
                                             const control::ControlValue&)
{
    // A controller's volume waiting for take-over: the slider shows where it stands.
    if (ownerComponent == nullptr || address.getFamily() != control::SamplerFamily
        || address.getIndex() != ownerComponent->getSamplerIndex() + 1 || address.getControl() != 27 + 11 * padIndex)
        return;
    showVolumeSlider();
    if (volumeSlider != nullptr)
        volumeSlider->setValue (controllerValue.getDouble(), juce::dontSendNotification);
}

void SamplePlayerComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider == volumeSlider)
        player.setVolume ((float) slider->getValue());
    else if (slider == &pitchSlider)
        player.setPitchValue (slider->getValue(), false);
}

void SamplePlayerComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == loopSizeBox && box->getSelectedId() > 0)
        player.setLoopSize (box->getSelectedId() - 1);
}

void SamplePlayerComponent::selectedOptionChanged (maquillage::StylableImageButtonComponent* menu)
{
    if (menu == loopSizeMenu && menu->getSelectedId() > 0)
        player.setLoopSize (menu->getSelectedId() - 1);
}

void SamplePlayerComponent::sliderDragStarted (juce::Slider* slider)
{
    if (slider == &pitchSlider)
        pitchDragging = true;
}

void SamplePlayerComponent::sliderDragEnded (juce::Slider* slider)
{
    if (slider != &pitchSlider)
        return;
    pitchDragging = false;
    auto* processor = player.getAudioProcessor();
    pitchSlider.setValue (processor != nullptr ? processor->getParameter (SamplePlayerAudioProcessor::resultantPitch) : 0.5,
                          juce::dontSendNotification);
}

void SamplePlayerComponent::pitchChanged (SamplePlayer*, float resultantPitch, double)
{
    if (! pitchDragging)
        pitchSlider.setValue (resultantPitch, juce::dontSendNotification);
}

void SamplePlayerComponent::pitchModeChanged (SamplePlayer*, int mode)
{
    masterTempoButton.setToggleState (mode == 1, juce::dontSendNotification);
}

void SamplePlayerComponent::syncChanged (SamplePlayer*, bool on)
{
    syncButton.setToggleState (on, juce::dontSendNotification);
}

SamplePlayerComponent::~SamplePlayerComponent()
{
    stopTimer();
    forgetSkinParts();
    if (listenedCentre != nullptr && listenedCentre == program::getControlCenter())
        listenedCentre->removeTakeOverListener (this);
    // The layout forgets the widgets before they go.
    if (auto* layout = maquillage::LayoutManager::getInstance())
    {
        for (juce::Component* c : { (juce::Component*) &pad, (juce::Component*) &playModeButton, (juce::Component*) &syncButton,
                                    (juce::Component*) &pitchSlider, (juce::Component*) &masterTempoButton })
            layout->getFactory().unregisterNativeComponent (c);
    }
    player.removeListener (this);
    triggers.removeListener (this);
    triggers.removeButton (&pad);
    playModeButton.removeListener (this);
    syncButton.removeListener (this);
    masterTempoButton.removeListener (this);
    pitchSlider.removeListener (this);
}

juce::String SamplePlayerComponent::skinId (const juce::String& part) const
{
    return "S" + juce::String (bank) + "P" + juce::String (padIndex + 1) + part;
}

void SamplePlayerComponent::press()
{
    // An empty pad takes the loop (or a slice) of its sampler's deck; an
    // armed capture bank fills the pads around it with slices.
    if (player.getMediaSource() == nullptr)
    {
        if (ownerComponent != nullptr && ownerComponent->isCaptureArmed())
        {
            bool changed = false;
            if (ownerComponent->captureIntoPads (this, changed))
                ownerComponent->linkClockIfIdle();
            if (changed)
                ownerComponent->setCaptureMode (0);
        }
        else if (player.captureFromDeck (0, 0) != 0 && ownerComponent != nullptr)
            ownerComponent->linkClockIfIdle();
    }
    player.triggerPad();
    if (ownerComponent != nullptr)
        ownerComponent->setActivePad (this);
}

void SamplePlayerComponent::release() { player.releasePad(); }

void SamplePlayerComponent::focus()
{
    if (ownerComponent != nullptr)
        ownerComponent->setActivePad (this);
}

void SamplePlayerComponent::setActive (bool on)
{
    if (on == active)
        return;
    active = on;
    pad.setActive (on);
    if (on && ownerComponent != nullptr)
        broadcastControl (10, control::ControlValue::integer (padIndex + 1));
}

void SamplePlayerComponent::pressed (juce::Button*) { press(); }
void SamplePlayerComponent::released (juce::Button*) { release(); }

void SamplePlayerComponent::buttonClicked (juce::Button* button)
{
    if (button == &playModeButton)
        player.setPlayMode ((player.getPlayMode() + 1) % 3);
    else if (button == muteButton)
        player.setMute (! player.isMuted());
    else if (button == &masterTempoButton)
        player.setPitchMode (player.getPitchMode() == 1 ? 0 : 1);
    else if (button == &syncButton)
        player.setSync (! player.getSyncState());
}

void SamplePlayerComponent::broadcastControl (int controlId, const control::ControlValue& value)
{
    if (ownerComponent == nullptr)
        return;
    auto* centre = program::getControlCenter();
    if (centre == nullptr)
        return;
    const auto instance = (juce::uint8) (ownerComponent->getSamplerIndex() + 1);
    auto send = [&] (int id)
    {
        centre->broadcastState (control::ControlState (control::ControlAddress (control::SamplerFamily, instance, 0, (juce::uint8) id), value));
    };
    if (controlId >= 13 && controlId <= 23)
    {
        if (active)
            send (controlId);
        send (ownerComponent->padControlId (controlId, this));
        return;
    }
    send (controlId);
}

void SamplePlayerComponent::setBlink (int light)
{
    // 1 steady, 2 fast blink (a loop plays), 3 very fast (a start waits).
    blinkPeriod = light == 2 ? 250 : light == 3 ? 80 : 0;
    if (blinkPeriod > 0)
    {
        blinkOn = true;
        startTimer (blinkPeriod);
    }
    else
    {
        stopTimer();
        blinkOn = light == 1;
    }
    pad.setToggleState (blinkOn, juce::dontSendNotification);
    broadcastControl (13, control::ControlValue::logic (blinkOn));
}

void SamplePlayerComponent::timerCallback()
{
    blinkOn = ! blinkOn;
    pad.setToggleState (blinkOn, juce::dontSendNotification);
    broadcastControl (13, control::ControlValue::logic (blinkOn));
}

void SamplePlayerComponent::showPlayState()
{
    const bool hasSource = player.getMediaSource() != nullptr;
    if (hasSource && player.isPlaying())
        setBlink (player.isSourceLooping() ? 2 : 1);
    else if (hasSource && player.isWaiting())
        setBlink (3);
    else
        setBlink (0);
}

void SamplePlayerComponent::sampleChanged (SamplePlayer*)
{
    auto track = player.getTrack();
    const auto& title = track != nullptr ? track->getValue (lube::Id (2)) : lube::Value();
    pad.setPadName (title.isDefined() ? title.getPresentationText() : juce::String());
}

void SamplePlayerComponent::sampleInfoChanged (SamplePlayer* p) { sampleChanged (p); }

void SamplePlayerComponent::playPositionChanged (SamplePlayer*, double)
{
    const double fraction = player.getPlayedFraction();
    const int step = juce::roundToInt (fraction * 128.0);
    if (step != lastNeedleStep)
    {
        lastNeedleStep = step;
        broadcastControl (23, control::ControlValue::normal (fraction));
    }
}

void SamplePlayerComponent::playbackStateChanged (SamplePlayer*, int state, bool hasSource)
{
    if (hasSource && state == 0)
        setBlink (player.isSourceLooping() ? 2 : 1);
    else if (hasSource && state == 2)
        setBlink (3);
    else
        setBlink (0);
}

void SamplePlayerComponent::loopSwitchedOn (SamplePlayer*)
{
    if (player.isPlaying() && ! player.isWaiting())
        setBlink (2);
}

void SamplePlayerComponent::loopSwitchedOff (SamplePlayer*)
{
    setBlink (player.isWaiting() ? 3 : player.isPlaying() ? 1 : 0);
}

void SamplePlayerComponent::loadingChanged (SamplePlayer*, bool, bool hasSource)
{
    // A file opened on a thread of its own shows on the pad until it is in.
    if (player.isOpeningFile())
        pad.setPadName (player.isWaitingForDisk() ? TRANS ("Waiting for the disk") + "..." : TRANS ("Loading") + "...");
    else
        sampleChanged (&player);
    broadcastControl (20, control::ControlValue::logic (hasSource));
}

void SamplePlayerComponent::volumeChanged (SamplePlayer*, float volume)
{
    if (volumeSlider != nullptr && volumeSlider->getValue() == volume)
        return;
    if (volumeSlider != nullptr)
        volumeSlider->setValue (volume, juce::sendNotificationSync);
    broadcastControl (16, control::ControlValue::normal (volume));
}

void SamplePlayerComponent::muteChanged (SamplePlayer*, bool muted)
{
    if (muteButton != nullptr && muteButton->getToggleState() == muted)
        return;
    if (muteButton != nullptr)
        muteButton->setToggleState (muted, juce::dontSendNotification);
    broadcastControl (15, control::ControlValue::logic (muted));
}

void SamplePlayerComponent::loopSizeChanged (SamplePlayer*, int size)
{
    const int id = (size < 0 ? SamplePlayer::fullLoop : size) + 1;
    if (loopSizeBox != nullptr && loopSizeBox->getSelectedId() != id)
        loopSizeBox->setSelectedId (id, juce::dontSendNotification);
    if (loopSizeMenu != nullptr && loopSizeMenu->getSelectedId() != id)
        loopSizeMenu->setSelectedId (id, true);
    broadcastControl (17, control::ControlValue::integer (size));
}

void SamplePlayerComponent::playModeChanged (SamplePlayer*, int mode)
{
    const int m = juce::jlimit (0, 2, mode);
    if (playModeButton.getButtonText() != playModeTexts[m])
    {
        playModeButton.setButtonText (playModeTexts[m]);
        broadcastControl (14, control::ControlValue::integer (m + 1));
    }
    if (loopSizeBox != nullptr)
        loopSizeBox->setEnabled (m != 1);
    if (loopSizeMenu != nullptr)
        loopSizeMenu->setEnabled (m != 1);
    broadcastControl (17, control::ControlValue::integer (m == 1 ? -1 : player.getLoopSize()));
}

//==============================================================================
SamplerComponent::SamplerComponent (std::vector<SamplePlayerComponent*> padsToUse, int samplerIndexToUse, SamplerAudioProcessor* samplerToUse,
                                    settings::SettingsManager* settings)
    : LayoutSessionUnit (SessionUnit::blockIdOf (SessionUnit::samplerPanel, samplerIndexToUse)),
      pads (std::move (padsToUse)),
      samplerIndex (samplerIndexToUse),
      sampler (samplerToUse),
      controlBar (std::make_unique<SamplerControlComponent> (samplerIndexToUse, samplerToUse, settings))
{
    setIdentity (control::SamplerFamily, (juce::uint8) (samplerIndex + 1), "Sampler");
    registerControls();
    if (! pads.empty())
        activePad = 0;
    controlBar->setPadLookup ([this] (int p) -> SamplePlayer*
    {
        auto* pad = getPad (p);
        return pad != nullptr ? &pad->getSamplePlayer() : nullptr;
    });
}

SamplerComponent::~SamplerComponent()
{
    for (auto* pad : pads)
        if (pad != nullptr && pad->getOwner() == this)
            pad->setOwner (nullptr);
}

void SamplerComponent::attach()
{
    controlBar->setControlTarget (this);
    for (auto* pad : pads)
        pad->setOwner (this);
    if (auto* first = getPad (activePad))
        first->setActive (true);
}

void SamplerComponent::registerControls()
{
    using C = SamplerComponent;
    constexpr auto io = control::ControlInfo::InputOutput;
    constexpr auto in = control::ControlInfo::Input;
    constexpr auto out = control::ControlInfo::Output;
    auto logic = [this] (bool (C::*get)() const, void (C::*set)(bool)) { return new control::LogicMethodValueControl<C> (*this, get, set); };

    addControl (1, logic (&C::isClockLinked, &C::setClockLinked), "ClockLink", "Clock Link", io, false);
    addControl (2, logic (&C::isBeatClockRunning, &C::setClockRunning), "ClockStartStop", "Clock Start/Stop", io, false);
    addControl (3, logic (&C::isClockUpRepeating, &C::setClockUp), "ClockUp", "Clock Up", io, false);
    addControl (4, logic (&C::isClockDownRepeating, &C::setClockDown), "ClockDown", "Clock Down", io, false);
    addControl (5, logic (&C::isClockBentUp, &C::setClockBendUp), "ClockBendUp", "Clock Bend Up", io, false);
    addControl (6, logic (&C::isClockBentDown, &C::setClockBendDown), "ClockBendDown", "Clock Bend Down", io, false);
    addControl (8, new control::TriggerMethodInputControl<C> (*this, &C::syncWithPlayer), "SamplerSync", "Sync with Player", in, false);
    addControl (7, logic (&C::getClockMeterMode, &C::setClockMeterMode), "ClockMeterMode", "Clock Meter Mode", io, false);
    addControl (10, new control::IntegerMethodValueControl<C> (*this, &C::getSelectedPadNumber, &C::selectActivePad),
                "SelectActivePad", "Select Active Pad", io, false);
    addControl (11, new control::IntegerMethodValueControl<C> (*this, &C::getZero, &C::browseBankList),
                "BrowseSampleBankList", "Browse Sample Bank List", io, false);
    addControl (12, new control::TriggerMethodInputControl<C> (*this, &C::loadSelectedBank), "LoadSelectedSampleBank",
                "Load Selected Sample Bank", in, false);
    addControl (9, new control::TriggerMethodInputControl<C> (*this, &C::clickSaveButton), "SaveSampleBank", "Save Sample Bank", in, false);

    using B = PadBinding;
    for (int p = -1; p < numPads; ++p)
    {
        bindings.push_back (std::make_unique<PadBinding> (PadBinding { *this, p }));
        auto& b = *bindings.back();
        const int first = p < 0 ? 13 : 24 + 11 * p;
        const juce::String name = p < 0 ? juce::String ("PadActive") : "Pad" + juce::String (p + 1);
        const juce::String label = p < 0 ? juce::String ("Pad Active ") : "Pad " + juce::String (p + 1) + " ";
        auto add = [&] (int offset, control::Control* c, const char* ending, const char* labelEnding, int direction)
        {
            addControl (first + offset, c, name + ending, label + labelEnding, direction, false);
        };
        add (padControl, new control::LogicMethodValueControl<B> (b, &B::getControl, &B::setControl), "Control", "Control", io);
        add (padMode, new control::IntegerMethodValueControl<B> (b, &B::getMode, &B::setMode), "Mode", "Mode", io);
        add (padMute, new control::LogicMethodValueControl<B> (b, &B::getMute, &B::setMute), "Mute", "Mute", io);
        add (padVolume, new control::NormalMethodValueControl<B> (b, &B::getVolume, &B::setVolume), "Volume", "Volume", io);
        add (padRolling, new control::IntegerMethodValueControl<B> (b, &B::getLoopSize, &B::setLoopSize), "RollingFrequency",
             "Rolling Frequency", io);
        add (padEmpty, new control::TriggerMethodInputControl<B> (b, &B::empty), "Empty", "Empty", in);
        add (padBendUp, new control::LogicMethodValueControl<B> (b, &B::getBendUp, &B::setBendUp), "BendUp", "Bend Up", io);
        add (padBendDown, new control::LogicMethodValueControl<B> (b, &B::getBendDown, &B::setBendDown), "BendDown", "Bend Down", io);
        add (padPitchBend, new control::PolarMethodValueControl<B> (b, &B::getPitchBend, &B::setPitchBend), "PitchBend", "Pitch Bend", io);
        add (padLoaded, new control::LogicMethodOutputControl<B> (b, &B::getLoaded), "Loaded", "Loaded", out);
        add (padNeedle, new control::NormalMethodOutputControl<B> (b, &B::getNeedle), "NeedleSearch", "Needle Search", out);
    }
    addControl (112, new control::LogicMethodOutputControl<C> (*this, &C::getFalse), "syncSamplerFeedback",
                "Output -- Sync with Player", out, false);
}

void SamplerComponent::setActivePad (SamplePlayerComponent* pad)
{
    const auto it = std::find (pads.begin(), pads.end(), pad);
    if (it == pads.end())
        return;
    const int chosen = (int) (it - pads.begin());
    if (chosen != activePad)
        if (auto* old = getPad (activePad))
            old->setActive (false);
    activePad = chosen;
    pad->setActive (true);
}

SamplePlayerComponent* SamplerComponent::getActivePad() const { return getPad (activePad); }

SamplePlayerComponent* SamplerComponent::getPad (int padIndex) const
{
    return padIndex >= 0 && padIndex < (int) pads.size() ? pads[(size_t) padIndex] : nullptr;
}

int SamplerComponent::padControlId (int controlId, const SamplePlayerComponent* pad) const
{
    const int n = padNumber (pad);
    return n > 0 ? controlId + 11 * n : controlId;
}

int SamplerComponent::padNumber (const SamplePlayerComponent* pad) const
{
    const auto it = std::find (pads.begin(), pads.end(), pad);
    return it == pads.end() ? 0 : (int) (it - pads.begin()) + 1;
}

void SamplerComponent::linkClockIfIdle()
{
    if (sampler != nullptr && ! sampler->isAnySlotPlaying())
        getControlBar().getEditor().setLinked (true);
}

bool SamplerComponent::captureIntoPads (SamplePlayerComponent* pad, bool& changed)
{
    changed = false;
    const int at = padNumber (pad) - 1;
    if (at < 0)
        return false;
    const int mode = captureMode;
    const int first = pad->getSamplePlayer().captureFromDeck (0, mode);
    if (first == 0)
        return false;
    bool loaded = first == 1, complete = true;
    for (const int direction : { 1, -1 })
        for (int k = 1; at + direction * k >= 0 && at + direction * k < (int) pads.size(); ++k)
        {
            const int status = pads[(size_t) (at + direction * k)]->getSamplePlayer().captureFromDeck (direction * k, mode);
            if (status == 0)
            {
                complete = false;
                break;
            }
            loaded = loaded || status == 1;
        }
    if (loaded)
        changed = true;
    else
        setCaptureMode (mode);
    return complete;
}

void SamplerComponent::setCaptureMode (int mode)
{
    captureMode = mode;
    for (auto* pad : pads)
        pad->getSamplePlayer().setCaptureMode (mode);
}

void SamplerComponent::updateFocus (bool active, bool focused) { LayoutSessionUnit::updateFocus (active, focused); }

void SamplerComponent::selectActivePad (int value)
{
    if (pads.empty())
        return;
    setActivePad (getPad (wrapped (value - 1, (int) pads.size())));
}

void SamplerComponent::clickSaveButton()
{
    if (auto* button = findSkinWidget<juce::Button> ("saveButton" + juce::String (samplerIndex + 1)); button != nullptr && button->isEnabled())
        button->triggerClick();
}

// The clock, through the control bar's editor
bool SamplerComponent::isClockLinked() const { return controlBar->getEditor().isClockRunning(); }
void SamplerComponent::setClockLinked (bool link) { controlBar->getEditor().setLinked (link); }
bool SamplerComponent::isBeatClockRunning() const { return controlBar->getEditor().isBeatClockRunning(); }
void SamplerComponent::setClockRunning (bool run)
{
    if (run)
        controlBar->getEditor().startClock();
    else
        controlBar->getEditor().stopClock();
}
bool SamplerComponent::isClockUpRepeating() const { return controlBar->getEditor().getStepDirection() > 0; }
bool SamplerComponent::isClockDownRepeating() const { return controlBar->getEditor().getStepDirection() < 0; }
void SamplerComponent::setClockUp (bool on)
{
    if (on)
        controlBar->getEditor().startStepUp();
    else
        controlBar->getEditor().stopTimers();
}
void SamplerComponent::setClockDown (bool on)
{
    if (on)
        controlBar->getEditor().startStepDown();
    else
        controlBar->getEditor().stopTimers();
}
bool SamplerComponent::isClockBentUp() const { return controlBar->getEditor().getBendDirection() > 0; }
bool SamplerComponent::isClockBentDown() const { return controlBar->getEditor().getBendDirection() < 0; }
void SamplerComponent::setClockBendUp (bool on)
{
    if (on)
        controlBar->getEditor().startBendUp();
    else
        controlBar->getEditor().endBend();
}
void SamplerComponent::setClockBendDown (bool on)
{
    if (on)
        controlBar->getEditor().startBendDown();
    else
        controlBar->getEditor().endBend();
}
void SamplerComponent::syncWithPlayer() { controlBar->syncWithPlayer(); }
bool SamplerComponent::getClockMeterMode() const { return controlBar->getMeterMode(); }
void SamplerComponent::setClockMeterMode (bool cycle) { controlBar->setMeterMode (cycle); }
void SamplerComponent::browseBankList (int steps) { controlBar->browseBankList (steps); }
void SamplerComponent::loadSelectedBank() { controlBar->loadSelectedBank(); }

//==============================================================================
SamplePlayerComponent* SamplerComponent::PadBinding::target() const
{
    return pad < 0 ? owner.getActivePad() : owner.getPad (pad);
}

SamplePlayer* SamplerComponent::PadBinding::player() const
{
    auto* t = target();
    return t != nullptr ? &t->getSamplePlayer() : nullptr;
}

bool SamplerComponent::PadBinding::getControl() const { auto* p = player(); return p != nullptr && p->isHeldAndPlaying(); }
void SamplerComponent::PadBinding::setControl (bool on)
{
    if (auto* t = target())
    {
        if (on)
            t->press();
        else
            t->release();
    }
}
int SamplerComponent::PadBinding::getMode() const { auto* p = player(); return p != nullptr ? p->getPlayMode() + 1 : 0; }
void SamplerComponent::PadBinding::setMode (int value) { if (auto* p = player()) p->setPlayMode (wrapped (value - 1, 3)); }
bool SamplerComponent::PadBinding::getMute() const { auto* p = player(); return p != nullptr && p->isMuted(); }
void SamplerComponent::PadBinding::setMute (bool on) { if (auto* p = player()) p->setMute (on); }
double SamplerComponent::PadBinding::getVolume() const { auto* p = player(); return p != nullptr ? p->getVolume() : 0.0; }
void SamplerComponent::PadBinding::setVolume (double value) { if (auto* p = player()) p->setVolume ((float) value); }
int SamplerComponent::PadBinding::getLoopSize() const { auto* p = player(); return p != nullptr ? p->getLoopSize() : 0; }
void SamplerComponent::PadBinding::setLoopSize (int value) { if (auto* p = player()) p->setLoopSize (wrapped (value, 12)); }
bool SamplerComponent::PadBinding::getBendUp() const { auto* p = player(); return p != nullptr && p->isBending (true); }
void SamplerComponent::PadBinding::setBendUp (bool on) { if (auto* p = player()) p->setBend (on, true); }
bool SamplerComponent::PadBinding::getBendDown() const { auto* p = player(); return p != nullptr && p->isBending (false); }
void SamplerComponent::PadBinding::setBendDown (bool on) { if (auto* p = player()) p->setBend (on, false); }
bool SamplerComponent::PadBinding::getLoaded() const { auto* p = player(); return p != nullptr && p->getTrack() != nullptr; }
double SamplerComponent::PadBinding::getPitchBend() const { auto* p = player(); return p != nullptr ? p->getPitchBend() : 0.0; }
void SamplerComponent::PadBinding::setPitchBend (double value) { if (auto* p = player()) p->setPitchBend (value); }
void SamplerComponent::PadBinding::empty() { if (auto* p = player()) p->unloadSample (p, false, true); }
double SamplerComponent::PadBinding::getNeedle() const { auto* p = player(); return p != nullptr ? p->getPlayedFraction() : 0.0; }
} // namespace druvo
