#pragma once

// The output side of a MIDI controller: the pin that gathers the messages of
// one controller into bursts, the sequences that answer a control state
// (lights on, blinking, meters), and the chip that owns the output device and
// sends the bursts to it. Message thread.

#include "midi_MidiDevices.h"
#include "midi_MidiEvent.h"

#include <mapped/mapped_Pins.h>
#include <skarn/skarn_Blinker.h>

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace midi
{
/** Collects messages and hands them on at the next message-loop turn (or at
    once while flushNow is raised); connects only to another MidiBufferPin. */
class MidiBufferPin : public mapping::ChipPin, private juce::AsyncUpdater
{
public:
    ~MidiBufferPin() override { cancelPendingUpdate(); }

    bool accepts (const ChipPin& o) const override { return dynamic_cast<const MidiBufferPin*> (&o) != nullptr; }
    bool copyValueFrom (const ChipPin& source) override;
    bool parse (const juce::String&, bool notify) override { announceIf (notify); return true; }
    bool print (juce::String& out) const override { out = {}; return true; }
    juce::String getDefaultText() const override { return {}; }

    void addMessage (const juce::MidiMessage& message);
    /** Sends what is gathered now. */
    void flush();
    const juce::MidiBuffer& getBuffer() const noexcept { return buffer; }
    void setFlushNow (bool now) noexcept { flushNow = now; }

private:
    void handleAsyncUpdate() override;

    juce::MidiBuffer buffer;
    bool flushNow = false;
};

/** A few messages sent at once, a looping pattern with step durations, or a
    map that picks messages by a value from 0 to 1. In the halved modes (map,
    fillingMap) with n steps and h = n / 2, step i is the "on" message of
    element i and step h + i its "off" message. */
class MidiSequence : public skarn::BlinkingElement, private juce::Timer
{
public:
    struct Step
    {
        MidiEvent event;
        int duration = 0; // ms, 0 = none
    };

    explicit MidiSequence (MidiBufferPin* output);
    ~MidiSequence() override;

    /** Replaces the steps by the element's "midi" children; mode children
        govern the steps that follow them. False when a child is no MIDI
        event, or a halved mode has an odd number of steps (the last is then
        dropped). */
    bool load (const juce::XmlElement& element);
    /** Refused silently when the duration does not suit the mode. */
    void addStep (const MidiEvent& event, int duration);
    void setValue (double x);
    void start (bool sync);
    /** index -1: the current position. */
    void play (int index, bool sync);
    void stop();
    /** Deletes every step (modes, position and mapped index stay). */
    void clear();

    int getNumSteps() const noexcept { return (int) steps.size(); }
    const MidiEvent& getEvent (int i) const { return steps[(size_t) i].event; }
    int getDuration (int i) const { return steps[(size_t) i].duration; }
    bool needsValue() const noexcept { return valueNeeded; }
    bool isLooping() const noexcept { return loop; }
    bool isMap() const noexcept { return map; }
    bool isFillingMap() const noexcept { return fillingMap; }
    bool isSimpleMap() const noexcept { return simpleMap; }
    int getMappedIndex() const noexcept { return mappedIndex; }
    int getPosition() const noexcept { return position; }
    bool isAttached() const noexcept { return attached; }
    bool isTimerRunning() const noexcept { return juce::Timer::isTimerRunning(); }

    void blinkStateChanged (bool on) override { blink (on); }
    void blink (bool on);
    void timerCallback() override;

private:
    void send (int index, bool last, bool sync);
    void leaveBlinker();
    bool halved() const noexcept { return map || fillingMap; }

    std::vector<Step> steps;
    bool loop = false;
    int position = 0;
    bool attached = false;
    bool map = false, fillingMap = false, simpleMap = false;
    int mappedIndex = 0;
    MidiBufferPin* output;
    bool valueNeeded = false;
};

/** Owns one controller's output device and sends the bursts of "midiBuffer"
    to it while "enablingPin" is on; the name "Nolva" sends them to the
    remote-control module instead. */
class MidiMessageInvoker : public mapping::Chip
{
public:
    MidiMessageInvoker();
    ~MidiMessageInvoker() override;

    void inputChanged (mapping::ChipPin& pin) override;
    void reopenOutput();

    bool isOpen() const noexcept { return device != nullptr; }
    bool isRemote() const noexcept { return remote; }

    /** The longest wait for pending messages before a device closes. */
    static constexpr int closeWaitSteps = 1000; // of 1 ms

    MidiBufferPin* const midiBuffer;
    mapping::StringPin* const midiOutput;
    mapping::LogicPin* const enablingPin;

private:
    void closeDevice();

    std::unique_ptr<MidiOutputDevice> device;
    bool remote = false;
};
}
