#include "midi_FakeMidiDevices.h"

namespace midi
{
FakeMidiInput::FakeMidiInput (FakeMidiDeviceLayer& l, const juce::String& n, MidiInputDeviceCallback& c)
    : juce::Thread ("fake MIDI input"), layer (l), name (n), callback (c)
{
    layer.opened (this);
}

FakeMidiInput::~FakeMidiInput()
{
    stop();
    layer.closed (this);
}

void FakeMidiInput::start()
{
    if (started.exchange (true))
        return;
    startThread();
}

void FakeMidiInput::stop()
{
    if (! started.exchange (false))
        return;
    signalThreadShouldExit();
    wake.signal();
    stopThread (5000);
}

void FakeMidiInput::playBytes (const std::vector<juce::uint8>& bytes, int delayMs)
{
    {
        const juce::ScopedLock sl (lock);
        chunks.push_back ({ bytes, delayMs });
        ++unread;
    }
    wake.signal();
}

void FakeMidiInput::play (const juce::MidiMessage& m, int delayMs)
{
    playBytes (std::vector<juce::uint8> (m.getRawData(), m.getRawData() + m.getRawDataSize()), delayMs);
}

bool FakeMidiInput::waitUntilPlayed (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (unread.load() > 0)
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

void FakeMidiInput::run()
{
    while (! threadShouldExit())
    {
        Chunk chunk;
        bool have = false;
        {
            const juce::ScopedLock sl (lock);
            if (! chunks.empty())
            {
                chunk = std::move (chunks.front());
                chunks.pop_front();
                have = true;
            }
        }
        if (! have)
        {
            wake.wait (50);
            continue;
        }
        if (chunk.delayMs > 0)
            wait (chunk.delayMs);
        if (threadShouldExit())
            break;
        parser.push (chunk.bytes.data(), (int) chunk.bytes.size(), juce::Time::getMillisecondCounterHiRes() * 0.001, *this);
        --unread;
    }
}

void FakeMidiInput::message (const juce::MidiMessage& m) { callback.handleIncomingMessage (this, m); }

void FakeMidiInput::partialSysex (const juce::uint8* data, int size, double time)
{
    callback.handlePartialSysex (this, data, size, time);
}

//==============================================================================
FakeMidiDeviceLayer::~FakeMidiDeviceLayer() = default;

std::unique_ptr<MidiInputDevice> FakeMidiDeviceLayer::openInput (const juce::String& name, MidiInputDeviceCallback& callback)
{
    if (failOpens || ! inputs.contains (name))
        return nullptr;
    return std::make_unique<FakeMidiInput> (*this, name, callback);
}

std::unique_ptr<MidiOutputDevice> FakeMidiDeviceLayer::openOutput (const juce::String& name)
{
    if (failOpens || ! outputs.contains (name))
        return nullptr;
    return std::make_unique<FakeMidiOutput> (name, logOf (name));
}

std::shared_ptr<FakeMidiOutputLog> FakeMidiDeviceLayer::logOf (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    auto& log = outputLogs[name];
    if (log == nullptr)
        log = std::make_shared<FakeMidiOutputLog>();
    return log;
}

std::vector<juce::MidiMessage> FakeMidiDeviceLayer::getSentTo (const juce::String& name) const
{
    auto log = logOf (name);
    const juce::ScopedLock sl (log->lock);
    return log->sent;
}

int FakeMidiDeviceLayer::getOutputOpenCount (const juce::String& name) const
{
    auto log = logOf (name);
    const juce::ScopedLock sl (log->lock);
    return log->openCount;
}

int FakeMidiDeviceLayer::getOutputCloseCount (const juce::String& name) const
{
    auto log = logOf (name);
    const juce::ScopedLock sl (log->lock);
    return log->closeCount;
}

void FakeMidiDeviceLayer::clearSent (const juce::String& name)
{
    auto log = logOf (name);
    const juce::ScopedLock sl (log->lock);
    log->sent.clear();
}

FakeMidiInput* FakeMidiDeviceLayer::findOpenInput (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if ((*it)->getName() == name)
            return *it;
    return nullptr;
}

int FakeMidiDeviceLayer::getOpenInputCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) open.size();
}

int FakeMidiDeviceLayer::getOpenCount (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    auto it = openCounts.find (name);
    return it != openCounts.end() ? it->second : 0;
}

void FakeMidiDeviceLayer::opened (FakeMidiInput* input)
{
    const juce::ScopedLock sl (lock);
    open.push_back (input);
    ++openCounts[input->getName()];
}

void FakeMidiDeviceLayer::closed (FakeMidiInput* input)
{
    const juce::ScopedLock sl (lock);
    open.erase (std::remove (open.begin(), open.end(), input), open.end());
}
}
