#pragma once

// The skin's knob ("slider-rotary"): a strip of frames turned by the value,
// with value and track arcs shown through a mask and a ghost of the value
// that code set last.

#include "maquillage_ComponentAdditionalBehaviour.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace maquillage
{
class StylableImageRotarySliderComponent : public juce::Slider,
                                           public ComponentAdditionalBehaviour
{
public:
    StylableImageRotarySliderComponent();

    /** The frame of a strip of frameCount frames that shows an angle (radians, clockwise from twelve). */
    static int getFrameForAngle (double angle, int frameCount);
    /** The frame painted for the current value. */
    int getCurrentFrame();

    /** Sets the value as the slider does; the ghost takes it too. */
    void setValue (double newValue, juce::NotificationType notification = juce::sendNotificationAsync);
    double getGhostValue() const noexcept { return ghostValue; }
    double getOriginAngle() const noexcept { return originAngle; }
    double getStartAngle() const noexcept { return startAngle; }
    double getEndAngle() const noexcept { return endAngle; }

    juce::String getTagName() const override { return "slider-rotary"; }
    void initialise (const LayoutComponentDescribedStyle&, const juce::String&, SkinSource*, GuiActionManager*,
                     const juce::XmlElement*) override;
    void applyStyle (const LayoutComponentDescribedStyle&, SkinSource*, bool repaint) override;
    bool wantsMouseClicks() override { return true; }
    void setControlValue (const control::ControlValue&) override;
    control::ControlValue getControlValue() override;

    void paint (juce::Graphics&) override;

private:
    double angleOf (double value);
    juce::Rectangle<int> frameRectangle (const juce::Image& strip, int frame) const;
    juce::Image makeArc (int width, int height, double from, double to, juce::Colour colour, const juce::Image& mask) const;

    juce::Image backgroundImage, stripImage, hoverStripImage, ghostStripImage, maskImage;
    double ghostValue = 0.0;
    double originAngle = 1.2 * juce::MathConstants<double>::pi;
    double startAngle = 1.2 * juce::MathConstants<double>::pi;
    double endAngle = 2.8 * juce::MathConstants<double>::pi;
    juce::Colour trackColour { 0xFF000000 }, valueColour { 0xFFFFFFFF };
    int frameCount = 64;
    bool horizontalStrip = true;
};
}
