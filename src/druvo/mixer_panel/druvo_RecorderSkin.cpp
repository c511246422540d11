#include <druvo/mixer_panel/druvo_RecorderSkin.h>

#include <druvo/session_parts/druvo_SkinDressing.h>
#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/widgets/druvo_LevelMeter.h>

namespace druvo
{
namespace
{
// One picture of the record button: a dark plate (7 wide: its edge) or the
// 26 by 26 lamp, red when recording, lighter under the mouse, darker pressed.
juce::Image drawRecordPicture (int width, bool lit, float brightness)
{
    juce::Image image (juce::Image::ARGB, width, 26, true);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat().reduced (0.5f);
    if (width <= 7)
    {
        g.setColour (juce::Colour (0xff2a2d31).withMultipliedBrightness (brightness));
        g.fillRoundedRectangle (area, 2.0f);
        g.setColour (juce::Colour (0xff141517));
        g.drawRoundedRectangle (area, 2.0f, 1.0f);
        return image;
    }
    g.setColour (juce::Colour (0xff2a2d31).withMultipliedBrightness (brightness));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (juce::Colour (0xff141517));
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
    const auto dot = juce::Rectangle<float> (8.0f, 8.0f).withCentre (area.getCentre());
    g.setColour ((lit ? juce::Colour (0xffff2a1c) : juce::Colour (0xff6a2a24)).withMultipliedBrightness (brightness));
    g.fillEllipse (dot);
    return image;
}
} // namespace

std::unique_ptr<juce::Button> DefaultRecorderSkin::createRecordButton (juce::Rectangle<int>)
{
    using Slot = DruvoButton::Slot;
    auto button = std::make_unique<DruvoButton> ("Record", 2);
    button->setName ("Record");
    button->setTooltip ("Start/Stop recording");
    const struct { int slot; float brightness; } conditions[] = {
        { Slot::faceNormal, 1.0f }, { Slot::faceOver, 1.25f }, { Slot::facePressed, 0.8f } };
    for (const auto& c : conditions)
        for (int state = 0; state < 2; ++state)
            button->setImage (c.slot + state, drawRecordPicture (7, state == 1, c.brightness));
    const struct { int slot; float brightness; } overlays[] = {
        { Slot::overlayNormal, 1.0f }, { Slot::overlayOver, 1.25f }, { Slot::overlayPressed, 0.8f } };
    for (const auto& o : overlays)
        for (int state = 0; state < 2; ++state)
            button->setImage (o.slot + state, drawRecordPicture (26, state == 1, o.brightness));
    return button;
}

std::unique_ptr<juce::Component> DefaultRecorderSkin::createAuxVuMeter()
{
    auto meter = std::make_unique<SegmentedStereoVuMeter> (3.0, 2, 2, 1, true, juce::Image(), skin::picture ("meter_master"), false, 9);
    auto& look = skin::ownLook (*meter);
    look.setColour (DruvoLookAndFeel::meterStartColourId, juce::Colour (255, 30, 0));
    look.setColour (DruvoLookAndFeel::meterMiddleColourId, juce::Colour (254, 146, 22));
    look.setColour (DruvoLookAndFeel::meterEndColourId, juce::Colour (250, 250, 124));
    look.setColour (DruvoLookAndFeel::meterGapColourId, juce::Colours::black);
    meter->setName ("AuxiliaryVuMeter");
    return meter;
}

std::unique_ptr<DruvoSlider> DefaultRecorderSkin::createAuxGain()
{
    auto knob = std::make_unique<DruvoSlider> ("AuxiliaryGain");
    knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob->setDefaultValue (0.0);
    knob->setTooltip (TRANS ("Aux Gain"));
    knob->setColour (skin::tooltipTextColourId, skin::lightGrey);
    auto& look = skin::ownLook (*knob);
    look.setColour (skin::tooltipTextColourId, skin::lightGrey);
    skarn::ImageMap frames;
    look.setFilmStripForSlot9 (frames, skin::picture ("knob_master_arc"), 29, 30);
    look.setFilmStripForSlot74 (frames, skin::picture ("knob_master_pointer"), 29, 30);
    look.setImage (DruvoLookAndFeel::ringMaskSlot, {});
    knob->setRotaryParameters (0.0f, (float) skin::knobTurn (look), true);
    return knob;
}
} // namespace druvo
