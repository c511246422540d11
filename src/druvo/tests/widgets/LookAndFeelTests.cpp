#include "DruvoTestHelpers.h"

#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_DruvoSlider.h>

#include <gtest/gtest.h>

using druvo::DruvoLookAndFeel;
using druvo::test::solidImage;

TEST (DruvoLookAndFeel, ColourTableWrittenOnlyWhereItDiffers)
{
    DruvoLookAndFeel lf;
    struct Case { int id; juce::uint32 argb; };
    const Case cases[] = {
        { 1, 0xFFCCCCCC }, { 2, 0xFFF08730 }, { 7, 0xFF151515 }, { 9, 0xFFFFA500 }, { 13, 0xFFFF0000 },
        { 14, 0xFF444444 }, { 17, 0xFF000000 }, { 0x1001312, 0xFF2A2A2A }, { 0x1000700, 0xEBA3ABB8 },
        { 0x1000300, 0x00000000 }, { 0x1000540, 0xFF696969 },
        { 16, 0xFFADFF2F }, { 6, 0xFFADFF2F }, { 15, 0xFFADFF2F }, { 0, 0xFFADFF2F },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lf.getColour (c.id).getARGB(), c.argb) << std::hex << c.id;

    EXPECT_FALSE (lf.isColourSpecifiedFor (16));
    lf.setColour (16, juce::Colour (DruvoLookAndFeel::unsetColour));
    EXPECT_FALSE (lf.isColourSpecifiedFor (16));
    EXPECT_TRUE (lf.isColourSpecifiedFor (13));

    lf.setColour (3, juce::Colour (0xFF0000FF));
    EXPECT_EQ (lf.getColour (3).getARGB(), 0xFF0000FFu);
    EXPECT_EQ (lf.getColour (2).getARGB(), 0xFFF08730u);
    EXPECT_EQ (lf.getColour (9).getARGB(), 0xFFFFA500u);
}

TEST (DruvoLookAndFeel, ColoursFoundUpTheAncestors)
{
    DruvoLookAndFeel parentLook;
    juce::LookAndFeel_V2 plain;
    juce::Component parent, middle, child;
    parent.setLookAndFeel (&parentLook);
    middle.setLookAndFeel (&plain);
    parent.addChildComponent (middle);
    middle.addChildComponent (child);

    DruvoLookAndFeel own;
    EXPECT_EQ (own.getColour (13, &child).getARGB(), 0xFFFF0000u);
    // An id this look-and-feel lacks comes from the nearest ancestor's
    // DruvoLookAndFeel, past a plain look-and-feel between them.

    parentLook.setColour (0x7001, juce::Colour (0xFF010203));
    EXPECT_EQ (own.getColour (0x7001, &child).getARGB(), 0xFF010203u);
    EXPECT_TRUE (own.isColourSpecifiedFor (0x7001, &child));
    EXPECT_FALSE (own.isColourSpecifiedFor (0x7001));
    EXPECT_EQ (own.getColour (0x7002, &child).getARGB(), DruvoLookAndFeel::unsetColour);
    EXPECT_EQ (own.getColour (6, &child).getARGB(), DruvoLookAndFeel::unsetColour);
    middle.setLookAndFeel (nullptr);
    parent.setLookAndFeel (nullptr);
}

TEST (DruvoLookAndFeel, ImagesSetHalfSizesAndMasks)
{
    DruvoLookAndFeel lf;
    lf.setImage (1, solidImage (41, 10, juce::Colours::red));
    EXPECT_EQ (lf.getHorizontalThumbHalfSize(), 20);
    lf.setImage (4, solidImage (10, 33, juce::Colours::red));
    EXPECT_EQ (lf.getVerticalThumbHalfSize(), 16);
    EXPECT_FALSE (lf.hasSliderImages (0));
    lf.setImage (0, solidImage (50, 10, juce::Colours::grey));
    lf.setImage (2, solidImage (50, 10, juce::Colours::grey));
    EXPECT_TRUE (lf.hasSliderImages (0));
    EXPECT_FALSE (lf.hasSliderImages (1));
    EXPECT_FALSE (lf.hasSliderImages (2));

    lf.setImage (9, druvo::test::discImage (20, juce::Colours::white));
    const auto mask = lf.getKnobMask();
    EXPECT_TRUE (mask.containsPoint ({ 10, 10 }));
    EXPECT_FALSE (mask.containsPoint ({ 0, 0 }));
    lf.setImage (9, {});
    EXPECT_EQ (lf.getKnobMask().getBounds(), mask.getBounds());
    EXPECT_TRUE (lf.getImage (9).isNull());
    EXPECT_TRUE (lf.getImage (283).isNull());

    lf.setImage (146, solidImage (30, 12, juce::Colours::blue));
    EXPECT_EQ (lf.getButtonMask().getBounds(), juce::Rectangle<int> (0, 0, 30, 12));
}

