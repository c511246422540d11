#include <stuff/stuff_RatingType.h>
#include <stuff/stuff_RepositoryLookAndFeel.h>
#include <stuff/stuff_RepositoryViewDrawing.h>

#include <lube/types/lube_Style.h>

#include <GuiTestSupport.h>

#include <gtest/gtest.h>

namespace
{
namespace ids = stuff::RepositoryColourIds;

juce::Image paintInto (int w, int h, const std::function<void (juce::Graphics&)>& draw,
                       juce::Colour background = juce::Colours::black)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (background);
    draw (g);
    return image;
}

bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
}

TEST (RepositoryLookAndFeel, CatalogueNamesTheRepositoryColoursInRegistrationOrder)
{
    auto& catalog = stuff::RepositoryLookAndFeelColourCatalog::getInstance();
    const auto& order = catalog.getRepositoryIds();
    ASSERT_EQ (order.size(), 28u);
    EXPECT_EQ (order.front(), 0x20300400);
    EXPECT_EQ (order[6], 0x20300100);
    EXPECT_EQ (order[9], 0x20300500);
    EXPECT_EQ (order[14], 0x20300300);
    EXPECT_EQ (order[22], 0x20300600);
    EXPECT_EQ (order[23], 0x20300800);
    EXPECT_EQ (order[24], 0x20300200);
    EXPECT_EQ (order.back(), 0x20300702);

    lube::LubeLookAndFeelColourCatalog::Entry entry;
    ASSERT_TRUE (catalog.find (0x20300305, entry));
    EXPECT_EQ (entry.component, "NodeDock");
    EXPECT_EQ (entry.name, "ScrollButtonActiveColour");
    EXPECT_EQ (catalog.findId ("Rating", "PassiveForegroundColour"), 0x20300701);
    // The table editor's names stay.
    EXPECT_EQ (catalog.findId ("TableEditor", "HeaderSelectionColour"), 0x2020010B);

    // The widget library's names come with it.
    const struct
    {
        const char* component;
        const char* name;
        int id;
    } widgetNames[] = { { "SkarnHeader", "BackgroundColour", 0x20100100 },  { "SkarnHeader", "TextColour", 0x20100101 },
                        { "SkarnHeader", "TopLineColour", 0x20100102 },     { "SkarnHeader", "GradientStartColour", 0x20100103 },
                        { "SkarnHeader", "GradientStopColour", 0x20100104 }, { "SkarnHeader", "BottomLineColour", 0x20100105 },
                        { "SkarnHeader", "HighlightColour", 0x20100106 },   { "SkarnTreeView", "HighlightColour", 0x20100200 },
                        { "ScrollBox", "BackgroundColour", 0x20100300 },    { "ScrollBox", "OutlineColour", 0x20100301 },
                        { "ScrollBox", "TextColour", 0x20100302 } };
    for (const auto& c : widgetNames)
    {
        SCOPED_TRACE (juce::String (c.component) + "/" + c.name);
        EXPECT_EQ (catalog.findId (c.component, c.name), c.id);
        ASSERT_TRUE (catalog.find (c.id, entry));
        EXPECT_EQ (entry.component, c.component);
        EXPECT_EQ (entry.name, c.name);
    }
    EXPECT_EQ (catalog.findId ("ScrollBox", "HighlightColour"), 0);

    stuff::RepositoryLookAndFeel lf;
    EXPECT_EQ (&lf.getColourCatalog(), &catalog);
}

