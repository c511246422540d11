#include "trace_HaltingTrace.h"

#include <csignal>

namespace trace
{
void HaltingTrace::trace (const TraceRecord& record)
{
    if (record.level >= threshold && debuggerAttached())
        halt();
}

void HaltingTrace::halt()
{
    std::raise (SIGTRAP);
}

int HaltingTrace::parseTracerPid (const juce::String& statusText)
{
    juce::StringArray lines;
    lines.addLines (statusText);
    for (const auto& line : lines)
        if (line.startsWith ("TracerPid:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();
    return 0;
}

bool HaltingTrace::isDebuggerAttached()
{
    return parseTracerPid (juce::File ("/proc/self/status").loadFileAsString()) != 0;
}
}