TEST (DruvoLookAndFeel, CloneCopiesSlotsSizesMasksAndColours)
{
    DruvoLookAndFeel lf;
    lf.setImage (1, solidImage (41, 10, juce::Colours::red));
    lf.setImage (146, solidImage (30, 12, juce::Colours::blue));
    lf.setColour (13, juce::Colour (0xFF00FF00));
    lf.setColour (juce::Slider::thumbColourId, juce::Colour (0xFF123456));
    auto copy = lf.clone();
    auto* druvo = dynamic_cast<DruvoLookAndFeel*> (copy.get());
    ASSERT_NE (druvo, nullptr);
    EXPECT_EQ (druvo->getHorizontalThumbHalfSize(), 20);
    EXPECT_EQ (druvo->getImage (146), lf.getImage (146));
    EXPECT_EQ (druvo->getButtonMask().getBounds(), lf.getButtonMask().getBounds());
    EXPECT_EQ (druvo->getColour (13).getARGB(), 0xFF00FF00u);
    EXPECT_EQ (druvo->findColour (juce::Slider::thumbColourId).getARGB(), 0xFF123456u);
    EXPECT_FALSE (druvo->isColourSpecifiedFor (16));

    auto* deleted = new druvo::DruvoLookAndFeelDeletedAtShutdown();
    EXPECT_EQ (deleted->getColour (1).getARGB(), 0xFFCCCCCCu); // deleted by the test main at shut-down
    juce::ignoreUnused (deleted);
}

TEST (DruvoLookAndFeel, ButtonPictureSelection)
{
    struct Case
    {
        const char* name;
        std::vector<int> filled;
        int state;
        bool over, down, highlighted, enabled;
        int expected; // -1: none
    };
    const Case cases[] = {
        { "state 2 with only 146, normal", { 146 }, 2, false, false, false, true, 146 },
        { "state 2 with only 146, over", { 146, 150 }, 2, true, false, false, true, 150 },
        { "state 2 with only 146, down", { 146 }, 2, false, true, false, true, 146 },
        { "state 2 with only 146, over and down", { 146 }, 2, true, true, false, true, 146 },
        { "own state picture", { 146, 147, 148 }, 2, false, false, false, true, 148 },
        { "over own state", { 146, 147, 148, 152 }, 2, true, false, false, true, 152 },
        { "over falls back to state face", { 146, 147, 148, 150 }, 2, true, false, false, true, 148 },
        { "disabled without 163", { 146 }, 0, false, false, false, false, 146 },
        { "disabled with 163", { 146, 163 }, 0, true, true, false, false, 163 },
        { "highlighted", { 146, 162 }, 1, false, false, true, true, 162 },
        { "highlighted and down follows down", { 146, 158, 162 }, 0, false, true, true, true, 158 },
        { "over and down: 158 + n uncovered", { 146, 159 }, 1, true, true, false, true, 159 },
        { "nothing", {}, 0, true, false, false, true, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DruvoLookAndFeel lf;
        for (int slot : c.filled)
            lf.setImage (slot, solidImage (4, 4, juce::Colour ((juce::uint8) (slot - 100), 0, 0)));
        const auto image = lf.chooseButtonImage (c.state, c.over, c.down, c.highlighted, c.enabled);
        if (c.expected < 0)
            EXPECT_TRUE (image.isNull());
        else
            EXPECT_EQ (image, lf.getImage (c.expected));
    }

    DruvoLookAndFeel lf;
    lf.setImage (146, solidImage (4, 4, juce::Colours::red));
    lf.setImage (147, solidImage (4, 4, juce::Colours::red));
    lf.setImage (165, solidImage (4, 4, juce::Colours::blue));
    lf.setImage (181, solidImage (4, 4, juce::Colours::green));
    EXPECT_EQ (lf.chooseButtonOverlay (1, false, false, false, true), lf.getImage (165));
    EXPECT_EQ (lf.chooseButtonOverlay (1, false, false, true, true), lf.getImage (181)); // 180 + 1 doubles as the disabled overlay
    EXPECT_EQ (lf.chooseButtonOverlay (0, false, false, false, false), lf.getImage (181));
}

TEST (DruvoLookAndFeel, ComboPictureSelection)
{
    struct Case { const char* name; std::vector<int> filled; int item; bool over; int expected; };
    const Case cases[] = {
        { "item 60 away", { 182 }, 60, false, 182 },
        { "item 60 over", { 182, 232 }, 60, true, 232 },
        { "item 0 away without 182", { 232 }, 0, false, -1 },
        { "item 0 over", { 232 }, 0, true, 232 },
        { "item 3 own", { 182, 185 }, 3, false, 185 },
        { "no selection", { 182 }, -1, false, 182 },
        { "item 49 over", { 182, 281 }, 49, true, 281 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DruvoLookAndFeel lf;
        for (int slot : c.filled)
            lf.setImage (slot, solidImage (4, 4, juce::Colour ((juce::uint8) (slot - 100), 0, 0)));
        const auto image = lf.chooseComboImage (c.item, c.over);
        if (c.expected < 0)
            EXPECT_TRUE (image.isNull());
        else
            EXPECT_EQ (image, lf.getImage (c.expected));
    }
}

TEST (DruvoLookAndFeel, SliderButtonsFromTheirPictures)
{
    DruvoLookAndFeel lf;
    juce::Slider slider;
    lf.setImage (140, solidImage (10, 10, juce::Colours::red));
    lf.setImage (141, solidImage (10, 10, juce::Colours::green));
    std::unique_ptr<juce::Button> fallback (lf.createSliderButton (slider, true));
    EXPECT_EQ (dynamic_cast<druvo::DruvoButton*> (fallback.get()), nullptr);

    lf.setImage (142, solidImage (10, 10, juce::Colours::blue));
    std::unique_ptr<juce::Button> made (lf.createSliderButton (slider, true));
    auto* button = dynamic_cast<druvo::DruvoButton*> (made.get());
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), "+");
    EXPECT_EQ (button->getNumStates(), 2);
    EXPECT_EQ (button->getImage (0, false, false, false), lf.getImage (140));
    EXPECT_EQ (button->getImage (0, true, false, false), lf.getImage (142));
    EXPECT_EQ (button->getImage (0, true, true, false), lf.getImage (141));
    EXPECT_EQ (button->getImage (0, false, true, false), lf.getImage (141));

    std::unique_ptr<juce::Button> decrement (lf.createSliderButton (slider, false));
    EXPECT_EQ (dynamic_cast<druvo::DruvoButton*> (decrement.get()), nullptr);
}

