#include <druvo/mixer_panel/druvo_ChannelStrip.h>

#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>
#include <druvo/session_parts/druvo_Device.h>

namespace druvo
{
namespace
{
constexpr juce::uint8 mixerIndex = 1;

control::ControlAddress mixerAddress (int channel, int offset)
{
    return control::ControlAddress (control::MixerFamily, mixerIndex, 0, (juce::uint8) ChannelStrip::controlId (channel, offset));
}

// Offsets of the rows inside a channel's block of mixer controls.
enum Offset
{
    volumeRow = 0, gainRow = 1, muteRow = 2, bassGainRow = 3, bassKillRow = 6, midGainRow = 7, midKillRow = 10,
    trebleGainRow = 11, trebleKillRow = 14, filterRow = 15, filterOnRow = 16, cueRow = 17, inputModeRow = 18
};

/** The low band spans 0 to 1.4 with unity at the middle of the control. */
double lowGainToControl (float g) noexcept
{
    return g < 1.0f ? (double) g / 1.0 * 0.5 : 0.5 + ((double) g - 1.0) / 0.4 * 0.5;
}
}

ChannelStrip::ChannelStrip (DJMixerAudioProcessor& m, const std::vector<int>& mode0Inputs,
                            const std::vector<int>& mode1Inputs, int channelNumber, const juce::String& n)
    : name (n), mixer (m), channel (channelNumber)
{
    cueing = mixer.getCueing (channel);
    gainStage = mixer.getGainStage (channel);
    equaliser = mixer.getEqualizer (channel);
    muting = mixer.getMuting (channel);
    fader = mixer.getChannelFader (channel);
    selector = mixer.getChannelSelector (channel);

    mixer.setInputPairs (0, mode0Inputs, channel);
    mixer.setInputPairs (1, mode1Inputs, channel);
    mixer.setInputMode (0, channel);

    for (juce::ChangeBroadcaster* source : { (juce::ChangeBroadcaster*) selector, (juce::ChangeBroadcaster*) cueing,
                                             (juce::ChangeBroadcaster*) gainStage, (juce::ChangeBroadcaster*) equaliser,
                                             (juce::ChangeBroadcaster*) muting, (juce::ChangeBroadcaster*) fader })
        if (source != nullptr)
            source->addChangeListener (this);

    mixer.setFilterOn (false, channel);
    mixer.addFilterListener (channel - 1, this, false);

    if (channel >= 1 && channel <= 4)
    {
        for (int row : { bassKillRow, midKillRow, trebleKillRow, filterOnRow, muteRow })
            logicAddresses.push_back (mixerAddress (channel, row));
        cueAddress = mixerAddress (channel, cueRow);
        inputModeAddress = mixerAddress (channel, inputModeRow);
        sliderAddresses[lowGainSlot] = mixerAddress (channel, bassGainRow);
        sliderAddresses[midGainSlot] = mixerAddress (channel, midGainRow);
        sliderAddresses[highGainSlot] = mixerAddress (channel, trebleGainRow);
        sliderAddresses[filterSlot] = mixerAddress (channel, filterRow);
        sliderAddresses[gainSlot] = mixerAddress (channel, gainRow);
        sliderAddresses[volumeSlot] = mixerAddress (channel, volumeRow);
    }
    else
        logicAddresses.resize (5);
}

ChannelStrip::~ChannelStrip()
{
    releaseWidgets();
    if (selector != nullptr)
        selector->removeChangeListener (this);
    mixer.removeFilterListener (channel - 1, this);
    for (juce::ChangeBroadcaster* source : { (juce::ChangeBroadcaster*) cueing, (juce::ChangeBroadcaster*) gainStage,
                                             (juce::ChangeBroadcaster*) equaliser, (juce::ChangeBroadcaster*) muting,
                                             (juce::ChangeBroadcaster*) fader })
        if (source != nullptr)
            source->removeChangeListener (this);
}

//==============================================================================
juce::Button* ChannelStrip::buttonAt (int slot) const noexcept
{
    return slot >= 0 && slot < lowGainSlot ? dynamic_cast<juce::Button*> (slots[(size_t) slot]) : nullptr;
}

juce::Slider* ChannelStrip::sliderAt (int slot) const noexcept
{
    return slot >= lowGainSlot && slot < numSlots ? dynamic_cast<juce::Slider*> (slots[(size_t) slot]) : nullptr;
}

juce::Component* ChannelStrip::getWidget (int slot) const noexcept
{
    return slot >= 0 && slot < numSlots ? slots[(size_t) slot] : nullptr;
}

void ChannelStrip::setButton (juce::Button* button, int slot)
{
    if (slot < 0 || slot >= lowGainSlot)
        return;
    if (auto* old = buttonAt (slot))
        old->removeListener (this);
    slots[(size_t) slot] = button;
    if (button != nullptr)
        button->addListener (this);
}

void ChannelStrip::setSlider (juce::Slider* slider, int slot)
{
    if (slot < lowGainSlot || slot >= numSlots)
        return;
    if (auto* old = sliderAt (slot))
        old->removeListener (this);
    slots[(size_t) slot] = slider;
    if (slider != nullptr)
        slider->addListener (this);
}

void ChannelStrip::releaseWidgets()
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        if (auto* b = buttonAt (slot))
            b->removeListener (this);
        else if (auto* s = sliderAt (slot))
            s->removeListener (this);
        slots[(size_t) slot] = nullptr;
    }
}