TEST (RepositoryLookAndFeel, DefaultColours)
{
    stuff::RepositoryLookAndFeel lf;
    const struct { int id; juce::uint32 argb; } fixed[] = {
        { ids::resizerTopLine, 0xFF555555 }, { ids::resizerGradientStart, 0xFF808080 },
        { ids::resizerGradientStop, 0xFFD3D3D3 }, { ids::resizerBottomLine, 0xFF808080 },
        { ids::resizerButton, 0xFFFFFFFF }, { ids::nodeDockGradientStart, 0xFF555555 },
        { ids::nodeDockGradientStop, 0xFFD3D3D3 }, { ids::nodeDockOutline, 0xFF000000 },
        { ids::nodeDockScrollButtonInactive, 0xFFFF0000 }, { ids::nodeDockScrollButtonActive, 0xFF008000 },
        { ids::nodeDockText, 0xFF000000 }, { ids::nodeDockHighlightedText, 0xFF000000 },
        { ids::subtleResizerOutline, 0xFF555555 }, { ids::separatorLine, 0xFF555555 },
    };
    for (auto& c : fixed)
    {
        SCOPED_TRACE (juce::String::toHexString (c.id).toStdString());
        EXPECT_EQ (lf.findColour (c.id).getARGB(), c.argb);
    }
    EXPECT_EQ (lf.findColour (ids::nodeDockHighlight), juce::Colour (0xFFD3D3D3).withAlpha (0.5f));
    const auto highlight = lf.findColour (juce::TextEditor::highlightColourId);
    EXPECT_EQ (lf.findColour (ids::treePassiveHighlight), highlight.withMultipliedAlpha (0.5f));
    EXPECT_EQ (lf.findColour (ids::treePlusMinus), lf.findColour (juce::TreeView::linesColourId));
    EXPECT_EQ (lf.findColour (ids::columnNavigatorLines), lf.findColour (lube::TableColourIds::lines));
    EXPECT_EQ (lf.findColour (ids::spotlightFocusedOutline), lf.findColour (juce::TextEditor::focusedOutlineColourId));
    // The rating follows the slider's background; the framework sets no
    // colour for the passive dots' id, which reads as black.
    EXPECT_EQ (lf.findColour (ids::ratingBackground), lf.findColour (juce::Slider::backgroundColourId));
    EXPECT_EQ (lf.findColour (ids::ratingActiveForeground), lf.findColour (juce::Slider::backgroundColourId));
    EXPECT_EQ (lf.findColour (ids::ratingPassiveForeground), juce::Colours::black);

    auto copy = lf.clone();
    ASSERT_NE (dynamic_cast<stuff::RepositoryLookAndFeel*> (copy.get()), nullptr);
    EXPECT_EQ (copy->findColour (ids::nodeDockScrollButtonActive).getARGB(), 0xFF008000u);
}

TEST (RepositoryLookAndFeel, SortedHeaderColumnShowsItsTriangle)
{
    stuff::RepositoryLookAndFeel lf;
    lf.setColour (lube::TableColourIds::headerSelection, juce::Colour (0xFF204060));
    lf.setColour (lube::TableColourIds::headerHighlight, juce::Colour (0xFF602040));
    lf.setColour (lube::TableColourIds::headerSortingIndicator, juce::Colour (0xFFFFFF00));
    juce::TableHeaderComponent header;
    constexpr int w = 100, h = 40;
    const float size = 0.35f * h, left = (w - 4) - 1.25f * size, cx = left + size * 0.5f;

    struct Case { int flags; bool over; juce::uint32 background; bool up; };
    const Case cases[] = {
        { juce::TableHeaderComponent::sortedForwards, false, 0xFF204060, true },
        { juce::TableHeaderComponent::sortedBackwards, false, 0xFF204060, false },
        { 0, true, 0xFF602040, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.flags);
        auto image = paintInto (w, h, [&] (juce::Graphics& g)
                                { lf.drawTableHeaderColumn (g, header, {}, 1, w, h, c.over, false, c.flags); });
        EXPECT_TRUE (near (image.getPixelAt (2, 2), juce::Colour (c.background)));
        const auto yellow = juce::Colour (0xFFFFFF00);
        if (c.flags == 0)
        {
            EXPECT_FALSE (near (image.getPixelAt ((int) cx, h / 2), yellow));
            continue;
        }
        // Near the apex only the middle is filled; near the base the whole width.
        const int apexRow = c.up ? (int) (0.43f * h) : (int) (0.57f * h);
        const int baseRow = c.up ? (int) (0.58f * h) : (int) (0.41f * h);
        EXPECT_TRUE (near (image.getPixelAt ((int) cx, apexRow), yellow));
        EXPECT_FALSE (near (image.getPixelAt ((int) (left + 1.5f), apexRow), yellow));
        EXPECT_TRUE (near (image.getPixelAt ((int) (left + 1.5f), baseRow), yellow));
    }
}

