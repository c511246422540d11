#include "DruvoTestHelpers.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_DruvoSlider.h>

#include <gtest/gtest.h>

using druvo::DruvoLookAndFeel;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Which strip frame (by its grey level) a slot holds, -1 for none.
int frameAt (const DruvoLookAndFeel& lf, int slot)
{
    const auto image = lf.getImage (slot);
    return image.isNull() ? -1 : image.getPixelAt (0, 0).getRed();
}
}

TEST (FilmStrip, FramesAreWindowsOnTheStripNotCopies)
{
    // A look per knob: copied frames would cost each knob its strip again.
    struct Case { bool vertical; const char* name; };
    for (auto c : { Case { true, "frames one under another" }, Case { false, "frames side by side" } })
    {
        SCOPED_TRACE (c.name);
        DruvoLookAndFeel lf;
        skarn::ImageMap map;
        const auto strip = druvo::test::stripImage (6, 20, 10, c.vertical);
        ASSERT_EQ (lf.setFilmStripForSlot9 (map, strip, 20, 10), 6);
        const juce::Image::BitmapData whole (strip, juce::Image::BitmapData::readOnly);
        for (int i = 0; i < 6; ++i)
        {
            const juce::Image::BitmapData frame (lf.getImage (9 + i), juce::Image::BitmapData::readOnly);
            EXPECT_EQ (frame.data, c.vertical ? whole.getPixelPointer (0, 10 * i) : whole.getPixelPointer (20 * i, 0)) << i;
            EXPECT_EQ (frameAt (lf, 9 + i), i);
        }
    }
}

TEST (FilmStrip, CutsFramesAndSnapsAngles)
{
    DruvoLookAndFeel lf;
    skarn::ImageMap map;
    EXPECT_EQ (lf.setFilmStripForSlot9 (map, druvo::test::stripImage (10, 40, 40, true), 40, 40), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (frameAt (lf, 9 + i), i);
    EXPECT_EQ (frameAt (lf, 19), -1);
    EXPECT_EQ (map.size(), 10);
    EXPECT_EQ (lf.getFrameCount(), 10);

    struct Case { float angle; int slot; float snapped; };
    const Case cases[] = {
        { 0.6f * 2.0f * pi, 15, 1.2f * pi },
        { 2.0f * pi, 9, 0.0f },
        { 0.0f, 9, 0.0f },
        { -0.1f * 2.0f * pi, 18, 1.8f * pi },
        { 13.0f * pi, 14, pi },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.angle);
        float angle = c.angle;
        const auto frame = lf.getFrameA (angle);
        EXPECT_EQ (frame, lf.getImage (c.slot));
        EXPECT_NEAR (angle, c.snapped, 1.0e-4f);
    }

    DruvoLookAndFeel four;
    four.setFilmStripOfSize (map, druvo::test::stripImage (4, 30, 20, false), 30, false);
    float angle = -0.5f * pi;
    EXPECT_EQ (four.getFrameA (angle), four.getImage (12));
    EXPECT_NEAR (angle, 1.5f * pi, 1.0e-4f);
    float notANumber = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (four.getFrameA (notANumber).isNull());
}

