#include "DruvoTestHelpers.h"
#include "GuiTestSupport.h"

#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_DruvoSlider.h>

#include <gtest/gtest.h>

namespace
{
juce::Image gradientFace (int w, int h, juce::Colour top, juce::Colour bottom)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
    return image;
}

juce::Image knobStrip (int frames, int size)
{
    juce::Image strip (juce::Image::ARGB, size * frames, size, true);
    juce::Graphics g (strip);
    for (int i = 0; i < frames; ++i)
    {
        const float x = (float) (i * size), c = (float) size / 2.0f;
        g.setColour (juce::Colour (0xFF303030));
        g.fillEllipse (x + 8.0f, 8.0f, (float) size - 16.0f, (float) size - 16.0f);
        const float a = juce::MathConstants<float>::twoPi * (float) i / (float) frames;
        g.setColour (juce::Colours::white);
        g.drawLine (x + c, c, x + c + std::sin (a) * (c - 10.0f), c - std::cos (a) * (c - 10.0f), 3.0f);
    }
    return strip;
}

juce::Image ringMask (int size)
{
    juce::Image ring (juce::Image::ARGB, size, size, true);
    juce::Graphics g (ring);
    g.setColour (juce::Colours::white);
    g.drawEllipse (3.0f, 3.0f, (float) size - 6.0f, (float) size - 6.0f, 4.0f);
    return ring;
}

// Every widget of the look-and-feel, with pictures (top row) and with the
// vector drawings that stand in for missing pictures (bottom row).
struct Gallery : juce::Component
{
    Gallery()
    {
        skinned.setImage (146, gradientFace (30, 24, juce::Colour (0xFF606060), juce::Colour (0xFF202020)));
        skinned.setImage (147, gradientFace (30, 24, juce::Colour (0xFFF08730), juce::Colour (0xFF803010)));
        skinned.setImage (164, druvo::test::discImage (10, juce::Colour (0xFFCCCCCC)));
        skinned.setFilmStripForSlot9 (strip, knobStrip (32, 56), 56, 56);
        skinned.setImage (139, ringMask (56));
        skinned.setImage (3, gradientFace (8, 40, juce::Colour (0xFF101010), juce::Colour (0xFF404040)));
        skinned.setImage (4, gradientFace (24, 12, juce::Colour (0xFFF0C830), juce::Colour (0xFF806010)));
        skinned.setImage (5, gradientFace (24, 12, juce::Colour (0xFFCCCCCC), juce::Colour (0xFF505050)));
        setSize (640, 260);

        top.setLookAndFeel (&skinned);
        bottom.setLookAndFeel (&plain);
        addAndMakeVisible (top);
        addAndMakeVisible (bottom);
        top.setBounds (0, 0, 640, 130);
        bottom.setBounds (0, 130, 640, 130);
        for (auto* row : { &top, &bottom })
        {
            auto& w = row == &top ? topWidgets : bottomWidgets;
            w.play.setBounds (10, 10, 90, 30);
            w.toggle.setBounds (10, 50, 90, 30);
            w.toggle.setToggleState (true, juce::dontSendNotification);
            w.highlighted.setBounds (10, 90, 90, 30);
            w.highlighted.setHighlight (true);
            w.knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            w.knob.setRange (0.0, 1.0);
            w.knob.setValue (0.7);
            w.knob.setDefaultValue (0.5);
            w.knob.setBounds (110, 10, 56, 56);
            w.fader.setSliderStyle (juce::Slider::LinearVertical);
            w.fader.setRange (0.0, 1.0);
            w.fader.setValue (0.3);
            w.fader.setBounds (180, 5, 30, 120);
            w.combo.addItemList ({ "Linear", "Scratch", "Smooth" }, 1);
            w.combo.setSelectedItemIndex (1);
            w.combo.setBounds (220, 10, 120, 24);
            for (auto* c : std::initializer_list<juce::Component*> { &w.play, &w.toggle, &w.highlighted, &w.knob, &w.fader, &w.combo })
                row->addAndMakeVisible (c);
        }
    }

    ~Gallery() override
    {
        top.setLookAndFeel (nullptr);
        bottom.setLookAndFeel (nullptr);
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        for (int rowIndex = 0; rowIndex < 2; ++rowIndex)
        {
            auto& lf = rowIndex == 0 ? skinned : plain;
            auto& row = rowIndex == 0 ? top : bottom;
            const int y = rowIndex * 130;
            juce::Image lit, unlit, on, off;
            lf.renderMeterImages (row, lit, unlit, 10, 110, 3, 1, false, true);
            g.drawImageAt (unlit, 360, y + 10);
            g.drawImage (lit, 360, y + 50, 10, 70, 0, 40, 10, 70);
            lf.renderLedImages (row, on, off, 16, 16, 2);
            g.drawImageAt (on, 380, y + 10);
            g.drawImageAt (off, 380, y + 30);
            lf.drawLed (g, row, 380, y + 50, 16, 16, true);
            lf.drawScrollbar (g, scrollBar, 400, y + 5, 16, 120, true, y == 0 ? 20 : 30, 40, rowIndex == 0, false);
            g.setColour (juce::Colours::darkgrey);
            lf.drawDropMarker (g, { 430, y + 10, 60, 50 }, 1);
            lf.drawDropMarker (g, { 500, y + 10, 60, 50 }, 2);
            lf.drawAutoLabel (g, { 430, y + 70, 130, 50 }, juce::Colours::red);
            {
                juce::Graphics::ScopedSaveState keep (g);
                g.setOrigin (220, y + 50);
                g.reduceClipRegion (0, 0, 130, 20);
                lf.drawFileListRow (g, 130, 20, "Track.wav", nullptr, "4 MB", "12:00", false, rowIndex == 1);
            }
        }
    }

    struct Widgets
    {
        druvo::DruvoButton play { "Play", 1 }, toggle { "Sync", 2 }, highlighted { "Cue", 3 };
        druvo::DruvoSlider knob, fader;
        juce::ComboBox combo;
    };

    druvo::DruvoLookAndFeel skinned, plain;
    skarn::ImageMap strip;
    juce::Component top, bottom;
    Widgets topWidgets, bottomWidgets;
    juce::ScrollBar scrollBar { true };
};
}

TEST (DruvoGallery, EveryWidgetWithPicturesAndFallbacks)
{
    Gallery gallery;
    tandro::test::TestWindow window (gallery);
    const auto file = tandro::test::saveSnapshot (gallery);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_GT (file.getSize(), 1000);
    const auto image = tandro::test::paintToImage (gallery);
    // The skinned button shows its picture, the plain one its vector face.
    EXPECT_NE (image.getPixelAt (30, 25), image.getPixelAt (30, 155));
}
