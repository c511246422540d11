#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace nolva
{
/** Hears the remote device of the remote-control module. */
class ModuleListener
{
public:
    virtual ~ModuleListener() = default;
    /** A MIDI message from the remote device, on the remote library's thread. */
    virtual void remoteMessageReceived (const juce::MidiMessage&) {}
    virtual void remoteConnected() {}
    virtual void remoteDisconnected() {}
};

/** The remote-control module, as far as its listeners go: the remote
    library's callback hands it messages, which it passes to every listener. */
class Module
{
public:
    static Module& getInstance();

    void addListener (ModuleListener* listener);
    void removeListener (ModuleListener* listener);
    bool hasListener (ModuleListener* listener) const;

    /** Called on the remote library's thread for every message it received. */
    void deliverMidiMessage (const juce::MidiMessage& message);

private:
    Module() = default;
    juce::CriticalSection lock;
    std::vector<ModuleListener*> listeners;
};
}
