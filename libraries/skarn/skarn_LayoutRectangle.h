#pragma once

// A rectangle relative to a parent's size, written as four tokens (x, y,
// width and height): "10r 50%c 40 20M" is 40 wide with its right edge 10 px
// from the parent's left, 20 px less high than the parent and centred at
// half its height. Positioning boxes keep such rectangles and apply them
// whenever the parent is resized. Message thread for applyTo; the rest is a
// plain value.
//
// Position tokens: "r" places the child's trailing edge (right or bottom),
// "c" its centre, else its leading edge; "R" measures from the parent's
// trailing edge, "C" from its centre, "%" makes the number a percentage of
// the parent's extent, else it is pixels from the parent's leading edge. The
// letters may stand anywhere in the token (r10, 10r, 1r0). Size tokens: "%"
// a percentage of the parent's extent, "M" (after the digits: 20M) the
// parent's extent minus the number, else pixels. Text that does not start
// with a number reads 0.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace skarn
{
class LayoutRectangle
{
public:
    /** Position flags, one byte per axis: one anchor bit and one origin bit. */
    enum PositionFlags : uint8_t
    {
        anchorLeading = 1, anchorTrailing = 2, anchorCentre = 4,
        fromLeading = 8, fromTrailing = 16, fromCentre = 32, fromPercent = 64
    };
    /** Size modes. */
    enum SizeMode : uint8_t { absolute = 1, parentMinus = 2, percent = 4 };

    /** Empty, at the parent's origin. */
    LayoutRectangle() = default;

    /** Fills the rectangle from its four-token text (never fails) and returns it. */
    LayoutRectangle& parse (const juce::String& text);

    /** The rectangle within a parent given as origin and extent; the parent's
        values are first cut toward zero to whole numbers. */
    juce::Rectangle<int> computeBounds (juce::Rectangle<double> parent) const;

    /** Sets the component's bounds for its parent's size (origin 0, 0), or
        for the monitor area that holds it when it has no parent. */
    void applyTo (juce::Component& component) const;

    double x = 0, y = 0, width = 0, height = 0;
    uint8_t xFlags = anchorLeading | fromLeading;
    uint8_t yFlags = anchorLeading | fromLeading;
    uint8_t widthMode = absolute;
    uint8_t heightMode = absolute;
};
}