TEST (RepositoryLookAndFeel, DisabledDockButtonDrawsItsImageAtFortyPercent)
{
    stuff::RepositoryLookAndFeel lf;
    juce::DrawablePath square;
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    square.setPath (p);
    square.setFill (juce::Colours::white);
    juce::DrawableButton button ("Dock", juce::DrawableButton::ImageAboveTextLabel);
    button.setImages (&square);
    button.setSize (40, 60);

    for (bool enabled : { true, false })
    {
        SCOPED_TRACE (enabled);
        button.setEnabled (enabled);
        auto image = paintInto (40, 60, [&] (juce::Graphics& g) { lf.drawNodeDockButton (button, g, false); });
        // A square image 27 wide is 27 high, its top at (60 - 27 - 12) / 2 = 10.
        const int expected = enabled ? 255 : 102;
        EXPECT_NEAR (image.getPixelAt (20, 20).getRed(), expected, 2);
        EXPECT_EQ (image.getPixelAt (20, 8).getRed(), 0);
        EXPECT_EQ (image.getPixelAt (5, 20).getRed(), 0);
    }
}

TEST (RepositoryLookAndFeel, TwoOfFiveRatingDots)
{
    stuff::RepositoryLookAndFeel lf;
    lf.setColour (ids::ratingActiveForeground, juce::Colours::white);
    constexpr int h = 20;
    auto image = paintInto (100, h, [&] (juce::Graphics& g) { lf.drawRatingDots (g, 100, h, 0, 2, 5); });
    const float pitch = 0.6f * h + 1.0f, offset = (0.6f * h - 0.5f * h) * 0.5f, radius = 0.25f * h;
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        const auto pixel = image.getPixelAt ((int) (offset + pitch * (float) i + radius), (int) (0.25f * h + radius));
        const int expected = i < 2 ? 255 : (i < 5 ? 128 : 0);
        EXPECT_NEAR (pixel.getRed(), expected, 3);
    }
}

TEST (RepositoryLookAndFeel, ResizerBarBrightensAndCollapses)
{
    stuff::RepositoryLookAndFeel lf;
    auto paint = [&] (bool over, bool dragging, bool collapsed)
    { return paintInto (8, 100, [&] (juce::Graphics& g) { lf.drawRepositoryResizerBar (g, 8, 100, true, over, dragging, collapsed); }); };

    const auto plain = paint (false, false, false);
    EXPECT_EQ (plain.getPixelAt (0, 5), juce::Colour (0xFF555555));
    EXPECT_EQ (plain.getPixelAt (7, 5), juce::Colour (0xFF808080));
    for (auto [over, dragging] : { std::pair { true, false }, std::pair { false, true } })
    {
        const auto bright = paint (over, dragging, false);
        EXPECT_EQ (bright.getPixelAt (0, 5), juce::Colour (0xFF555555).brighter (0.4f));
        EXPECT_EQ (bright.getPixelAt (7, 5), juce::Colour (0xFF808080).brighter (0.4f));
    }
    EXPECT_EQ (paint (false, false, true).getPixelAt (0, 5), juce::Colour (0xFF808080));
}

TEST (RepositoryLookAndFeel, SeparatorBarAndEmptyDockHint)
{
    stuff::RepositoryLookAndFeel lf;
    stuff::SeparatorBar bar (true);
    bar.setLookAndFeel (&lf);
    bar.setSize (3, 20);
    auto image = tandro::test::paintToImage (bar);
    EXPECT_EQ (image.getPixelAt (0, 10), juce::Colour (0xFF555555));
    EXPECT_EQ (image.getPixelAt (2, 10).getAlpha(), 0);
    bar.setLookAndFeel (nullptr);

    auto hint = paintInto (60, 60, [&] (juce::Graphics& g) { lf.drawEmptyNodeDockHint (g, 60, 60); });
    bool anyText = false;
    for (int y = 0; y < 60 && ! anyText; ++y)
        for (int x = 0; x < 60 && ! anyText; ++x)
            anyText = hint.getPixelAt (x, y).getRed() > 100;
    EXPECT_TRUE (anyText);
}

