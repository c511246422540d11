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

    /** The style's look-and-feel, or the framework's default one. */
    juce::LookAndFeel& getLookAndFeel() const;
    void setLookAndFeel (juce::LookAndFeel* lf) noexcept { lookAndFeel = lf; }

    /** Draws the text with the style's font, colour and justification,
        ending it with an ellipsis when it does not fit. */
    void drawText (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& text) const;

    /** The process-wide default style. */
    static const Style& getDefault();

private:
    juce::Font font;
    juce::Colour textColour;
    juce::Justification justification;
    bool highlighted = false;
    juce::WeakReference<juce::LookAndFeel> lookAndFeel;
};

/** Draws a value into a cell: presentable types paint themselves, others
    show their display text, else their text form. */
void drawValue (const Value& value, juce::Graphics& g, const juce::Rectangle<int>& area, const Style& style);
}
