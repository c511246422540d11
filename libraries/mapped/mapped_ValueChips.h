#pragma once

#include "mapped_SwitchChips.h"

#include <juce_events/juce_events.h>

namespace mapping
{
/** Nearest integer, halves to the even one; the value is first limited to the
    32-bit range, so that no value gives an undefined result. */
int roundToInt32 (double v) noexcept;

//==============================================================================
// Bases that add the usual input and output pins.

class PolarToNormal : public Chip
{
public:
    PolarToNormal() : input (new PolarPin), output (new NormalPin) { addPin ("input", input, "0"); addOutputPin ("output", output); }
    PolarPin* const input;
    NormalPin* const output;
};

class PolarToLogic : public Chip
{
public:
    PolarToLogic() : input (new PolarPin), output (new LogicPin) { addPin ("input", input, "0"); addOutputPin ("output", output); }
    PolarPin* const input;
    LogicPin* const output;
};

class NormalToPolar : public Chip
{
public:
    NormalToPolar() : input (new NormalPin), output (new PolarPin) { addPin ("input", input, "0"); addOutputPin ("output", output); }
    NormalPin* const input;
    PolarPin* const output;
};

class NormalToLogic : public Chip
{
public:
    NormalToLogic() : input (new NormalPin), output (new LogicPin) { addPin ("input", input, "0"); addOutputPin ("output", output); }
    NormalPin* const input;
    LogicPin* const output;
};

class NormalFilter : public Chip
{
public:
    NormalFilter() : input (new NormalPin), output (new NormalPin) { addPin ("input", input, "0"); addOutputPin ("output", output); }
    NormalPin* const input;
    NormalPin* const output;
};

class NormalToInteger : public Chip
{
public:
    NormalToInteger() : input (new NormalPin), output (new IntPin) { addPin ("input", input, "0"); addOutputPin ("output", output); }
    NormalPin* const input;
    IntPin* const output;
};

class NormalToSelector : public NormalToInteger {};

//==============================================================================
// Integer chips

class IntegerSign : public Chip
{
public:
    IntegerSign() : input (new IntPin), output (new LogicPin) { addPin ("input", input, "0"); addOutputPin ("output", output); }
    void inputChanged (ChipPin&) override { output->setValue (input->getValue() >= 0); }
    IntPin* const input;
    LogicPin* const output;
};

class IntegerAbs : public Chip
{
public:
    IntegerAbs() : input (new IntPin), output (new IntPin) { addPin ("input", input, "0"); addOutputPin ("output", output); }
    void inputChanged (ChipPin&) override;
    IntPin* const input;
    IntPin* const output;
};

class IntegerDifferenciation : public Chip
{
public:
    IntegerDifferenciation() : input (new IntPin), output (new IntPin) { addPin ("input", input, "0"); addOutputPin ("output", output); }
    void inputChanged (ChipPin&) override;
    IntPin* const input;
    IntPin* const output;

private:
    std::int32_t previous = 0;
};

/** Turns the values of a relative encoder into signed steps, taking a large
    reversal for a wrap around the end of the value range. */
template <class InputPin, int range>
class WrappingDifferenciation : public Chip
{
public:
    WrappingDifferenciation() : input (new InputPin), output (new IntPin) { addPin ("input", input, "0"); addOutputPin ("output", output); }

    void inputChanged (ChipPin&) override
    {
        const int x = (int) input->getValue();
        const int d = x - last;
        const int a = last - beforeLast;
        int step = d;
        if (d != 0 && a != 0 && ((a > 0 && d < 0) || (a < 0 && d > 0)) && std::abs (d) >= range / 4)
            step = d < 0 ? d + range : d - range;
        beforeLast = last;
        last = x;
        output->setValue (step);
    }