TEST (FilmStrip, PicturesThatFitNoFrameStoreNothing)
{
    struct Case { const char* name; int w, h, fw, fh; };
    const Case cases[] = {
        { "neither side matches", 400, 40, 40, 30 },
        { "frame width 0", 40, 400, 0, 40 },
        { "frame height negative", 40, 400, 40, -5 },
        { "null picture", 0, 0, 40, 40 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DruvoLookAndFeel lf;
        skarn::ImageMap map;
        map.set (9, druvo::test::solidImage (2, 2, juce::Colours::red));
        const auto image = c.w > 0 ? druvo::test::stripImage (1, c.w, c.h, false) : juce::Image();
        EXPECT_EQ (lf.setFilmStripForSlot9 (map, image, c.fw, c.fh), 0);
        EXPECT_TRUE (map.isEmpty());
        EXPECT_EQ (lf.getFrameCount(), 0);
        float angle = 1.0f;
        EXPECT_TRUE (lf.getFrameA (angle).isNull());
        EXPECT_EQ (angle, 1.0f);
    }
}

TEST (FilmStrip, GapsCountUpToTheHighestFrame)
{
    DruvoLookAndFeel lf;
    for (int slot : { 9, 10, 30 })
        lf.setImage (slot, druvo::test::solidImage (4, 4, juce::Colours::white));
    EXPECT_EQ (lf.getFrameCount(), 22);
    float angle = 5.0f * 2.0f * pi / 22.0f;
    EXPECT_TRUE (lf.getFrameA (angle).isNull()); // frame 5 is empty
    angle = 21.0f * 2.0f * pi / 22.0f;
    EXPECT_EQ (lf.getFrameA (angle), lf.getImage (30));
}

TEST (FilmStrip, LongStripsStopAt65Frames)
{
    druvo::test::LogCapture log;
    DruvoLookAndFeel lf;
    const auto mask = druvo::test::solidImage (8, 8, juce::Colours::white);
    const auto button = druvo::test::solidImage (8, 8, juce::Colours::blue);
    lf.setImage (139, mask);
    lf.setImage (146, button);
    skarn::ImageMap map;
    EXPECT_EQ (lf.setFilmStripForSlot9 (map, druvo::test::stripImage (70, 8, 8, false), 8, 8), 65);
    EXPECT_EQ (frameAt (lf, 73), 64);
    EXPECT_TRUE (lf.getImage (74).isNull());
    EXPECT_EQ (map.size(), 65);
    EXPECT_EQ (log.lines.size(), 1);
    EXPECT_TRUE (log.lines[0].contains ("70"));

    EXPECT_EQ (lf.setFilmStripForSlot74 (map, druvo::test::stripImage (200, 8, 8, true), 8, 8), 65);
    EXPECT_EQ (frameAt (lf, 138), 64);
    EXPECT_EQ (lf.getImage (139), mask);
    EXPECT_EQ (lf.getImage (146), button);
    EXPECT_EQ (log.lines.size(), 2);
}

TEST (FilmStrip, SliderOwnFramesCountFromTheirOwnStrip)
{
    druvo::DruvoSlider slider;
    float angle = 1.0f;
    EXPECT_EQ (slider.getFilmStripFrameCount (9), 0);
    EXPECT_TRUE (slider.getFilmStripFrame (angle, 9).isNull());
    EXPECT_EQ (angle, 1.0f);

    skarn::ImageMap own;
    for (int k = 0; k < 32; ++k)
        own.set (9 + k, druvo::test::solidImage (2, 2, juce::Colour ((juce::uint8) k, 0, 0)));
    slider.setNormalImages (own);
    EXPECT_EQ (slider.getFilmStripFrameCount (9), 32);
    EXPECT_EQ (slider.getFilmStripFrameCount (10), 0);
    angle = pi;
    EXPECT_EQ (slider.getFilmStripFrame (angle, 9).getPixelAt (0, 0).getRed(), 16);
    EXPECT_NEAR (angle, pi, 1.0e-5f);
}

namespace
{
struct ClickRecorder : juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    int downs = 0;
};
}

TEST (FilmStrip, ClickOnTheTransparentCornerOfAKnobMisses)
{
    DruvoLookAndFeel lf;
    skarn::ImageMap map;
    juce::Image strip (juce::Image::ARGB, 40 * 4, 40, true);
    {
        juce::Graphics g (strip);
        g.setColour (juce::Colours::white);
        for (int i = 0; i < 4; ++i)
            g.fillEllipse ((float) (40 * i), 0.0f, 40.0f, 40.0f);
    }
    lf.setFilmStripForSlot9 (map, strip, 40, 40);

    struct Case { const char* name; bool ownPictures; };
    for (const Case c : { Case { "look-and-feel strip", false }, Case { "own strip", true } })
    {
        SCOPED_TRACE (c.name);
        ClickRecorder parent;
        parent.setSize (40, 40);
        parent.setLookAndFeel (&lf);
        druvo::DruvoSlider knob;
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setRange (0.0, 1.0);
        knob.setBounds (0, 0, 40, 40);
        if (c.ownPictures)
            knob.setNormalImages (map);
        parent.addAndMakeVisible (knob);
        tandro::test::TestWindow window (parent);
        tandro::test::PeerInput input (knob);

        input.click ({ 2, 2 });
        EXPECT_EQ (parent.downs, 1); // the corner went through to the parent

        int dragStarts = 0;
        knob.onDragStart = [&] { ++dragStarts; };
        input.click ({ 20, 20 });
        EXPECT_EQ (dragStarts, 1);
        EXPECT_EQ (parent.downs, 1);
        parent.setLookAndFeel (nullptr);
    }
}
