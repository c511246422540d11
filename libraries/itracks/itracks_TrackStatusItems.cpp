#include <itracks/itracks_TrackStatusItems.h>

#include <lube/types/lube_Style.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace itracks
{
void PlayingTrackStatusItem::paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const
{
    const float h = (float) area.getHeight();
    const float cx = (float) area.getX() + 0.5f * (float) area.getWidth();
    const float cy = (float) area.getY() + 0.5f * h;
    juce::Path triangle;
    triangle.addTriangle (cx - 0.35f * h, cy - 0.325f * h, cx + 0.35f * h, cy, cx - 0.35f * h, cy + 0.325f * h);
    const int colourId = style.isHighlighted() ? juce::TextEditor::highlightedTextColourId : juce::TextEditor::textColourId;
    g.setColour (style.getLookAndFeel().findColour (colourId));
    g.fillPath (triangle);
}
}
