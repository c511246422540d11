#include <druvo/mixer/druvo_PluginManager.h>
#include <druvo/mixer_panel/druvo_MixerComponent.h>

#include <druvo/device/druvo_AudioIO.h>
#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/widgets/druvo_FocusComponent.h>
#include <druvo/widgets/druvo_LevelMeter.h>
#include <druvo/widgets/druvo_Palette.h>
#include <druvo/session_parts/druvo_SessionControls.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/session_parts/druvo_Skin.h>
#include <druvo/session_parts/druvo_SkinDressing.h>

#include <maquillage/maquillage_LayoutComponent.h>
#include <program/program_Program.h>
#include <services/services_Services.h>

namespace druvo
{
namespace
{

// Input pairs of each channel for input mode 0 (deck) and 1 (external).
const std::vector<int> deckInputs[4] = { { 2, 3 }, { 6, 7 }, { 10, 11 }, { 14, 15 } };
const std::vector<int> lineInputs[4] = { { 4, 5 }, { 8, 9 }, { 12, 13 }, { 16, 17 } };
const char* const channelNames[4] = { "A", "B", "C", "D" };

struct RowDescription
{
    const char* name;    // without the channel letter
    const char* caption; // without the channel letter
    int valueType;
    int direction;
};

using CV = control::ControlValue;
using CI = control::ControlInfo;

const RowDescription channelRows[MixerComponent::rowsPerChannel] = {
    { "Volume", "Volume", CV::normalType, CI::InputOutput },
    { "Gain", "Gain", CV::normalType, CI::InputOutput },
    { "Mute", "Mute", CV::logicType, CI::InputOutput },
    { "BassGain", "Bass Gain", CV::normalType, CI::InputOutput },
    { "BassQ", "Bass Q", CV::normalType, CI::Input },
    { "BassFreq", "Bass Freq.", CV::normalType, CI::Input },
    { "BassKill", "Bass Kill", CV::logicType, CI::InputOutput },
    { "MidGain", "Mid. Gain", CV::normalType, CI::InputOutput },
    { "MidQ", "Mid. Q", CV::normalType, CI::Input },
    { "MidFreq", "Mid. Freq.", CV::normalType, CI::Input },
    { "MidKill", "Mid. Kill", CV::logicType, CI::InputOutput },
    { "TrebleGain", "Treble Gain", CV::normalType, CI::InputOutput },
    { "TrebleQ", "Treble Q", CV::normalType, CI::Input },
    { "TrebleFreq", "Treble Freq.", CV::normalType, CI::Input },
    { "TrebleKill", "Treble Kill", CV::logicType, CI::InputOutput },
    { "Filter", "Filter", CV::normalType, CI::InputOutput },
    { "FilterOnOff", "Filter ON/OFF", CV::logicType, CI::InputOutput },
    { "CueMonitor", "Cue Monitor", CV::logicType, CI::InputOutput },
    { "InputMode", "Input Mode", CV::logicType, CI::InputOutput },
    { "CrossfaderAssign", "Crossfader Assign", CV::logicType, CI::InputOutput },
    { "Meter", "Meter", CV::normalType, CI::Output },
    { "MeterLeft", "Meter Left", CV::normalType, CI::Output },
    { "MeterRight", "Meter Right", CV::normalType, CI::Output },
};

const RowDescription masterRows[8] = {
    { "MasterVolume", "Master Volume", CV::normalType, CI::InputOutput },
    { "MonitorVolume", "Monitor Volume", CV::normalType, CI::InputOutput },
    { "CueMix", "Cue / Mix", CV::normalType, CI::InputOutput },
    { "Crossfader", "", CV::normalType, CI::InputOutput },
    { "CrossfaderCurve", "Crossfader Curve", CV::normalType, CI::InputOutput },
    { "CrossfaderPreset", "Crossfader Preset", CV::integerType, CI::InputOutput },
    { "CrossfaderReverse", "Crossfader Reverse", CV::logicType, CI::InputOutput },
    { "OutputLimiter", "Output Limiter", CV::logicType, CI::InputOutput },
};

const RowDescription meterRows[6] = {
    { "MasterClip", "Master Clip", CV::logicType, CI::Output },
    { "MasterClipLeft", "Master Clip Left", CV::logicType, CI::Output },
    { "MasterClipRight", "Master Clip Right", CV::logicType, CI::Output },
    { "MasterMeter", "Master Meter", CV::normalType, CI::Output },
    { "MasterMeterLeft", "Master Meter Left", CV::normalType, CI::Output },
    { "MasterMeterRight", "Master Meter Right", CV::normalType, CI::Output },
};

/** The side a channel belongs to: A and C -1, B and D +1. */
int sideOf (int channel) noexcept { return (channel % 2) == 1 ? -1 : 1; }

bool isHiddenRow (int row) noexcept
{
    using M = MixerComponent;
    return row == M::bassQRow || row == M::bassFreqRow || row == M::midQRow || row == M::midFreqRow
           || row == M::trebleQRow || row == M::trebleFreqRow;
}

maquillage::LayoutManager& layoutOf (const MixerComponent::Options& options)
{
    return options.layout != nullptr ? *options.layout : *maquillage::LayoutManager::getInstance();
}

/** Meter index of the mixer: -1 the mean, 0 left, 1 right. */
constexpr int meterSides[3] = { -1, 0, 1 };

/** A Normal control over a reader and a writer, for the centre's take-over routine. */
class MixerFunctionControl final : public control::NormalValueControl
{
public:
    MixerFunctionControl (const std::function<CV()>& r, const std::function<void (const CV&)>& w) : reader (r), writer (w) {}
    double getNormal() override { return reader().getDouble(); }
    void setNormal (double v) override { writer (CV::normal (v)); }

private:
    const std::function<CV()>& reader;
    const std::function<void (const CV&)>& writer;
};
}

//==============================================================================
MixerComponent::MixerComponent (DJMixerAudioProcessor& m, juce::uint8 indexToUse, MixerSkin& skin)
    : MixerComponent (m, indexToUse, skin, Options())
{
}

MixerComponent::MixerComponent (DJMixerAudioProcessor& m, juce::uint8 indexToUse, MixerSkin& skin, Options o)
    : Device (indexToUse, control::MixerFamily, "Mixer"),
      maquillage::LayoutManagerListener (layoutOf (o)),
      Refreshable ("MixerComponent", true),
      mixer (m),
      options (std::move (o)),
      layout (layoutOf (options))
{
    if (! options.outputConfigurationCount)
        options.outputConfigurationCount = [] { return AudioIO::outputConfigurationCount(); };
    if (! options.autoplayBusy)
        options.autoplayBusy = [] { return false; };

    for (int c = 0; c < numChannels; ++c)
    {
        channels[(size_t) c] = std::make_unique<ChannelWidgets> (mixer, deckInputs[c], lineInputs[c], c + 1, channelNames[c]);
        if (auto* recorder = options.recorder)
            channels[(size_t) c]->strip.setExternalInputHook ([recorder] (bool external, const juce::String& inputName)
                                                              { recorder->setChannelSwitch (external, inputName); });
    }

    crossfaderCurves = std::make_unique<CrossfaderCurves>();
    cueMixCurves = std::make_unique<CrossfaderCurves>();
    crossfaderCurveValue = 0.5;
    crossfaderReverse = false;
    broadcastingBlocked = true;
    poll = PollResults();

    mixer.addChangeListener (this);

    crossfaderCurves->setSelectedCurve (CrossfaderCurves::mix);
    cueMixCurves->setSelectedCurve (CrossfaderCurves::constantPower);

    createWidgets (skin);

    setCrossfader (crossfader->getValue(), false, 0, false);

    if (options.settings != nullptr)
    {
        options.settings->addListener (this);
        options.settings->sendAllSettings (*this);
    }

    setRefreshing (true);
    updateCrossfaderAssignButtons();

    if (auto* centre = program::getControlCenter())
        centre->addTakeOverListener (this);

    broadcastingBlocked = false;
}

MixerComponent::~MixerComponent()
{
    detachFromAutoplay();

    // The layout forgets the widgets before they go.
    for (const auto& [id, widget] : widgetsById)
        layout.getFactory().unregisterNativeComponent (widget);

    if (auto* centre = program::getControlCenter())
        centre->removeTakeOverListener (this);
    if (options.settings != nullptr)
        options.settings->removeListener (this);

    mixer.setMeterListener (-1, nullptr);
    for (int c = 1; c <= numChannels; ++c)
        mixer.setMeterListener (c, nullptr);
    mixer.removeChangeListener (this);

    if (snapToggle != nullptr)
        snapToggle->removeListener (this);
    if (snapValueSelector != nullptr)
        snapValueSelector->removeListener (selectorListener());
    snapValueSelector = nullptr;

    for (auto& ch : channels)
        ch->strip.releaseWidgets();

    for (auto& ch : channels)
        if (auto* f = dynamic_cast<DruvoSlider*> (ch->fader.get()); f != nullptr && ch->meterView != nullptr)
            ch->meterView->removeComponentListener (f);

    crossfader->removeListener (this);
    for (auto* s : { masterVolumeKnob.get(), cueVolumeKnob.get(), cueMixKnob.get() })
        if (s != nullptr)
            s->removeListener (this);
    for (auto& b : assignButtons)
        if (b != nullptr)
            b->removeListener (this);

    crossfader.reset();
    for (auto& b : assignButtons)
        b.reset();
    masterVolumeKnob.reset();
    cueVolumeKnob.reset();
    cueMixKnob.reset();
    snapToggle.reset();
    masterVuMeter.reset();
    for (auto& ch : channels)
    {
        ch->inputModeSelector.reset();
        ch->fader.reset();
        ch->bassKnob.reset();
        ch->midKnob.reset();
        ch->trebleKnob.reset();
        ch->filterKnob.reset();
        ch->gainKnob.reset();
        ch->bassKill.reset();
        ch->midKill.reset();
        ch->trebleKill.reset();
        ch->filterKill.reset();
        ch->mute.reset();
        ch->cueSwitch.reset();
        ch->meterView.reset();
    }
    mixerBlock = nullptr;

    crossfaderCurves.reset();
    cueMixCurves.reset();
    for (auto& ch : channels)
        ch.reset();
}

//==============================================================================
void MixerComponent::registerWidget (juce::Component* widget, const juce::String& id)
{
    if (widget == nullptr)
        return;
    layout.registerNativeComponent (widget, id);
    registeredIds.add (id);
    widgetsById[id] = widget;
}

juce::Component* MixerComponent::findWidget (const juce::String& skinId) const
{
    auto it = widgetsById.find (skinId);
    return it != widgetsById.end() ? it->second : nullptr;
}

void MixerComponent::prepareSlider (juce::Slider& slider, double doubleClickValue, double startValue, bool notify)
{
    slider.setRange (0.0, 1.0, 0.001);
    slider.setDoubleClickReturnValue (true, doubleClickValue);
    if (auto* d = dynamic_cast<DruvoSlider*> (&slider))
        d->setDefaultValue (doubleClickValue);
    slider.setValue (startValue, notify ? juce::sendNotificationAsync : juce::dontSendNotification);
}

void MixerComponent::prepareStripButton (juce::Button& button)
{
    button.setClickingTogglesState (true);
    button.setTriggeredOnMouseDown (true);
}

void MixerComponent::createWidgets (MixerSkin& skin)
{
    snapToggle = skin.createSnapButton();
    if (snapToggle != nullptr)
    {
        // The toggle shows the "snapActive" setting: a click stores the
        // opposite and the setting brings the new state back.
        snapToggle->setClickingTogglesState (false);
        snapToggle->addListener (this);
    }
    registerWidget (snapToggle.get(), "snapButton");

    masterVuMeter = skin.createVuMeter (-1);
    mixer.setMeterListener (-1, dynamic_cast<VuMeterListener*> (masterVuMeter.get()));
    registerWidget (masterVuMeter.get(), "masterVuMeter");

    for (int c : { 0, 1 })
    {
        auto& ch = *channels[(size_t) c];
        ch.meterView = skin.createVuMeter (c);
        mixer.setMeterListener (c + 1, dynamic_cast<VuMeterListener*> (ch.meterView.get()));
        registerWidget (ch.meterView.get(), juce::String ("meter") + channelNames[c] + "View");
    }

    crossfader = skin.createCrossfader();
    jassert (crossfader != nullptr);
    if (crossfader == nullptr)
        crossfader = std::make_unique<juce::Slider>();
    crossfader->addListener (this);
    prepareSlider (*crossfader, 0.5, 0.5, true);
    registerWidget (crossfader.get(), "crossfader");

    // Made in the order A, C, B, D; registered after all four.
    const int assignOrder[4] = { 0, 2, 1, 3 };
    for (int k = 0; k < 4; ++k)
    {
        assignButtons[(size_t) k] = skin.createCrossfaderAssignButton (assignOrder[k]);
        if (assignButtons[(size_t) k] != nullptr)
            assignButtons[(size_t) k]->addListener (this);
    }
    for (int k = 0; k < 4; ++k)
        registerWidget (assignButtons[(size_t) k].get(), juce::String ("CF_") + channelNames[assignOrder[k]]);

    createChannel (skin, 0);
    createChannel (skin, 1);
    createChannel (skin, 2);
    createChannel (skin, 3);
}

void MixerComponent::createChannel (MixerSkin& skin, int c)
{
    auto& ch = *channels[(size_t) c];
    const juce::String letter (channelNames[c]);

    if (c >= 2)
    {
        ch.meterView = skin.createVuMeter (c);
        mixer.setMeterListener (c + 1, dynamic_cast<VuMeterListener*> (ch.meterView.get()));
        registerWidget (ch.meterView.get(), "meter" + letter + "View");
    }
    else
    {
        ch.inputModeSelector = skin.createInputModeSelector (c);
        ch.strip.setButton (ch.inputModeSelector.get(), ChannelStrip::inputModeSlot);
        registerWidget (ch.inputModeSelector.get(), "inputModeSelector" + letter + "Component");
    }

    ch.fader = skin.createChannelFader (c);
    if (ch.fader != nullptr)
    {
        prepareSlider (*ch.fader, 1.0, 1.0, true);
        ch.strip.setSlider (ch.fader.get(), ChannelStrip::volumeSlot);
        if (auto* f = dynamic_cast<DruvoSlider*> (ch.fader.get()); f != nullptr && ch.meterView != nullptr)
            ch.meterView->addComponentListener (f);
    }
    registerWidget (ch.fader.get(), "fader" + letter);

    if (c == 0)
    {
        masterVolumeKnob = skin.createKnob (MixerSkin::masterVolumeKnob, -1);
        if (masterVolumeKnob != nullptr)
        {
            masterVolumeKnob->addListener (this);
            prepareSlider (*masterVolumeKnob, 1.0, mixer.getMasterVolume(), false);
        }
        registerWidget (masterVolumeKnob.get(), "masterVolume");

        cueVolumeKnob = skin.createKnob (MixerSkin::cueVolumeKnob, -1);
        if (cueVolumeKnob != nullptr)
        {
            cueVolumeKnob->addListener (this);
            prepareSlider (*cueVolumeKnob, mixer.getCueVolume(), mixer.getCueVolume(), false);
        }
        registerWidget (cueVolumeKnob.get(), "cueVolume");

        cueMixKnob = skin.createKnob (MixerSkin::cueMixKnob, -1);
        if (cueMixKnob != nullptr)
        {
            cueMixKnob->addListener (this);
            prepareSlider (*cueMixKnob, 0.5, 0.0, false);
        }
        registerWidget (cueMixKnob.get(), "cueMix");
    }

    auto makeButton = [&] (std::unique_ptr<juce::Button>& target, std::unique_ptr<juce::Button> made, int slot,
                           const juce::String& id)
    {
        target = std::move (made);
        if (target != nullptr)
        {
            prepareStripButton (*target);
            ch.strip.setButton (target.get(), slot);
        }
        registerWidget (target.get(), id);
    };
    auto makeKnob = [&] (std::unique_ptr<juce::Slider>& target, int kind, int slot, const juce::String& id)
    {
        target = skin.createKnob (kind, c);
        if (target != nullptr)
        {
            prepareSlider (*target, 0.5, 0.5, true);
            ch.strip.setSlider (target.get(), slot);
        }
        registerWidget (target.get(), id);
    };

    makeButton (ch.cueSwitch, skin.createCueMonitorButton (c), ChannelStrip::cueSlot, "cueSwitch" + letter);
    makeKnob (ch.gainKnob, MixerSkin::gainKnob, ChannelStrip::gainSlot, "gainKnob" + letter);
    makeButton (ch.mute, skin.createChannelButton (MixerSkin::muteButton, c), ChannelStrip::muteSlot, "mute" + letter);
    makeKnob (ch.trebleKnob, MixerSkin::trebleKnob, ChannelStrip::highGainSlot, "trebleKnob" + letter);
    makeButton (ch.trebleKill, skin.createChannelButton (MixerSkin::trebleKillButton, c), ChannelStrip::highKillSlot,
                "trebleKill" + letter);
    makeKnob (ch.midKnob, MixerSkin::midKnob, ChannelStrip::midGainSlot, "midKnob" + letter);
    makeButton (ch.midKill, skin.createChannelButton (MixerSkin::midKillButton, c), ChannelStrip::midKillSlot,
                "midKill" + letter);
    makeKnob (ch.bassKnob, MixerSkin::bassKnob, ChannelStrip::lowGainSlot, "bassKnob" + letter);
    makeButton (ch.bassKill, skin.createChannelButton (MixerSkin::bassKillButton, c), ChannelStrip::lowKillSlot,
                "bassKill" + letter);
    makeKnob (ch.filterKnob, MixerSkin::filterKnob, ChannelStrip::filterSlot, "filterKnob" + letter);
    makeButton (ch.filterKill, skin.createChannelButton (MixerSkin::filterOnOffButton, c), ChannelStrip::filterOnSlot,
                "filterKill" + letter);
}

//==============================================================================
void MixerComponent::bindSkin()
{
    syncVolumes();
    updateCrossfaderAssignButtons();

    // All four strips: a layout load leaves C and D as stale as A and B.
    for (auto& ch : channels)
        ch->strip.refresh();

    mixerBlock = layout.findComponentById ("mixer");
    if (mixerBlock != nullptr)
        mixerBlock->setWantsKeyboardFocus (false);

    // The routing mode was applied when no layout could show it (at start-up)
    // or to the layout before this one: the new layout shows its case too.
    if (options.settings != nullptr && options.settings->hasSetting (SettingIds::routingMode))
        switchLayoutMode (options.settings->getValue (SettingIds::routingMode).getInt());

    broadcastPollResults();
}

void MixerComponent::broadcastPollResults()
{
    for (int k = 0; k < 3; ++k)
        send (masterClipId + k, CV::logic (poll.masterClip[(size_t) k]));
    for (int k = 0; k < 3; ++k)
        send (masterMeterId + k, CV::normal (poll.masterLevel[(size_t) k]));
    for (int c = 0; c < numChannels; ++c)
        for (int k = 0; k < 3; ++k)
            send (ChannelStrip::controlId (c + 1, meterRow + k), CV::normal (poll.channelLevel[(size_t) c][(size_t) k]));
}

void MixerComponent::broadcast (int controlId, const CV& value)
{
    if (! broadcastingBlocked)
        send (controlId, value);
}

void MixerComponent::storeSetting (int32_t id, const settings::PropertyValue& value)
{
    if (options.settings != nullptr)
        options.settings->setValue (id, value);
}

bool MixerComponent::outputsAreFew() const
{
    return options.outputConfigurationCount() <= 1;
}

//==============================================================================
bool MixerComponent::getControlInfo (int position, CI& info)
{
    return describe (control::ControlAddress (control::MixerFamily, getDeviceIndex(), 0, (juce::uint8) (position + 1)), info);
}

bool MixerComponent::describe (const control::ControlAddress& address, CI& info)
{
    info.address = address;
    // No group: each mixer control is mapped on its own.
    info.category = "Mixer";

    const int id = address.getControl();
    const RowDescription* row = nullptr;
    juce::String labelName, caption;
    bool hidden = false;

    if (id >= 1 && id <= 8)
    {
        row = &masterRows[id - 1];
        labelName = row->name;
        caption = row->caption;
        hidden = (id == monitorVolumeId || id == cueMixId) && outputsAreFew();
    }
    else if (id >= 9 && id <= 100)
    {
        const int channel = (id - 9) / rowsPerChannel + 1;
        const int r = (id - 9) % rowsPerChannel;
        const juce::String letter (channelNames[channel - 1]);
        row = &channelRows[r];
        if (r >= meterRow)
        {
            labelName = "Channel" + letter + row->name;
            caption = "Channel " + letter + " " + row->caption;
        }
        else
        {
            labelName = row->name + letter;
            caption = juce::String (row->caption) + " " + letter;
        }
        hidden = isHiddenRow (r) || (r == cueMonitorRow && outputsAreFew());
    }
    else if (id >= 101 && id <= 106)
    {
        row = &meterRows[id - 101];
        labelName = row->name;
        caption = row->caption;
    }
    else
        return false;

    info.name = labelName;
    info.label = caption;
    info.valueType = row->valueType;
    info.direction = row->direction;
    info.hidden = hidden;
    return true;
}

bool MixerComponent::getValue (int id, CV& value)
{
    switch (id)
    {
        case masterVolumeId: value = CV::normal (mixer.getMasterVolume()); return true;
        case monitorVolumeId: value = CV::normal (mixer.getCueVolume()); return true;
        case cueMixId: value = CV::normal (cueMixKnob != nullptr ? cueMixKnob->getValue() : 0.0); return true;
        case crossfaderId: value = CV::normal (crossfader->getValue()); return true;
        case crossfaderCurveId: value = CV::normal (crossfaderCurveValue); return true;
        case crossfaderPresetId: value = CV::integer (crossfaderCurves->getSelectedCurve()); return true;
        case crossfaderReverseId: value = CV::logic (crossfaderCurves->isReversed()); return true;
        case outputLimiterId:
            value = CV::logic (options.settings != nullptr && options.settings->getValue (SettingIds::limiterEnabled).getBool());
            return true;
        case masterClipId:
        case masterClipLeftId:
        case masterClipRightId: value = CV::logic (poll.masterClip[(size_t) (id - masterClipId)]); return true;
        case masterMeterId:
        case masterMeterLeftId:
        case masterMeterRightId: value = CV::normal (poll.masterLevel[(size_t) (id - masterMeterId)]); return true;
        default: break;
    }
    if (id >= 9 && id <= 100)
        return readChannelValue ((id - 9) / rowsPerChannel + 1, (id - 9) % rowsPerChannel, value);
    return false;
}

bool MixerComponent::readChannelValue (int channel, int row, CV& value) const
{
    auto* eq = mixer.getEqualizer (channel);
    switch (row)
    {
        case volumeRow: value = CV::normal (mixer.getChannelFader (channel)->getLevel (false)); return true;
        case gainRow: value = CV::normal (mixer.getGainStage (channel)->getNormalizedGain()); return true;
        case muteRow: value = CV::logic (mixer.getMuting (channel)->getMuteState()); return true;
        case bassGainRow: value = CV::normal (eq->getControl (EQAudioProcessor::low)); return true;
        case midGainRow: value = CV::normal (eq->getGain (EQAudioProcessor::mid) / 2.0); return true;
        case trebleGainRow: value = CV::normal (eq->getGain (EQAudioProcessor::high) / 2.0); return true;
        case bassKillRow: value = CV::logic (eq->getKill (EQAudioProcessor::low)); return true;
        case midKillRow: value = CV::logic (eq->getKill (EQAudioProcessor::mid)); return true;
        case trebleKillRow: value = CV::logic (eq->getKill (EQAudioProcessor::high)); return true;
        case bassQRow: case bassFreqRow: case midQRow: case midFreqRow: case trebleQRow: case trebleFreqRow:
            value = CV::normal (0.0);
            return true;
        case filterRow: value = CV::normal (mixer.getFilterAmount (channel)); return true;
        case filterOnOffRow: value = CV::logic (mixer.isFilterOn (channel)); return true;
        case cueMonitorRow: value = CV::logic (mixer.getCueing (channel)->isCueOn()); return true;
        case inputModeRow: value = CV::logic (mixer.getInputMode (channel) == 1); return true;
        case crossfaderAssignRow: value = CV::logic (mixer.getCrossfaderAssignment (channel) == sideOf (channel)); return true;
        case meterRow: case meterLeftRow: case meterRightRow:
            value = CV::normal (poll.channelLevel[(size_t) (channel - 1)][(size_t) (row - meterRow)]);
            return true;
        default: return false;
    }
}

//==============================================================================
bool MixerComponent::performHere (const control::ControlCommand& command, const control::Modifiers&)
{
    const int id = command.address.getControl();
    auto settingWriter = [this] (int32_t settingId, int kind)
    {
        return [this, settingId, kind] (const CV& v)
        {
            if (kind == CV::normalType)
                storeSetting (settingId, settings::PropertyValue (v.getDouble()));
            else if (kind == CV::integerType)
                storeSetting (settingId, settings::PropertyValue ((int32_t) (((v.getInteger() % 4) + 4) % 4)));
            else
                storeSetting (settingId, settings::PropertyValue (v.getLogic()));
        };
    };
    auto reader = [this, id] { CV v; getValue (id, v); return v; };

    switch (id)
    {
        case masterVolumeId:
            performNormal (command, reader, [this] (const CV& v) { mixer.setMasterVolume ((float) v.getDouble()); });
            return true;
        case monitorVolumeId:
            performNormal (command, reader, [this] (const CV& v) { mixer.setCueVolume ((float) v.getDouble()); });
            return true;
        case cueMixId:
            performNormal (command, reader, [this] (const CV& v) { setCueMix (v.getDouble(), true); });
            return true;
        case crossfaderId:
            if (! options.autoplayBusy())
                performNormal (command, reader, [this] (const CV& v) { setCrossfader (v.getDouble(), true, 0, false); });
            return true;
        case crossfaderCurveId:
            performNormal (command, reader, settingWriter (SettingIds::crossfaderCurve, CV::normalType));
            return true;
        case crossfaderPresetId:
            performInteger (command, reader, settingWriter (SettingIds::crossfaderPreset, CV::integerType));
            return true;
        case crossfaderReverseId:
            performLogic (command, reader, settingWriter (SettingIds::crossfaderReverse, CV::logicType));
            return true;
        case outputLimiterId:
            performLogic (command, reader, settingWriter (SettingIds::limiterEnabled, CV::logicType));
            return true;
        default: break;
    }
    if (id >= 9 && id <= 100)
        return performChannel (command, (id - 9) / rowsPerChannel + 1, (id - 9) % rowsPerChannel);
    return false;
}

bool MixerComponent::performChannel (const control::ControlCommand& command, int channel, int row)
{
    if (row >= meterRow)
        return false;

    Reader reader = [this, channel, row] { CV v; readChannelValue (channel, row, v); return v; };
    auto& m = mixer;
    Writer writer;
    switch (row)
    {
        case volumeRow: writer = [&m, channel] (const CV& v) { m.getChannelFader (channel)->setLevel ((float) v.getDouble(), false); }; break;
        case gainRow: writer = [&m, channel] (const CV& v) { m.setChannelGain ((float) v.getDouble(), channel); }; break;
        case muteRow: writer = [&m, channel] (const CV& v) { m.getMuting (channel)->setMuted (v.getLogic()); }; break;
        case bassGainRow: writer = [&m, channel] (const CV& v) { m.setLowGain ((float) v.getDouble(), channel); }; break;
        case midGainRow: writer = [&m, channel] (const CV& v) { m.setMidGain ((float) v.getDouble(), channel); }; break;
        case trebleGainRow: writer = [&m, channel] (const CV& v) { m.setHighGain ((float) v.getDouble(), channel); }; break;
        case bassKillRow: writer = [&m, channel] (const CV& v) { m.setLowKill (v.getLogic(), channel); }; break;
        case midKillRow: writer = [&m, channel] (const CV& v) { m.setMidKill (v.getLogic(), channel); }; break;
        case trebleKillRow: writer = [&m, channel] (const CV& v) { m.setHighKill (v.getLogic(), channel); }; break;
        case filterRow: writer = [&m, channel] (const CV& v) { m.setFilterAmount (v.getDouble(), channel); }; break;
        case filterOnOffRow: writer = [&m, channel] (const CV& v) { m.setFilterOn (v.getLogic(), channel); }; break;
        case cueMonitorRow: writer = [&m, channel] (const CV& v) { m.getCueing (channel)->setCueOn (v.getLogic()); }; break;
        case inputModeRow: writer = [&m, channel] (const CV& v) { m.setInputMode (v.getLogic() ? 1 : 0, channel); }; break;
        case crossfaderAssignRow:
            writer = [&m, channel] (const CV& v) { m.setCrossfaderAssignment (v.getLogic() ? sideOf (channel) : 0, channel); };
            break;
        default: // the hidden Q and frequency rows: inert
            writer = [] (const CV&) {};
            break;
    }

    if (channelRows[row].valueType == CV::logicType)
        performLogic (command, reader, writer);
    else
        performNormal (command, reader, writer);
    return true;
}

void MixerComponent::performLogic (const control::ControlCommand& command, const Reader& reader, const Writer& writer)
{
    auto v = reader();
    command.action.apply (v);
    writer (v);
}

void MixerComponent::performInteger (const control::ControlCommand& command, const Reader& reader, const Writer& writer)
{
    auto v = reader();
    command.action.apply (v);
    writer (v);
}

void MixerComponent::performNormal (const control::ControlCommand& command, const Reader& reader, const Writer& writer)
{
    using A = control::ControlAction;
    switch (command.action.getKind())
    {
        case A::SetPolar:
        case A::AddPolar:
        {
            auto v = CV::polar (reader().getDouble());
            command.action.apply (v);
            writer (v);
            return;
        }
        case A::SetReal:
        case A::AddReal:
        {
            auto v = CV::real (reader().getDouble());
            command.action.apply (v);
            writer (v);
            return;
        }
        case A::SetNormal:
        case A::AddNormal:
        case A::SubNormal:
        case A::SetNormalTakeOver: break;
        default: return; // Reset, Min, Max and the other kinds leave a mixer control where it is.
    }

    if (auto* centre = program::getControlCenter())
    {
        MixerFunctionControl control (reader, writer);
        control::ControlValue cached;
        centre->performWithTakeOver (control, command, cached);
        return;
    }
    auto v = reader();
    command.action.apply (v);
    writer (v);
}

//==============================================================================
void MixerComponent::moveCrossfader (double position, float leftGain, float rightGain)
{
    crossfader->setValue (position, juce::sendNotificationSync);
    applyCrossfaderGains (leftGain, rightGain, position, 0);
}

void MixerComponent::applyCrossfaderGains (float leftGain, float rightGain, double position, int pluginFlag)
{
    mixer.setCrossfader (leftGain, rightGain, (float) position, pluginFlag);
}

void MixerComponent::setCrossfader (double position, bool moveSlider, int pluginFlag, bool skipEngine)
{
    if (! skipEngine)
    {
        crossfaderCurves->setReverse (crossfaderReverse);
        double left = 1.0, right = 1.0;
        crossfaderCurves->compute (position, left, right, crossfaderCurveValue);
        applyCrossfaderGains ((float) left, (float) right, position, pluginFlag);
        broadcast (crossfaderId, CV::normal (position));
    }
    if (moveSlider)
        crossfader->setValue (position, juce::dontSendNotification);
}

void MixerComponent::setCueMix (double position, bool moveKnob)
{
    double first = 1.0, second = 0.0;
    cueMixCurves->compute (position, first, second, 0.0);
    mixer.setCueMixGains ((float) first, (float) second);
    broadcast (cueMixId, CV::normal (position));
    if (moveKnob && cueMixKnob != nullptr)
        cueMixKnob->setValue (position, juce::dontSendNotification);
}

void MixerComponent::syncVolumes()
{
    const float m = mixer.getMasterVolume();
    if (masterVolumeKnob != nullptr)
        masterVolumeKnob->setValue (m, juce::dontSendNotification);
    broadcast (masterVolumeId, CV::normal (m));

    const float c = mixer.getCueVolume();
    if (cueVolumeKnob != nullptr)
        cueVolumeKnob->setValue (c, juce::dontSendNotification);
    broadcast (monitorVolumeId, CV::normal (c));

    if (auto* s = options.settings)
    {
        if ((float) s->getValue (SettingIds::masterVolume).getDouble() != m)
            s->setValue (SettingIds::masterVolume, settings::PropertyValue ((double) m));
        if ((float) s->getValue (SettingIds::cueVolume).getDouble() != c)
            s->setValue (SettingIds::cueVolume, settings::PropertyValue ((double) c));
        if (cueMixKnob != nullptr && s->getValue (SettingIds::cueMix).getDouble() != cueMixKnob->getValue())
            s->setValue (SettingIds::cueMix, settings::PropertyValue (cueMixKnob->getValue()));
    }
}

void MixerComponent::updateCrossfaderAssignButtons()
{
    int mask = 0;
    for (int c = 1; c <= numChannels; ++c)
        if (mixer.getCrossfaderAssignment (c) == sideOf (c))
            mask |= 1 << (c - 1);

    // assignButtons hold A, C, B, D.
    const int channelOf[4] = { 1, 3, 2, 4 };
    for (int k = 0; k < 4; ++k)
        if (auto* b = assignButtons[(size_t) k].get())
            b->setToggleState ((mask & (1 << (channelOf[k] - 1))) != 0, juce::dontSendNotification);

    for (int c = 1; c <= numChannels; ++c)
        broadcast (ChannelStrip::controlId (c, crossfaderAssignRow), CV::logic ((mask & (1 << (c - 1))) != 0));

    // Stored only when it differs: the setting's reaction sets the
    // assignments, whose change message comes back here.
    if (auto* s = options.settings; s != nullptr && s->getValue (SettingIds::crossfaderSides).getInt() != mask)
        s->setValue (SettingIds::crossfaderSides, settings::PropertyValue ((int32_t) mask));
}

double MixerComponent::getCrossfader()
{
    return crossfader->getValue();
}

void MixerComponent::setCrossfader (double position)
{
    setCrossfader (position, true, 0, false);
    notifyChanged();
}

void MixerComponent::attachToAutoplay (tracks_db::AutoPlaylistControllerListeners& toAttach)
{
    detachFromAutoplay();
    autoplayListeners = &toAttach;
    autoplayListeners->addListener (this);
}

void MixerComponent::detachFromAutoplay()
{
    if (autoplayListeners != nullptr)
        autoplayListeners->removeListener (this);
    autoplayListeners = nullptr;
}

void MixerComponent::autoplayStateChanged (bool running)
{
    crossfader->setEnabled (! running);
}

//==============================================================================
void MixerComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &mixer)
        return;
    syncVolumes();
    updateCrossfaderAssignButtons();
}

void MixerComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider == nullptr)
        return;
    if (slider == crossfader.get())
        setCrossfader (slider->getValue(), false, 0, false);
    else if (slider == masterVolumeKnob.get())
        mixer.setMasterVolume ((float) slider->getValue());
    else if (slider == cueMixKnob.get())
        setCueMix (slider->getValue(), false);
    else if (slider == cueVolumeKnob.get())
        mixer.setCueVolume ((float) slider->getValue());
}

void MixerComponent::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    const int channelOf[4] = { 1, 3, 2, 4 };
    for (int k = 0; k < 4; ++k)
        if (button == assignButtons[(size_t) k].get())
        {
            const int c = channelOf[k];
            mixer.setCrossfaderAssignment (mixer.getCrossfaderAssignment (c) != sideOf (c) ? sideOf (c) : 0, c);
            return;
        }
    if (button == snapToggle.get())
        storeSetting (MixerSettingIds::snapActive, settings::PropertyValue (! button->getToggleState()));
}

void MixerComponent::settingChanged (settings::SettingsManager& changedManager, int32_t id)
{
    const auto& value = changedManager.getValue (id);
    switch (id)
    {
        case SettingIds::routingMode: switchLayoutMode (value.getInt()); break;
        case SettingIds::masterVolume: mixer.setMasterVolume ((float) juce::jlimit (0.0, 1.0, value.getDouble())); break;
        case SettingIds::cueVolume: mixer.setCueVolume ((float) juce::jlimit (0.0, 1.0, value.getDouble())); break;
        case SettingIds::cueMix: setCueMix (juce::jlimit (0.0, 1.0, value.getDouble()), true); break;
        case SettingIds::crossfaderPreset:
        {
            const int curve = juce::jlimit (0, 3, (int) value.getInt());
            crossfaderCurves->setSelectedCurve (curve);
            setCrossfader (crossfader->getValue(), false, 0, false);
            broadcast (crossfaderPresetId, CV::integer (curve));
            break;
        }
        case SettingIds::crossfaderCurve:
            crossfaderCurveValue = juce::jlimit (0.0, 1.0, value.getDouble());
            setCrossfader (crossfader->getValue());
            broadcast (crossfaderCurveId, CV::normal (crossfaderCurveValue));
            break;
        case SettingIds::crossfaderReverse:
            crossfaderReverse = value.getBool();
            setCrossfader (crossfader->getValue());
            broadcast (crossfaderReverseId, CV::logic (crossfaderCurves->isReversed()));
            break;
        case SettingIds::crossfaderSides:
        {
            const int mask = value.getInt();
            mixer.setCrossfaderAssignment ((mask & 1) != 0 ? -1 : 0, 1);
            mixer.setCrossfaderAssignment ((mask & 2) != 0 ? 1 : 0, 2);
            mixer.setCrossfaderAssignment ((mask & 4) != 0 ? -1 : 0, 3);
            mixer.setCrossfaderAssignment ((mask & 8) != 0 ? 1 : 0, 4);
            break;
        }
        case MixerSettingIds::snapActive:
            if (snapToggle != nullptr)
                snapToggle->setToggleState (value.getBool(), juce::dontSendNotification);
            break;
        case MixerSettingIds::snapMode:
            if (snapValueSelector != nullptr)
                snapValueSelector->setSelectedId (value.getInt() + 1, true);
            break;
        case SettingIds::limiterEnabled: broadcast (outputLimiterId, CV::logic (value.getBool())); break;
        default: break;
    }
}

