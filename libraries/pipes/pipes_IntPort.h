#pragma once

#include <pipes/pipes_ConnectionPort.h>

namespace pipes
{
/** A 32-bit integer; text form decimal, read from the leading integer of the text. */
class IntPort : public ConnectionPort<int>
{
public:
    using ConnectionPort::ConnectionPort;

    bool toString (juce::String& text) override;
    bool fromString (const juce::String& text, bool notify) override;
};
}
