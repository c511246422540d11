#pragma once

// A sink that stops in the debugger on a record of its threshold or above.
// It is a debugging aid: without an attached debugger it does nothing, so a
// user's run is never stopped.

#include <trace/trace_Trace.h>

namespace trace
{
class HaltingTrace : public Trace
{
public:
    explicit HaltingTrace (int thresholdToUse) noexcept : threshold (thresholdToUse) {}

    int getThreshold() const noexcept { return threshold; }

    void trace (const TraceRecord& record) override;

    /** True when a debugger (a tracer) is attached to this process. */
    static bool isDebuggerAttached();

    /** The tracer's process id from the text of /proc/<pid>/status, 0 when
        there is none or the line is missing. */
    static int parseTracerPid (const juce::String& statusText);

protected:
    virtual bool debuggerAttached() const { return isDebuggerAttached(); }
    /** Stops in the debugger (SIGTRAP). */
    virtual void halt();

private:
    const int threshold;
};
}
