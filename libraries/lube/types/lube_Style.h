#pragma once

// How a value is drawn in a cell or an editor: font, colours, justification,
// whether the cell is highlighted, and the look-and-feel that supplies
// pictures and colours.

#include <juce_gui_basics/juce_gui_basics.h>

namespace lube
{
class ColumnWidths;
class Value;

class Style
{
public:
    Style();

    const juce::Font& getFont() const noexcept { return font; }
    void setFont (const juce::Font& f) { font = f; }
    juce::Colour getTextColour() const noexcept { return textColour; }
    void setTextColour (juce::Colour c) noexcept { textColour = c; }
    juce::Justification getJustification() const noexcept { return justification; }
    void setJustification (juce::Justification j) noexcept { justification = j; }
    bool isHighlighted() const noexcept { return highlighted; }
    void setHighlighted (bool h) noexcept { highlighted = h; }
    /** The font height factors of a column's smallest and largest widths. */
    float getSmallFactor() const noexcept { return smallFactor; }
    void setSmallFactor (float f) noexcept { smallFactor = f; }
    float getLargeFactor() const noexcept { return largeFactor; }
    void setLargeFactor (float f) noexcept { largeFactor = f; }

    /** The style's look-and-feel, or the framework's default one. */
    juce::LookAndFeel& getLookAndFeel() const;
    void setLookAndFeel (juce::LookAndFeel* lf) noexcept { lookAndFeel = lf; }

    /** Draws the text with the style's font, colour and justification,
        ending it with an ellipsis when it does not fit. */
    void drawText (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& text) const;

    /** The text's width in the font (rounded up) as the preferred width,
        in the font scaled by the small and large factors as the minimum and
        maximum; a text of width 0 leaves the widths as they are. */
    void getTextWidths (const juce::String& text, ColumnWidths& widths) const;

    /** Every field alike (the font by the framework's comparison). */
    bool operator== (const Style& other) const;
    bool operator!= (const Style& other) const { return ! operator== (other); }

    /** The process-wide default style: the one installed at start-up, else
        a built-in one. */
    static const Style& getDefault();
    /** Installs the default style (not owned; null goes back to the built-in one). */
    static void setDefault (const Style* style) noexcept;

private:
    juce::Font font;
    float smallFactor = 0.666f;
    float largeFactor = 1.333f;
    juce::Colour textColour;
    juce::Justification justification;
    bool highlighted = false;
    juce::WeakReference<juce::LookAndFeel> lookAndFeel;
};

/** Draws a value into a cell: presentable types paint themselves, others
    show their display text, else their text form. */
void drawValue (const Value& value, juce::Graphics& g, const juce::Rectangle<int>& area, const Style& style);

/** The column widths a value proposes: presentable types fill them, others
    measure their display text, else their text form, in the style; a void
    value, or one with neither, leaves them unchanged. */
void measureValue (const Value& value, ColumnWidths& widths, const Style& style);
}
