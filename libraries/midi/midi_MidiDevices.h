#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace midi
{
class MidiInputDevice;

/** Receives what an open input device reads, on the device's own thread. */
class MidiInputDeviceCallback
{
public:
    virtual void handleIncomingMessage (MidiInputDevice* device, const juce::MidiMessage& message) = 0;
    virtual void handlePartialSysex (MidiInputDevice*, const juce::uint8*, int, double) {}

protected:
    ~MidiInputDeviceCallback() = default;
};

/** One opened input; stopped and closed when deleted. */
class MidiInputDevice
{
public:
    virtual ~MidiInputDevice() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual juce::String getName() const = 0;
};

/** One opened output. */
class MidiOutputDevice
{
public:
    virtual ~MidiOutputDevice() = default;
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
    virtual juce::String getName() const = 0;
    /** Sends a burst in buffer order; a device with its own sender thread
        may queue it. */
    virtual void sendBlock (const juce::MidiBuffer& buffer)
    {
        for (const auto metadata : buffer)
            sendMessageNow (metadata.getMessage());
    }
    /** Messages queued and not yet sent. */
    virtual bool hasPendingMessages() const { return false; }
    /** Drops what is still queued. */
    virtual void clearPending() {}
};

/** Where MIDI devices come from: lists inputs and outputs and opens them by
    exact, case-sensitive name. */
class MidiDeviceLayer
{
public:
    virtual ~MidiDeviceLayer() = default;
    virtual juce::StringArray getInputNames() = 0;
    virtual juce::StringArray getOutputNames() = 0;
    /** The open (not yet started) input, or null when the name is not listed
        or the open fails. */
    virtual std::unique_ptr<MidiInputDevice> openInput (const juce::String& name, MidiInputDeviceCallback& callback) = 0;
    virtual std::unique_ptr<MidiOutputDevice> openOutput (const juce::String& name) = 0;
};

/** The framework's MIDI (ALSA on Linux). Without a sequencer it lists no
    device and opens nothing. */
std::unique_ptr<MidiDeviceLayer> createJuceDeviceLayer();

/** The process-wide device layer; the framework's until another is set. Set
    on the message thread before any input opens. */
MidiDeviceLayer& getDeviceLayer();
/** Installs a layer (not owned; null restores the framework's). */
void setDeviceLayer (MidiDeviceLayer* layer);

/** Turns a raw byte stream into complete messages, as a device driver does:
    running status, real-time bytes between data bytes, system-exclusive
    blocks (complete ones as one message, others reported as partial), and
    data bytes without a status dropped. */
class MidiByteParser
{
public:
    struct Receiver
    {
        virtual void message (const juce::MidiMessage& message) = 0;
        virtual void partialSysex (const juce::uint8* data, int size, double time) = 0;

    protected:
        ~Receiver() = default;
    };

    void push (const juce::uint8* data, int size, double time, Receiver& receiver);
    void reset();

    /** Longest system-exclusive block kept; longer ones are passed on as
        partial blocks of this size. */
    static constexpr int maxSysexSize = 4096;

private:
    juce::uint8 runningStatus = 0;
    juce::uint8 pending[3] {};
    int pendingSize = 0, expected = 0;
    juce::HeapBlock<juce::uint8> sysex;
    int sysexSize = 0;
    bool inSysex = false;
};
}
