#include "mapped_ValueChips.h"

#include <climits>
#include <cmath>

namespace mapping
{
int roundToInt32 (double v) noexcept
{
    if (std::isnan (v))
        return 0;
    v = juce::jlimit ((double) INT_MIN, (double) INT_MAX, v);
    return (int) std::nearbyint (v);
}

namespace
{
double linearMap (double x, double a, double b, int p, int q)
{
    if (a == b)
        return p;
    return (x - a) * (double) ((juce::int64) q - p) / (b - a) + p;
}

bool containsWithTolerance (double a, double b, double x)
{
    const double lo = juce::jmin (a, b), hi = juce::jmax (a, b);
    return (lo < x && x < hi) || std::abs (x - lo) <= 0.00001 || std::abs (x - hi) <= 0.00001;
}

bool containsInclusive (double a, double b, double x)
{
    const double lo = juce::jmin (a, b), hi = juce::jmax (a, b);
    return lo <= x && x <= hi;
}
}

void IntegerAbs::inputChanged (ChipPin&)
{
    const auto x = input->getValue();
    output->setValue (x == INT_MIN ? INT_MAX : std::abs (x));
}

void IntegerDifferenciation::inputChanged (ChipPin&)
{
    const auto x = input->getValue();
    const auto d = (std::int32_t) ((std::uint32_t) x - (std::uint32_t) previous);
    output->setValue (d);
    previous = x;
}

void IntegerFactor::inputChanged (ChipPin&)
{
    const auto product = (std::uint32_t) input->getValue() * (std::uint32_t) factor->getValue();
    output->setValue ((std::int32_t) product);
}

void IntegerNormalFactor::inputChanged (ChipPin&)
{
    output->setValue ((float) juce::jlimit (0.0, 1.0, input->getValue() * factor->getValue()));
}

void IntegerAccumulatorGate::inputChanged (ChipPin& pin)
{
    if (&pin != incoming)
        return;
    total += incoming->getValue();
    if (std::llabs (total) < (juce::int64) gateValue->getValue())
        return;
    const auto flush = flushValue->getValue();
    const bool positive = total > 0;
    total = 0;
    outgoing->setValue (positive ? flush : (std::int32_t) (0u - (std::uint32_t) flush));
}

void NormalMapToPolar::inputChanged (ChipPin& pin)
{
    if (&pin != input)
        return;
    const double x = input->getValue();
    const double a1 = negativeNormalRange->getFirst(), a2 = negativeNormalRange->getSecond();
    const double b1 = positiveNormalRange->getFirst(), b2 = positiveNormalRange->getSecond();
    double y = 0.0;
    if (a1 <= x && x <= a2)
        y = a1 == a2 ? 0.0 : (x - a1) / (a2 - a1) - 1.0;
    else if (b1 <= x && x <= b2 && b1 != b2)
        y = (x - b1) / (b2 - b1);
    output->setValue (juce::jlimit (-1.0, 1.0, y));
}

void NormalMapToSelector::inputChanged (ChipPin& pin)
{
    if (&pin != input)
        return;
    output->setValue (roundToInt32 (linearMap (input->getValue(), normalRange->getFirst(), normalRange->getSecond(),
                                               selectorRange->getFirst(), selectorRange->getSecond())));
}

void NormalMapToInteger::inputChanged (ChipPin& pin)
{
    if (&pin != input)
        return;
    const double x = input->getValue();
    int v = 0;
    if (containsWithTolerance (forwardNormalRange->getFirst(), forwardNormalRange->getSecond(), x))
        v = roundToInt32 (linearMap (x, forwardNormalRange->getFirst(), forwardNormalRange->getSecond(),
                                     forwardIntegerRange->getFirst(), forwardIntegerRange->getSecond()));
    else if (containsWithTolerance (backwardNormalRange->getFirst(), backwardNormalRange->getSecond(), x))
        v = roundToInt32 (linearMap (x, backwardNormalRange->getFirst(), backwardNormalRange->getSecond(),
                                     backwardIntegerRange->getFirst(), backwardIntegerRange->getSecond()));
    output->setValue (v);
}

NormalMapToIncDecSelector::NormalMapToIncDecSelector()
    : input (new NormalPin), incOutput (new IntPin), decOutput (new IntPin),
      backwardSelectorRange (new Int2Pin), backwardNormalRange (new Double2Pin),
      forwardSelectorRange (new Int2Pin), forwardNormalRange (new Double2Pin)
{
    addPin ("input", input, "0");
    addOutputPin ("incOutput", incOutput);
    addOutputPin ("decOutput", decOutput);
    addPin ("backwardSelectorRange", backwardSelectorRange, "-64 -1");
    addPin ("backwardNormalRange", backwardNormalRange, "0.5 1");
    addPin ("forwardSelectorRange", forwardSelectorRange, "0 63");
    addPin ("forwardNormalRange", forwardNormalRange, "0 0.5");
}

void NormalMapToIncDecSelector::inputChanged (ChipPin& pin)
{
    if (&pin != input)
        return;
    const double x = input->getValue();
    bool found = true;
    int v = 0;
    if (containsInclusive (forwardNormalRange->getFirst(), forwardNormalRange->getSecond(), x))
        v = roundToInt32 (linearMap (x, forwardNormalRange->getFirst(), forwardNormalRange->getSecond(),
                                     forwardSelectorRange->getFirst(), forwardSelectorRange->getSecond()));
    else if (containsInclusive (backwardNormalRange->getFirst(), backwardNormalRange->getSecond(), x))
        v = roundToInt32 (linearMap (x, backwardNormalRange->getFirst(), backwardNormalRange->getSecond(),
                                     backwardSelectorRange->getFirst(), backwardSelectorRange->getSecond()));
    else
        found = false;

    if (! found)
        incOutput->setValue (0);
    else if (v >= 0)
        incOutput->setValue (v);
    else
        decOutput->setValue (v == INT_MIN ? INT_MAX : -v);
}

//==============================================================================
Metronom::Metronom()
    : repeatTime (new DoublePin), repeatAcceleration (new DoublePin), startTime (new DoublePin),
      start (new TriggerPin), stop (new TriggerPin), trigger (new TriggerPin),
      currentRepeatTime (new DoublePin), repeatTimeOut (new DoublePin)
{
    addPin ("Repeat Time", repeatTime, "0");
    addPin ("Repeat Acceleration", repeatAcceleration, "1");
    addPin ("Start Time", startTime, "0");
    addPin ("Start", start, "");
    addPin ("Stop", stop, "");
    addOutputPin ("Trigger", trigger);
    addOutputPin ("Current Repeat Time", currentRepeatTime);
    addOutputPin ("Repeat Time Out", repeatTimeOut);
}

Metronom::~Metronom() { stopTimer(); }

void Metronom::inputChanged (ChipPin& pin)
{
    if (&pin == start)
    {
        if (repeatTime->getValue() == 0.0)
            return;
        const double first = startTime->getValue() != 0.0 ? startTime->getValue() : repeatTime->getValue();
        phase = 1;
        schedule ((double) roundToInt32 (first));
    }
    else if (&pin == stop)
    {
        phase = 0;
        stopTimer();
    }
    else if (&pin == repeatTime)
        repeatTimeOut->setValue (repeatTime->getValue());
}

void Metronom::schedule (double n)
{
    if (n <= 0)
    {
        phase = 0;
        stopTimer();
        return;
    }
    currentRepeatTime->setValue (n);
    lastTick = juce::Time::getMillisecondCounterHiRes();
    stopTimer();
    startTimer (roundToInt32 (n));
}

void Metronom::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    const double elapsed = now - lastTick;
    const double period = currentRepeatTime->getValue();
    if (period > elapsed && period - elapsed > 1.0)
    {
        stopTimer();
        startTimer ((int) (period - elapsed)); // an early callback
        return;
    }
    lastTick = now;
    tick();
}

