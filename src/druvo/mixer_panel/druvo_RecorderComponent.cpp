#include <druvo/mixer_panel/druvo_RecorderComponent.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/device/druvo_AudioIO.h>
#include <druvo/device/druvo_DruvoAudioDeviceManager.h>
#include <druvo/session_parts/druvo_SkinDressing.h>
#include <druvo/recorder/druvo_Recorder.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/widgets/druvo_LevelMeter.h>

#include <maquillage/maquillage_LayoutComponentFactory.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <skarn/skarn_Blinker.h>

namespace druvo
{
RecorderLabel::RecorderLabel (const juce::String& name, juce::Justification placement, float fontHeight, int fontStyle)
    : juce::Label (name, name)
{
    setJustificationType (placement);
    setFont (juce::Font (fontHeight, fontStyle));
    setColour (juce::Label::textColourId, skin::masterOrange);
}

//==============================================================================
namespace
{
// One text and one last value for every panel: the time shown is the recorder's.
juce::String sharedTimeText { "00:00" };
int sharedLastSeconds = 0;

bool switchWithAudioInterface (bool on)
{
    auto* audio = AudioIO::getInstance();
    if (audio == nullptr)
        return false;
    if (! on)
    {
        audio->stopRecording();
        return true;
    }
    return audio->startRecording();
}

void alertWindow (const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Recording"), text);
}
} // namespace

RecorderComponent::RecorderComponent (RecorderSkin& skin, Options o) : options (std::move (o))
{
    if (options.recorder == nullptr)
        options.recorder = Recorder::getInstance();
    if (! options.switchRecording)
        options.switchRecording = switchWithAudioInterface;
    if (! options.showAlert)
        options.showAlert = alertWindow;
    auto* layout = options.layout;

    timeLabel = std::make_unique<RecorderLabel> ("Recording Time", juce::Justification::centredRight, 12.0f, juce::Font::bold);
    timeLabel->setVisible (false);
    if (layout != nullptr)
        layout->registerComponentPlugin (timeLabel.get(), "recordTime");

    recordButton = skin.createRecordButton ({});
    recordButton->setClickingTogglesState (false);
    recordButton->setTriggeredOnMouseDown (true);
    recordButton->addListener (this);
    if (layout != nullptr)
        layout->registerComponentPlugin (recordButton.get(), "toggleRecord");

    auxMeter = skin.createAuxVuMeter();
    if (auto* graph = Session::graph())
        graph->setAuxInputMeterDisplay (dynamic_cast<VuMeterListener*> (auxMeter.get()));

    auxGain = skin.createAuxGain();
    auxGain->setDoubleClickReturnValue (true, 0.4);
    auxGain->setRange (0.0, 1.0, 0.01);
    auxGain->addListener (this);
    if (layout != nullptr)
    {
        layout->registerComponentPlugin (auxMeter.get(), "auxVumeter");
        layout->registerComponentPlugin (auxGain.get(), "auxGain");
    }

    recordBlinker = std::make_unique<BlinkingButton> (recordButton.get());

    if (options.recorder != nullptr)
        options.recorder->addRecorderListener (this);
    if (options.settings != nullptr)
    {
        options.settings->addListener (this);
        options.settings->sendAllSettings (*this);
    }
    if (auto* audio = AudioIO::getInstance())
        audio->getDeviceManager().addChangeListener (this);
    updateAuxVisibility();
    // What the recorder said before this panel listened (the recordings it
    // repaired when it started) is shown once the window is up.
    // (The button goes with this panel: it tells whether the panel is still there.)
    juce::MessageManager::callAsync ([this, alive = juce::Component::SafePointer<juce::Component> (recordButton.get())] {
        if (alive != nullptr)
            alertOnNewProblem();
    });
}

RecorderComponent::~RecorderComponent()
{
    if (auto* audio = AudioIO::getInstance())
        audio->getDeviceManager().removeChangeListener (this);
    if (options.settings != nullptr)
        options.settings->removeListener (this);
    if (options.recorder != nullptr)
        options.recorder->removeRecorderListener (this);
    if (auto* graph = Session::graph())
        graph->setAuxInputMeterDisplay (nullptr);
    if (auto* layout = options.layout)
        for (juce::Component* part : { (juce::Component*) timeLabel.get(), (juce::Component*) recordButton.get(),
                                       auxMeter.get(), (juce::Component*) auxGain.get() })
            layout->getFactory().unregisterNativeComponent (part);
    recordBlinker.reset();
    recordButton->removeListener (this);
    auxGain->removeListener (this);
}

//==============================================================================
void RecorderComponent::buttonClicked (juce::Button* button)
{
    if (button != recordButton.get() || options.recorder == nullptr)
        return;
    if (! options.recorder->isWaitingForAutoStart() && ! options.recorder->isRecording())
    {
        if (inputs == 0)
            return;
        startRequested = true;
        if (! options.switchRecording (true))
        {
            startRequested = false;
            alertOnNewProblem();
            if (shownProblem.isEmpty())
                options.showAlert (TRANS ("The recording could not start: no audio device is open."));
        }
        return;
    }
    startRequested = false;
    options.switchRecording (false);
    stopBlinking();
    recordButton->setToggleState (false, juce::dontSendNotification);
}

void RecorderComponent::stopBlinking()
{
    recordBlinker->detach();
    blinking = false;
}

void RecorderComponent::alertOnNewProblem()
{
    const auto problem = options.recorder != nullptr ? options.recorder->getProblem() : juce::String();
    if (problem.isNotEmpty() && problem != shownProblem)
        options.showAlert (problem);
    shownProblem = problem;
}

void RecorderComponent::recorderStateChanged (RecorderState state)
{
    recording = state.recording;
    waiting = state.waitingForAutoStart;
    if (waiting)
    {
        if (! blinking)
            if (auto* blinker = skarn::SlowBlinker::getInstance())
            {
                blinker->addElement (recordBlinker.get());
                blinking = true;
            }
    }
    else if (recording)
    {
        stopBlinking();
        if (! isTimerRunning())
            startTimer (1000);
        recordButton->setToggleState (true, juce::dontSendNotification);
        showTime = true;
    }
    else
    {
        stopTimer();
        stopBlinking();
        recordButton->setToggleState (false, juce::dontSendNotification);
    }

    if ((uint32_t) state.inputs != inputs)
    {
        inputs = (uint32_t) state.inputs;
        showTime = false;
        timeLabel->setVisible (false);
    }
    updateTime();
    timeLabel->setVisible (recording || showTime);
    if (! waiting)
        recordButton->setToggleState (recording, juce::dontSendNotification);
    alertOnNewProblem();
}

juce::String RecorderComponent::formatTime (int s)
{
    const int h10 = s / 36000 % 10, h1 = s / 3600 % 10, m = s / 60 % 60, sec = s % 60;
    juce::String text;
    if (h10 > 0)
        text << h10 << h1 << ":";
    else if (h1 > 0)
        text << h1 << ":";
    text << m / 10 << m % 10 << ":" << sec / 10 << sec % 10;
    return text;
}

juce::Colour RecorderComponent::timeColour (uint32_t bits)
{
    if (bits == rec::Inputs::channelA || bits == rec::Inputs::channelC)
        return juce::Colour (240, 200, 48);
    if (bits == rec::Inputs::channelB || bits == rec::Inputs::channelD)
        return juce::Colour (240, 70, 48);
    return skin::masterOrange;
}

void RecorderComponent::updateTime()
{
    const int s = recording && options.recorder != nullptr ? options.recorder->getRecordedSeconds() : sharedLastSeconds;
    if (s != sharedLastSeconds)
    {
        sharedLastSeconds = s;
        sharedTimeText = formatTime (s);
    }
    timeLabel->setColour (juce::Label::textColourId, timeColour (inputs));
    timeLabel->setText (sharedTimeText, juce::dontSendNotification);
}

void RecorderComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider == auxGain.get() && options.settings != nullptr)
        options.settings->setValue (SettingIds::inputPreampAux,
                                    settings::PropertyValue ((int32_t) juce::roundToInt (slider->getValue() * 100.0 - 40.0)));
}