void MixerComponent::layoutLoaded (maquillage::LayoutManager*)
{
    if (snapValueSelector != nullptr)
        snapValueSelector->removeListener (selectorListener());
    snapValueSelector = nullptr;
    if (auto* lc = layout.findComponentById ("snapValueSelector"))
        snapValueSelector = dynamic_cast<maquillage::StylableImageButtonComponent*> (lc->getContentComponent());
    if (snapValueSelector != nullptr)
    {
        snapValueSelector->addListener (selectorListener());
        const int mode = options.settings != nullptr ? options.settings->getValue (MixerSettingIds::snapMode).getInt() : 2;
        snapValueSelector->setSelectedId (mode + 1, false);
    }
}

void MixerComponent::layoutUnloaded()
{
    if (snapValueSelector != nullptr)
        snapValueSelector->removeListener (selectorListener());
    snapValueSelector = nullptr;
}

void MixerComponent::snapModeSelected (maquillage::StylableImageButtonComponent* selector)
{
    if (selector == nullptr || selector != snapValueSelector)
        return;
    const int stored = options.settings != nullptr ? options.settings->getValue (MixerSettingIds::snapMode).getInt() : -2;
    if (selector->getSelectedId() != stored + 1)
        storeSetting (MixerSettingIds::snapMode, settings::PropertyValue ((int32_t) (selector->getSelectedId() - 1)));
}

