#pragma once

#include "midi_MidiIn.h"

#include <mapped/mapped_Pins.h>

#include <juce_events/juce_events.h>

#include <map>
#include <vector>

namespace midi
{
/** The process-wide MIDI inputs: one MidiIn per listed device, opened and
    closed on demand, and the routing of their events to receivers. The list
    is read again every 2000 ms once the timer runs; "midiInputs" holds the
    device names at the last change. */
class MidiInputs : public mapping::Chip, private juce::Timer
{
public:
    /** Routes the events of each input to its receivers under one lock (the
        device threads deliver under it; lock order: routing, then queue). */
    class Routing : public MidiInCallback
    {
    public:
        /** Adds the pair and opens the input; nothing when already present. */
        void add (MidiIn* input, MidiInCallback* receiver);
        /** Removes the pair; the input is closed when it has no receiver left. */
        void remove (MidiIn* input, MidiInCallback* receiver);
        /** Removes every route of the input. */
        void removeAll (MidiIn* input);
        MidiIn* findInput (const MidiInputDevice* device) const;
        int countReceivers (const MidiIn* input) const;

        void handleEvent (MidiInputDevice* device, const MidiEvent& event) override;

    private:
        struct Route
        {
            core::Ref<MidiIn> input;
            MidiInCallback* receiver;
        };
        juce::CriticalSection lock;
        std::multimap<juce::String, Route> routes; // by the input's device name
    };

    static MidiInputs& getInstance();
    /** Deletes the instance (shut-down, and between tests). */
    static void deleteInstance();
    static bool hasInstance();

    ~MidiInputs() override;

    void inputChanged (mapping::ChipPin&) override { refresh(); }

    /** Reads the device list: new names get an input, gone or ignored ones
        lose theirs (with their routes). */
    void refresh();
    /** A refresh, then again in 2000 ms. */
    void timerCallback() override;

    /** Hides a device name (and the name with a parenthesised suffix). */
    void setDeviceEnabled (const juce::String& name);
    bool isIgnoredName (const juce::String& name) const;

    MidiIn* createInput (const juce::String& name);
    MidiIn* findInput (const juce::String& name) const;
    bool addReceiver (const juce::String& name, MidiInCallback* receiver);
    void removeReceiver (const juce::String& name, MidiInCallback* receiver);
    bool openInput (const juce::String& name, bool hiRes);
    bool closeInput (const juce::String& name);

    juce::StringArray getInputNames() const;
    Routing& getRouting() noexcept { return routing; }

    mapping::StringArrayPin* const midiInputs;

private:
    MidiInputs();

    Routing routing;
    std::vector<core::Ref<MidiIn>> inputs; // in the order they were listed
    juce::StringArray ignored;
};
}
