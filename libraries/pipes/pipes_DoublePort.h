#pragma once

#include <pipes/pipes_ConnectionPort.h>

namespace pipes
{
/** A double; the framework's default decimal text, read as a float and widened. */
class DoublePort : public ConnectionPort<double>
{
public:
    using ConnectionPort::ConnectionPort;

    bool toString (juce::String& text) override;
    bool fromString (const juce::String& text, bool notify) override;
};
}
