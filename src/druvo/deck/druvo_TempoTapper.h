#pragma once

// Turns taps in time with the music into a tempo. Four taps give a first
// estimate; further taps refine it; when the taps stop for the forget period
// the estimate waits up to five seconds for confirm() and is then delivered
// or discarded, and the tapper rests again. An estimate outside the accepted
// range shows an error for a second.

#include <juce_events/juce_events.h>

#include <algorithm>
#include <vector>

namespace druvo
{
class TempoTapper;

class TempoTapperListener
{
public:
    virtual ~TempoTapperListener() = default;

    virtual void tapWhileStarting (TempoTapper*) {}
    virtual void tapperReset (TempoTapper*) {}
    /** The validated tempo. */
    virtual void tempoTapped (double bpm) = 0;
    virtual void tempoEstimated (TempoTapper*, double /*bpm*/) {}
    virtual void tapperBeat (TempoTapper*) {}
    virtual void tapperError (TempoTapper*) {}
    virtual void tapperValidating (TempoTapper*) {}
    virtual void tapperValidated (TempoTapper*) {}
    virtual void tapperDiscarded (TempoTapper*) {}
};

class TempoTapper
{
public:
    enum StateNumber { resting = 0, starting, tapping, error, validating, validated, discarded };

    TempoTapper();
    ~TempoTapper();

    void addListener (TempoTapperListener* listener);
    void removeListener (TempoTapperListener* listener);

    /** The accepted tempo range (1 to 999 BPM at first); a change of 1 BPM or
        more at either end sends the tapper back to rest. */
    void setRange (double low, double high);
    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return minimum + width; }

    void tap();
    /** Accepts the estimate while validating; nothing in other states. */
    void confirm();
    /** Refuses the estimate while validating; in other states goes back to rest. */
    void discard();
    int getState() const noexcept { return state; }
    double getLastTempo() const noexcept { return lastTempo; }
    /** The running estimate: 60000 × (taps − 1) / (last − first), 0 below two taps. */
    double getEstimate() const noexcept;
    /** Four beats at the fastest accepted tempo plus a second. */
    int getForgetPeriod() const noexcept;

    /** Tells the listeners that the tempo was found. */
    void reportTempo (double bpm);

    /** Runs the pending time-out now (tests). */
    void expireForTesting() { timeout(); }

private:
    struct CallbackTimer : juce::Timer
    {
        CallbackTimer (TempoTapper& t, bool beat) : owner (t), isBeat (beat) {}
        void timerCallback() override;
        TempoTapper& owner;
        bool isBeat;
    };

    template <typename Call>
    void notify (Call&& call)
    {
        auto copy = listeners;
        for (auto* l : copy)
            if (std::find (listeners.begin(), listeners.end(), l) != listeners.end())
                call (*l);
    }

    void go (int newState);
    void enter();
    void exit();
    void timeout();
    void record();
    bool inRange (double tempo) const noexcept { return minimum <= tempo && tempo <= minimum + width; }
    void clearTaps();
    void estimateStep();

    std::vector<TempoTapperListener*> listeners;
    bool confirmation = false;
    double lastTempo = 0.0;
    int count = 0;
    double firstTime = 0.0, lastTime = 0.0;
    int state = resting;
    double minimum = 1.0;
    double width = 998.0;
    CallbackTimer forgetTimer { *this, false };
    CallbackTimer beatTimer { *this, true };
};
} // namespace druvo