//==============================================================================
void ChannelStrip::publishLogic (const control::ControlAddress& address, bool value, int slot)
{
    sendControlValue (address, control::ControlValue::logic (value), false);
    if (auto* b = buttonAt (slot); b != nullptr && b->getToggleState() != value)
        b->setToggleState (value, juce::dontSendNotification);
}

void ChannelStrip::publishNormal (const control::ControlAddress& address, double value, int slot)
{
    sendControlValue (address, control::ControlValue::normal (value), false);
    if (auto* s = sliderAt (slot); s != nullptr && s->getValue() != value)
        s->setValue (value, juce::dontSendNotification);
}

void ChannelStrip::updateAll()
{
    updateGain();
    updateLowKill();
    updateLowGain();
    updateMidKill();
    updateMidGain();
    updateHighKill();
    updateHighGain();
    updateMute();
    updateCue();
    updateInputMode();
    updateVolume();
    updateFilter();
}

void ChannelStrip::updateGain()
{
    if (gainStage != nullptr)
        publishNormal (sliderAddresses[gainSlot], gainStage->getNormalizedGain(), gainSlot);
}

void ChannelStrip::updateLowKill()
{
    if (equaliser != nullptr)
        publishLogic (logicAddresses[0], equaliser->getKill (EQAudioProcessor::low), lowKillSlot);
}

void ChannelStrip::updateLowGain()
{
    if (equaliser != nullptr)
        publishNormal (sliderAddresses[lowGainSlot], lowGainToControl (equaliser->getGain (EQAudioProcessor::low)), lowGainSlot);
}

void ChannelStrip::updateMidKill()
{
    if (equaliser != nullptr)
        publishLogic (logicAddresses[1], equaliser->getKill (EQAudioProcessor::mid), midKillSlot);
}

void ChannelStrip::updateMidGain()
{
    if (equaliser != nullptr)
        publishNormal (sliderAddresses[midGainSlot], equaliser->getGain (EQAudioProcessor::mid) / 2.0, midGainSlot);
}

void ChannelStrip::updateHighKill()
{
    if (equaliser != nullptr)
        publishLogic (logicAddresses[2], equaliser->getKill (EQAudioProcessor::high), highKillSlot);
}

void ChannelStrip::updateHighGain()
{
    if (equaliser != nullptr)
        publishNormal (sliderAddresses[highGainSlot], equaliser->getGain (EQAudioProcessor::high) / 2.0, highGainSlot);
}

void ChannelStrip::updateMute()
{
    if (muting != nullptr)
        publishLogic (logicAddresses[4], muting->getMuteState(), muteSlot);
}

void ChannelStrip::updateCue()
{
    if (cueing != nullptr)
        publishLogic (cueAddress, cueing->isCueOn(), cueSlot);
}

void ChannelStrip::updateInputMode()
{
    publishLogic (inputModeAddress, mixer.getInputMode (channel) == 1, inputModeSlot);
}

void ChannelStrip::updateVolume()
{
    if (fader != nullptr)
        publishNormal (sliderAddresses[volumeSlot], fader->getLevel (false), volumeSlot);
}

void ChannelStrip::updateFilter()
{
    publishLogic (logicAddresses[3], mixer.isFilterOn (channel), filterOnSlot);
    publishNormal (sliderAddresses[filterSlot], mixer.getFilterAmount (channel), filterSlot);
}

//==============================================================================
void ChannelStrip::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    const bool t = button->getToggleState();
    if (button == slots[muteSlot] && muting != nullptr)
        muting->setMuted (t);
    if (button == slots[cueSlot] && cueing != nullptr)
        cueing->setCueOn (t);
    if (button == slots[highKillSlot] && equaliser != nullptr)
        equaliser->setHighKill (t);
    if (button == slots[midKillSlot] && equaliser != nullptr)
        equaliser->setMidKill (t);
    if (button == slots[lowKillSlot] && equaliser != nullptr)
        equaliser->setLowKill (t);
    if (button == slots[filterOnSlot])
        mixer.setFilterOn (t, channel);
    if (button == slots[inputModeSlot])
    {
        mixer.setInputMode (t ? 1 : 0, channel);
        if (externalInputHook)
            externalInputHook (t, name);
    }
}

void ChannelStrip::sliderValueChanged (juce::Slider* slider)
{
    if (slider == nullptr)
        return;
    const double v = slider->getValue();
    if (slider == slots[gainSlot])
    {
        if (gainStage != nullptr)
            gainStage->setNormalizedGain ((float) v);
    }
    else if (slider == slots[filterSlot])
        mixer.setFilterAmount (v, channel);
    else if (slider == slots[highGainSlot])
    {
        if (equaliser != nullptr)
            equaliser->setHighGain ((float) v);
    }
    else if (slider == slots[midGainSlot])
    {
        if (equaliser != nullptr)
            equaliser->setMidGain ((float) v);
    }
    else if (slider == slots[lowGainSlot])
    {
        if (equaliser != nullptr)
            equaliser->setLowGain ((float) v);
    }
    else if (slider == slots[volumeSlot])
    {
        if (fader != nullptr)
            fader->setLevel ((float) v, false);
    }
}

void ChannelStrip::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == nullptr)
        return;
    if (source == gainStage)
        updateGain();
    if (source == equaliser)
    {
        updateLowKill();
        updateLowGain();
        updateMidKill();
        updateMidGain();
        updateHighKill();
        updateHighGain();
    }
    if (source == muting)
        updateMute();
    if (source == cueing)
        updateCue();
    if (source == fader)
        updateVolume();
    if (source == selector)
        updateInputMode();
}
}
