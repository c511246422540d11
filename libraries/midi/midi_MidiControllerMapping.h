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

#include <functional>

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

/** What learns a controller's events for a control while its window is
    open: the controller's events arrive on "input"; what it passes on to the
    event set (so the controller keeps working) leaves on "passThrough". */
class MidiLiveMapper : public mapping::Chip
{
public:
    /** Shows the window under the parent and runs it modally. */
    virtual void runWindow (juce::Component* parent) = 0;
    /** Stores what was learnt into the event set. */
    virtual void finish() = 0;
    /** The controller went away while the window was open: the window
        cancels, so that nothing half-learnt stays. */
    virtual void deviceGone() {}

    MidiEventPin* input = nullptr;
    MidiEventPin* passThrough = nullptr;
};

class MidiControllerMapping : public control::ControllerMappingWithSets, private mapping::ChipPinListener
{
public:
    /** Makes the live mapper of a learn: over the event set, the mappings of
        the address and the caller's option; sequence when the first target
        has a control category (the jogs). */
    using LiveMapperFactory = std::function<core::Ref<MidiLiveMapper> (MidiEventMappingSet& set, const control::EventMapping& mappings,
                                                                      int option, bool sequence)>;

    MidiControllerMapping (control::ControlCenter& centre, control::AliasTranslator* aliases);
    ~MidiControllerMapping() override;

    /** Hands the controller's events to a live mapper while its window is
        open, then lets it store what it learnt. Without a factory (the
        mapping windows come with the MIDI page) nothing is learnt. */
    void learn (const control::ControlAddress& address, int option, juce::LookAndFeel*) override;
    static void setLiveMapperFactory (LiveMapperFactory factory);
    /** The parent of the learn windows (the main window), or none. */
    static void setLearnWindowParent (juce::Component* parent);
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
    MidiLiveMapper* learning = nullptr; // while its window is open
};
}
