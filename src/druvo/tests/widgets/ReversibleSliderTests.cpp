#include "GuiTestSupport.h"

#include <druvo/widgets/druvo_DruvoSlider.h>

#include <gtest/gtest.h>

TEST (ReversibleSlider, ReversedMappingsKeepTheRange)
{
    druvo::ReversibleSlider<> slider;
    slider.setRange (0.0, 100.0);
    struct Case { bool reversed; double proportion, value; };
    const Case cases[] = { { false, 0.7, 70.0 }, { true, 0.7, 30.0 }, { true, 0.0, 100.0 }, { true, 1.0, 0.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.proportion);
        slider.setReversed (c.reversed);
        EXPECT_NEAR (slider.proportionOfLengthToValue (c.proportion), c.value, 1.0e-9);
        EXPECT_NEAR (slider.valueToProportionOfLength (c.value), c.proportion, 1.0e-9);
    }
    slider.setReversed (true);
    EXPECT_EQ (slider.valueToProportionOfLength (-50.0), 1.0);
}

TEST (ReversibleSlider, ADragLandsOnTheReversedValue)
{
    druvo::ReversibleSlider<> slider;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setRange (0.0, 100.0);
    slider.setSize (220, 30);
    slider.setReversed (true);
    tandro::test::TestWindow window (slider);
    tandro::test::PeerInput input (slider);
    // Reversed, the value 30 sits where an ordinary slider shows 70.
    const int at70 = juce::roundToInt (slider.getPositionOfValue (30.0));
    input.drag ({ 5, 15 }, { at70, 15 });
    EXPECT_NEAR (slider.getValue(), 30.0, 1.0);
}

TEST (DruvoSlider, TooltipsOfTheButtonsAndTheLabel)
{
    druvo::DruvoSlider slider;
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 20);
    slider.setSize (120, 24);
    slider.setTooltip ("Pitch");
    EXPECT_EQ (slider.getTooltip(), "Pitch");
    juce::StringArray tips;
    for (auto* child : slider.getChildren())
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (child))
            tips.add (client->getTooltip());
    EXPECT_TRUE (tips.contains ("Pitch +"));
    EXPECT_TRUE (tips.contains ("Pitch -"));
    EXPECT_TRUE (tips.contains ("Pitch"));
}
