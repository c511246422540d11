#pragma once

// Everything one MIDI controller needs: the event queue on the input side,
// the event mapping set, the output mapping set, the chip that sends to the
// output device, and two small chips that decide when output is enabled and
// when the control centre must send every state again. Message thread.

#include "midi_MidiEventMappingSet.h"
#include "midi_MidiEventQueue.h"
#include "midi_MidiOutMappingSet.h"
#include "midi_MidiSequence.h"

#include <mapped/mapped_ControllerMappingWithSets.h>

namespace midi
{
/** "outEnabledPin" = "outEnablingPin" and "pluggedPin". */
class MidiOutputEnabler : public mapping::Chip
{
public:
    MidiOutputEnabler();
    void inputChanged (mapping::ChipPin&) override;

    mapping::LogicPin* const outEnablingPin;
    mapping::LogicPin* const pluggedPin;
    mapping::LogicPin* const outEnabledPin;
};

/** Passes the output device name and the output enabling on, and asks the
    control centre for every state when output starts or moves to another
    device. */
class ControlStateBroadcaster : public mapping::Chip
{
public:
    explicit ControlStateBroadcaster (control::ControlCenter& centre);
    void inputChanged (mapping::ChipPin& pin) override;

    mapping::StringPin* const midiOutputDeviceNameInput;
    mapping::StringPin* const midiOutputDeviceNameOutput;
    mapping::LogicPin* const midiOutputEnablingInputPin;
    mapping::LogicPin* const midiOutputEnablingOutputPin;

private:
    control::ControlCenter& centre;
};

class MidiControllerMapping : public control::ControllerMappingWithSets, private mapping::ChipPinListener
{
public:
    MidiControllerMapping (control::ControlCenter& centre, control::AliasTranslator* aliases);
    ~MidiControllerMapping() override;

    /** The live mappers come with the MIDI page: learning redirects nothing
        yet. */
    void learn (const control::ControlAddress&, int, juce::LookAndFeel*) override {}
    int getKind() const override { return MidiKind; }
    void controllerChanged() override;
    void handleControlState (const control::ControlState& state) override;
    void mappingsChanged (control::EventMappingSet* set) override;

    void refreshModifierEvents();
    void applyFourteenBitTable();
    /** The device is present (the queue's "plugState"). */
    bool isPlugged() const noexcept { return queue->plugState->getValue(); }

    MidiEventQueue& getQueue() const noexcept { return *queue; }
    MidiMessageInvoker& getInvoker() const noexcept { return *invoker; }
    MidiOutputEnabler& getOutputEnabler() const noexcept { return *enabler; }
    ControlStateBroadcaster& getBroadcaster() const noexcept { return *broadcaster; }
    MidiEventMappingSet& getMidiInputSet() const noexcept { return static_cast<MidiEventMappingSet&> (getInputSet()); }
    MidiOutMappingSet& getMidiOutputSet() const noexcept { return *static_cast<MidiOutMappingSet*> (getOutputSet()); }

    juce::String getInputDeviceName() const { return queue->midiInput->getValue(); }
    juce::String getOutputDeviceName() const { return broadcaster->midiOutputDeviceNameInput->getValue(); }
    /** Points the mapping at its devices and enables input and output. */
    void selectDevices (const juce::String& inputName, const juce::String& outputName);

private:
    void pinValueChanged (mapping::ChipPin* pin) override;

    control::ControlCenter& centre;
    core::Ref<MidiEventQueue> queue;
    core::Ref<MidiMessageInvoker> invoker;
    core::Ref<MidiOutputEnabler> enabler;
    core::Ref<ControlStateBroadcaster> broadcaster;
};
}
