#pragma once

#include <pipes/pipes_ConnectionPort.h>

namespace pipes
{
/** A float; the framework's default decimal text. */
class FloatPort : public ConnectionPort<float>
{
public:
    using ConnectionPort::ConnectionPort;

    bool toString (juce::String& text) override;
    bool fromString (const juce::String& text, bool notify) override;
};
}