TEST (DruvoLookAndFeel, ThumbRadiusFromOwnPicturesThenLookAndFeelThenAncestors)
{
    DruvoLookAndFeel parentLook, childLook;
    juce::Component parent;
    parent.setLookAndFeel (&parentLook);
    druvo::DruvoSlider slider;
    slider.setSliderStyle (juce::Slider::LinearVertical);
    parent.addChildComponent (slider);
    slider.setLookAndFeel (&childLook);

    EXPECT_EQ (childLook.getSliderThumbRadius (slider), childLook.juce::LookAndFeel_V2::getSliderThumbRadius (slider));
    for (int slot : { 3, 4, 5 })
        parentLook.setImage (slot, solidImage (12, 30, juce::Colours::red));
    EXPECT_EQ (childLook.getSliderThumbRadius (slider), 15);
    for (int slot : { 3, 4, 5 })
        childLook.setImage (slot, solidImage (12, 20, juce::Colours::red));
    EXPECT_EQ (childLook.getSliderThumbRadius (slider), 10);
    skarn::ImageMap own;
    for (int slot : { 3, 4, 5 })
        own.set (slot, solidImage (12, 8, juce::Colours::red));
    slider.setNormalImages (own);
    slider.setThumbRadii (3, 4);
    EXPECT_EQ (childLook.getSliderThumbRadius (slider), 4);
    slider.setLookAndFeel (nullptr);
    parent.setLookAndFeel (nullptr);
}

TEST (DruvoLookAndFeel, FileIconsFromTheirSlotsMadeOnce)
{
    DruvoLookAndFeel lf;
    skarn::FrameworkLookAndFeel base;
    EXPECT_NE (lf.getDefaultFolderImage(), nullptr); // the base's drawing
    lf.setImage (282, solidImage (16, 16, juce::Colours::yellow));
    lf.setImage (283, solidImage (16, 16, juce::Colours::white));
    const auto* folder = lf.getDefaultFolderImage();
    ASSERT_NE (dynamic_cast<const juce::DrawableImage*> (folder), nullptr);
    EXPECT_EQ (lf.getDefaultFolderImage(), folder);
    EXPECT_EQ (dynamic_cast<const juce::DrawableImage*> (lf.getDefaultDocumentFileImage())->getImage(), lf.getImage (283));

    juce::Image row (juce::Image::ARGB, 200, 20, true);
    {
        juce::Graphics g (row);
        lf.drawFileListRow (g, 200, 20, "f", nullptr, {}, {}, true, false);
    }
    EXPECT_EQ (row.getPixelAt (10, 10), juce::Colours::yellow); // the folder picture, not enlarged
    EXPECT_EQ (row.getPixelAt (1, 10).getAlpha(), 0);
}
