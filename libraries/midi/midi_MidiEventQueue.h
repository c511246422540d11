#pragma once

#include "midi_MidiEventPin.h"
#include "midi_MidiIn.h"

#include <control/control_EventQueue.h>
#include <control/control_Modifiers.h>
#include <nolva/nolva_Module.h>

#include <atomic>

namespace midi
{
/** The device name that selects the remote-control module instead of a MIDI
    device. */
extern const char* const remoteDeviceName;

/** Takes the events of one input (or of the remote-control module) from
    their thread, hands them to the message thread, stamps their modifiers and
    puts them on "output". */
class MidiEventQueue : public control::EventQueue<MidiEvent>,
                       public MidiInCallback,
                       public mapping::Chip,
                       public control::Modifiable,
                       public nolva::ModuleListener
{
public:
    MidiEventQueue();
    ~MidiEventQueue() override;

    void inputChanged (mapping::ChipPin& pin) override;

    void handleEvent (MidiInputDevice* device, const MidiEvent& event) override;
    void remoteMidiMessage (juce::MidiMessage message) override;
    void modifierChanged (control::Channel<control::Mod> channel, const control::ControlValue& value) override;

    /** The input of the current name, when it is plugged and enabled. */
    MidiIn* getInput() const;

    bool isRemote() const noexcept { return remoteMode; }
    MidiEventModifierDecorator& getDecorator() noexcept { return decorator; }

    mapping::StringPin* const midiInput;
    mapping::LogicPin* const enablingInput;
    mapping::LogicPin* const hiResPin;
    mapping::LogicPin* const plugState;
    MidiEventPin* const output;

protected:
    void deliver (const MidiEvent& event) override;

private:
    void applyEnabling();
    void listenRemote (bool on);

    MidiEventModifierDecorator decorator;
    juce::String deviceName;
    bool remoteMode = false;
    bool remoteListening = false;
    std::atomic<bool> enabled { true };
};
}
