#include "maquillage_TestSkins.h"

#include <maquillage/maquillage_StylableComponents.h>
#include <maquillage/maquillage_XmlReader.h>

#include <gtest/gtest.h>

using namespace maquillage;

using test::styleOf;

namespace
{
juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}

/** A 78-by-4 picture whose columns carry their slice index in the red channel. */
struct SlicedSource : SkinSource
{
    juce::String getMainDocumentText() override { return {}; }
    juce::String loadText (const juce::String&) override { return {}; }
    juce::Image loadImage (const juce::String& path) override
    {
        if (path != "sliced.png")
            return {};
        juce::Image image (juce::Image::ARGB, 78, 12, true);
        const int cuts[] = { 15, 37, 39, 63, 78 };
        for (int x = 0; x < 78; ++x)
        {
            int slice = 0;
            while (x >= cuts[slice])
                ++slice;
            for (int y = 0; y < 12; ++y)
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) (40 * (slice + 1)), 0, 0));
        }
        return image;
    }
};
}

TEST (Painters, EmptyComponentsPaintPinkOrTheirColour)
{
    const struct
    {
        const char* style;
        juce::Colour expected;
    } cases[] = {
        { "", juce::Colour (0xFFFFC0CB) },
        { "background-color='ff0000ff'", juce::Colour (0xff0000ff) },
        { "background-color='00ff0000'", juce::Colour (0x00000000) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        StylableEmptyComponent empty;
        empty.setSize (10, 10);
        empty.initialise (styleOf (c.style), {}, nullptr, nullptr, nullptr);
        EXPECT_EQ (render (empty).getPixelAt (5, 5), c.expected);
    }
}

TEST (Painters, ASlicedImageKeepsItsCornersAndCentreUnscaled)
{
    SlicedSource source;
    BackgroundPainter painter;
    painter.setStyle (styleOf ("background-image='sliced.png' background-image-map='15 37 39 63 4 7 8 11'"), &source);
    ASSERT_TRUE (painter.isSliced());

    int starts[5], sizes[5];
    painter.getSliceGrid().getColumns (200, starts, sizes);
    EXPECT_EQ (juce::Array<int> (sizes, 5), juce::Array<int> ({ 15, 84, 2, 84, 15 }));
    EXPECT_EQ (starts[2], 99);

    juce::Image out (juce::Image::ARGB, 200, 12, true);
    {
        juce::Graphics g (out);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        painter.setSize (200, 12);
        painter.paint (g);
    }
    // Runs of one source slice across a row in the middle of the picture.
    juce::Array<int> runs;
    juce::uint8 previous = out.getPixelAt (0, 5).getRed();
    int length = 0;
    for (int x = 0; x < 200; ++x)
    {
        const auto red = out.getPixelAt (x, 5).getRed();
        if (red != previous)
        {
            runs.add (length);
            length = 0;
            previous = red;
        }
        ++length;
    }
    runs.add (length);
    EXPECT_EQ (runs, juce::Array<int> ({ 15, 84, 2, 84, 15 }));
}

TEST (Painters, BackgroundColoursFollowTheState)
{
    BackgroundPainter painter;
    painter.setStyle (styleOf ("background-color='ff00ff00'"), nullptr);
    painter.setSize (4, 4);
    EXPECT_TRUE (painter.isOpaque());
    EXPECT_TRUE (painter.hasContent());

    juce::Image out (juce::Image::ARGB, 4, 4, true);
    painter.setActive (true);
    {
        juce::Graphics g (out);
        painter.paint (g);
    }
    EXPECT_EQ (out.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_FALSE (painter.isOpaque());

    painter.setActive (false);
    {
        juce::Graphics g (out);
        painter.paint (g);
    }
    EXPECT_EQ (out.getPixelAt (1, 1), juce::Colour (0xff00ff00));
}

TEST (Painters, NoRepeatPlacesTheImageTopLeft)
{
    struct OnePixel : SkinSource
    {
        juce::String getMainDocumentText() override { return {}; }
        juce::String loadText (const juce::String&) override { return {}; }
        juce::Image loadImage (const juce::String&) override
        {
            juce::Image image (juce::Image::ARGB, 2, 2, true);
            image.clear (image.getBounds(), juce::Colours::red);
            return image;
        }
    } source;

    const struct
    {
        const char* style;
        juce::Point<int> red;
    } cases[] = {
        { "background-image='x' background-repeat='no-repeat' background-align='right bottom'", { 0, 0 } },
        { "background-image='x' background-align='right bottom'", { 9, 9 } },
        { "background-image='x'", { 4, 4 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        BackgroundPainter painter;
        painter.setStyle (styleOf (c.style), &source);
        painter.setSize (10, 10);
        juce::Image out (juce::Image::ARGB, 10, 10, true);
        {
            juce::Graphics g (out);
            painter.paint (g);
        }
        EXPECT_EQ (out.getPixelAt (c.red.x, c.red.y), juce::Colours::red);
    }
}

TEST (Painters, BordersSolidDashedAndKept)
{
    const auto paintBorder = [] (BorderPainter& painter)
    {
        juce::Image out (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (out);
        painter.setSize (40, 20);
        painter.paint (g);
        return out;
    };

    BorderPainter dashed;
    dashed.setStyle (styleOf ("border-type='1' border-top='4' border-color='ffffffff'"));
    auto out = paintBorder (dashed);
    EXPECT_EQ (out.getPixelAt (5, 0).getAlpha(), 255);
    EXPECT_EQ (out.getPixelAt (5, 1).getAlpha(), 255);
    EXPECT_EQ (out.getPixelAt (5, 2).getAlpha(), 0);
    EXPECT_EQ (out.getPixelAt (25, 0).getAlpha(), 0); // the 10-pixel gap after a 20-pixel dash

    BorderPainter solid;
    solid.setStyle (styleOf ("border='2' border-color='ffff0000'"));
    solid.setStyle (styleOf ("color='ff00ff00'"));
    out = paintBorder (solid);
    EXPECT_EQ (out.getPixelAt (20, 1), juce::Colours::red);
    EXPECT_EQ (out.getPixelAt (39, 10), juce::Colours::red);
    EXPECT_EQ (out.getPixelAt (20, 10).getAlpha(), 0);

    BorderPainter other;
    other.setStyle (styleOf ("border='2' border-type='2' border-color='ffff0000'"));
    out = paintBorder (other);
    EXPECT_EQ (out.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (Painters, TextModes)
{
    TextPainter marquee;
    marquee.setStyle (styleOf ("text-elipsis='2' font-height='12' color='ffffffff'"));
    marquee.setSize (200, 20);
    marquee.setText ("Hi");
    EXPECT_FALSE (marquee.isTimerRunning());
    EXPECT_TRUE (marquee.isStatic());
    ASSERT_NE (marquee.getMarqueeImage(), nullptr);
    EXPECT_EQ (marquee.getMarqueeImage()->getWidth(), 200);

    marquee.setSize (5, 20);
    EXPECT_TRUE (marquee.isTimerRunning());
    EXPECT_FALSE (marquee.isStatic());
    EXPECT_EQ (marquee.getMarqueeOffset(), 0);
    marquee.setText ("");
    marquee.setSize (200, 20);
    EXPECT_FALSE (marquee.isTimerRunning());

    TextPainter fitted;
    fitted.setStyle (styleOf ("font-height='-1'"));
    fitted.setText ("anything");
    EXPECT_EQ (fitted.getTextWidth(), -1);

    // Left top with a font height wraps over several lines.
    TextPainter wrapped;
    wrapped.setStyle (styleOf ("font-height='10' color='ff000000'"));
    wrapped.setSize (40, 60);
    wrapped.setText ("one two three four five six seven eight nine ten eleven twelve");
    juce::Image out (juce::Image::ARGB, 40, 60, true);
    {
        juce::Graphics g (out);
        wrapped.paint (g);
    }
    int inked = 0;
    for (int y = 30; y < 60; ++y)
        for (int x = 0; x < 40; ++x)
            inked += out.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (inked, 0);
}

TEST (Painters, MarqueeScrollsAfterItsHold)
{
    StylableGenericComponent block;
    block.setSize (20, 16);
    block.initialise (styleOf ("text-elipsis='2' font-height='12'"), "a long scrolling title", nullptr, nullptr, nullptr);
    auto& painter = block.getTextPainter();
    ASSERT_TRUE (painter.isTimerRunning());
    EXPECT_EQ (painter.getMarqueeOffset(), 0);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return painter.getMarqueeOffset() > 0; }, 5000));
}

TEST (Painters, ScrollingPhase)
{
    druvo::ScrollingText phase { 1000.0, 0.25, 0.0, 2.0 };
    const struct
    {
        double now;
        double expected;
    } cases[] = { { 500.0, 0.25 }, { 1000.0, 0.25 }, { 1250.0, 0.75 }, { 1375.0, 0.0 }, { 1500.0, 0.25 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.now);
        EXPECT_NEAR (phase.getPhase (c.now), c.expected, 1e-9);
    }
    druvo::ScrollingText still {};
    still.startPhase = 0.4;
    EXPECT_DOUBLE_EQ (still.getPhase (99999.0), 0.4);
}

TEST (Painters, GenericBlocksShowTextAndValues)
{
    StylableGenericComponent block;
    block.initialise (styleOf ("background-color='ff000000'"), "Cue", nullptr, nullptr, nullptr);
    EXPECT_EQ (block.getControlValue().getString(), "Cue");
    EXPECT_TRUE (block.isOpaque());
    block.setControlValue (control::ControlValue::real (1.5));
    EXPECT_EQ (block.getControlValue().getString(), "1.5");
    block.setControlValue (control::ControlValue::logic (true));
    EXPECT_EQ (block.getControlValue().getString(), "");
    block.setControlValue (control::ControlValue::string ("x"));
    EXPECT_EQ (block.getControlValue().getString(), "x");
}