    InputPin* const input;
    IntPin* const output;

private:
    int last = 0, beforeLast = 0;
};

class MidiValueWrappingDifferenciation : public WrappingDifferenciation<UnsignedCharPin, 128> {};
class HiResMidiValueWrappingDifferenciation : public WrappingDifferenciation<UnsignedShortPin, 16384> {};

class RoundDoubleToInteger : public Chip
{
public:
    RoundDoubleToInteger() : input (new DoublePin), output (new IntPin) { addPin ("input", input, "0"); addOutputPin ("output", output); }
    void inputChanged (ChipPin&) override { output->setValue (roundToInt32 (input->getValue())); }
    DoublePin* const input;
    IntPin* const output;
};

class IntegerFactor : public Chip
{
public:
    IntegerFactor() : input (new IntPin), factor (new IntPin), output (new IntPin)
    {
        addPin ("input", input, "0");
        addPin ("factor", factor, "1");
        addOutputPin ("output", output);
    }
    void inputChanged (ChipPin&) override;
    IntPin* const input;
    IntPin* const factor;
    IntPin* const output;
};

class IntegerNormalFactor : public Chip
{
public:
    IntegerNormalFactor() : input (new IntPin), factor (new DoublePin), output (new NormalPin)
    {
        addPin ("input", input, "0");
        addPin ("factor", factor, "1");
        addOutputPin ("output", output);
    }
    void inputChanged (ChipPin&) override;
    IntPin* const input;
    DoublePin* const factor;
    NormalPin* const output;
};

class RoundedNormalIntegerFactor : public Chip
{
public:
    RoundedNormalIntegerFactor() : input (new IntPin), factor (new NormalPin), output (new IntPin)
    {
        addPin ("input", input, "0");
        addPin ("factor", factor, "1");
        addOutputPin ("output", output);
    }
    void inputChanged (ChipPin&) override { output->setValue (roundToInt32 ((double) factor->getValue() * input->getValue())); }
    IntPin* const input;
    NormalPin* const factor;
    IntPin* const output;
};

/** Adds up steps and puts out one whole step when the total reaches the gate. */
class IntegerAccumulatorGate : public Chip
{
public:
    IntegerAccumulatorGate() : flushValue (new IntPin), gateValue (new IntPin), incoming (new IntPin), outgoing (new IntPin)
    {
        addPin ("flushValue", flushValue, "1");
        addPin ("gateValue", gateValue, "1");
        addPin ("incoming", incoming);
        addOutputPin ("outgoing", outgoing);
    }
    void inputChanged (ChipPin& pin) override;
    IntPin* const flushValue;
    IntPin* const gateValue;
    IntPin* const incoming;
    IntPin* const outgoing;

private:
    juce::int64 total = 0;
};

//==============================================================================
// Normal and polar chips

class NormalFactor : public Chip
{
public:
    NormalFactor() : input (new NormalPin), factor (new DoublePin), output (new NormalPin)
    {
        addPin ("input", input, "0");
        addPin ("factor", factor, "1");
        addOutputPin ("output", output);
    }
    void inputChanged (ChipPin&) override { output->setValue ((float) juce::jlimit (0.0, 1.0, input->getValue() * factor->getValue())); }
    NormalPin* const input;
    DoublePin* const factor;
    NormalPin* const output;
};

class PolarFactor : public Chip
{
public:
    PolarFactor() : input (new PolarPin), factor (new DoublePin), output (new PolarPin)
    {
        addPin ("input", input, "0");
        addPin ("factor", factor, "1");
        addOutputPin ("output", output);
    }
    void inputChanged (ChipPin&) override { output->setValue (juce::jlimit (-1.0, 1.0, input->getValue() * factor->getValue())); }
    PolarPin* const input;
    DoublePin* const factor;
    PolarPin* const output;
};

struct PolarNorm : PolarToNormal { void inputChanged (ChipPin&) override { output->setValue ((float) (input->getValue() * 0.5 + 0.5)); } };
struct PolarAbs : PolarToNormal { void inputChanged (ChipPin&) override { output->setValue ((float) std::abs (input->getValue())); } };
struct PolarSign : PolarToLogic { void inputChanged (ChipPin&) override { output->setValue (input->getValue() >= 0.0); } };
struct NormalCenter : NormalToPolar { void inputChanged (ChipPin&) override { output->setValue (2.0 * input->getValue() - 1.0); } };

class NormalMapToPolar : public NormalToPolar
{
public:
    NormalMapToPolar() : negativeNormalRange (new Double2Pin), positiveNormalRange (new Double2Pin)
    {
        addPin ("negativeNormalRange", negativeNormalRange, "0 0.5");
        addPin ("positiveNormalRange", positiveNormalRange, "0.5 1");
    }
    void inputChanged (ChipPin& pin) override;
    Double2Pin* const negativeNormalRange;
    Double2Pin* const positiveNormalRange;
};

class NormalInRange : public NormalToLogic
{
public:
    NormalInRange() : rangeBegin (new NormalPin), rangeEnd (new NormalPin)
    {
        addPin ("range begin", rangeBegin, "0");
        addPin ("range end", rangeEnd, "1");
    }
    void inputChanged (ChipPin&) override
    {
        const auto x = input->getValue();
        output->setValue (rangeBegin->getValue() <= x && x <= rangeEnd->getValue());
    }
    NormalPin* const rangeBegin;
    NormalPin* const rangeEnd;
};

class NormalInvert : public NormalFilter
{
public:
    NormalInvert() : on (new LogicPin) { addPin ("on", on, "on"); }
    void inputChanged (ChipPin&) override { output->setValue (on->getValue() ? 1.0f - input->getValue() : input->getValue()); }
    LogicPin* const on;
};

class NormalMap : public NormalFilter
{
public:
    void inputChanged (ChipPin&) override { output->setValue (function (input->getValue())); }
    float (*function) (float) = [] (float x) { return x; };
};

class NormalDiscretizeToSelector : public NormalToSelector
{
public:
    NormalDiscretizeToSelector() : intervals (new IntPin) { addPin ("intervals", intervals, "10"); }
    void inputChanged (ChipPin&) override
    {
        output->setValue (roundToInt32 ((double) (float) ((double) input->getValue() * intervals->getValue())));
    }
    IntPin* const intervals;
};

class NormalDiscretizeToInteger : public NormalToInteger
{
public:
    NormalDiscretizeToInteger() : intervals (new IntPin) { addPin ("intervals", intervals, "10"); }
    void inputChanged (ChipPin&) override { output->setValue (roundToInt32 ((double) input->getValue() * intervals->getValue())); }
    IntPin* const intervals;
};

class NormalMapToSelector : public NormalToSelector
{
public:
    NormalMapToSelector() : selectorRange (new Int2Pin), normalRange (new Double2Pin)
    {
        addPin ("selectorRange", selectorRange, "0 100");
        addPin ("normalRange", normalRange, "0 1");
    }
    void inputChanged (ChipPin& pin) override;
    Int2Pin* const selectorRange;
    Double2Pin* const normalRange;
};

class NormalMapToInteger : public NormalToInteger
{
public:
    NormalMapToInteger()
        : backwardIntegerRange (new Int2Pin), backwardNormalRange (new Double2Pin),
          forwardIntegerRange (new Int2Pin), forwardNormalRange (new Double2Pin)
    {
        addPin ("backwardIntegerRange", backwardIntegerRange, "-64 -1");
        addPin ("backwardNormalRange", backwardNormalRange, "0.5 1");
        addPin ("forwardIntegerRange", forwardIntegerRange, "0 63");
        addPin ("forwardNormalRange", forwardNormalRange, "0 0.5");
    }
    void inputChanged (ChipPin& pin) override;
    Int2Pin* const backwardIntegerRange;
    Double2Pin* const backwardNormalRange;
    Int2Pin* const forwardIntegerRange;
    Double2Pin* const forwardNormalRange;
};

class NormalMapToIncDecSelector : public Chip
{
public:
    NormalMapToIncDecSelector();
    void inputChanged (ChipPin& pin) override;
    NormalPin* const input;
    IntPin* const incOutput;
    IntPin* const decOutput;
    Int2Pin* const backwardSelectorRange;
    Double2Pin* const backwardNormalRange;
    Int2Pin* const forwardSelectorRange;
    Double2Pin* const forwardNormalRange;
};

//==============================================================================
// Logic chips

class TwoLogicInputs : public Chip
{
public:
    TwoLogicInputs() : input1 (new LogicPin), input2 (new LogicPin), output (new LogicPin)
    {
        addPin ("input1", input1, "off");
        addPin ("input2", input2, "off");
        addOutputPin ("output", output);
    }
    LogicPin* const input1;
    LogicPin* const input2;
    LogicPin* const output;
};

struct LogicAnd : TwoLogicInputs { void inputChanged (ChipPin&) override { output->setValue (input1->getValue() && input2->getValue()); } };
struct LogicOr : TwoLogicInputs { void inputChanged (ChipPin&) override { output->setValue (input1->getValue() || input2->getValue()); } };
struct LogicXor : TwoLogicInputs { void inputChanged (ChipPin&) override { output->setValue (input1->getValue() != input2->getValue()); } };

class LogicInvert : public Chip
{
public:
    LogicInvert() : on (new LogicPin), input (new LogicPin), output (new LogicPin)
    {
        addPin ("on", on, "on");
        addPin ("input", input, "off");
        addOutputPin ("output", output);
    }
    void inputChanged (ChipPin&) override { output->setValue (on->getValue() ? ! input->getValue() : input->getValue()); }
    LogicPin* const on;
    LogicPin* const input;
    LogicPin* const output;
};

class LogicFilter : public LogicInvert
{
public:
    void inputChanged (ChipPin&) override
    {
        if (input->getValue() == on->getValue())
            output->setValue (input->getValue());
    }
};

class LogicToTrigger : public ToTrigger<LogicPin> {};

class LogicOn : public LogicToTrigger
{
public:
    void inputChanged (ChipPin&) override
    {
        const bool x = input->getValue();
        const bool fire = x && ! previous;
        previous = x;
        if (fire)
            output->trigger();
    }

private:
    bool previous = false;
};

class LogicOff : public LogicToTrigger
{
public:
    void inputChanged (ChipPin&) override
    {
        const bool x = input->getValue();
        const bool fire = ! x && previous;
        previous = x;
        if (fire)
            output->trigger();
    }

private:
    bool previous = false;
};

//==============================================================================
// Timing chips: their timers call back on the message thread.

/** Fires after a start delay and then repeatedly, optionally accelerating. */
class Metronom : public Chip, private juce::Timer
{
public:
    Metronom();
    ~Metronom() override;
    void inputChanged (ChipPin& pin) override;