//==============================================================================
void MixerComponent::refresh (double)
{
    for (int k = 0; k < 3; ++k)
    {
        const bool clip = mixer.isMeterClipping (-1, meterSides[k]);
        if (clip != poll.masterClip[(size_t) k])
        {
            poll.masterClip[(size_t) k] = clip;
            send (masterClipId + k, CV::logic (clip));
        }
    }
    for (int k = 0; k < 3; ++k)
    {
        const float level = segmentedMeterScale (mixer.getMeterLevel (-1, meterSides[k]));
        if (level != poll.masterLevel[(size_t) k])
        {
            poll.masterLevel[(size_t) k] = level;
            send (masterMeterId + k, CV::normal (level));
        }
    }
    for (int c = 0; c < numChannels; ++c)
        for (int k = 0; k < 3; ++k)
        {
            const float level = segmentedMeterScale (mixer.getMeterLevel (c + 1, meterSides[k]));
            auto& stored = poll.channelLevel[(size_t) c][(size_t) k];
            if (level != stored)
            {
                stored = level;
                send (ChannelStrip::controlId (c + 1, meterRow + k), CV::normal (level));
            }
        }
}

juce::Slider* MixerComponent::sliderForControl (int id) const
{
    switch (id)
    {
        case masterVolumeId: return masterVolumeKnob.get();
        case monitorVolumeId: return cueVolumeKnob.get();
        case cueMixId: return cueMixKnob.get();
        case crossfaderId: return crossfader.get();
        default: break;
    }
    if (id < 9 || id > 100)
        return nullptr;
    const auto& ch = *channels[(size_t) ((id - 9) / rowsPerChannel)];
    switch ((id - 9) % rowsPerChannel)
    {
        case volumeRow: return ch.fader.get();
        case gainRow: return ch.gainKnob.get();
        case bassGainRow: return ch.bassKnob.get();
        case midGainRow: return ch.midKnob.get();
        case trebleGainRow: return ch.trebleKnob.get();
        case filterRow: return ch.filterKnob.get();
        default: return nullptr;
    }
}

