#pragma once

// The skin's linear sliders ("slider-vertical", "slider-horizontal"): a track
// image laid out by its repeat mode and a thumb image, with a faint second
// thumb where a value set silently differs from the slider's value.

#include "maquillage_ComponentAdditionalBehaviour.h"
#include "maquillage_Style.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace maquillage
{
class StylableImageLinearSliderComponent : public juce::Slider,
                                           public ComponentAdditionalBehaviour
{
public:
    StylableImageLinearSliderComponent();

    /** Moves the faint thumb: no listener is told. */
    void setValueSilently (double value);
    double getSilentValue() const noexcept { return silentValue; }

    /** Sets the value as the slider does; the faint thumb joins it. */
    void setValue (double newValue, juce::NotificationType notification = juce::sendNotificationAsync);

    /** Top-left corner of the thumb for a proportion of the length. */
    juce::Point<int> getThumbPosition (double proportion) const;
    /** The thumb image a paint uses now (the over image while hovered or dragged). */
    const juce::Image& getCurrentThumbImage() const;

    juce::String getTagName() const override { return "slider"; }
    void initialise (const LayoutComponentDescribedStyle&, const juce::String&, SkinSource*, GuiActionManager*,
                     const juce::XmlElement*) override;
    void applyStyle (const LayoutComponentDescribedStyle&, SkinSource*, bool repaint) override;
    bool wantsMouseClicks() override { return true; }
    void setControlValue (const control::ControlValue&) override;
    control::ControlValue getControlValue() override;

    void paint (juce::Graphics&) override;

private:
    void valueChanged() override;

    double silentValue = 0.0;
    StyleProperty<juce::Colour> backgroundColour;
    StyleProperty<int> trackMode;
    juce::Image trackImage, thumbImage, thumbOverImage;
    int paddingTop = 0, paddingBottom = 0, paddingLeft = 0, paddingRight = 0;
};

class StylableImageLinearSliderComponentVertical : public StylableImageLinearSliderComponent
{
public:
    StylableImageLinearSliderComponentVertical() { setSliderStyle (LinearVertical); }
    juce::String getTagName() const override { return "slider-vertical"; }
};

class StylableImageLinearSliderComponentHorizontal : public StylableImageLinearSliderComponent
{
public:
    StylableImageLinearSliderComponentHorizontal() { setSliderStyle (LinearHorizontal); }
    juce::String getTagName() const override { return "slider-horizontal"; }
};
}
