#pragma once

// Turns taps into a tempo. This is the tapper's outside: its listeners and the
// tempo range it accepts. The counting of taps comes later; until then the
// owner (or a test) reports a found tempo with reportTempo.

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
    void addListener (TempoTapperListener* listener);
    void removeListener (TempoTapperListener* listener);

    /** The accepted tempo range (1 to 999 BPM at first). */
    void setRange (double low, double high) noexcept;
    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return minimum + width; }

    /** Tells the listeners that the tempo was found. */
    void reportTempo (double bpm);

private:
    std::vector<TempoTapperListener*> listeners;
    double minimum = 1.0;
    double width = 998.0;
};
} // namespace druvo
