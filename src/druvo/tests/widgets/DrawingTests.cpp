#include "DruvoTestHelpers.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <druvo/widgets/druvo_BuiltInMedia.h>
#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_DruvoSlider.h>

#include <gtest/gtest.h>

using druvo::DruvoButton;
using druvo::DruvoLookAndFeel;
using druvo::test::sameColour;
using druvo::test::solidImage;

namespace
{
juce::Colour pixel (juce::Component& c, int x, int y) { return tandro::test::paintToImage (c).getPixelAt (x, y); }

template <class Draw>
juce::Image drawn (int w, int h, Draw draw)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

int countPainted (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}
}

TEST (DruvoDrawing, ButtonInState2WithOnlySlot146ShowsItWhateverTheMouseDoes)
{
    DruvoLookAndFeel lf;
    lf.setImage (146, solidImage (60, 20, juce::Colours::red));
    juce::Component holder;
    holder.setSize (80, 40);
    holder.setLookAndFeel (&lf);
    DruvoButton button ("S", 3);
    button.setBounds (10, 10, 60, 20);
    button.setState (2, false);
    holder.addAndMakeVisible (button);
    tandro::test::TestWindow window (holder);
    tandro::test::PeerInput input (button);

    EXPECT_EQ (pixel (button, 30, 10), juce::Colours::red);
    input.move ({ 30, 10 });
    ASSERT_TRUE (button.isOver());
    EXPECT_EQ (pixel (button, 30, 10), juce::Colours::red);
    input.press ({ 30, 10 });
    ASSERT_TRUE (button.isDown());
    EXPECT_EQ (pixel (button, 30, 10), juce::Colours::red);
    input.release ({ 30, 10 });
    holder.setLookAndFeel (nullptr);
}

TEST (DruvoDrawing, DisabledButtonWithoutSlot163FollowsTheEnabledRules)
{
    DruvoLookAndFeel lf;
    lf.setImage (146, solidImage (60, 20, juce::Colours::blue));
    DruvoButton button ("D", 1);
    button.setLookAndFeel (&lf);
    button.setSize (60, 20);
    button.setEnabled (false);
    EXPECT_EQ (pixel (button, 30, 10), juce::Colours::blue);
    lf.setImage (163, solidImage (60, 20, juce::Colours::green));
    EXPECT_EQ (pixel (button, 30, 10), juce::Colours::green);
    button.setLookAndFeel (nullptr);
}

TEST (DruvoDrawing, NarrowFacePicturesAreSlicedOverTheButton)
{
    DruvoLookAndFeel lf;
    juce::Image face (juce::Image::ARGB, 20, 20, true);
    face.clear ({ 0, 0, 20, 20 }, juce::Colours::grey);
    face.clear ({ 0, 0, 2, 20 }, juce::Colours::white);   // left edge
    face.clear ({ 18, 0, 2, 20 }, juce::Colours::black);  // right edge
    lf.setImage (146, face);
    lf.setImage (164, druvo::test::discImage (10, juce::Colours::red));
    DruvoButton button ("N", 1);
    button.setLookAndFeel (&lf);
    button.setSize (100, 20);
    const auto image = tandro::test::paintToImage (button);
    EXPECT_EQ (image.getPixelAt (0, 10), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (99, 10), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (30, 3), juce::Colours::grey);
    EXPECT_EQ (image.getPixelAt (50, 10), juce::Colours::red); // the overlay, centred
    button.setLookAndFeel (nullptr);
}

TEST (DruvoDrawing, ButtonWithoutPicturesGetsTheVectorFace)
{
    DruvoLookAndFeel lf;
    DruvoButton button ("Play", 2);
    button.setLookAndFeel (&lf);
    button.setSize (80, 30);
    button.setImageTransform (juce::AffineTransform::scale (2.0f));
    const auto off = pixel (button, 40, 5);
    EXPECT_TRUE (button.getImageTransform().isIdentity());
    EXPECT_EQ (off.getRed(), off.getBlue()); // grey face (colour 1)
    EXPECT_GT (off.getRed(), 100);
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = pixel (button, 40, 5);
    EXPECT_GT (on.getRed(), on.getBlue() + 60); // overlaid with colour 2, orange
    EXPECT_EQ (button.getState(), 1);
    EXPECT_EQ (pixel (button, 0, 0).getAlpha(), 0); // outside the rounded shape
    button.setLookAndFeel (nullptr);
}