    DoublePin* const repeatTime;
    DoublePin* const repeatAcceleration;
    DoublePin* const startTime;
    TriggerPin* const start;
    TriggerPin* const stop;
    TriggerPin* const trigger;
    DoublePin* const currentRepeatTime;
    DoublePin* const repeatTimeOut;

private:
    void timerCallback() override;
    void schedule (double milliseconds);
    void tick();

    int phase = 0;
    double lastTick = 0.0;
};

/** Fires once, a time after its last start. */
class Countdown : public Chip, private juce::Timer
{
public:
    Countdown();
    ~Countdown() override;
    void inputChanged (ChipPin& pin) override;

    TriggerPin* const start;
    IntPin* const timeOut;
    TriggerPin* const trigger;

private:
    void timerCallback() override;
    double startedAt = 0.0;
};

//==============================================================================
/** An enumeration of eight fixed choices, for trying enumeration pins and
    their editors out; the first is "Right on". */
class SpartanPin : public EnumPin
{
public:
    SpartanPin();
    static const juce::StringArray& getTestChoices();
};

/** A developer's chip: each of its inputs has an output of the same pin type
    (N + "In", N + "Out"), and whenever any input receives a value every
    output takes its own input's value and announces it, in the order the
    pairs were added. Six pairs: trigger, logic, normal, polar, spartan and
    doubles. No built-in document uses it. */
class TestChip : public Chip
{
public:
    TestChip();
    void inputChanged (ChipPin& pin) override;

    int getNumPairs() const noexcept { return (int) pairs.size(); }

protected:
    /** Adds the input and then the output of one pair. */
    void addPair (const juce::String& name, ChipPin* input, ChipPin* output, const juce::String& initialText);

private:
    std::vector<std::pair<ChipPin*, ChipPin*>> pairs;
};
}