void RecorderComponent::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id == SettingIds::inputRoutingMode || id == SettingIds::recInput)
        updateAuxVisibility();
    else if (id == SettingIds::inputPreampAux)
        auxGain->setValue ((manager.getValue (id).getInt() + 40) / 100.0, juce::dontSendNotification);
}

void RecorderComponent::updateAuxVisibility()
{
    int k = 0;
    uint32_t recorded = inputs;
    if (auto* s = options.settings)
    {
        const int mode = s->getValue (SettingIds::inputRoutingMode).getInt();
        k = mode == 0 || mode == 1 ? 2 : mode == 2 || mode == 3 ? 1 : 0;
        recorded = (uint32_t) s->getValue (SettingIds::recInput).getInt();
    }
    int channels = 0;
    if (auto* audio = AudioIO::getInstance())
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        audio->getDeviceManager().getAudioDeviceSetup (setup);
        channels = setup.inputChannels.countNumberOfSetBits();
    }
    const bool show = channels >= 2 * k + 2 && (recorded & rec::Inputs::auxInput) != 0;
    if (auto* layout = options.layout)
        layout->evaluateScript (juce::String ("changeAuxControlVisibility(") + (show ? "true" : "false") + ")");
    auxMeter->setVisible (show);
    auxGain->setVisible (show);
}
} // namespace druvo
