#include <gorvi/gorvi_InfoLookAndFeel.h>

#include <cmath>

namespace gorvi
{
namespace
{
struct InfoColour
{
    int id;
    juce::uint32 argb;
};

constexpr juce::uint32 nearBlack = 0xFF0C0C0C; // black brighter 0.05
constexpr juce::uint32 infoTextGrey = CollectionRepositoryLookAndFeel::textGrey;
constexpr juce::uint32 valueGrey = InfoLookAndFeel::valueTextColour;
constexpr juce::uint32 focusOrange = 0xFFFFA500;

// Set over the collection's scheme, in this order.
constexpr InfoColour infoScheme[] = {
    { InfoSectionColourIds::backgroundGradientStart, nearBlack }, { InfoSectionColourIds::backgroundGradientStop, nearBlack },
    { InfoSectionColourIds::linesGradientStop, nearBlack }, { InfoSectionColourIds::linesGradientStart, 0xFF3C3C3C },
    { InfoSectionColourIds::valueText, valueGrey },
    { 0x1000100, 0xFF555555 }, { 0x1000103, infoTextGrey }, { 0x1000102, infoTextGrey }, // text button
    { 0x1000200, 0xFF121212 }, { 0x1000201, valueGrey }, { 0x1000202, focusOrange }, { 0x1000206, focusOrange },
    { 0x1000203, 0xFF000000 }, { 0x1000204, 0xFFFFFFFF }, { 0x1000205, 0x00000000 }, { 0x1000207, 0x00000000 }, // text editor
    { 0x20200301, infoTextGrey }, { 0x20200307, infoTextGrey }, { 0x20200300, nearBlack }, { 0x20200306, nearBlack },
    { 0x20200304, 0xFF696969 }, { 0x20200305, 0xFF595969 }, // "ValuesListBox"
    { 0x1002800, nearBlack }, // list box
    { 0x1000281, valueGrey }, // label text
    { 0x20300702, infoTextGrey }, { 0x20300701, 0xFF322B25 }, // "Rating"
    { 0x1001200, 0xFF121212 }, // slider background
    { 0x1001300, 0xFF555555 }, { 0x1001310, 0xFF555555 }, { 0x1001311, 0xFF555555 }, { 0x1001312, 0xFF555555 },
    { 0x1001400, valueGrey }, { 0x1001500, 0xFF121212 }, { 0x1001600, focusOrange }, { 0x1001700, 0x00000000 }, // slider text box
};
} // namespace

InfoLookAndFeelColourCatalog& InfoLookAndFeelColourCatalog::getInstance()
{
    // Made once, on first use; a function-local static is made under the
    // language's own lock.
    static InfoLookAndFeelColourCatalog* catalog = new InfoLookAndFeelColourCatalog();
    return *catalog;
}

InfoLookAndFeelColourCatalog::InfoLookAndFeelColourCatalog()
{
    add (InfoSectionColourIds::backgroundGradientStart, "InfoSection", "BackgroundGradientStartColour");
    add (InfoSectionColourIds::backgroundGradientStop, "InfoSection", "BackgroundGradientStopColour");
    add (InfoSectionColourIds::linesGradientStart, "InfoSection", "LinesGradientStartColour");
    add (InfoSectionColourIds::linesGradientStop, "InfoSection", "LinesGradientStopColour");
    add (InfoSectionColourIds::valueText, "InfoSection", "ValueTextColour");
}

InfoLookAndFeel::InfoLookAndFeel()
{
    for (const auto& c : infoScheme)
        setColour (c.id, juce::Colour (c.argb));
}

InfoLookAndFeel::~InfoLookAndFeel() = default;

void InfoLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                            bool mouseOver, bool down)
{
    auto colour = down ? background.contrasting (0.2f) : mouseOver ? background.contrasting (0.1f) : background;
    colour = colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    const auto width = (float) button.getWidth(), height = (float) button.getHeight();
    g.setColour (colour);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 5.0f);
    if (button.hasKeyboardFocus (true))
    {
        g.setColour (juce::Colour (focusOrange));
        g.drawRoundedRectangle (1.0f, 1.0f, width - 2.0f, height - 2.0f, 5.0f, 2.0f);
    }
}

void InfoLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    const auto colour = button.findColour (down ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                            .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    const int fontHeight = juce::roundToInt (g.getCurrentFont().getHeight() * 0.8f);
    const int cornerSize = juce::jmin (button.getWidth(), button.getHeight()) / 2;
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    g.setColour (colour);
    g.setFont (juce::Font (14.0f));
    g.drawFittedText (button.getButtonText(), leftIndent, 3, button.getWidth() - leftIndent - rightIndent,
                      button.getHeight() - 6, juce::Justification::centred, 2, 0.7f);
}

const lube::LubeLookAndFeelColourCatalog& InfoLookAndFeel::getColourCatalog() const
{
    return InfoLookAndFeelColourCatalog::getInstance();
}
} // namespace gorvi
