#include <skarn/skarn_SkarnBaseLookAndFeel.h>

#include <iterator>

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

namespace
{
// The "SkarnHeader" defaults, in the order of the ids from the background on.
constexpr juce::uint32 headerDefaults[] = { 0xFF3A3B3D, 0xFFE0E0E0, 0xFF1E1F20, 0xFF4A4B4E, 0xFF2E2F31, 0xFF151617, 0xFF5A6A80 };
}

SkarnBaseLookAndFeel::SkarnBaseLookAndFeel()
{
    for (int i = 0; i < (int) std::size (headerDefaults); ++i)
        setColour (headerBackgroundColourId + i, juce::Colour (headerDefaults[i]));
}

juce::Colour SkarnBaseLookAndFeel::findHeaderColour (const juce::Component& component, int colourId)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (c->isColourSpecified (colourId))
            return c->findColour (colourId);
    auto& lf = component.getLookAndFeel();
    if (lf.isColourSpecified (colourId))
        return lf.findColour (colourId);
    const int index = colourId - headerBackgroundColourId;
    jassert (index >= 0 && index < (int) std::size (headerDefaults));
    return juce::Colour (index >= 0 && index < (int) std::size (headerDefaults) ? headerDefaults[index] : 0xFF000000);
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
