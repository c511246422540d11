#include "midi_MidiIn.h"

namespace midi
{
void MidiIn::ChannelTable::clear() noexcept
{
    for (int i = 0; i < 128; ++i)
    {
        lsbOfMsb[i] = msbOfLsb[i] = -1;
        msbKey[i] = lsbKey[i] = false;
        msbValue[i] = lsbValue[i] = reverse[i] = 0;
    }
}

MidiIn::MidiIn (const juce::String& n, MidiInCallback* r, bool h) : name (n), receiver (r), hiRes (h)
{
    for (auto& t : tables)
        t.clear();
    for (int channel = 1; channel <= 16; ++channel)
        for (int msb = 0; msb < 32; ++msb)
            setPair (channel, msb, msb + 32, false);
}

MidiIn::~MidiIn() { close(); }

bool MidiIn::open()
{
    if (device != nullptr)
        return true;
    auto opened = getDeviceLayer().openInput (name, *this);
    if (opened == nullptr)
        return false;
    device = std::move (opened);
    openDevice = device.get();
    device->start();
    return true;
}

bool MidiIn::close()
{
    if (device != nullptr)
    {
        openDevice = nullptr;
        device->stop();
        device = nullptr;
    }
    return true;
}

void MidiIn::clearPairs()
{
    const juce::ScopedLock sl (tableLock);
    for (auto& t : tables)
        t.clear();
}

void MidiIn::setPair (int channel, int msb, int lsb, bool reverse)
{
    if (channel < 1 || channel > 16 || msb < 0 || msb > 127 || lsb < 0 || lsb > 127)
        return;
    const juce::ScopedLock sl (tableLock);
    auto& t = tables[channel - 1];
    t.msbKey[msb] = true;
    t.msbValue[msb] = 0;
    t.lsbKey[lsb] = true;
    t.lsbValue[lsb] = 0;
    t.reverse[msb] = reverse ? 1 : 0;
    const bool msbTaken = t.lsbOfMsb[msb] >= 0 || t.msbOfLsb[msb] >= 0;
    const bool lsbTaken = t.lsbOfMsb[lsb] >= 0 || t.msbOfLsb[lsb] >= 0;
    if (msbTaken || lsbTaken || msb == lsb)
        return;
    t.lsbOfMsb[msb] = (juce::int8) lsb;
    t.msbOfLsb[lsb] = (juce::int8) msb;
}

MidiEvent MidiIn::buildEvent (const juce::MidiMessage& message)
{
    if (! isControllerMessage (message) || message.getRawDataSize() < 3)
        return MidiEvent (message);

    const auto* raw = message.getRawData();
    const int c = raw[0] & 0x0F;
    const int n = raw[1] & 0x7F;
    const auto v = (juce::uint8) (raw[2] & 0x7F);
    const bool pairing = hiRes.load (std::memory_order_relaxed);

    int kind = MidiEvent::Plain;
    int partner = -1, partnerValue = 0;
    {
        const juce::ScopedLock sl (tableLock);
        auto& t = tables[c];
        if (t.msbKey[n])
        {
            t.msbValue[n] = v;
            if (pairing && t.lsbOfMsb[n] >= 0 && t.reverse[n] == 0)
                kind = MidiEvent::Msb;
        }
        else if (t.lsbKey[n])
        {
            t.lsbValue[n] = v;
            if (pairing)
            {
                kind = MidiEvent::Lsb;
                partner = t.msbOfLsb[n];
                if (partner >= 0)
                    partnerValue = t.reverse[partner] != 0 ? 0 : (t.msbKey[partner] ? t.msbValue[partner] : 0);
                else
                    partner = 255;
            }
        }
    }

    if (kind == MidiEvent::Lsb)
    {
        const MidiEvent msb (juce::MidiMessage::controllerEvent (c + 1, partner & 0x7F, partnerValue), MidiEvent::Msb);
        return MidiEvent (message, msb);
    }
    return MidiEvent (message, kind);
}

void MidiIn::handleIncomingMessage (MidiInputDevice* source, const juce::MidiMessage& message)
{
    if (receiver != nullptr)
        receiver->handleEvent (source, buildEvent (message));
}

void MidiIn::handlePartialSysex (MidiInputDevice* source, const juce::uint8* data, int size, double time)
{
    if (receiver != nullptr)
        receiver->handlePartialSysex (source, data, size, time);
}
}
