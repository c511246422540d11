#pragma once

#include "midi_MidiDevices.h"
#include "midi_MidiEvent.h"

#include <core/core_RefCounted.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace midi
{
/** What receives the events of an input. */
class MidiInCallback
{
public:
    virtual void handleEvent (MidiInputDevice* device, const MidiEvent& event) = 0;
    virtual void handlePartialSysex (MidiInputDevice*, const juce::uint8*, int, double) {}
    virtual void reserved() {}
    virtual bool ignoresSystemMessages() const { return true; }

protected:
    ~MidiInCallback() = default;
};

/** One MIDI input device: opens it through the device layer, builds an event
    of every message on the device's thread (pairing 14-bit controllers), and
    hands it to its receiver. */
class MidiIn : public core::RefCounted, public MidiInputDeviceCallback
{
public:
    MidiIn (const juce::String& name, MidiInCallback* receiver, bool hiRes = false);
    ~MidiIn() override;

    /** Opens and starts the device of that exact name; true when it is (or
        already was) open. */
    bool open();
    /** Stops and closes the device. */
    bool close();
    bool isOpen() const noexcept { return openDevice.load() != nullptr; }
    bool hasDevice (const MidiInputDevice* deviceToUse) const noexcept { return deviceToUse != nullptr && openDevice.load() == deviceToUse; }
    void setHiRes (bool on) noexcept { hiRes = on; }
    bool isHiRes() const noexcept { return hiRes; }
    const juce::String& getName() const noexcept { return name; }

    /** Removes every pair of every channel (not even the defaults stay). */
    void clearPairs();
    /** Declares a pair on channel 1..16: both stored values become 0 and the
        reverse flag is set; the pair itself is refused when either controller
        already belongs to a pair of that channel. */
    void setPair (int channel, int msb, int lsb, bool reverse);

    /** Builds the event of a received message (the device thread's work,
        also used directly by tests and benchmarks). */
    MidiEvent buildEvent (const juce::MidiMessage& message);

    void handleIncomingMessage (MidiInputDevice* device, const juce::MidiMessage& message) override;
    void handlePartialSysex (MidiInputDevice* device, const juce::uint8* data, int size, double time) override;

    /** The device while open (tests script fakes through it). */
    MidiInputDevice* getDevice() const noexcept { return openDevice.load(); }

private:
    struct ChannelTable
    {
        juce::int8 lsbOfMsb[128];
        juce::int8 msbOfLsb[128];
        bool msbKey[128];
        bool lsbKey[128];
        juce::uint8 msbValue[128];
        juce::uint8 lsbValue[128];
        juce::uint8 reverse[128];
        void clear() noexcept;
    };

    const juce::String name;
    MidiInCallback* const receiver;
    std::atomic<bool> hiRes;
    std::unique_ptr<MidiInputDevice> device;
    std::atomic<MidiInputDevice*> openDevice { nullptr };

    // Written by the message thread (pairs) and the device thread (values):
    // both sides hold the lock, which is never held while anything else runs.
    juce::CriticalSection tableLock;
    ChannelTable tables[16];
};
}