void Metronom::tick()
{
    const core::Ref<Chip> keepAlive (this);
    trigger->trigger();
    if (! isTimerRunning())
        return; // stopped while the graph ran

    double next = 0.0;
    if (phase == 1)
    {
        phase = 2;
        next = repeatTime->getValue();
    }
    else if (phase == 2)
        next = juce::jmax (1.0, currentRepeatTime->getValue() / (repeatAcceleration->getValue() + 1.0));
    else
        return;
    schedule ((double) roundToInt32 (next));
}

Countdown::Countdown() : start (new TriggerPin), timeOut (new IntPin), trigger (new TriggerPin)
{
    addPin ("Start", start, "");
    addPin ("TimeOut", timeOut, "2000");
    addOutputPin ("Trigger", trigger);
}

Countdown::~Countdown() { stopTimer(); }

void Countdown::inputChanged (ChipPin& pin)
{
    if (&pin == start && timeOut->getValue() != 0)
    {
        // Stopped first: the framework's timer may keep a running countdown
        // when it is started again with the same period.
        stopTimer();
        startedAt = juce::Time::getMillisecondCounterHiRes();
        startTimer (timeOut->getValue());
    }
}

void Countdown::timerCallback()
{
    // The framework's timers may call back early after a restart: wait for
    // the rest of the time.
    const double remaining = timeOut->getValue() - (juce::Time::getMillisecondCounterHiRes() - startedAt);
    if (remaining > 1.0)
    {
        stopTimer();
        startTimer ((int) remaining);
        return;
    }
    stopTimer();
    const core::Ref<Chip> keepAlive (this);
    trigger->trigger();
}

//==============================================================================
const juce::StringArray& SpartanPin::getTestChoices()
{
    static const juce::StringArray choices { "Right on", "Right off", "Left on", "Left off", "Up on", "Up off", "Down on", "Down off" };
    return choices;
}

SpartanPin::SpartanPin()
{
    for (const auto& choice : getTestChoices())
        addChoice (choice);
}

TestChip::TestChip()
{
    addPair ("trigger", new TriggerPin, new TriggerPin, {});
    addPair ("logic", new LogicPin, new LogicPin, "off");
    addPair ("normal", new NormalPin, new NormalPin, "0");
    addPair ("polar", new PolarPin, new PolarPin, "0");
    addPair ("spartan", new SpartanPin, new SpartanPin, "Right on");
    addPair ("doubles", new DoubleArrayPin, new DoubleArrayPin, "[.25, 0, .55, .30]");
}

void TestChip::addPair (const juce::String& name, ChipPin* input, ChipPin* output, const juce::String& initialText)
{
    addPin (name + "In", input, initialText);
    addOutputPin (name + "Out", output);
    pairs.emplace_back (input, output);
}

void TestChip::inputChanged (ChipPin&)
{
    const core::Ref<Chip> keepAlive (this);
    for (auto& [input, output] : pairs)
    {
        // Some pins copy without announcing (a number list) and some not at
        // all when the value is not theirs: each output announces once, copied or not.
        const bool wasNotifying = output->isNotifying();
        output->setNotifying (false);
        output->copyValueFrom (*input);
        output->setNotifying (wasNotifying);
        output->notifyValueChanged();
    }
}
}
