#include "midi_MidiEventQueue.h"
#include "midi_MidiInputs.h"

namespace midi
{
const char* const remoteDeviceName = "Nolva";

MidiEventQueue::MidiEventQueue()
    : midiInput (new mapping::StringPin), enablingInput (new mapping::LogicPin), hiResPin (new mapping::LogicPin),
      plugState (new mapping::LogicPin), output (new MidiEventPin)
{
    addPin ("midiInput", midiInput, "");
    addPin ("enablingInput", enablingInput, "on");
    addPin ("hiResPin", hiResPin, "off");
    addOutputPin ("plugState", plugState);
    addOutputPin ("output", output);
}

MidiEventQueue::~MidiEventQueue()
{
    enabled = false;
    if (deviceName.isNotEmpty() && MidiInputs::hasInstance())
        MidiInputs::getInstance().removeReceiver (deviceName, this);
    listenRemote (false);
    cancelPendingUpdate();
    dropQueued();
}

void MidiEventQueue::listenRemote (bool on)
{
    // Letting go never makes the module: a queue deleted at shut-down, after
    // the module went or before it was ever needed, has nothing to leave.
    auto* remote = on ? nolva::Module::getInstance() : nolva::Module::getInstanceWithoutCreating();
    if (remote == nullptr)
        on = false;
    else if (on)
        remote->addListener (this);
    else if (remoteListening || remote->hasListener (this))
        remote->removeListener (this);
    remoteListening = on;
}

void MidiEventQueue::handleEvent (MidiInputDevice*, const MidiEvent& event)
{
    if (enabled.load())
        push (event);
}

void MidiEventQueue::remoteMidiMessage (juce::MidiMessage message)
{
    if (enabled.load())
        push (MidiEvent (message));
}

void MidiEventQueue::modifierChanged (control::Channel<control::Mod> channel, const control::ControlValue& value)
{
    if (value.getType() == control::ControlValue::logicType)
        decorator.setLogicModifier (channel, value.getLogic());
    else if (value.isModifier())
        decorator.setSelectorModifier (channel, (int) value.getModifier());
}

MidiIn* MidiEventQueue::getInput() const
{
    if (deviceName.isEmpty() || ! plugState->getValue() || ! enablingInput->getValue() || ! MidiInputs::hasInstance())
        return nullptr;
    return MidiInputs::getInstance().findInput (deviceName);
}

void MidiEventQueue::deliver (const MidiEvent& event)
{
    MidiEvent copy (event);
    decorator.consumePending (copy);
    output->setEvent (copy);
}

void MidiEventQueue::inputChanged (mapping::ChipPin& pin)
{
    enabled = enablingInput->getValue();

    if (&pin == midiInput)
    {
        auto& midiInputs = MidiInputs::getInstance();
        if (deviceName.isNotEmpty())
            midiInputs.removeReceiver (deviceName, this);
        deviceName = midiInput->getValue();

        if (deviceName == remoteDeviceName)
        {
            plugState->setValue (true);
            listenRemote (enablingInput->getValue());
            deviceName = {};
            remoteMode = true;
            return;
        }

        listenRemote (false);
        remoteMode = false;
        const bool known = deviceName.isNotEmpty() && midiInputs.addReceiver (deviceName, this);
        plugState->setValue (known);
        if (! known)
            return;
        applyEnabling();
    }
    else if (&pin == enablingInput || &pin == hiResPin)
    {
        if (remoteMode)
        {
            if (! remoteListening && enablingInput->getValue())
                listenRemote (true);
            else if (remoteListening && ! enablingInput->getValue())
                listenRemote (false);
            return;
        }
        applyEnabling();
    }
}

void MidiEventQueue::applyEnabling()
{
    if (deviceName.isEmpty())
        return;
    auto& midiInputs = MidiInputs::getInstance();
    if (enablingInput->getValue())
        midiInputs.openInput (deviceName, hiResPin->getValue());
    else
        midiInputs.closeInput (deviceName);
}
}
