#pragma once

#include <pipes/pipes_ConnectionPort.h>

namespace pipes
{
/** A bool; text "on" or "off"; only exactly "on" reads as true. */
class BoolPort : public ConnectionPort<bool>
{
public:
    using ConnectionPort::ConnectionPort;

    bool toString (juce::String& text) override;
    bool fromString (const juce::String& text, bool notify) override;
};
}
