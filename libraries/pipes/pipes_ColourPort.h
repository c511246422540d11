#pragma once

#include <pipes/pipes_ConnectionPort.h>

#include <juce_graphics/juce_graphics.h>

namespace pipes
{
/** A colour; the framework's colour text (hexadecimal ARGB). */
class ColourPort : public ConnectionPort<juce::Colour>
{
public:
    using ConnectionPort::ConnectionPort;

    bool toString (juce::String& text) override;
    bool fromString (const juce::String& text, bool notify) override;
};
}
