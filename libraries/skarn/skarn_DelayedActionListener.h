#pragma once

// An action listener that delivers only the last of a burst of messages, once
// the delay has passed without a new one.

#include <juce_events/juce_events.h>

namespace skarn
{
class DelayedActionListener : public juce::ActionListener, private juce::Timer
{
public:
    explicit DelayedActionListener (int delayMilliseconds = 100) : delayMs (delayMilliseconds) {}
    ~DelayedActionListener() override { stopTimer(); }

    void actionListenerCallback (const juce::String& message) override
    {
        lastMessage = message;
        startTimer (delayMs);
    }

    /** The last message of the burst. */
    virtual void handleDelayedAction (const juce::String& message) = 0;

    int getDelay() const noexcept { return delayMs; }
    void setDelay (int milliseconds) noexcept { delayMs = milliseconds; }
    bool isActionPending() const { return isTimerRunning(); }

private:
    void timerCallback() override
    {
        stopTimer();
        handleDelayedAction (lastMessage);
    }

    int delayMs;
    juce::String lastMessage;
};
}
