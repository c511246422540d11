#pragma once

#include <pipes/pipes_Input.h>

#include <juce_events/juce_events.h>

namespace pipes
{
/** The delay of a debounced input counts from the last change of its source. */
struct DelayFromLast
{
};

/** A debounced input: a change of the source (re)starts a timer; when it
    fires, the input triggers. */
template <class InputKind, class Policy = DelayFromLast>
class Delayed : public InputKind, private juce::Timer
{
public:
    explicit Delayed (int delayMilliseconds) : delayMs (delayMilliseconds) {}

    Delayed (Filter& filter, int delayMilliseconds) : InputKind (filter), delayMs (delayMilliseconds) {}

    ~Delayed() override { stopTimer(); }

    void portChanged (ConnectionPortBase* changed) override
    {
        changed->update();
        lastChange = juce::Time::getMillisecondCounter();
        startTimer (delayMs);
    }

    int getDelay() const noexcept { return delayMs; }

private:
    void timerCallback() override
    {
        // A restarted framework timer may fire early by the time its thread
        // had already been waiting; wait for the rest of the delay.
        const auto elapsed = (int) (juce::Time::getMillisecondCounter() - lastChange);
        if (elapsed < delayMs)
        {
            startTimer (juce::jmax (1, delayMs - elapsed));
            return;
        }

        stopTimer();
        if (! this->dirty)
            this->trigger();
    }

    int delayMs;
    juce::uint32 lastChange = 0;
};
}
