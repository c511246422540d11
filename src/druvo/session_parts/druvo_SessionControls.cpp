#include <druvo/session_parts/druvo_SessionControls.h>

#include <druvo/device/druvo_AudioIO.h>

#include <control/control_Control.h>
#include <control/control_ControlCenter.h>
#include <control/control_ControlState.h>
#include <control/control_ModifierMask.h>
#include <services/services_Services.h>

#include <algorithm>

namespace druvo
{
void declareSessionModifierChannels (control::ControlCenter& centre)
{
    for (int channel = 1; channel <= 9; ++channel)
    {
        centre.declareModifierChannel (channel, "ShiftLogic" + juce::String (channel), "Shift Logic " + juce::String (channel),
                                       control::ControlValue::logicType);
        control::setModifierChannelKind (channel, control::LogicModifierChannel);
    }
    centre.declareModifierChannel (10, "ShiftSelector", "Shift Selector", control::ControlValue::modifierType);
    control::setModifierChannelKind (10, control::SelectorModifierChannel);
}

bool describeSessionCommand (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    const char* name = nullptr;
    const char* description = nullptr;
    switch (id)
    {
        case SessionCommandIds::activateNextPlayer: name = "ActivateNextPlayer"; description = "Activate next Player"; break;
        case SessionCommandIds::activatePreviousPlayer: name = "ActivatePreviousPlayer"; description = "Activate previous Player"; break;
        default: return false;
    }
    info.setInfo (name, description, "Session", 0);
    return true;
}

//==============================================================================
void InertRecorder::addRecorderListener (RecorderListener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void InertRecorder::removeRecorderListener (RecorderListener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void InertRecorder::setChannelSwitch (bool isExternal, const juce::String& channelName)
{
    const int index = channelName.length() == 1 ? juce::String ("ABCD").indexOf (channelName) : -1;
    if (index >= 0)
        external[(size_t) index] = isExternal;
}

void InertRecorder::setState (bool isArmedNow, bool isRecordingNow)
{
    armed = isArmedNow;
    recording = isRecordingNow;
    const auto copy = listeners;
    for (auto* l : copy)
        l->recorderStateChanged ({ recording, 0, armed });
}

//==============================================================================
RecorderControllable::RecorderControllable (RecorderStatus& r, std::function<void (bool)> s)
    : recorder (r), switchRecording (std::move (s))
{
    if (! switchRecording)
        switchRecording = [] (bool on)
        {
            auto* audio = AudioIO::getInstance();
            if (audio == nullptr)
                return;
            if (on)
                audio->startRecording();
            else
                audio->stopRecording();
        };
    setIdentity (control::RecorderFamily, 1, "Recorder");
    addControl (1, new control::LogicMethodValueControl<RecorderControllable> (*this, &RecorderControllable::isRecording,
                                                                               &RecorderControllable::setRecording),
                "Record", "Record", control::ControlInfo::InputOutput, false);
    addControl (2, new control::IntegerMethodOutputControl<RecorderControllable> (*this, &RecorderControllable::getRecordState),
                "RecordState", "Record State", control::ControlInfo::Output, false);
}

RecorderControllable::~RecorderControllable()
{
    recorder.removeRecorderListener (this);
}

void RecorderControllable::setRecording (bool shouldRecord)
{
    switchRecording (shouldRecord);
}

bool RecorderControllable::isRecording() const
{
    return recorder.isRecording();
}

int RecorderControllable::getRecordState() const
{
    return recorder.isWaitingForAutoStart() ? 2 : recorder.isRecording() ? 1 : 0;
}

void RecorderControllable::recorderStateChanged (RecorderState)
{
    auto* centre = program::getControlCenter();
    if (centre == nullptr)
        return;
    control::ControlAddress address (control::RecorderFamily, 1, 0, 1);
    centre->broadcastState (control::ControlState (address, control::ControlValue::logic (recorder.isRecording())));
    address.setControl (2);
    centre->broadcastState (control::ControlState (address, control::ControlValue::integer (getRecordState())));
}
}
