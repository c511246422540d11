#pragma once

#include "midi_MidiDevices.h"

#include <juce_core/juce_core.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace midi
{
class FakeMidiDeviceLayer;

/** An opened fake input: plays scripted bytes from its own thread, as the
    MIDI thread of a real device does. */
class FakeMidiInput : public MidiInputDevice, private juce::Thread, private MidiByteParser::Receiver
{
public:
    FakeMidiInput (FakeMidiDeviceLayer& layer, const juce::String& name, MidiInputDeviceCallback& callback);
    ~FakeMidiInput() override;

    void start() override;
    void stop() override;
    juce::String getName() const override { return name; }

    /** Queues raw bytes (any bytes at all) to be read after a delay from the
        previous chunk. */
    void playBytes (const std::vector<juce::uint8>& bytes, int delayMs = 0);
    /** Queues complete messages, one chunk each. */
    void play (const juce::MidiMessage& message, int delayMs = 0);
    /** Waits until every queued chunk has been read. */
    bool waitUntilPlayed (int timeoutMs = 5000);
    bool isStarted() const noexcept { return started.load(); }

private:
    void run() override;
    void message (const juce::MidiMessage& m) override;
    void partialSysex (const juce::uint8* data, int size, double time) override;

    struct Chunk
    {
        std::vector<juce::uint8> bytes;
        int delayMs = 0;
    };

    FakeMidiDeviceLayer& layer;
    const juce::String name;
    MidiInputDeviceCallback& callback;
    juce::CriticalSection lock;
    std::deque<Chunk> chunks;
    juce::WaitableEvent wake;
    std::atomic<bool> started { false };
    std::atomic<int> unread { 0 };
    MidiByteParser parser;
};

/** What the fake outputs of one name were sent, in order. */
struct FakeMidiOutputLog
{
    juce::CriticalSection lock;
    std::vector<juce::MidiMessage> sent;
    int openCount = 0, closeCount = 0;
};

/** An opened fake output: records what is sent into its name's log. */
class FakeMidiOutput : public MidiOutputDevice
{
public:
    FakeMidiOutput (const juce::String& n, std::shared_ptr<FakeMidiOutputLog> l) : name (n), log (std::move (l))
    {
        const juce::ScopedLock sl (log->lock);
        ++log->openCount;
    }
    ~FakeMidiOutput() override
    {
        const juce::ScopedLock sl (log->lock);
        ++log->closeCount;
    }
    void sendMessageNow (const juce::MidiMessage& m) override
    {
        const juce::ScopedLock sl (log->lock);
        log->sent.push_back (m);
    }
    juce::String getName() const override { return name; }
    std::vector<juce::MidiMessage> getSent() const
    {
        const juce::ScopedLock sl (log->lock);
        return log->sent;
    }

private:
    const juce::String name;
    std::shared_ptr<FakeMidiOutputLog> log;
};

/** Devices for tests: they appear and vanish on request; the open ones can be
    found by name to script them. */
class FakeMidiDeviceLayer : public MidiDeviceLayer
{
public:
    ~FakeMidiDeviceLayer() override;

    void addInput (const juce::String& name) { inputs.addIfNotAlreadyThere (name); }
    void removeInput (const juce::String& name) { inputs.removeString (name); }
    void addOutput (const juce::String& name) { outputs.addIfNotAlreadyThere (name); }
    void removeOutput (const juce::String& name) { outputs.removeString (name); }
    /** Makes the next opens fail. */
    void setFailOpens (bool fail) noexcept { failOpens = fail; }

    juce::StringArray getInputNames() override { return inputs; }
    juce::StringArray getOutputNames() override { return outputs; }
    std::unique_ptr<MidiInputDevice> openInput (const juce::String& name, MidiInputDeviceCallback& callback) override;
    std::unique_ptr<MidiOutputDevice> openOutput (const juce::String& name) override;

    /** The open input of that name (the latest opened), or null. */
    FakeMidiInput* findOpenInput (const juce::String& name) const;
    int getOpenInputCount() const;
    /** How often an input of that name was opened. */
    int getOpenCount (const juce::String& name) const;
    /** Everything sent to outputs of that name; how often one was opened and
        closed. */
    std::vector<juce::MidiMessage> getSentTo (const juce::String& name) const;
    int getOutputOpenCount (const juce::String& name) const;
    int getOutputCloseCount (const juce::String& name) const;
    void clearSent (const juce::String& name);

private:
    friend class FakeMidiInput;
    void opened (FakeMidiInput* input);
    void closed (FakeMidiInput* input);

    juce::StringArray inputs, outputs;
    bool failOpens = false;
    juce::CriticalSection lock;
    std::vector<FakeMidiInput*> open;
    std::map<juce::String, int> openCounts;
    mutable std::map<juce::String, std::shared_ptr<FakeMidiOutputLog>> outputLogs;
    std::shared_ptr<FakeMidiOutputLog> logOf (const juce::String& name) const;
};
}
