#include "trace_CompositeTrace.h"

namespace trace
{
bool CompositeTrace::add (Trace* sink)
{
    return sink != nullptr && sink != this && sinks.insert (sink).second;
}

bool CompositeTrace::remove (Trace* sink)
{
    return sinks.erase (sink) > 0;
}

bool CompositeTrace::contains (Trace* sink) const
{
    return sinks.count (sink) > 0;
}

void CompositeTrace::trace (const TraceRecord& record)
{
    for (auto* sink : sinks)
        sink->trace (record);
}
}
