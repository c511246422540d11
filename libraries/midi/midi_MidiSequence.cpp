#include "midi_MidiSequence.h"
#include "midi_MidiEventQueue.h"

#include <nolva/nolva_Module.h>

#include <cmath>

namespace midi
{
bool MidiBufferPin::copyValueFrom (const ChipPin& source)
{
    auto* s = dynamic_cast<const MidiBufferPin*> (&source);
    if (s == nullptr)
        return false;
    buffer = s->buffer;
    notifyValueChanged();
    return true;
}

void MidiBufferPin::addMessage (const juce::MidiMessage& message)
{
    buffer.addEvent (message, 0);
    if (flushNow)
    {
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
        triggerAsyncUpdate();
}

void MidiBufferPin::flush()
{
    // Also when no update could be posted (no message loop yet or any more).
    if (! buffer.isEmpty())
    {
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
}

void MidiBufferPin::handleAsyncUpdate()
{
    notifyValueChanged();
    buffer.clear();
}

//==============================================================================
MidiSequence::MidiSequence (MidiBufferPin* out) : output (out) {}

MidiSequence::~MidiSequence()
{
    stopTimer();
    leaveBlinker();
}

void MidiSequence::leaveBlinker()
{
    if (auto* current = getBlinker())
        current->removeElement (this);
    attached = false;
}

bool MidiSequence::load (const juce::XmlElement& element)
{
    steps.clear();
    for (auto* child : element.getChildWithTagNameIterator ("midi"))
    {
        // A mode element: its flag, which when set clears the others.
        bool* const modes[] = { &loop, &map, &fillingMap, &simpleMap };
        const char* const names[] = { "loop", "map", "fillingMap", "simpleMap" };
        int mode = 0;
        while (mode < 4 && ! child->hasAttribute (names[mode]))
            ++mode;
        if (mode < 4)
        {
            *modes[mode] = child->getBoolAttribute (names[mode]);
            if (*modes[mode])
                for (auto* other : modes)
                    if (other != modes[mode])
                        *other = false;
        }
        else
        {
            MidiEvent event;
            if (! event.fromXml (child))
                return false;
            const auto durationText = child->getStringAttribute ("duration").trim();
            const int duration = durationText.containsOnly ("-0123456789") ? durationText.getIntValue() : 0;
            addStep (event, duration);
        }
    }
    if (halved() && (steps.size() % 2) != 0)
    {
        steps.pop_back();
        return false;
    }
    return true;
}

void MidiSequence::addStep (const MidiEvent& event, int duration)
{
    if ((loop && duration == 0) || (! loop && duration != 0) || ((map || fillingMap || simpleMap) && duration != 0))
        return;
    steps.push_back ({ event, duration });
    if (map || fillingMap || simpleMap)
        valueNeeded = true;
    else if (event.matchesAnyValue())
        valueNeeded = true;
}

void MidiSequence::setValue (double x)
{
    const int n = (int) steps.size();
    if (simpleMap)
        mappedIndex = (int) std::floor (n * x);
    else if (halved())
        mappedIndex = x == 0.0 ? -1 : (int) std::floor (x * (n / 2 - 1));
    else
        for (auto& step : steps)
            if (step.event.matchesAnyValue())
            {
                const bool wheel = isPitchWheelMessage (step.event.getMessage());
                step.event.setValue ((int) (x * (wheel ? 16383.0 : 127.0)));
            }
}

void MidiSequence::start (bool sync)
{
    play ((map || fillingMap || simpleMap) ? mappedIndex : 0, sync);
}

void MidiSequence::send (int index, bool last, bool sync)
{
    if (output == nullptr)
        return;
    if (sync && last)
        output->setFlushNow (true);
    output->addMessage (steps[(size_t) index].event.getMessage());
    if (sync && last)
        output->setFlushNow (false);
}

void MidiSequence::play (int index, bool sync)
{
    const int n = (int) steps.size();
    const int h = n / 2;
    // The steps of this burst, in sending order.
    std::vector<int> burst;
    if (simpleMap)
    {
        if (index >= n)
            return;
        if (index >= 0)
            burst.push_back (index);
    }
    else if (fillingMap)
    {
        for (int i = 0; i <= index && i < h; ++i)
            burst.push_back (i);
        for (int i = std::max (index + 1, 0); i < h; ++i)
            burst.push_back (h + i);
    }
    else if (map)
    {
        if (index >= 0 && index < h)
            burst.push_back (index);
        for (int i = 0; i < h; ++i)
            if (i != index)
                burst.push_back (h + i);
    }
    else
    {
        if (index == -1)
            index = position;
        if (index < 0 || index >= n)
            return;
        burst.push_back (index);
        if (! loop)
            for (int i = 1; i < n; ++i)
                burst.push_back (i);
    }

    for (size_t i = 0; i < burst.size(); ++i)
        send (burst[i], i + 1 == burst.size(), sync);

    if (simpleMap || halved())
        return;

    const int d = steps[(size_t) index].duration;
    if (d < 1)
    {
        if (isTimerRunning())
            stopTimer();
        attached = false;
        return;
    }
    skarn::Blinker* shared = nullptr;
    if (d == 500)
        shared = skarn::SlowBlinker::getInstance();
    else if (d == 300)
        shared = skarn::FastBlinker::getInstance();
    if (shared != nullptr)
    {
        if (! attached || getBlinker() != shared)
        {
            leaveBlinker();
            shared->addElement (this);
        }
        attached = true;
        return;
    }
    if (! isTimerRunning())
        startTimer (d);
    leaveBlinker();
}

void MidiSequence::stop()
{
    position = 0;
    // Most sequences run neither timer nor blinker: the timers' lock is left alone.
    if (isTimerRunning())
        stopTimer();
    if (attached || getBlinker() != nullptr)
        leaveBlinker();
}

void MidiSequence::clear() { steps.clear(); }

void MidiSequence::timerCallback()
{
    const int n = (int) steps.size();
    ++position;
    if (loop && n > 0)
        position %= n;
    stopTimer();
    play (-1, false);
}

void MidiSequence::blink (bool on)
{
    const int n = (int) steps.size();
    if (n == 2)
        position = position + position % 2 + (on ? 0 : 1);
    else
        ++position;
    if (loop && n > 0)
        position %= n;
    play (-1, false);
}

//==============================================================================
MidiMessageInvoker::MidiMessageInvoker()
    : midiBuffer (new MidiBufferPin), midiOutput (new mapping::StringPin), enablingPin (new mapping::LogicPin)
{
    addPin ("midiBuffer", midiBuffer);
    addPin ("midiOutput", midiOutput, "");
    addPin ("enablingPin", enablingPin, "off");
}

MidiMessageInvoker::~MidiMessageInvoker() { closeDevice(); }

void MidiMessageInvoker::closeDevice()
{
    if (device == nullptr)
        return;
    for (int i = 0; i < closeWaitSteps && device->hasPendingMessages(); ++i)
        juce::Thread::sleep (1);
    device->clearPending();
    device.reset();
}

void MidiMessageInvoker::inputChanged (mapping::ChipPin& pin)
{
    if (&pin == midiOutput || &pin == enablingPin)
    {
        reopenOutput();
        return;
    }
    if (&pin != midiBuffer)
        return;
    if (remote)
    {
        if (auto* module = nolva::Module::getInstance())
            module->sendMidiMessage (midiBuffer->getBuffer());
    }
    else if (device != nullptr)
        device->sendBlock (midiBuffer->getBuffer());
}

void MidiMessageInvoker::reopenOutput()
{
    closeDevice();
    if (! enablingPin->getValue())
    {
        remote = false;
        return;
    }
    const auto& name = midiOutput->getValue();
    if (name == remoteDeviceName)
    {
        remote = true;
        return;
    }
    remote = false;
    auto& layer = getDeviceLayer();
    if (name.isNotEmpty() && layer.getOutputNames().contains (name))
        device = layer.openOutput (name);
}
}
