#include "trace_Traces.h"

namespace trace
{
juce::String makeLocation (const char* sourceFile, int line)
{
    const auto path = juce::String (sourceFile != nullptr ? sourceFile : "").replaceCharacter ('\\', '/');
    const auto base = path.fromLastOccurrenceOf ("/", false, false);
    const auto name = base.containsChar ('.') ? base.upToLastOccurrenceOf (".", false, false) : base;
    return name + ":" + juce::String (line);
}

namespace
{
// Made before main (or on an earlier first use by another static object) and
// destroyed at exit.
[[maybe_unused]] Traces& processTraces = Traces::getInstance();
}

Traces::Traces()
{
    add (&halting);
}

Traces& Traces::getInstance()
{
    static Traces instance;
    return instance;
}

bool Traces::addSink (Trace* sink)
{
    const juce::ScopedLock sl (changeLock);
    return add (sink);
}

bool Traces::removeSink (Trace* sink)
{
    const juce::ScopedLock sl (changeLock);
    return remove (sink);
}

void info (const juce::String& location, const juce::String& message)
{
    TraceRecord record;
    record.time = juce::Time::currentTimeMillis();
    record.level = infoLevel;
    record.location = location;
    record.message = message;
    Traces::getInstance().trace (record);
}

void step (const char* phase, int number, const char* what)
{
    TraceRecord record;
    record.time = juce::Time::currentTimeMillis();
    record.level = stepLevel;
    record.location = "qv_program";
    record.message = juce::String (phase) + " " + juce::String (number) + ": " + what;
    Traces::getInstance().trace (record);
}
}
