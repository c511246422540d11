#include <gorvi/gorvi_InfoLookAndFeel.h>

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::Image drawnBackground (gorvi::InfoLookAndFeel& lf, juce::TextButton& button, bool mouseOver, bool down)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    lf.drawButtonBackground (g, button, juce::Colour (0xFF555555), mouseOver, down);
    return image;
}
} // namespace

// The Info scheme lies over the collection's: what it sets is its own, the
// rest stays the collection's; a clone is a collection look-and-feel with
// the Info colours.
TEST (InfoLookAndFeel, ItsColoursLieOverTheCollectionsAndACloneCarriesThem)
{
    gorvi::InfoLookAndFeel lf;
    const struct
    {
        int id;
        juce::uint32 argb;
    } colours[] = {
        { gorvi::InfoSectionColourIds::backgroundGradientStart, 0xFF0C0C0C },
        { gorvi::InfoSectionColourIds::backgroundGradientStop, 0xFF0C0C0C },
        { gorvi::InfoSectionColourIds::linesGradientStart, 0xFF3C3C3C },
        { gorvi::InfoSectionColourIds::linesGradientStop, 0xFF0C0C0C },
        { gorvi::InfoSectionColourIds::valueText, 0xFFB8C0CA },
        { juce::TextButton::textColourOffId, gorvi::CollectionRepositoryLookAndFeel::textGrey },
        { juce::TextEditor::backgroundColourId, 0xFF121212 },
        { juce::TextEditor::textColourId, 0xFFB8C0CA },
        { juce::TextEditor::focusedOutlineColourId, 0xFFFFA500 },
        { juce::TextEditor::outlineColourId, 0x00000000 },
        { juce::ListBox::backgroundColourId, 0xFF0C0C0C },
        { juce::Label::textColourId, 0xFFB8C0CA },
        { juce::Slider::rotarySliderFillColourId, 0xFF555555 },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { 0x20200300, 0xFF0C0C0C }, // the values list's rows
        { 0x20300701, 0xFF322B25 }, // the rating's passive stars
        // The collection's, not set again.
        { juce::TreeView::backgroundColourId, 0xFF151515 },
        { 0x20800100, 0xFF202020 },
    };
    for (const auto& c : colours)
        EXPECT_EQ (lf.findColour (c.id), juce::Colour (c.argb)) << juce::String::toHexString (c.id);

    auto copy = lf.clone();
    auto* collection = dynamic_cast<gorvi::CollectionRepositoryLookAndFeel*> (copy.get());
    ASSERT_NE (collection, nullptr);
    EXPECT_EQ (dynamic_cast<gorvi::InfoLookAndFeel*> (copy.get()), nullptr);
    for (const auto& c : colours)
        EXPECT_EQ (collection->findColour (c.id), juce::Colour (c.argb)) << juce::String::toHexString (c.id);
}

TEST (InfoLookAndFeel, ItsCatalogNamesTheInfoSectionColoursBesideTheRepositorysOwn)
{
    gorvi::InfoLookAndFeel lf;
    const auto& catalog = lf.getColourCatalog();
    EXPECT_EQ (&catalog, &gorvi::InfoLookAndFeelColourCatalog::getInstance());
    const struct
    {
        int id;
        const char* name;
    } names[] = {
        { 0x20900100, "BackgroundGradientStartColour" }, { 0x20900101, "BackgroundGradientStopColour" },
        { 0x20900102, "LinesGradientStartColour" },      { 0x20900103, "LinesGradientStopColour" },
        { 0x20900104, "ValueTextColour" },
    };
    for (const auto& n : names)
    {
        lube::LubeLookAndFeelColourCatalog::Entry entry;
        ASSERT_TRUE (catalog.find (n.id, entry)) << n.name;
        EXPECT_EQ (entry.component, "InfoSection");
        EXPECT_EQ (entry.name, n.name);
        EXPECT_EQ (catalog.findId ("InfoSection", n.name), n.id);
    }
    EXPECT_EQ (catalog.findId ("AlbumBrowser", "TitleColour"), (int) tracks::AlbumBrowserColourIds::title);
    EXPECT_EQ (catalog.findId ("InfoSection", "TextColour"), 0);
}

// A button is a rounded rectangle in its colour, contrasted under the mouse
// and more while held, at half alpha when disabled.
TEST (InfoLookAndFeel, ButtonsAreRoundedAndDisabledOnesHalfSeeThrough)
{
    gorvi::InfoLookAndFeel lf;
    juce::TextButton button ("Reload");
    button.setSize (80, 24);
    const auto enabled = drawnBackground (lf, button, false, false);
    EXPECT_EQ (enabled.getPixelAt (40, 12), juce::Colour (0xFF555555));
    EXPECT_EQ (enabled.getPixelAt (0, 0).getAlpha(), 0) << "the corner is rounded off";
    EXPECT_EQ (drawnBackground (lf, button, true, false).getPixelAt (40, 12), juce::Colour (0xFF555555).contrasting (0.1f));
    EXPECT_EQ (drawnBackground (lf, button, true, true).getPixelAt (40, 12), juce::Colour (0xFF555555).contrasting (0.2f));

    button.setEnabled (false);
    const auto disabled = drawnBackground (lf, button, false, false);
    EXPECT_NEAR (disabled.getPixelAt (40, 12).getAlpha(), 128, 1);
}

// With the keyboard focus a button gets an orange outline inside its edge.
TEST (InfoLookAndFeel, AFocusedButtonIsOutlinedInOrange)
{
    gorvi::InfoLookAndFeel lf;
    juce::TextButton button ("Update");
    button.setSize (80, 24);
    button.setWantsKeyboardFocus (true);
    tandro::test::TestWindow window (button);
    EXPECT_NE (drawnBackground (lf, button, false, false).getPixelAt (1, 12), juce::Colour (0xFFFFA500));
    button.grabKeyboardFocus();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return button.hasKeyboardFocus (true); }));
    const auto focused = drawnBackground (lf, button, false, false);
    EXPECT_EQ (focused.getPixelAt (1, 12), juce::Colour (0xFFFFA500));
    EXPECT_EQ (focused.getPixelAt (40, 12), juce::Colour (0xFF555555));
}