TEST (DruvoDrawing, ComboBoxPictures)
{
    struct Case { const char* name; int item; std::vector<int> filled; bool over; juce::Colour expected; };
    const Case cases[] = {
        { "item 60 away", 60, { 182 }, false, juce::Colours::green },
        { "item 0 away: vector drawing", 0, { 232 }, false, juce::Colour (0xFF151515) },
        { "item 0 over", 0, { 232 }, true, juce::Colours::yellow },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DruvoLookAndFeel lf;
        for (int slot : c.filled)
            lf.setImage (slot, solidImage (10, 10, slot == 182 ? juce::Colours::green : juce::Colours::yellow));
        juce::Component holder;
        holder.setSize (150, 40);
        holder.setLookAndFeel (&lf);
        juce::ComboBox box;
        for (int i = 0; i < 61; ++i)
            box.addItem ("Item " + juce::String (i), i + 1);
        box.setSelectedItemIndex (c.item, juce::dontSendNotification);
        box.setBounds (10, 10, 120, 20);
        holder.addAndMakeVisible (box);
        tandro::test::TestWindow window (holder);
        tandro::test::PeerInput input (box);
        if (c.over)
        {
            input.move ({ 60, 12 });
            input.move ({ 5, 10 });
        }
        EXPECT_EQ (box.isMouseOver (true), c.over);
        EXPECT_TRUE (sameColour (pixel (box, 5, 10), c.expected));
        holder.setLookAndFeel (nullptr);
    }
}

TEST (DruvoDrawing, ScrollBarGripsOnlyAbove16Pixels)
{
    DruvoLookAndFeel lf;
    juce::ScrollBar bar (true);
    bar.setLookAndFeel (&lf);
    bar.setSize (16, 100);
    auto draw = [&] (int thumb)
    { return drawn (16, 100, [&] (juce::Graphics& g) { lf.drawScrollbar (g, bar, 0, 0, 16, 100, true, 10, thumb, false, false); }); };
    const auto small = draw (16), large = draw (17);
    // The middle grip line of a 17-pixel thumb lies on row 18, inside both thumbs.
    EXPECT_NE (small.getPixelAt (8, 18), large.getPixelAt (8, 18));
    EXPECT_EQ (small.getPixelAt (8, 18), small.getPixelAt (8, 12));
    bar.setLookAndFeel (nullptr);
}

TEST (DruvoDrawing, FileRowsShowThreeColumnsAbove450)
{
    DruvoLookAndFeel lf;
    struct Case { int width; bool directory; bool columns; };
    for (const auto c : { Case { 450, false, false }, Case { 451, false, true }, Case { 800, true, false } })
    {
        SCOPED_TRACE (c.width);
        const auto image = drawn (c.width, 20, [&] (juce::Graphics& g)
        { lf.drawFileListRow (g, c.width, 20, "a", nullptr, "12345 KB", "2026-12-16 01:00", c.directory, false); });
        const int x70 = juce::roundToInt (0.7 * c.width);
        EXPECT_EQ (countPainted (image, { x70, 0, c.width - x70, 20 }) > 0, c.columns);
        EXPECT_GT (countPainted (image, { 32, 0, 20, 20 }), 0);
    }
    const auto selected = drawn (200, 20, [&] (juce::Graphics& g) { lf.drawFileListRow (g, 200, 20, "a", nullptr, {}, {}, false, true); });
    EXPECT_EQ (selected.getPixelAt (150, 10), juce::Colour (0xFF696969));
}

TEST (DruvoDrawing, DropMarkersOfBothKinds)
{
    DruvoLookAndFeel lf;
    druvo::test::LogCapture log;
    struct Case { int kind; juce::Colour outline; };
    for (const auto c : { Case { 1, juce::Colour (240, 200, 48) }, Case { 2, juce::Colour (240, 70, 48) } })
    {
        SCOPED_TRACE (c.kind);
        const auto image = drawn (60, 60, [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::blue);
            lf.drawDropMarker (g, { 0, 0, 60, 60 }, c.kind);
        });
        EXPECT_EQ (image.getPixelAt (0, 30), c.outline);
        EXPECT_EQ (image.getPixelAt (30, 0), c.outline);
        // Inside: the drawing over the half-transparent fill.
        int drawing = 0;
        for (int y = 5; y < 55; ++y)
            for (int x = 5; x < 55; ++x)
                drawing += sameColour (image.getPixelAt (x, y), c.outline, 40) ? 1 : 0;
        EXPECT_GT (drawing, 20);
        EXPECT_TRUE (sameColour (image.getPixelAt (2, 2), juce::Colours::blue.withAlpha (0.5f), 3));
    }
    EXPECT_TRUE (log.lines.isEmpty());
    const auto other = drawn (20, 20, [&] (juce::Graphics& g) { g.setColour (juce::Colours::blue); lf.drawDropMarker (g, { 0, 0, 20, 20 }, 3); });
    EXPECT_TRUE (sameColour (other.getPixelAt (0, 10), juce::Colours::blue.withAlpha (0.5f), 3));
}

