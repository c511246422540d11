#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <druvo/widgets/druvo_DruvoSlider.h>

#include <gtest/gtest.h>

namespace
{
struct TakeOverCase
{
    const char* name;
    double minimum, maximum, interval;
    bool threeValue;
    double given, stored;
};
}

TEST (TakeOverSlider, TheTakeOverValueIsConstrainedLikeTheSlidersOwn)
{
    const TakeOverCase cases[] = {
        { "above the range", 0.0, 1.0, 0.0, false, 1.5, 1.0 },
        { "below the range", 0.0, 1.0, 0.0, false, -2.0, 0.0 },
        { "inside", 0.0, 1.0, 0.0, false, 0.37, 0.37 },
        { "snapped to the interval", 0.0, 1.0, 0.25, false, 0.3, 0.25 },
        { "snapped up", -1.0, 1.0, 0.5, false, 0.3, 0.5 },
        { "three values: inside the thumbs", 0.0, 1.0, 0.0, true, 0.9, 0.8 },
        { "three values: below the low thumb", 0.0, 1.0, 0.0, true, 0.1, 0.2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        druvo::DruvoSlider slider ("knob");
        if (c.threeValue)
            slider.setSliderStyle (juce::Slider::ThreeValueHorizontal);
        slider.setRange (c.minimum, c.maximum, c.interval);
        if (c.threeValue)
        {
            slider.setMinAndMaxValues (0.2, 0.8, juce::dontSendNotification);
            slider.setValue (0.5, juce::dontSendNotification);
        }
        slider.setTakeOverValue (c.given);
        EXPECT_DOUBLE_EQ (slider.getTakeOverValue(), c.stored);
    }
}

TEST (TakeOverSlider, EveryChangeOfTheValueEndsTheTakeOver)
{
    const std::pair<const char*, juce::NotificationType> cases[] = {
        { "synchronous notification", juce::sendNotificationSync },
        { "asynchronous notification", juce::sendNotificationAsync },
        { "no notification", juce::dontSendNotification },
    };
    for (const auto& [name, notification] : cases)
    {
        SCOPED_TRACE (name);
        druvo::DruvoSlider slider ("fader");
        slider.setRange (0.0, 1.0);
        slider.setTakeOverValue (0.8);
        ASSERT_DOUBLE_EQ (slider.getTakeOverValue(), 0.8);
        slider.setValue (0.3, notification);
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return slider.getTakeOverValue() == 0.3; }));
    }
}

TEST (TakeOverSlider, DraggingTheSliderClearsTheTakeOverMark)
{
    juce::Component parent;
    parent.setSize (200, 40);
    druvo::DruvoSlider slider ("crossFader");
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setRange (0.0, 1.0);
    slider.setBounds (0, 0, 200, 40);
    parent.addAndMakeVisible (slider);
    tandro::test::TestWindow window (parent);
    tandro::test::PeerInput input (slider);

    slider.setTakeOverValue (0.9);
    ASSERT_DOUBLE_EQ (slider.getTakeOverValue(), 0.9);
    input.drag ({ 100, 20 }, { 40, 20 });
    EXPECT_LT (slider.getValue(), 0.5);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return slider.getTakeOverValue() == slider.getValue(); }));
}

TEST (TakeOverSlider, OnlyADisabledSliderInAnEnabledParentIsShaded)
{
    struct Case { const char* name; bool sliderEnabled, parentEnabled, shaded; };
    for (const Case c : { Case { "enabled", true, true, false }, Case { "disabled", false, true, true },
                          Case { "disabled inside a disabled parent", false, false, false } })
    {
        SCOPED_TRACE (c.name);
        juce::Component parent;
        parent.setSize (60, 60);
        druvo::DruvoSlider slider ("knob", 0, 0, -10, -20);
        slider.setSliderStyle (juce::Slider::LinearBar); // draws nothing of its own with no thumb colour
        slider.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        slider.setBounds (10, 10, 40, 40);
        parent.addAndMakeVisible (slider);
        slider.setEnabled (c.sliderEnabled);
        parent.setEnabled (c.parentEnabled);

        const auto image = tandro::test::paintToImage (parent);
        const auto inside = image.getPixelAt (12, 12);
        EXPECT_EQ (inside.getAlpha() > 0, c.shaded);
        if (c.shaded)
        {
            EXPECT_NEAR (inside.getRed(), 128, 2);
            EXPECT_NEAR (inside.getFloatAlpha(), 0.5f, 0.02f);
            // The adjustments shrink the shaded area: width 30, height 20.
            EXPECT_EQ (image.getPixelAt (10 + 35, 12).getAlpha(), 0);
            EXPECT_EQ (image.getPixelAt (12, 10 + 25).getAlpha(), 0);
        }
    }
}

TEST (TakeOverSlider, FollowsTheHeightOfAnotherComponent)
{
    juce::Component strip;
    strip.setSize (30, 100);
    druvo::DruvoSlider fader ("Volume", 0, 6, 0, 4);
    fader.setSize (24, 50);
    strip.addComponentListener (&fader);

    strip.setSize (30, 120);
    EXPECT_EQ (fader.getWidth(), 24);
    EXPECT_EQ (fader.getHeight(), 120 + 2 * 6 - 4);

    strip.setTopLeftPosition (5, 5); // a move alone changes nothing
    EXPECT_EQ (fader.getHeight(), 128);
    strip.removeComponentListener (&fader);
}
