#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace midi::circuits
{
// A circuit document written from its chips and wires. Objects are numbered
// from 1 in the order given, then the connections in theirs: a pin feeding
// several inputs fires them in that order.
struct CircuitChip
{
    const char* name;
    const char* className;
    std::vector<std::pair<const char*, const char*>> ports;
};

struct CircuitWire
{
    const char* source;
    const char* sourcePin;
    const char* destination;
    const char* destinationPin;
};

juce::String circuitDocument (const std::vector<CircuitChip>& chips, const std::vector<CircuitWire>& wires);

// The chips and wires most circuits share.
extern const CircuitChip eventChip, dispatchChip, commandChip;
extern const CircuitWire eventToDispatch, actionToCommand;
}