TEST (DruvoDrawing, MetersLampsAndAutoLabel)
{
    DruvoLookAndFeel lf;
    juce::Component component;
    juce::Image lit, unlit, single;
    lf.renderMeterImage (component, single, 0, 100, 4, 1);
    EXPECT_TRUE (single.isNull());
    lf.renderMeterImages (component, lit, unlit, 10, 0, 4, 1, false, true);
    EXPECT_TRUE (lit.isNull());

    lf.renderMeterImages (component, lit, unlit, 10, 100, 4, 1, false, true);
    EXPECT_TRUE (sameColour (lit.getPixelAt (5, 0), juce::Colour (0xFFF08730))); // start colour 8 at the top
    EXPECT_EQ (lit.getPixelAt (5, 4), juce::Colour (0xFF444444)); // the first gap row, colour 12
    EXPECT_EQ (unlit.getPixelAt (5, 2), juce::Colour (0xFF000000));
    const auto* pixels = lit.getPixelData();
    lf.renderMeterImages (component, lit, unlit, 10, 100, 4, 1, true, true);
    EXPECT_EQ (lit.getPixelData(), pixels); // same size: the images are kept
    EXPECT_TRUE (sameColour (lit.getPixelAt (5, 0), juce::Colour (0xFF000000))); // reversed: the end colour on top

    lf.renderMeterImage (component, single, 10, 100, 0, 0);
    EXPECT_TRUE (sameColour (single.getPixelAt (5, 2), juce::Colour (0xFFF08730)));

    juce::Image on, off;
    lf.renderLedImages (component, on, off, 20, 20, 2);
    const auto onCentre = on.getPixelAt (10, 10), offCentre = off.getPixelAt (10, 10);
    EXPECT_GT (onCentre.getRed(), onCentre.getGreen() + 50); // colour 13, red
    EXPECT_EQ (offCentre.getRed(), offCentre.getBlue());    // colour 14, grey
    EXPECT_EQ (on.getPixelAt (0, 0).getAlpha(), 0);

    const auto label = drawn (120, 40, [&] (juce::Graphics& g) { lf.drawAutoLabel (g, { 0, 0, 120, 40 }, juce::Colours::red); });
    EXPECT_TRUE (sameColour (label.getPixelAt (1, 1), juce::Colours::red.withAlpha (0.3f), 3));
    EXPECT_GT (countPainted (label, { 0, 0, 120, 40 }), 0);
}

TEST (DruvoDrawing, KnobWithRingAndLinearSliderFromPictures)
{
    DruvoLookAndFeel lf;
    skarn::ImageMap strip;
    juce::Image frames (juce::Image::ARGB, 40 * 8, 40, true);
    lf.setFilmStripForSlot9 (strip, frames, 40, 40); // transparent frames: the ring shows
    juce::Image ring (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (ring);
        g.setColour (juce::Colours::white);
        g.drawEllipse (4.0f, 4.0f, 32.0f, 32.0f, 4.0f);
    }
    lf.setImage (139, ring);
    druvo::DruvoSlider knob;
    knob.setLookAndFeel (&lf);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setRotaryParameters (0.0f, 2.0f * juce::MathConstants<float>::pi, true);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5);
    knob.setSize (40, 40);
    const auto image = tandro::test::paintToImage (knob);
    EXPECT_EQ (image.getPixelAt (36, 20), juce::Colour (0xFFADFF2F)); // right: inside the value arc (colour 16)
    EXPECT_EQ (image.getPixelAt (4, 20), juce::Colour (0xFF000000));  // left: the background ring (colour 17)
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);              // only where the mask is opaque
    knob.setLookAndFeel (nullptr);

    for (int slot : { 3, 5 })
        lf.setImage (slot, solidImage (10, slot == 3 ? 20 : 10, slot == 3 ? juce::Colours::grey : juce::Colours::red));
    lf.setImage (4, solidImage (10, 10, juce::Colours::yellow));
    druvo::DruvoSlider fader;
    fader.setLookAndFeel (&lf);
    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setRange (0.0, 1.0);
    fader.setValue (1.0);
    fader.setSize (10, 100);
    const auto faderImage = tandro::test::paintToImage (fader);
    EXPECT_EQ (faderImage.getPixelAt (5, 50), juce::Colours::grey); // the track, its middle row repeated
    EXPECT_TRUE (sameColour (faderImage.getPixelAt (5, 95), juce::Colours::red.withAlpha (0.65f).overlaidWith (juce::Colours::grey)
                             .withAlpha (1.0f), 40) || faderImage.getPixelAt (5, 95) != juce::Colours::grey);
    fader.setLookAndFeel (nullptr);
}