TEST (RepositoryLookAndFeel, SpotlightButtonsAndStarBounds)
{
    stuff::RepositoryLookAndFeel lf;
    auto search = lf.createSpotlightSearchButton();
    auto clear = lf.createSpotlightClearButton();
    EXPECT_EQ (search->getName(), "SpotlightSearchButton");
    EXPECT_EQ (clear->getName(), "SpotlightClearButton");
    ASSERT_NE (search->getNormalImage(), nullptr);
    EXPECT_EQ (search->findColour (juce::DrawableButton::backgroundColourId), juce::Colours::transparentBlack);

    juce::Rectangle<int> r;
    lf.getRatingEditorBounds (r, { 10, 5, 200, 20 }, juce::Justification::left, 5);
    EXPECT_EQ (r, juce::Rectangle<int> (14, 5, 68, 20));
    lf.getRatingEditorBounds (r, { 10, 5, 200, 20 }, juce::Justification::right, 5);
    EXPECT_EQ (r, juce::Rectangle<int> (132, 0, 68, 20));
    lf.getRatingEditorBounds (r, { 10, 5, 201, 20 }, juce::Justification::centred, 5);
    EXPECT_EQ (r, juce::Rectangle<int> (76, 5, 68, 20));
}

namespace
{
/** Counts the drawing that the views ask of the look. */
struct CountingLook : stuff::RepositoryLookAndFeel
{
    int boxes = 0, lines = 0, bars = 0, ratings = 0, lastValue = -1, lastMaximum = -1;
    void drawSpotlightBox (juce::Graphics&, int, int, bool) override { ++boxes; }
    void drawTableHeaderColumnLines (juce::Graphics&, int, int, const juce::Array<juce::Rectangle<int>>&) override { ++lines; }
    void drawSubtleResizerBar (juce::Graphics&, int, int, bool, bool, bool) override { ++bars; }
    void drawRatingDots (juce::Graphics&, int, int, int, int value, int maximum) override
    {
        ++ratings;
        lastValue = value;
        lastMaximum = maximum;
    }
};
}

TEST (RepositoryLookAndFeel, TheSearchBoxColumnLinesBarsAndStarsAreDrawnInThisLook)
{
    CountingLook look;
    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);

    auto& drawing = stuff::getRepositoryViewDrawing (look);
    EXPECT_EQ (&drawing, &look.getViewDrawing());
    drawing.drawSpotlightBox (g, 100, 20, true);
    drawing.drawTableHeaderColumnLines (g, 100, 20, {});
    drawing.drawSubtleResizerBar (g, 1, 20, true, false, false);
    EXPECT_EQ (look.boxes, 1);
    EXPECT_EQ (look.lines, 1);
    EXPECT_EQ (look.bars, 1);
    // The look's own two spotlight buttons, not the plain text buttons.
    EXPECT_NE (dynamic_cast<juce::DrawableButton*> (drawing.createSpotlightSearchButton().get()), nullptr);
    EXPECT_NE (dynamic_cast<juce::DrawableButton*> (drawing.createSpotlightClearButton().get()), nullptr);
    juce::LookAndFeel_V4 plain;
    EXPECT_EQ (dynamic_cast<juce::DrawableButton*> (stuff::getRepositoryViewDrawing (plain).createSpotlightSearchButton().get()),
               nullptr);

    // A rating drawn with this look in its style is the look's stars.
    lube::Style style;
    style.setLookAndFeel (&look);
    stuff::drawRatingDots (g, 60, 12, style, 2, 5);
    EXPECT_EQ (look.ratings, 1);
    EXPECT_EQ (look.lastValue, 2);
    EXPECT_EQ (look.lastMaximum, 5);
    lube::Style plainStyle;
    stuff::drawRatingDots (g, 60, 12, plainStyle, 3, 5);
    EXPECT_EQ (look.ratings, 1);

    // Its star area is the rating editor's.
    juce::Rectangle<int> area;
    look.getRatingEditorBounds (area, { 10, 0, 200, 20 }, juce::Justification::centred, 5);
    EXPECT_EQ (area, stuff::getRatingEditorBounds ({ 10, 0, 200, 20 }, juce::Justification::centred, 5));
}
