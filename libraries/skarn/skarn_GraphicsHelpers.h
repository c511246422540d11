#pragma once

// Drawing helpers shared by the look-and-feel and the widgets: colour shading,
// clipped marker triangles, text drawn at the largest size that fits, two
// per-pixel image operations, the standard colours and the cable curve
// between two components.

#include <juce_gui_basics/juce_gui_basics.h>

namespace skarn
{
/** Below position 0.5 darkened by (1 - 2 position) x darkAmount, above it
    brightened by (position - 0.5) x 2 x brightAmount; alpha unchanged. */
juce::Colour shadeColour (juce::Colour colour, float darkAmount, float brightAmount, float position);

/** The marker triangle with its apex at (apexX, apexY) and its base on
    x = baseX from baseTop to baseBottom, with the part outside
    [clipLeft, clipRight] cut off. Empty when nothing is left. */
juce::Path makeClippedTriangle (float apexX, float baseX, float baseTop, float apexY, float baseBottom,
                                float clipLeft, float clipRight);

void strokeClippedTriangle (juce::Graphics& g, float apexX, float baseX, float baseTop, float apexY, float baseBottom,
                            float clipLeft, float clipRight, float lineThickness);
void fillClippedTriangle (juce::Graphics& g, float apexX, float baseX, float baseTop, float apexY, float baseBottom,
                          float clipLeft, float clipRight);

/** The text's width with the font's height x scaleA, as it is, and x scaleB,
    each rounded up to a whole pixel. */
void getScaledTextWidths (const juce::String& text, const juce::Font& font, float scaleA, float scaleB,
                          int& widthA, int& width, int& widthB);

/** Draws the text on one line at the largest height from maximumScale down to
    minimumScale times the context's font height (in steps of one pixel) at
    which it fits the area; the framework's fitted text when none fits. */
void drawTextScaledToFit (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text,
                          juce::Justification justification, float minimumScale, float maximumScale);

/** Draws the text on one line at the first height, from maximumFactor down to
    minimumFactor times the context's font height in steps of one pixel, at
    which it is narrower and lower than the area, placed by the
    justification; when none fits, the framework's one-line text shortened
    with an ellipsis. The context's font is restored afterwards. */
void drawTextFitted (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text,
                     juce::Justification justification, float minimumFactor, float maximumFactor);

/** destination = source x (256 - mask alpha) / 256 in all four channels, over
    the area the three images have in common. The destination must be ARGB. */
void cutOutImage (const juce::Image& source, const juce::Image& mask, juce::Image& destination);

/** Premultiplied "over" of overlay onto target, in place, over their common
    area; nothing for a target that is not ARGB. */
void compositeImageOver (juce::Image& target, const juce::Image& overlay);

/** The centre of the component's bounds in its parent's coordinates. */
juce::Point<float> getCentre (const juce::Component& component);

/** The cable between the centres of two components as one cubic curve, in
    the display's coordinates. */
void drawConnectionLines (const juce::Component& a, const juce::Component& b, const juce::Component& display,
                          juce::Path& path);

/** A snapshot of the component's own bounds drawn fitted into the area. */
void drawComponentSnapshot (juce::Component& component, juce::Graphics& g, juce::Rectangle<float> area,
                            juce::RectanglePlacement placement);

/** The first (21, 21, 21), third (198, 206, 217) and fourth (240, 135, 48)
    colours of the standard table. */
const juce::Colour& getStandardColour1();
const juce::Colour& getStandardColour2();
const juce::Colour& getStandardColour3();

/** The eight standard colours. */
const juce::Colour* getStandardColours();

/** The sans-serif face standing in for "Arial": Liberation Sans (metric
    compatible) when installed, else DejaVu Sans. */
const juce::String& getArialTypefaceName();

/** A font of that face. */
juce::Font getArialFont (float height, int styleFlags = juce::Font::plain);
}
