#pragma once

// The process-wide trace registry: every record sent with trace::info goes
// to the sinks it holds. It holds a halting sink of threshold 4 from
// construction. Sending is not locked: the set of sinks must not change while
// records are sent (the program changes it only at start-up).

#include <trace/trace_CompositeTrace.h>
#include <trace/trace_HaltingTrace.h>

namespace trace
{
class Traces : public CompositeTrace
{
public:
    Traces();

    /** The registry of the process; exists from before the program starts
        until exit. */
    static Traces& getInstance();

    HaltingTrace& getHaltingTrace() noexcept { return halting; }

    /** Adds or removes a sink under the registry's lock. */
    bool addSink (Trace* sink);
    bool removeSink (Trace* sink);

private:
    HaltingTrace halting { haltLevel };
    juce::CriticalSection changeLock;
};

/** Sends a level-1 record to the registry. */
void info (const juce::String& location, const juce::String& message);

/** Sends the step record "<phase> <number>: <what>" from "qv_program" at
    the step level, so that a sink can follow the program's start-up and
    shut-down. */
void step (const char* phase, int number, const char* what);
}
