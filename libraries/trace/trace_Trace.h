#pragma once

// A trace record and the sink that receives records.

#include <juce_core/juce_core.h>

namespace trace
{
/** Levels of records; higher is more severe. */
enum Level
{
    stepLevel = 0,   // the steps of start-up and shut-down
    infoLevel = 1,
    haltLevel = 4
};

struct TraceRecord
{
    /** Milliseconds since 1970 when the record was made. */
    juce::int64 time = 0;
    int level = infoLevel;
    /** Source file base name, a colon and the line ("qv_program:549"). */
    juce::String location;
    juce::String message;
};

/** "file:line" from a source path: the file part is the base name without
    its extension. */
juce::String makeLocation (const char* sourceFile, int line);

class Trace
{
public:
    virtual ~Trace() = default;
    virtual void trace (const TraceRecord& record) = 0;
};
}

/** The location of the line where it is written. */
#define TRACE_LOCATION ::trace::makeLocation (__FILE__, __LINE__)
