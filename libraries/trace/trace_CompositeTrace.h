#pragma once

// A sink that passes each record to a set of sinks (not owned), each at most
// once, in the order of their addresses.

#include <trace/trace_Trace.h>

#include <functional>
#include <set>

namespace trace
{
class CompositeTrace : public Trace
{
public:
    /** False when the sink is null or already in the set. */
    bool add (Trace* sink);
    /** False when the sink is not in the set. */
    bool remove (Trace* sink);
    bool contains (Trace* sink) const;
    int size() const noexcept { return (int) sinks.size(); }

    void trace (const TraceRecord& record) override;

private:
    std::set<Trace*, std::less<Trace*>> sinks;
};
}
