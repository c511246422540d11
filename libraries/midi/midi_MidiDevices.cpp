#include "midi_MidiDevices.h"
#include "midi_DirectoryMidiDevices.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

namespace midi
{
namespace
{
class JuceInput : public MidiInputDevice, private juce::MidiInputCallback
{
public:
    JuceInput (const juce::MidiDeviceInfo& info, MidiInputDeviceCallback& c) : callback (c)
    {
        device = juce::MidiInput::openDevice (info.identifier, this);
        name = info.name;
    }
    ~JuceInput() override { device = nullptr; }
    bool isOpen() const noexcept { return device != nullptr; }
    void start() override { device->start(); }
    void stop() override { device->stop(); }
    juce::String getName() const override { return name; }

private:
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
    {
        callback.handleIncomingMessage (this, m);
    }
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8* data, int size, double time) override
    {
        callback.handlePartialSysex (this, data, size, time);
    }

    MidiInputDeviceCallback& callback;
    std::unique_ptr<juce::MidiInput> device;
    juce::String name;
};

class JuceOutput : public MidiOutputDevice
{
public:
    explicit JuceOutput (std::unique_ptr<juce::MidiOutput> d) : device (std::move (d)) {}
    void sendMessageNow (const juce::MidiMessage& m) override { device->sendMessageNow (m); }
    juce::String getName() const override { return device->getName(); }

private:
    std::unique_ptr<juce::MidiOutput> device;
};

class JuceLayer : public MidiDeviceLayer
{
public:
    juce::StringArray getInputNames() override
    {
        juce::StringArray names;
        for (const auto& info : juce::MidiInput::getAvailableDevices())
            names.add (info.name);
        return names;
    }
    juce::StringArray getOutputNames() override
    {
        juce::StringArray names;
        for (const auto& info : juce::MidiOutput::getAvailableDevices())
            names.add (info.name);
        return names;
    }
    std::unique_ptr<MidiInputDevice> openInput (const juce::String& name, MidiInputDeviceCallback& callback) override
    {
        for (const auto& info : juce::MidiInput::getAvailableDevices())
            if (info.name == name)
            {
                auto input = std::make_unique<JuceInput> (info, callback);
                if (input->isOpen())
                    return input;
                return nullptr;
            }
        return nullptr;
    }
    std::unique_ptr<MidiOutputDevice> openOutput (const juce::String& name) override
    {
        for (const auto& info : juce::MidiOutput::getAvailableDevices())
            if (info.name == name)
                if (auto device = juce::MidiOutput::openDevice (info.identifier))
                    return std::make_unique<JuceOutput> (std::move (device));
        return nullptr;
    }
};

std::atomic<MidiDeviceLayer*> installedLayer { nullptr };
}

std::unique_ptr<MidiDeviceLayer> createJuceDeviceLayer() { return std::make_unique<JuceLayer>(); }

MidiDeviceLayer& getDeviceLayer()
{
    if (auto* layer = installedLayer.load())
        return *layer;
    // The checks of the program run without a MIDI system: a folder of
    // files stands in for the devices.
    static const std::unique_ptr<MidiDeviceLayer> systemLayer = []() -> std::unique_ptr<MidiDeviceLayer>
    {
        if (const auto folder = getDeviceFolderFromEnvironment(); folder != juce::File())
            return createDirectoryDeviceLayer (folder);
        return std::make_unique<JuceLayer>();
    }();
    return *systemLayer;
}

void setDeviceLayer (MidiDeviceLayer* layer) { installedLayer = layer; }

//==============================================================================
void MidiByteParser::reset()
{
    runningStatus = 0;
    pendingSize = expected = 0;
    sysexSize = 0;
    inSysex = false;
}

void MidiByteParser::push (const juce::uint8* data, int size, double time, Receiver& receiver)
{
    if (data == nullptr)
        return;
    if (sysex == nullptr)
        sysex.malloc (maxSysexSize);

    for (int i = 0; i < size; ++i)
    {
        const juce::uint8 b = data[i];

        if (b >= 0xF8) // real-time bytes may appear anywhere
        {
            receiver.message (juce::MidiMessage (&b, 1, time));
            continue;
        }

        if (inSysex)
        {
            if (b == 0xF7)
            {
                sysex[sysexSize++] = b;
                receiver.message (juce::MidiMessage (sysex.getData(), sysexSize, time));
                inSysex = false;
                sysexSize = 0;
                continue;
            }
            if ((b & 0x80) == 0)
            {
                if (sysexSize >= maxSysexSize - 1)
                {
                    receiver.partialSysex (sysex.getData(), sysexSize, time);
                    sysexSize = 0;
                }
                sysex[sysexSize++] = b;
                continue;
            }
            // A status byte cuts the block short.
            receiver.partialSysex (sysex.getData(), sysexSize, time);
            inSysex = false;
            sysexSize = 0;
        }

        if (b == 0xF0)
        {
            inSysex = true;
            sysexSize = 0;
            sysex[sysexSize++] = b;
            runningStatus = 0;
            pendingSize = 0;
            continue;
        }

        if (b >= 0x80)
        {
            pendingSize = 0;
            if (b >= 0xF0)
                runningStatus = 0;
            else
                runningStatus = b;
            if (b == 0xF7)
                continue; // an end of block without its start (and no message length)
            const int length = juce::MidiMessage::getMessageLengthFromFirstByte (b);
            if (length <= 1)
            {
                receiver.message (juce::MidiMessage (&b, 1, time));
                continue;
            }
            pending[0] = b;
            pendingSize = 1;
            expected = length;
            continue;
        }

        // A data byte.
        if (pendingSize == 0)
        {
            if (runningStatus == 0)
                continue; // no status to belong to
            pending[0] = runningStatus;
            pendingSize = 1;
            expected = juce::MidiMessage::getMessageLengthFromFirstByte (runningStatus);
        }
        pending[pendingSize++] = b;
        if (pendingSize >= expected)
        {
            receiver.message (juce::MidiMessage (pending, pendingSize, time));
            pendingSize = 0;
        }
    }
}
}
