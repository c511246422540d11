#include <skarn/skarn_FileBrowser.h>
#include <skarn/skarn_FrameworkLookAndFeel.h>
#include <skarn/skarn_GraphicsHelpers.h>
#include <skarn/skarn_ImageMap.h>
#include <skarn/skarn_SlicedImage.h>
#include <skarn/skarn_TooltipWindow.h>

#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A 20 x 10 picture whose row y has the colour (y * 20, 100, 200) and whose
// column x is marked in the alpha... kept opaque: green carries the column.
juce::Image makeRowPicture (int w = 20, int h = 10)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (y * 20), (juce::uint8) (x * 10), (juce::uint8) 200));
    return image;
}

juce::Image render (skarn::SlicedImage& sliced, int w, int h)
{
    juce::Image target (juce::Image::ARGB, w, h, true);
    juce::Graphics g (target);
    sliced.draw (g);
    return target;
}

int redOf (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getRed(); }
}

TEST (SlicedImage, RowsOfTheThreeSlicedPictures)
{
    struct Case
    {
        const char* name;
        int sliceRow, sliceColumn, width, height;
        std::vector<int> sourceRowOfTargetRow; // -1: transparent
    };
    std::vector<int> tall;
    for (int y = 0; y < 5; ++y) tall.push_back (y);
    for (int y = 0; y < 20; ++y) tall.push_back (5);
    for (int y = 5; y < 10; ++y) tall.push_back (y);
    const Case cases[] = {
        { "taller by 20 with row 5", 5, -1, 20, 30, tall },
        { "lower by 2 with row 5", 5, -1, 20, 8, { 0, 1, 2, 5, 6, 7, 8, 9 } },
        { "twice as wide, no slices", -1, -1, 40, 10, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        skarn::SlicedImage sliced;
        sliced.setImage (makeRowPicture(), c.sliceRow, c.sliceColumn);
        sliced.setSize (c.width, c.height);
        const auto image = render (sliced, c.width, c.height);
        ASSERT_EQ ((int) c.sourceRowOfTargetRow.size(), c.height);
        for (int y = 0; y < c.height; ++y)
        {
            SCOPED_TRACE (y);
            EXPECT_EQ (redOf (image, 3, y), c.sourceRowOfTargetRow[(size_t) y] * 20);
            EXPECT_EQ (image.getPixelAt (3, y).getAlpha(), 255);
        }
    }
}

TEST (SlicedImage, TheWholePictureRepeatsSideBySideWhenOnlyWider)
{
    skarn::SlicedImage sliced;
    sliced.setImage (makeRowPicture(), -1, -1);
    sliced.setSize (40, 10);
    const auto image = render (sliced, 40, 10);
    for (int x : { 0, 7, 19, 20, 27, 39 })
    {
        SCOPED_TRACE (x);
        EXPECT_EQ (image.getPixelAt (x, 4).getGreen(), (x % 20) * 10);
    }
}

TEST (SlicedImage, TwoDrawsRenderOnceAndChangesRenderAgain)
{
    skarn::SlicedImage sliced;
    sliced.setImage (makeRowPicture(), 5, 10);
    sliced.setSize (60, 30);
    render (sliced, 60, 30);
    render (sliced, 60, 30);
    EXPECT_EQ (sliced.getRenderCount(), 1);

    sliced.setOverlayColour (juce::Colours::red.withAlpha (0.5f));
    render (sliced, 60, 30);
    EXPECT_EQ (sliced.getRenderCount(), 2);
    EXPECT_FALSE (sliced.setSize (60, 30));
    EXPECT_TRUE (sliced.setSize (61, 30));
    render (sliced, 61, 30);
    EXPECT_EQ (sliced.getRenderCount(), 3);
    EXPECT_EQ (sliced.getCache().getWidth(), 61);
}

TEST (SlicedImage, NoImageDrawsNothingAndSlicesOutsideThePictureStayInside)
{
    skarn::SlicedImage empty;
    empty.setImage ({}, 3, 3);
    EXPECT_EQ (empty.getSliceRow(), -1);
    EXPECT_EQ (empty.getSliceColumn(), -1);
    const auto nothing = render (empty, 10, 10);
    EXPECT_EQ (nothing.getPixelAt (5, 5).getAlpha(), 0);

    skarn::SlicedImage outside;
    outside.setImage (makeRowPicture(), 500, 900);
    outside.setSize (50, 40);
    const auto image = render (outside, 50, 40);
    EXPECT_EQ (redOf (image, 10, 39), 9 * 20); // the last row, repeated
}

TEST (SlicedImage, PiecesFollowTheSlices)
{
    const auto pieces = skarn::SlicedImage::makePieces (20, 10, 20, 30, 5, -1);
    ASSERT_EQ (pieces.size(), 3u);
    EXPECT_EQ (pieces[1], (skarn::SlicedImage::Piece { 0, 5, 20, 1, 0, 5, 20, 20 }));
    EXPECT_EQ (pieces[2], (skarn::SlicedImage::Piece { 0, 5, 20, 5, 0, 25, 20, 5 }));
}

TEST (ImageMap, SlotsHoldImagesOrNull)
{
    skarn::ImageMap map;
    EXPECT_TRUE (map.get (7).isNull());
    EXPECT_TRUE (map.isEmptyAt (7));
    map.set (7, juce::Image (juce::Image::ARGB, 2, 2, true));
    map.set (-3, {});
    EXPECT_TRUE (map.contains (7));
    EXPECT_FALSE (map.contains (-3));
    EXPECT_TRUE (map.isEmptyAt (-3));
    EXPECT_EQ (map.getReference (7).getWidth(), 2);
    map.set (30, juce::Image (juce::Image::ARGB, 1, 1, true));
    EXPECT_EQ (map.highestFilledSlot (9, 73), 30);
    EXPECT_EQ (map.highestFilledSlot (31, 73), 30);
}

TEST (GraphicsHelpers, ShadeColour)
{
    struct Case { float dark, bright, position; juce::uint32 in, out; };
    const Case cases[] = {
        { 1.0f, 0.0f, 0.0f, 0xFF804020, 0xFF402010 },  // halves each channel
        { 0.0f, 1.0f, 1.0f, 0x80000000, 0x807F7F7F },  // halfway to white, alpha kept
        { 1.0f, 1.0f, 0.5f, 0xFF123456, 0xFF123456 },  // unchanged
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        EXPECT_EQ (skarn::shadeColour (juce::Colour (c.in), c.dark, c.bright, c.position).getARGB(), c.out);
    }
}

TEST (GraphicsHelpers, ClippedTriangles)
{
    struct Case { const char* name; float clipLeft, clipRight; juce::Rectangle<float> bounds; };
    // Apex at (0, 10), base on x = 20 from 0 to 20.
    const Case cases[] = {
        { "whole", -5.0f, 25.0f, { 0.0f, 0.0f, 20.0f, 20.0f } },
        { "apex side cut", 10.0f, 25.0f, { 10.0f, 0.0f, 10.0f, 20.0f } },
        { "base side cut", -5.0f, 10.0f, { 0.0f, 5.0f, 10.0f, 10.0f } },
        { "both cut", 5.0f, 15.0f, { 5.0f, 2.5f, 10.0f, 15.0f } },
        { "outside", 30.0f, 40.0f, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = skarn::makeClippedTriangle (0.0f, 20.0f, 0.0f, 10.0f, 20.0f, c.clipLeft, c.clipRight);
        EXPECT_EQ (path.getBounds(), c.bounds);
    }
    EXPECT_TRUE (skarn::makeClippedTriangle (std::numeric_limits<float>::quiet_NaN(), 20.0f, 0.0f, 10.0f, 20.0f, 0.0f, 30.0f).isEmpty());

    juce::Image image (juce::Image::ARGB, 30, 30, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    skarn::fillClippedTriangle (g, 0.0f, 20.0f, 0.0f, 10.0f, 20.0f, 10.0f, 30.0f);
    EXPECT_EQ (image.getPixelAt (15, 10).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (5, 10).getAlpha(), 0);
}

TEST (GraphicsHelpers, ScaledTextFallsBackToFittedTextWhenNoHeightFits)
{
    juce::Image scaled (juce::Image::ARGB, 200, 40, true), fitted (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (scaled);
        g.setColour (juce::Colours::white);
        g.setFont (20.0f);
        skarn::drawTextScaledToFit (g, { 0, 0, 200, 40 }, "Deck", juce::Justification::centred, 1.0f, 1.0f);
    }
    {
        juce::Graphics g (fitted);
        g.setColour (juce::Colours::white);
        g.setFont (20.0f);
        g.drawFittedText ("Deck", { 0, 0, 200, 40 }, juce::Justification::centred, 1);
    }
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ (scaled.getPixelAt (x, y), fitted.getPixelAt (x, y)) << x << "," << y;

    int a = 0, w = 0, b = 0;
    skarn::getScaledTextWidths ("Deck", juce::Font (20.0f), 0.5f, 2.0f, a, w, b);
    EXPECT_LT (a, w);
    EXPECT_LT (w, b);
}

TEST (GraphicsHelpers, PixelOperationsUseTheCommonAreaOnly)
{
    juce::Image source (juce::Image::ARGB, 8, 8, true), mask (juce::Image::ARGB, 4, 20, true), out (juce::Image::ARGB, 30, 2, true);
    source.clear (source.getBounds(), juce::Colour (0xFF808080));
    mask.clear (mask.getBounds(), juce::Colour (0x80000000));
    skarn::cutOutImage (source, mask, out);
    EXPECT_EQ (out.getPixelAt (1, 1).getAlpha(), 127);
    EXPECT_EQ (out.getPixelAt (5, 1).getAlpha(), 0); // beyond the mask: untouched

    juce::Image target (juce::Image::ARGB, 3, 3, true), overlay (juce::Image::ARGB, 10, 1, true);
    target.clear (target.getBounds(), juce::Colour (0xFF0000FF));
    overlay.clear (overlay.getBounds(), juce::Colour (0xFFFF0000));
    skarn::compositeImageOver (target, overlay);
    EXPECT_EQ (target.getPixelAt (2, 0).getARGB(), 0xFFFF0000u);
    EXPECT_EQ (target.getPixelAt (2, 1).getARGB(), 0xFF0000FFu);

    juce::Image rgb (juce::Image::RGB, 3, 3, true), nothing;
    skarn::compositeImageOver (rgb, overlay); // not ARGB: nothing
    skarn::compositeImageOver (target, nothing);
    skarn::cutOutImage (nothing, mask, out);
    EXPECT_EQ (rgb.getPixelAt (0, 0).getARGB(), 0xFF000000u);
}

TEST (GraphicsHelpers, StandardColoursAndConnectionCurve)
{
    EXPECT_EQ (skarn::getStandardColour1().getARGB(), 0xFF151515u);
    EXPECT_EQ (skarn::getStandardColour2().getARGB(), 0xFFC6CED9u);
    EXPECT_EQ (skarn::getStandardColour3().getARGB(), 0xFFF08730u);

    juce::Component display, a, b;
    display.setBounds (0, 0, 300, 300);
    display.addAndMakeVisible (a);
    display.addAndMakeVisible (b);
    a.setBounds (10, 10, 20, 20);
    b.setBounds (200, 100, 40, 40);
    EXPECT_EQ (skarn::getCentre (a), juce::Point<float> (20.0f, 20.0f));
    juce::Path path;
    skarn::drawConnectionLines (a, b, display, path);
    const auto bounds = path.getBounds();
    EXPECT_FLOAT_EQ (bounds.getX(), 20.0f);
    EXPECT_FLOAT_EQ (bounds.getRight(), 220.0f);
    EXPECT_FLOAT_EQ (bounds.getY(), 20.0f);
    EXPECT_FLOAT_EQ (bounds.getBottom(), 120.0f);
}

TEST (FrameworkLookAndFeel, DefaultsOfTheFourAdditions)
{
    skarn::FrameworkLookAndFeel lf;
    auto refresh = lf.createFileBrowserRefreshButton();
    ASSERT_NE (refresh, nullptr);
    EXPECT_EQ (refresh->getButtonText(), "Refresh");
    EXPECT_TRUE (refresh->getTooltip().isEmpty());

    lf.setColour (juce::Label::textColourId, juce::Colour (0xFF123456));
    lf.setColour (0x7777, juce::Colour (0xFF654321));
    auto copy = lf.clone();
    EXPECT_EQ (copy->findColour (juce::Label::textColourId).getARGB(), 0xFF123456u);
    EXPECT_EQ (copy->findColour (0x7777).getARGB(), 0xFF654321u);

    // The tooltip with a font draws the plain tooltip.
    juce::Image a (juce::Image::ARGB, 120, 30, true), b (juce::Image::ARGB, 120, 30, true);
    {
        juce::Graphics g (a);
        lf.drawTooltipWithFont (g, "Tip", 120, 30, juce::Font (30.0f));
    }
    {
        juce::Graphics g (b);
        lf.drawTooltip (g, "Tip", 120, 30);
    }
    EXPECT_EQ (a.getPixelAt (60, 15), b.getPixelAt (60, 15));
    EXPECT_EQ (a.getPixelAt (3, 3), b.getPixelAt (3, 3));
}

TEST (FrameworkLookAndFeel, TooltipsAreTranslatedWithTheirDotsKept)
{
    auto* strings = new juce::LocalisedStrings ("language: Test\n\"Open\" = \"Ouvrir\"\n\"Save\" = \"Enregistrer\"\n", false);
    juce::LocalisedStrings::setCurrentMappings (strings);
    EXPECT_EQ (skarn::translateTooltip ("Open..."), "Ouvrir...");
    EXPECT_EQ (skarn::translateTooltip ("Save"), "Enregistrer");
    EXPECT_EQ (skarn::translateTooltip ("Unknown..."), "Unknown...");
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

namespace
{
struct RefreshLookAndFeel : skarn::FrameworkLookAndFeel
{
    std::unique_ptr<juce::Button> createFileBrowserRefreshButton() override
    {
        ++asked;
        return std::make_unique<juce::TextButton> ("R");
    }
    void layoutFileBrowserComponent (juce::FileBrowserComponent& browser, juce::DirectoryContentsDisplayComponent* list,
                                     juce::FilePreviewComponent* preview, juce::ComboBox* path, juce::TextEditor* name,
                                     juce::Button* up, juce::Button* refresh) override
    {
        skarn::FrameworkLookAndFeel::layoutFileBrowserComponent (browser, list, preview, path, name, up, refresh);
        if (refresh != nullptr)
            refresh->setBounds (browser.getWidth() - 30, 4, 28, 22);
        laidOutRefresh = refresh;
    }
    int asked = 0;
    juce::Button* laidOutRefresh = nullptr;
};
}

TEST (FileBrowser, AsksForTheRefreshButtonWhichRescansTheFolder)
{
    RefreshLookAndFeel lf;
    juce::LookAndFeel::setDefaultLookAndFeel (&lf);
    tandro::test::TempFolder folder;
    folder.getChildFile ("a.txt").replaceWithText ("a");
    {
        skarn::FileBrowser browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                    folder.getFile(), nullptr, nullptr);
        browser.setSize (400, 300);
        EXPECT_EQ (lf.asked, 1);
        EXPECT_EQ (lf.laidOutRefresh, &browser.getRefreshButton());
        EXPECT_EQ (browser.getRefreshButton().getBounds(), juce::Rectangle<int> (370, 4, 28, 22));
        EXPECT_EQ (browser.getRefreshButton().getTooltip(), "Refresh content");

        auto* list = dynamic_cast<juce::ListBox*> (browser.getDisplayComponent());
        ASSERT_NE (list, nullptr);
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return list->getModel()->getNumRows() == 1; }, 10000));
        folder.getChildFile ("b.txt").replaceWithText ("b");
        browser.getRefreshButton().triggerClick();
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return list->getModel()->getNumRows() == 2; }, 10000));
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (SkarnGraphicsHelpers, ArialStandIn)
{
    const auto& name = skarn::getArialTypefaceName();
    EXPECT_TRUE (name == "Liberation Sans" || name == "DejaVu Sans") << name;
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (name));
    const auto font = skarn::getArialFont (16.0f, juce::Font::bold);
    EXPECT_EQ (font.getTypefaceName(), name);
    EXPECT_TRUE (font.isBold());
    EXPECT_FLOAT_EQ (font.getHeight(), 16.0f);
}

