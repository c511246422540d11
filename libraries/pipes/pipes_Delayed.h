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
        lastChange = clock();
        startTimer (delayMs);
    }

    int getDelay() const noexcept { return delayMs; }

    /** The millisecond clock the delay is measured with; tests give their own
        and call timerCallback themselves. */
    using Clock = juce::uint32 (*)();
    void setClock (Clock newClock) noexcept { clock = newClock; }

    /** Whether a change is waiting for its delay to pass. */
    bool isWaiting() const noexcept { return isTimerRunning(); }

protected:
    void timerCallback() override
    {
        // A restarted framework timer may fire early by the time its thread
        // had already been waiting; wait for the rest of the delay.
        const auto elapsed = (int) (clock() - lastChange);
        if (elapsed < delayMs)
        {
            startTimer (juce::jmax (1, delayMs - elapsed));
            return;
        }

        stopTimer();
        if (! this->dirty)
            this->trigger();
    }

private:
    int delayMs;
    juce::uint32 lastChange = 0;
    Clock clock = &juce::Time::getMillisecondCounter;
};
}
