#include <lube/types/lube_Style.h>
#include <lube/types/lube_Value.h>

namespace lube
{
Style::Style() : font (14.0f), textColour (juce::Colours::black), justification (juce::Justification::centredLeft) {}

juce::LookAndFeel& Style::getLookAndFeel() const
{
    if (auto* lf = lookAndFeel.get())
        return *lf;
    return juce::LookAndFeel::getDefaultLookAndFeel();
}

void Style::drawText (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& text) const
{
    g.setFont (font);
    g.setColour (textColour);
    g.drawText (text, area, justification, true);
}

const Style& Style::getDefault()
{
    static const Style style;
    return style;
}

void drawValue (const Value& value, juce::Graphics& g, const juce::Rectangle<int>& area, const Style& style)
{
    if (value.isPresentable())
        value.paint (g, area, style);
    else if (value.isPrettyPrintable())
        style.drawText (g, area, value.getPresentationText());
    else if (value.isSerializable())
        style.drawText (g, area, value.serialize());
}
}