void MixerComponent::takeOverChanged (const control::ControlAddress& address, const CV& controllerValue, const CV&)
{
    if (address.getSpace() != control::ControlAddress::ControlSpace || address.getFamily() != control::MixerFamily
        || address.getIndex() != getDeviceIndex())
        return;
    if (auto* slider = dynamic_cast<DruvoSlider*> (sliderForControl (address.getControl())))
        slider->setTakeOverValue (controllerValue.getDouble());
}

//==============================================================================
void MixerComponent::showComponent (maquillage::LayoutComponent& c, bool visible)
{
    // The style keeps it through the next layout pass.
    c.getDescribedStyle().setProperty ("visible", visible ? "true" : "false");
    layout.setComponentVisibility (c, visible, false);
}

void MixerComponent::switchLayoutMode (int routingMode)
{
    if (! layout.hasMainWindowAndSkin())
        return;
    auto* samplerLine = layout.findComponentById ("samplerLineA");
    if (samplerLine == nullptr)
        return;

    const bool external = routingMode == 3 || routingMode == 4;
    // What the skin shows once laid out: its scripts and the stored layout
    // flags set the style at a load, before the layout pass shows it.
    if (samplerLine->getDescribedStyle().visible.get())
    {
        if (external)
        {
            layout.switchCase ("mixer", "extern4p");
            layout.evaluateScript ("setMixerMode(3);");
        }
        else
        {
            layout.switchCase ("mixer", "4p");
            layout.evaluateScript ("setMixerMode(1);");
            auto* cueLine = layout.findComponentById ("cueLine");
            auto* volumeLine = layout.findComponentById ("volumeLine");
            if (cueLine == nullptr || volumeLine == nullptr)
                return;
            const bool cueVisible = routingMode != 0;
            showComponent (*cueLine, cueVisible);
            volumeLine->getDescribedStyle().setProperty ("max-height", cueVisible ? "157px" : "178px");
        }
    }
    else
    {
        if (external)
        {
            layout.switchCase ("mixer", "extern2p");
            layout.evaluateScript ("setMixerMode(2);");
        }
        else
        {
            layout.switchCase ("mixer", "2p");
            layout.evaluateScript ("setMixerMode(0);");
            auto* blockA = layout.findComponentById ("cueSwitchBlockA");
            auto* blockB = layout.findComponentById ("cueSwitchBlockB");
            if (blockA == nullptr || blockB == nullptr)
                return;
            showComponent (*blockA, routingMode != 0);
            showComponent (*blockB, routingMode != 0);
        }
    }

    auto* cueBlock = layout.findComponentById ("cueBlock");
    auto* masterLabel = layout.findComponentById ("masterLabel");
    auto* masterMeter = layout.findComponentById ("masterVuMeter");
    if (cueBlock == nullptr || masterLabel == nullptr)
        return;
    const bool cueShown = routingMode == 1 || routingMode == 2;
    const bool meterShown = ! external;
    showComponent (*cueBlock, cueShown);
    if (masterMeter != nullptr)
        showComponent (*masterMeter, meterShown);

    layout.relayout (false);
    if (auto* plugins = PluginManager::getInstance())
        plugins->refreshPlugins();
}

