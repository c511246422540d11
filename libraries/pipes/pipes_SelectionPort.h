#pragma once

#include <pipes/pipes_ConnectionPort.h>

namespace pipes
{
/** A sparse set of integers; no text form. */
class SelectionPort : public ConnectionPort<juce::SparseSet<int>>
{
public:
    using ConnectionPort::ConnectionPort;

    bool toString (juce::String&) override { update(); return false; }
    bool fromString (const juce::String&, bool) override { return false; }
};
}
