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

SkarnColourCatalog::SkarnColourCatalog()
    : SkarnLookAndFeelColourCatalog ([this] (int id, const char* component, const char* name) {
          entries.push_back ({ id, { component, name } });
      })
{
}

const SkarnColourCatalog& SkarnColourCatalog::getInstance()
{
    static const SkarnColourCatalog catalog;
    return catalog;
}

bool SkarnColourCatalog::find (int colourId, Entry& entry) const
{
    for (const auto& [id, names] : entries)
        if (id == colourId)
        {
            entry = names;
            return true;
        }
    return false;
}

int SkarnColourCatalog::findId (const juce::String& component, const juce::String& name) const
{
    for (const auto& [id, names] : entries)
        if (names.component == component && names.name == name)
            return id;
    return 0;
}

namespace
{
// The library's other defaults: tree highlight, scroll box, activation flash.
const std::pair<int, juce::uint32> libraryDefaults[] = {
    { SkarnLookAndFeelColourCatalog::treeViewHighlightColourId, 0xFF555555 },
    { SkarnLookAndFeelColourCatalog::scrollBoxBackgroundColourId, 0xFFFFFFFF },
    { SkarnLookAndFeelColourCatalog::scrollBoxOutlineColourId, 0xB2808080 },
    { SkarnLookAndFeelColourCatalog::scrollBoxTextColourId, 0xFF000000 },
    { SkarnLookAndFeelColourCatalog::flashBackgroundColourId, 0x33FFFFFF },
    { SkarnLookAndFeelColourCatalog::flashOutlineColourId, 0xFFFFFFFF },
    { SkarnLookAndFeelColourCatalog::flashTextColourId, 0xFFFFFFFF },
};

// The "SkarnHeader" defaults, in the order of the ids from the background on.
constexpr juce::uint32 headerDefaults[] = { 0xFF3A3B3D, 0xFFE0E0E0, 0xFF1E1F20, 0xFF4A4B4E, 0xFF2E2F31, 0xFF151617, 0xFF5A6A80 };
}

SkarnBaseLookAndFeel::SkarnBaseLookAndFeel()
{
    for (int i = 0; i < (int) std::size (headerDefaults); ++i)
        setColour (headerBackgroundColourId + i, juce::Colour (headerDefaults[i]));
    for (const auto& [id, argb] : libraryDefaults)
        setColour (id, juce::Colour (argb));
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

namespace skarn
{
void SkarnBaseLookAndFeel::drawDropIndication (juce::Graphics& g, const juce::Rectangle<int>& area, int dropMode)
{
    g.setColour (findColour (SkarnLookAndFeelColourCatalog::treeViewHighlightColourId));
    if (dropMode == dropOnto)
        g.drawRect (area.getX() - 1, area.getY() - 1, area.getWidth() + 1, area.getHeight() + 2, 2);
    else if (dropMode == dropBefore || dropMode == dropAfter)
        g.drawLine ((float) area.getX(), (float) area.getY(), (float) area.getRight(), (float) area.getY(), 2.0f);
}

void SkarnBaseLookAndFeel::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                                     bool isOpen, bool)
{
    const auto cell = area.toNearestInt();
    const int d = juce::jmin (cell.getWidth(), cell.getHeight(), 16);
    const int side = (2 * d / 3) | 1;
    const int x = cell.getX() + (((cell.getWidth() - side) >> 1) | 1);
    const int y = cell.getY() + (((cell.getHeight() - side) >> 1) | 1);
    g.setColour (juce::Colour (0xE5FFFFFF));
    g.fillRect (x, y, side, side);
    g.setColour (juce::Colour (0x80000000));
    g.drawRect (x, y, side, side, 1);
    const int bar = ((side / 2) | 1) + 1;
    const int offset = (side - bar) / 2;
    g.fillRect (x + offset, y + side / 2, bar, 1);
    if (! isOpen)
        g.fillRect (x + side / 2, y + offset, 1, bar);
}
}