#include <skarn/skarn_SkarnBaseLookAndFeel.h>

TEST (SkarnHeaderColours, AHeaderDrawnByAnotherLookAndFeelTakesTheDefaultAndASetColourWins)
{
    using L = skarn::SkarnBaseLookAndFeel;
    juce::Component parent, header;
    parent.addChildComponent (header);
    juce::LookAndFeel_V4 other;
    parent.setLookAndFeel (&other);
    // The framework's own look-and-feel knows no header colour: asking it
    // would assert; the header's default stands in.
    EXPECT_EQ (L::findHeaderColour (header, L::headerTextColourId), juce::Colour (0xFFE0E0E0));
    EXPECT_EQ (L::findHeaderColour (header, L::headerHighlightColourId), juce::Colour (0xFF5A6A80));

    L skarnLook;
    skarnLook.setColour (L::headerTextColourId, juce::Colours::red);
    parent.setLookAndFeel (&skarnLook);
    EXPECT_EQ (L::findHeaderColour (header, L::headerTextColourId), juce::Colours::red);

    parent.setColour (L::headerTextColourId, juce::Colours::blue);
    EXPECT_EQ (L::findHeaderColour (header, L::headerTextColourId), juce::Colours::blue);
    header.setColour (L::headerTextColourId, juce::Colours::green);
    EXPECT_EQ (L::findHeaderColour (header, L::headerTextColourId), juce::Colours::green);
    parent.setLookAndFeel (nullptr);
}
