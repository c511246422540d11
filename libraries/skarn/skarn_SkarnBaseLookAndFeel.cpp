#include <skarn/skarn_SkarnBaseLookAndFeel.h>

namespace skarn
{
SkarnLookAndFeelColourCatalog::SkarnLookAndFeelColourCatalog (const Register& add)
{
    const char* headerNames[] = { "BackgroundColour",    "TextColour",       "TopLineColour",   "GradientStartColour",
                                  "GradientStopColour", "BottomLineColour", "HighlightColour" };
    for (int i = 0; i < 7; ++i)
        add (SkarnBaseLookAndFeel::headerBackgroundColourId + i, "SkarnHeader", headerNames[i]);
    add (treeViewHighlightColourId, "SkarnTreeView", "HighlightColour");
    add (scrollBoxBackgroundColourId, "ScrollBox", "BackgroundColour");
    add (scrollBoxOutlineColourId, "ScrollBox", "OutlineColour");
    add (scrollBoxTextColourId, "ScrollBox", "TextColour");
}

SkarnBaseLookAndFeel::SkarnBaseLookAndFeel()
{
    setColour (headerBackgroundColourId, juce::Colour (0xFF3A3B3D));
    setColour (headerTextColourId, juce::Colour (0xFFE0E0E0));
    setColour (headerTopLineColourId, juce::Colour (0xFF1E1F20));
    setColour (headerGradientStartColourId, juce::Colour (0xFF4A4B4E));
    setColour (headerGradientStopColourId, juce::Colour (0xFF2E2F31));
    setColour (headerBottomLineColourId, juce::Colour (0xFF151617));
    setColour (headerHighlightColourId, juce::Colour (0xFF5A6A80));
}

void SkarnBaseLookAndFeel::drawHeaderBackground (juce::Graphics& g, int, int, bool highlighted)
{
    g.fillAll (findColour (highlighted ? headerHighlightColourId : headerBackgroundColourId));
}

void SkarnBaseLookAndFeel::drawHeaderText (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (headerTextColourId));
    g.setFont (juce::Font ((float) height * 0.5f, juce::Font::bold));
    g.drawText (text, 4, 0, width - 8, height, juce::Justification::centredLeft, true);
}
}
