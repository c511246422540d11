#pragma once

// The object the program hands to the remote-control library: the library
// calls it on threads of its own. Kept free of JUCE so that a library built
// apart (the tests' substitute) can include it.

class NolvaCallbacks
{
public:
    virtual ~NolvaCallbacks() = default;
    /** The device sent a MIDI message of byteCount bytes. */
    virtual void midiMessageReceived (const unsigned char* bytes, int byteCount) = 0;
    /** A device asks to connect; true accepts it. */
    virtual bool deviceConnected() = 0;
    /** The library wants the link closed. */
    virtual void requestDisconnect() = 0;
    /** The device has gone. */
    virtual void deviceDisconnected() = 0;
};
