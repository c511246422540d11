#pragma once

// Two small drawing utilities of the application's widgets: the colours of
// the amber and red status marks, and a scoped save and restore of a
// graphics context's drawing state.

#include <juce_graphics/juce_graphics.h>

namespace druvo
{
/** Type 1: amber (240, 200, 48); type 2: red (240, 70, 48); any other type:
    transparent black, so that nothing is drawn. */
juce::Colour statusColour (juce::uint8 statusType) noexcept;

/** Saves the context's state (colour, font, origin, clipping, transform) on
    construction and restores it on destruction. */
class ScopedGraphicsState
{
public:
    explicit ScopedGraphicsState (juce::Graphics& g) : graphics (g) { graphics.saveState(); }
    ~ScopedGraphicsState() { graphics.restoreState(); }

private:
    juce::Graphics& graphics;

    JUCE_DECLARE_NON_COPYABLE (ScopedGraphicsState)
    JUCE_PREVENT_HEAP_ALLOCATION
};
}
