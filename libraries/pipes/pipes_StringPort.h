#pragma once

#include <pipes/pipes_ConnectionPort.h>

namespace pipes
{
/** A string; its text form is the string itself. */
class StringPort : public ConnectionPort<juce::String>
{
public:
    using ConnectionPort::ConnectionPort;

    bool toString (juce::String& text) override;
    bool fromString (const juce::String& text, bool notify) override;
};
}