//==============================================================================
void storeFxTweakDepth (settings::SettingsManager& settings, int value)
{
    settings.setValue (SettingIds::fxTweakDepth, settings::PropertyValue (value != 0));
}

std::unique_ptr<FocusComponent> createEffectFocusComponent (bool variant)
{
    const juce::String pair (variant ? "focus_B_" : "focus_A_");
    auto focus = std::make_unique<FocusComponent>();
    focus->setImage (0, skin::picture (pair + "dim"));
    focus->setImage (1, skin::picture (pair + "bright"));
    focus->setImage (2, skin::picture (pair + "bright"));
    focus->setWantsKeyboardFocus (true);
    return focus;
}

//==============================================================================
juce::Colour inputMeterColour (MeterTint tint)
{
    switch (tint)
    {
        case MeterTint::deckA: return Palette::yellow();
        case MeterTint::deckB: return Palette::redOrange();
        case MeterTint::both: break;
    }
    return Palette::orange();
}

void tintInputMeter (juce::Component& meter, MeterTint tint)
{
    if (auto* lf = dynamic_cast<DruvoLookAndFeel*> (&meter.getLookAndFeel()))
    {
        const auto colour = inputMeterColour (tint);
        lf->setColour (8, Palette::nearBlack());
        lf->setColour (9, colour.withMultipliedAlpha (0.5f));
        lf->setColour (10, colour);
        lf->setColour (11, colour.withAlpha (1.0f));
    }
    meter.repaint();
}
} // namespace druvo
