#include "midi_MidiChips.h"
#include "midi_MidiIOSelector.h"
#include "midi_MidiEventQueue.h"

#include <mapped/mapped_Plugin.h>

#include <cstdlib>

namespace midi
{
MidiEventSource::MidiEventSource() : input (new MidiEventPin), prototype (new MidiEventPin), output (new MidiEventPin)
{
    addPin ("input", input);
    addPin ("prototype", prototype);
    addOutputPin ("output", output);
}

void MidiEventSource::inputChanged (mapping::ChipPin& pin)
{
    if (&pin == input)
        output->setEvent (input->getEvent());
}

//==============================================================================
MidiEventFilter::MidiEventFilter()
    : incoming (new MidiEventPin), command (new mapping::EnumPin), id (new mapping::IntPin), value (new mapping::IntPin),
      ignoreId (new mapping::LogicPin), ignoreValue (new mapping::LogicPin), outgoing (new MidiEventPin)
{
    for (auto* choice : { "Note", "Note OFF", "Note ON", "CC" })
        command->addChoice (choice);
    addPin ("incoming", incoming);
    addPin ("Command", command, "Note");
    addPin ("Id", id, "0");
    addPin ("Value", value, "0");
    addPin ("ignore Id", ignoreId, "off");
    addPin ("ignore Value", ignoreValue, "off");
    addOutputPin ("outgoing", outgoing);
}

void MidiEventFilter::inputChanged (mapping::ChipPin& pin)
{
    if (&pin != incoming)
        return;
    const auto& e = incoming->getEvent();
    const auto& m = e.getMessage();
    const bool note = isNoteMessage (m), controller = isControllerMessage (m);
    if (! note && ! controller)
        return;
    switch (command->getIndex())
    {
        case 0: if (! note) return; break;
        case 1: if (! isNoteRelease (m)) return; break;
        case 2: if (! isNotePress (m)) return; break;
        case 3: if (! controller) return; break;
        default: break;
    }
    if (! ignoreId->getValue())
    {
        const int number = controller ? e.getParameter() : getDataByte (m, 1);
        if (id->getValue() != number)
            return;
    }
    if (! ignoreValue->getValue())
    {
        const int v = controller ? (e.isHiRes() ? e.getHiResValue() : e.getValue()) : getDataByte (m, 2);
        if (value->getValue() != v)
            return;
    }
    outgoing->setEvent (e);
}

//==============================================================================
MidiEventValueRetriever::MidiEventValueRetriever()
    : incoming (new MidiEventPin), midiValue (new mapping::UnsignedCharPin), hiResMidiValue (new mapping::UnsignedShortPin)
{
    addPin ("incoming", incoming);
    addOutputPin ("midiValue", midiValue);
    addOutputPin ("hiResMidiValue", hiResMidiValue);
}

void MidiEventValueRetriever::inputChanged (mapping::ChipPin& pin)
{
    auto* eventPin = dynamic_cast<MidiEventPin*> (&pin);
    if (eventPin == nullptr)
        return;
    const auto& e = eventPin->getEvent();
    const auto& m = e.getMessage();
    if (e.isMsb())
        return;
    if (isNoteMessage (m))
        midiValue->setValue ((std::uint8_t) getDataByte (m, 2));
    else if (isControllerMessage (m))
    {
        if (e.isHiRes())
            hiResMidiValue->setValue ((std::uint16_t) e.getHiResValue());
        else
            midiValue->setValue ((std::uint8_t) e.getValue());
    }
    else
        midiValue->setValue (0);
}

//==============================================================================
MidiEventDispatch::MidiEventDispatch()
    : incoming (new MidiEventPin), trigger (new mapping::TriggerPin), logic (new mapping::LogicPin),
      normal (new mapping::NormalPin), timeStamp (new mapping::DoublePin), useCentered (new mapping::LogicPin),
      centerRange (new mapping::Int2Pin), interpretCCasNote (new mapping::LogicPin)
{
    addPin ("incoming", incoming);
    addOutputPin ("trigger", trigger);
    addOutputPin ("logic", logic);
    addOutputPin ("normal", normal);
    addOutputPin ("timeStamp", timeStamp);
    addPin ("useCenteredCCandPW", useCentered, "off");
    addPin ("centerCCandPWvalueRange", centerRange, "64 64");
    addPin ("interpretCCasNote", interpretCCasNote, "off");
}

void MidiEventDispatch::inputChanged (mapping::ChipPin&)
{
    const auto& e = incoming->getEvent();
    const auto& m = e.getMessage();
    timeStamp->setValue (m.getTimeStamp() * 1000.0);

    if (isNoteMessage (m))
    {
        logic->setValue (isNotePress (m));
        return;
    }
    if (e.isHiRes())
    {
        const int v = e.getHiResValue();
        if (interpretCCasNote->getValue())
        {
            logic->setValue (v != 0);
            return;
        }
        if (useCentered->getValue())
        {
            int low = 8192, high = 8192;
            if (centerRange->toText() != "64 64")
            {
                low = (std::uint16_t) centerRange->getFirst();
                high = (std::uint16_t) centerRange->getSecond();
            }
            normal->setValue (v >= low && v <= high ? 0.5f : (float) v / 16383.0f);
        }
        else
            normal->setValue ((float) v / 16383.0f);
        return;
    }
    if (isControllerMessage (m))
    {
        const int c = e.getValue();
        if (interpretCCasNote->getValue())
        {
            logic->setValue (c != 0);
            return;
        }
        if (useCentered->getValue())
        {
            const int low = juce::jlimit (0, 255, centerRange->getFirst());
            const int high = juce::jlimit (0, 255, centerRange->getSecond());
            normal->setValue (c >= low && c <= high ? 0.5f : (float) c / 127.0f);
        }
        else
            normal->setValue ((float) c / 127.0f);
        return;
    }
    if (isProgramMessage (m))
        trigger->trigger();
}

//==============================================================================
MidiEventGenerator::MidiEventGenerator() : input (new mapping::TriggerPin), output (new MidiEventPin)
{
    addPin ("input", input);
    addOutputPin ("output", output);
}

void MidiEventGenerator::inputChanged (mapping::ChipPin&)
{
    static juce::Random random (1);
    output->setEvent (MidiEvent (juce::MidiMessage::controllerEvent (1, 1, random.nextInt (128))));
}

//==============================================================================
JogHandler::JogHandler()
    : midi (new MidiEventPin), midiForward (new MidiEventPin), midiBackward (new MidiEventPin),
      touchOnTimeStamp (new mapping::DoublePin), touchOff (new mapping::TriggerPin), stop (new mapping::TriggerPin),
      sensitivity (new mapping::DoublePin), moveTillStop (new mapping::LogicPin), nullValue (new mapping::UnsignedShortPin),
      hasNullValue (new mapping::LogicPin), shouldUsePosition (new mapping::LogicPin),
      pitchBendWhenNoTouch (new mapping::LogicPin), velocity (new mapping::DoublePin), position (new mapping::DoublePin),
      usePosition (new mapping::LogicPin), touch (new mapping::LogicPin), move (new mapping::LogicPin),
      timeStampOut (new mapping::DoublePin), commit (new mapping::TriggerPin), shouldPitchBend (new mapping::LogicPin)
{
    addPin ("Midi", midi);
    addPin ("Midi Forward", midiForward);
    addPin ("Midi Backward", midiBackward);
    addPin ("Touch On TimeStamp", touchOnTimeStamp, "0");
    addPin ("Touch Off", touchOff);
    addPin ("Stop", stop);
    addPin ("Sensitivity", sensitivity, "1");
    addPin ("Move till Stop", moveTillStop, "off");
    addPin ("Null Value", nullValue, "64");
    addPin ("Has Null Value", hasNullValue, "off");
    addPin ("Should Use Position", shouldUsePosition, "on");
    addPin ("Pitch Bend when No Touch", pitchBendWhenNoTouch, "off");
    addOutputPin ("Velocity", velocity);
    addOutputPin ("Position", position);
    addOutputPin ("Use Position", usePosition);
    addOutputPin ("Touch", touch);
    addOutputPin ("Move", move);
    addOutputPin ("TimeStamp", timeStampOut);
    addOutputPin ("Commit", commit);
    addOutputPin ("Should PitchBend", shouldPitchBend);
}

JogHandler::~JogHandler() { stopTimer(); }

int JogHandler::valueOf (const MidiEvent& e)
{
    const auto& m = e.getMessage();
    if (isNoteMessage (m))
        return getDataByte (m, 2);
    if (isControllerMessage (m))
        return e.isHiRes() ? e.getHiResValue() : e.getValue();
    return 0;
}

void JogHandler::inputChanged (mapping::ChipPin& pin)
{
    if (&pin == midi || &pin == midiForward || &pin == midiBackward)
        turn (static_cast<MidiEventPin&> (pin));
    else if (&pin == touchOnTimeStamp)
    {
        const double t = touchOnTimeStamp->getValue();
        if (touched || ! (t > 0.0))
            return;
        lastTime = t;
        if (! move->getValue())
        {
            position->setValue (0.0);
            velocity->setValue (0.0);
        }
        touched = true;
        touch->setValue (true);
        timeStampOut->setValue (t);
        commit->trigger();
    }
    else if (&pin == touchOff)
    {
        if (! touched)
            return;
        touched = false;
        touch->setValue (false);
        if (! moveTillStop->getValue())
            move->setValue (false);
        timeStampOut->setValue (juce::Time::getMillisecondCounterHiRes());
        commit->trigger();
    }
    else if (&pin == stop)
    {
        if (! moveTillStop->getValue())
            return;
        move->setValue (false);
        timeStampOut->setValue (juce::Time::getMillisecondCounterHiRes());
        commit->trigger();
    }
}

void JogHandler::turn (const MidiEventPin& pin)
{
    const auto& e = pin.getEvent();
    if (ignoresEvent (e))
        return;
    const double t = e.getMessage().getTimeStamp() * 1000.0;

    if (pitchBendWhenNoTouch->getValue())
    {
        bool touchless = false;
        if (pitchBendLatched)
        {
            if (! touched && ! move->getValue())
                pitchBendLatched = false;
        }
        else if (touched)
            pitchBendLatched = true;
        else
            touchless = true;
        shouldPitchBend->setValue (touchless);
        if (touchless)
            startTimer (20);
        if (! touch->getValue() && (touchless || touched))
            lastTime = t;
        touch->setValue (touchless || touched);
    }
    else
    {
        if (! touched && ! move->getValue())
        {
            followUntouched (e);
            return;
        }
        touch->setValue (touched);
    }

    if (getBuiltInPeriod() > 0.0)
        period = getBuiltInPeriod();
    double dt = lastTime < 0.0 ? period : t - lastTime;
    if (dt == 0.0)
        dt = period;
    lastTime = t;
    const double s = sensitivity->getValue() > 0.0 ? sensitivity->getValue() : 1.0;
    const double c = changeFor (pin, e) * s;

    position->setValue (position->getValue() + c);
    velocity->setValue (c / dt);
    usePosition->setValue (usesPositionOutput());
    timeStampOut->setValue (t);
    move->setValue (true);
    commit->trigger();
}

void JogHandler::timerCallback()
{
    if (shouldPitchBend->getValue())
    {
        shouldPitchBend->setValue (false);
        touch->setValue (touched);
        commit->trigger();
    }
    else
        stopTimer(); // nothing left to end until the next touch-less turn
}

//==============================================================================
JogHandlerTick::JogHandlerTick()
    : backwardTicks (new mapping::Int2Pin), backwardValues (new mapping::UnsignedShort2Pin),
      forwardTicks (new mapping::Int2Pin), forwardValues (new mapping::UnsignedShort2Pin),
      ticksPerTurn (new mapping::IntPin), msPerTurn (new mapping::DoublePin), builtInPeriod (new mapping::DoublePin)
{
    addPin ("Backward Tick Increment Range", backwardTicks, "-64 -1");
    addPin ("Backward Value Range", backwardValues, "0 63");
    addPin ("Forward Tick Increment Range", forwardTicks, "1 63");
    addPin ("Forward Value Range", forwardValues, "65 127");
    addPin ("Ticks Per Turn", ticksPerTurn, "128");
    addPin ("Ms Per Turn", msPerTurn, "10");
    addPin ("Built-in Period", builtInPeriod, "10");
}

namespace
{
bool contains (int a, int b, int v) noexcept { return v >= juce::jmin (a, b) && v <= juce::jmax (a, b); }

int interpolate (int v, int a, int b, int c, int d) noexcept
{
    if (a == b)
        return c;
    return c + (int) (((juce::int64) (v - a) * (d - c)) / (b - a));
}
}

bool JogHandlerTick::isNull (int v) const { return hasNullValue->getValue() && v == nullValue->getValue(); }

double JogHandlerTick::toMs (int ticks) const
{
    const int perTurn = ticksPerTurn->getValue();
    return perTurn != 0 ? ticks * msPerTurn->getValue() / perTurn : 0.0;
}

double JogHandlerTick::ticksFor (int v) const
{
    if (isNull (v))
        return 0.0;
    if (contains (forwardValues->getFirst(), forwardValues->getSecond(), v))
        return forwardTicksFor (v);
    if (contains (backwardValues->getFirst(), backwardValues->getSecond(), v))
        return backwardTicksFor (v);
    return 0.0;
}

double JogHandlerTick::forwardTicksFor (int v) const
{
    if (isNull (v))
        return 0.0;
    return toMs (interpolate (v, forwardValues->getFirst(), forwardValues->getSecond(), forwardTicks->getFirst(),
                              forwardTicks->getSecond()));
}

double JogHandlerTick::backwardTicksFor (int v) const
{
    if (isNull (v))
        return 0.0;
    return toMs (interpolate (v, backwardValues->getFirst(), backwardValues->getSecond(), backwardTicks->getFirst(),
                              backwardTicks->getSecond()));
}

double JogHandlerTick::changeFor (const MidiEventPin& pin, const MidiEvent& e)
{
    const int v = valueOf (e);
    if (&pin == midiForward)
        return forwardTicksFor (v);
    if (&pin == midiBackward)
        return backwardTicksFor (v);
    return ticksFor (v);
}

//==============================================================================
JogHandlerPosition::JogHandlerPosition() : msPerTick (new mapping::DoublePin), builtInPeriod (new mapping::DoublePin)
{
    addPin ("Ms Per Tick", msPerTick, "1");
    addPin ("Built-in Period", builtInPeriod, "10");
}

double JogHandlerPosition::deltaFor (int v, bool hiRes)
{
    if (hasNullValue->getValue() && v == nullValue->getValue())
        return 0.0;
    const int range = hiRes ? 16384 : 128;
    const int threshold = range / 4;
    const int step = v - last;
    const int previousStep = last - previous;
    int delta = step;
    if (step == 0)
        delta = 0;
    else if (previousStep != 0 && (previousStep > 0) != (step > 0))
    {
        if (previousStep > 0 && -step >= threshold)
            delta = step + range;
        else if (previousStep < 0 && step >= threshold)
            delta = step - range;
    }
    previous = last;
    last = v;
    return delta * msPerTick->getValue();
}

double JogHandlerPosition::changeFor (const MidiEventPin& pin, const MidiEvent& e)
{
    return &pin == midi ? deltaFor (valueOf (e), e.isHiRes()) : 0.0;
}

void JogHandlerPosition::followUntouched (const MidiEvent& e)
{
    previous = last;
    last = valueOf (e);
}

//==============================================================================
namespace
{
template <class Wrapped>
class MidiCatalogueChip : public mapped::Chip
{
public:
    explicit MidiCatalogueChip (const juce::String& className) : mapped::Chip (new Wrapped), name (className) {}
    const juce::String& getClassName() const override { return name; }
    mapped::Chip* clone() const override { return new MidiCatalogueChip<Wrapped> (name); }

private:
    const juce::String name;
};

template <class Wrapped>
void add (mapped::Plugin& plugin, const char* name)
{
    plugin.registerChip (new MidiCatalogueChip<Wrapped> (name), name);
}
}

void registerChips (mapped::Plugin& plugin)
{
    add<MidiEventGenerator> (plugin, "MidiEventGenerator");
    add<MidiEventDispatch> (plugin, "MidiEventDispatch");
    add<MidiEventFilter> (plugin, "MidiEventFilter");
    add<MidiEventValueRetriever> (plugin, "MidiEventValueRetriever");
    add<MidiEventSource> (plugin, "MidiEventSource");
    add<MidiEventQueue> (plugin, "MidiEventQueue");
    add<mapped::MidiEventToTrigger> (plugin, "MidiEventToTrigger");
    add<JogHandlerTick> (plugin, "JogHandlerTick");
    add<JogHandlerPosition> (plugin, "JogHandlerPosition");
    plugin.registerChip (new mapped::MidiIOSelector, "MidiIOSelector");
}
}

namespace mapped
{
MidiEventToTrigger::MidiEventToTrigger() : input (new midi::MidiEventPin), output (new mapping::TriggerPin)
{
    addPin ("input", input);
    addOutputPin ("output", output);
}
}
