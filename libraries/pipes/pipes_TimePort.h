#pragma once

#include <pipes/pipes_ConnectionPort.h>

namespace pipes
{
/** A juce::Time; text form the milliseconds since the epoch. */
class TimePort : public ConnectionPort<juce::Time>
{
public:
    using ConnectionPort::ConnectionPort;

    bool toString (juce::String& text) override;
    bool fromString (const juce::String& text, bool notify) override;
};
}
