#pragma once

#include <pipes/pipes_ConnectionPort.h>

#include <juce_graphics/juce_graphics.h>

namespace pipes
{
/** An integer rectangle; the framework's rectangle text "x y width height". */
class RectanglePort : public ConnectionPort<juce::Rectangle<int>>
{
public:
    using ConnectionPort::ConnectionPort;

    bool toString (juce::String& text) override;
    bool fromString (const juce::String& text, bool notify) override;
};
}
