#include <gorvi/gorvi_CollectionRepositoryLookAndFeel.h>

#include <gorvi/gorvi_BrowserMedia.h>

namespace gorvi
{
namespace
{
struct SchemeColour
{
    int id;
    juce::uint32 argb;
};

constexpr juce::uint32 schemeGrey = CollectionRepositoryLookAndFeel::textGrey;

// The dark scheme, in the order it is set. The framework's ids by their
// numbers (ComboBox 0x1000Axx ... ListBox 0x1002800), then the browser's.
constexpr SchemeColour collectionScheme[] = {
    { 0x1000D00, 0xFF555555 }, { 0x1000C00, 0xFF151515 }, { 0x1000B00, 0xFF151515 }, { 0x1000A00, schemeGrey }, // combo box
    { 0x1000100, 0xFF555555 }, { 0x1000101, 0xFFD3D3D3 }, { 0x1000103, 0xFFFFFFFF }, { 0x1000102, 0xFFFFFFFF }, // text button
    { 0x1000700, 0xEBA3ABB8 }, { 0x1000600, 0xFF32363B }, { 0x1000800, 0xFF151619 }, { 0x1000900, 0xFFD2DCEB },
    { 0x1000601, 0xFF32363B }, // popup menu
    { 0x1000200, schemeGrey }, { 0x1000201, 0xFF000000 }, { 0x1000203, 0xFF000000 }, { 0x1000204, 0xFF000000 },
    { 0x1000202, 0xFFFFA500 }, { 0x1000206, 0xFFFFA500 }, { 0x1000205, 0x00000000 }, { 0x1000207, 0x00000000 }, // text editor
    { 0x1000281, schemeGrey }, // label text
    { 0x1002800, 0xFF151515 }, // list box
    { 0x1000541, schemeGrey }, // file chooser list text (the framework's is black, on the dark list box)
    { 0x1000500, 0xFF151515 }, { 0x1000501, 0xFF202020 }, // tree view
    { 0x1001800, 0xFF151515 }, { 0x1001810, schemeGrey }, { 0x1001820, 0xFFC6CED9 }, // alert window
    { 0x1001A00, 0xFFFFA500 }, { 0x1001900, 0xFFD3D3D3 }, // progress bar
    { 0x1001B00, 0xFF151515 }, { 0x1001C00, 0xFFC6CED9 }, { 0x1001C10, 0xFFC6CED9 }, // tooltip
    { 0x20100100, 0xFF1F2022 }, { 0x20100106, 0x22FFFFFF }, { 0x20100101, 0xFFC6CED9 }, { 0x20100102, 0xFF151515 },
    { 0x20100103, 0xFF1C1F24 }, { 0x20100104, 0xFF151616 }, { 0x20100105, 0xFF222222 }, // "SkarnHeader"
    { 0x20100300, 0x00000000 }, // "ScrollBox" background
    { 0x20100200, 0xFF696969 }, // "SkarnTreeView" highlight
    { 0x20200101, schemeGrey }, { 0x20200107, schemeGrey }, { 0x20200100, 0xFF151515 }, { 0x2020010E, 0xFF0B0B0B },
    { 0x20200106, 0xFF1B1B1B }, { 0x20200111, 0xFF0F0F0F }, { 0x20200108, 0xFF000000 }, { 0x20200104, 0xFF696969 },
    { 0x2020010F, 0xFF3A3A3A }, { 0x20200105, 0xFF3B3B46 }, { 0x20200110, 0xFF26262D }, { 0x20200109, 0xFFC6CED9 },
    { 0x2020010A, 0x22FFFFFF }, { 0x2020010B, 0x1AFFFFFF }, { 0x2020010D, 0xFF151515 }, // "TableEditor"
    { 0x20200301, schemeGrey }, { 0x20200307, schemeGrey }, { 0x20200300, 0xFF151515 }, { 0x20200306, 0xFF1B1B1B },
    { 0x20200304, 0xFF696969 }, { 0x20200305, 0xFF595969 }, // "ValuesListBox"
    { 0x20300600, 0xFF272727 }, // "SubtleResizerBar" outline
    { 0x20300800, 0xFF151515 }, // "SeparatorBar" line
    { 0x20300200, 0xFF272727 }, // "ColumnNavigator" lines
    { 0x20300400, schemeGrey }, { 0x20300402, schemeGrey }, { 0x20300404, schemeGrey }, { 0x20300401, 0xFF696969 },
    { 0x20300403, 0xFF464646 }, { 0x20300405, 0xFFD3D3D3 }, // "TreeEditor"
    { 0x20300302, 0xFF808080 }, { 0x20300300, 0xFF151515 }, { 0x20300301, 0xFF484848 }, { 0x20300304, 0xFF555555 },
    { 0x20300305, 0xFFC6CED9 }, { 0x20300306, 0xFFD3D3D3 }, { 0x20300307, 0xFFD3D3D3 }, // "NodeDock"
    { 0x20300702, schemeGrey }, { 0x20300701, 0xFF322B25 }, // "Rating"
    { 0x20300100, 0xFFCCCCCC }, { 0x20300101, 0x00000000 }, { 0x20300102, 0xCCFFA500 }, // "Spotlight"
    { 0x20800100, 0xFF202020 }, { 0x20800101, schemeGrey }, { 0x20800102, 0xFF555555 }, // "SmartPlaylistComponent"
    { RepositoryLookAndFeel::menuBarGradientTopColourId, 0xFF3F4246 },
    { RepositoryLookAndFeel::menuBarGradientBottomColourId, 0xFF000000 },
    { RepositoryLookAndFeel::menuBarTopLineColourId, 0xFF7D838A },
    { RepositoryLookAndFeel::menuBarBottomLineColourId, 0xFF000000 },
    { RepositoryLookAndFeel::menuBarItemTextColourId, schemeGrey },
    { RepositoryLookAndFeel::buttonOutlineColourId, 0xFFF08730 },
};
} // namespace

CollectionRepositoryLookAndFeel::CollectionRepositoryLookAndFeel()
{
    // The picture of a track without artwork (the browser's and the decks' covers).
    int iconBytes = 0;
    if (const void* icon = findBrowserMedia ("artwork-icon.svg", iconBytes))
        setArtworkIconData (icon, (size_t) iconBytes);
    for (const auto& c : collectionScheme)
        setColour (c.id, juce::Colour (c.argb));
}

CollectionRepositoryLookAndFeel::~CollectionRepositoryLookAndFeel() = default;

void CollectionRepositoryLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool mouseOver, bool down)
{
    const int h = button.getHeight();
    const int s = juce::jmin (h - 4, 20);
    const juce::Rectangle<int> box (4, (h - s) / 2, s, s);
    if (mouseOver)
    {
        g.setColour (juce::Colour (0x11FFFFFF));
        g.fillRect (box);
    }
    g.setColour (juce::Colour (0x22FFFFFF));
    g.drawRect (box, 1);
    if (button.getToggleState() || (down && ! button.getClickingTogglesState()))
    {
        g.setColour (juce::Colour (textGrey));
        g.fillRect (8, (h - s) / 2 + 4, s - 8, s - 8);
    }
    if (button.getButtonText().isNotEmpty())
    {
        g.setColour (juce::Colour (textGrey));
        g.drawFittedText (button.getButtonText(), s + 6, 5, button.getWidth() - s - 8, h - 10,
                          juce::Justification::centredLeft, 10, 0.7f);
    }
}

std::unique_ptr<skarn::FrameworkLookAndFeel> CollectionRepositoryLookAndFeel::clone() const
{
    auto copy = std::make_unique<CollectionRepositoryLookAndFeel>();
    copy->copyColourTableFrom (*this);
    return copy;
}
} // namespace gorvi
