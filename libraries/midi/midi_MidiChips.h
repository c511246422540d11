#pragma once

#include "midi_MidiEventPin.h"

#include <juce_events/juce_events.h>

namespace mapped { class Plugin; }

namespace midi
{
/** The entry of a mapping circuit: passes each event of "input" on to
    "output"; "prototype" holds the event it stands for. */
class MidiEventSource : public mapping::Chip
{
public:
    MidiEventSource();
    void inputChanged (mapping::ChipPin& pin) override;

    MidiEventPin* const input;
    MidiEventPin* const prototype;
    MidiEventPin* const output;
};

/** Passes notes or controllers of a kind, number and value. */
class MidiEventFilter : public mapping::Chip
{
public:
    MidiEventFilter();
    void inputChanged (mapping::ChipPin& pin) override;

    MidiEventPin* const incoming;
    mapping::EnumPin* const command;
    mapping::IntPin* const id;
    mapping::IntPin* const value;
    mapping::LogicPin* const ignoreId;
    mapping::LogicPin* const ignoreValue;
    MidiEventPin* const outgoing;
};

/** The 7-bit or 14-bit value of an event. */
class MidiEventValueRetriever : public mapping::Chip
{
public:
    MidiEventValueRetriever();
    void inputChanged (mapping::ChipPin& pin) override;

    MidiEventPin* const incoming;
    mapping::UnsignedCharPin* const midiValue;
    mapping::UnsignedShortPin* const hiResMidiValue;
};

/** Turns an event into logic, normal, trigger and time-stamp values. */
class MidiEventDispatch : public mapping::Chip
{
public:
    MidiEventDispatch();
    void inputChanged (mapping::ChipPin& pin) override;

    MidiEventPin* const incoming;
    mapping::TriggerPin* const trigger;
    mapping::LogicPin* const logic;
    mapping::NormalPin* const normal;
    mapping::DoublePin* const timeStamp;
    mapping::LogicPin* const useCentered;
    mapping::Int2Pin* const centerRange;
    mapping::LogicPin* const interpretCCasNote;
};

/** Puts out a controller 1 event of a pseudo-random value (the same sequence
    in every run) on every input change. */
class MidiEventGenerator : public mapping::Chip
{
public:
    MidiEventGenerator();
    void inputChanged (mapping::ChipPin& pin) override;

    mapping::TriggerPin* const input;
    MidiEventPin* const output;
};

/** Turns a jog wheel's turn, touch and release messages into a position
    change in ms, a speed, touch and move states and a commit trigger. */
class JogHandler : public mapping::Chip, private juce::Timer
{
public:
    ~JogHandler() override;
    void inputChanged (mapping::ChipPin& pin) override;

    MidiEventPin* const midi;
    MidiEventPin* const midiForward;
    MidiEventPin* const midiBackward;
    mapping::DoublePin* const touchOnTimeStamp;
    mapping::TriggerPin* const touchOff;
    mapping::TriggerPin* const stop;
    mapping::DoublePin* const sensitivity;
    mapping::LogicPin* const moveTillStop;
    mapping::UnsignedShortPin* const nullValue;
    mapping::LogicPin* const hasNullValue;
    mapping::LogicPin* const shouldUsePosition;
    mapping::LogicPin* const pitchBendWhenNoTouch;
    mapping::DoublePin* const velocity;
    mapping::DoublePin* const position;
    mapping::LogicPin* const usePosition;
    mapping::LogicPin* const touch;
    mapping::LogicPin* const move;
    mapping::DoublePin* const timeStampOut;
    mapping::TriggerPin* const commit;
    mapping::LogicPin* const shouldPitchBend;

    /** The value of an event: a note's velocity, a controller's 14-bit value
        when hi-res, else its 7-bit value; 0 for other messages. */
    static int valueOf (const MidiEvent& event);

protected:
    JogHandler();

    /** The change in ms for a turn event of the pin; the position handler
        first skips MSB events (answers false: the event is ignored). */
    virtual bool ignoresEvent (const MidiEvent&) const { return false; }
    virtual double changeFor (const MidiEventPin& pin, const MidiEvent& event) = 0;
    virtual void followUntouched (const MidiEvent&) {}
    virtual bool usesPositionOutput() const { return shouldUsePosition->getValue(); }
    virtual double getBuiltInPeriod() const = 0;

private:
    void turn (const MidiEventPin& pin);
    void timerCallback() override;

    double period = 10.0;
    double lastTime = -1.0;
    bool touched = false;
    bool pitchBendLatched = false;
};

/** For relative wheels that send increments. */
class JogHandlerTick : public JogHandler
{
public:
    JogHandlerTick();

    double ticksFor (int value) const;
    double forwardTicksFor (int value) const;
    double backwardTicksFor (int value) const;

    mapping::Int2Pin* const backwardTicks;
    mapping::UnsignedShort2Pin* const backwardValues;
    mapping::Int2Pin* const forwardTicks;
    mapping::UnsignedShort2Pin* const forwardValues;
    mapping::IntPin* const ticksPerTurn;
    mapping::DoublePin* const msPerTurn;
    mapping::DoublePin* const builtInPeriod;

protected:
    double changeFor (const MidiEventPin& pin, const MidiEvent& event) override;
    double getBuiltInPeriod() const override { return builtInPeriod->getValue(); }

private:
    double toMs (int ticks) const;
    bool isNull (int value) const;
};

/** For wheels that send their absolute position. */
class JogHandlerPosition : public JogHandler
{
public:
    JogHandlerPosition();

    /** The position change of a new value, wrapping around; stores it. */
    double deltaFor (int value, bool hiRes);

    mapping::DoublePin* const msPerTick;
    mapping::DoublePin* const builtInPeriod;

protected:
    bool ignoresEvent (const MidiEvent& e) const override { return e.isMsb(); }
    double changeFor (const MidiEventPin& pin, const MidiEvent& event) override;
    void followUntouched (const MidiEvent& e) override;
    bool usesPositionOutput() const override { return true; }
    double getBuiltInPeriod() const override { return builtInPeriod->getValue(); }

private:
    int last = 0, previous = 0;
};

/** Registers the MIDI chips in the graph plug-in's catalogue, with "MidiIOSelector" (the device selector window). */
void registerChips (mapped::Plugin& plugin);
}

namespace mapped
{
/** Fires "output" on every refresh of its MIDI event "input". */
class MidiEventToTrigger : public mapping::Chip
{
public:
    MidiEventToTrigger();
    void inputChanged (mapping::ChipPin&) override { output->trigger(); }

    midi::MidiEventPin* const input;
    mapping::TriggerPin* const output;
};
}
