#pragma once

#include <pipes/pipes_ConnectionPort.h>

#include <utility>

namespace pipes
{
/** A pair of 32-bit integers; text form "first, second". */
class IntPairPort : public ConnectionPort<std::pair<int, int>>
{
public:
    using ConnectionPort::ConnectionPort;

    bool toString (juce::String& text) override;

    /** Splits at the first ", "; fails unless both parts are non-empty. */
    bool fromString (const juce::String& text, bool notify) override;
};
}
