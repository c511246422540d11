#pragma once

// The panels' slider: a framework slider with its own skin pictures (taking
// precedence over the look-and-feel's), the geometry the look-and-feel needs
// to draw them, and the default value from which a knob's value ring starts.

#include <skarn/skarn_ImageMap.h>
#include <skarn/skarn_SlicedImage.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
class DruvoSlider : public juce::Slider
{
public:
    DruvoSlider (const juce::String& name = {}, int horizontalTrackCap = 0, int verticalTrackCap = 0,
                 int widthAdjustment = 0, int heightAdjustment = 0);
    ~DruvoSlider() override;

    void setImageMargins (int horizontalTrackCap, int verticalTrackCap, int widthAdjustment, int heightAdjustment);
    int getHorizontalTrackCap() const noexcept { return horizontalTrackCap; }
    int getVerticalTrackCap() const noexcept { return verticalTrackCap; }
    int getWidthAdjustment() const noexcept { return widthAdjustment; }
    int getHeightAdjustment() const noexcept { return heightAdjustment; }

    void setDefaultValue (double value) noexcept { defaultValue = value; }
    double getDefaultValue() const noexcept { return defaultValue; }

    /** The pictures used while the mouse is neither over the slider nor
        dragging it; its slot-9 picture gives the knob hit outline. */
    void setNormalImages (const skarn::ImageMap& images);
    /** The pictures used while the mouse is over the slider or dragging it. */
    void setOverImages (const skarn::ImageMap& images) { overImages = images; }
    const skarn::ImageMap& getNormalImages() const noexcept { return normalImages; }
    const skarn::ImageMap& getOverImages() const noexcept { return overImages; }

    /** The map that applies now. */
    const skarn::ImageMap& getActiveImages() const;
    /** A picture of the active map (the null image when absent). */
    juce::Image getImage (int slot) const { return getActiveImages().get (slot); }

    /** Style 0 (horizontal) with slots 0, 1, 2 or style 1 (vertical) with
        slots 3, 4, 5 in the normal map. */
    bool hasOwnSliderImages (int style) const;

    void setThumbRadii (int horizontal, int vertical) noexcept
    {
        horizontalThumbRadius = horizontal;
        verticalThumbRadius = vertical;
    }
    int getHorizontalThumbRadius() const noexcept { return horizontalThumbRadius; }
    int getVerticalThumbRadius() const noexcept { return verticalThumbRadius; }

    const juce::Path& getKnobHitOutline() const noexcept { return knobHitOutline; }
    const juce::AffineTransform& getImageTransform() const noexcept { return imageTransform; }
    void setImageTransform (const juce::AffineTransform& t) noexcept { imageTransform = t; }
    skarn::SlicedImage& getTrackCache() noexcept { return trackCache; }

    /** One more than the highest filled slot among base to base + 64 of the
        active map, for the bases 9 and 74; 0 otherwise. */
    int getFilmStripFrameCount (int baseSlot) const;

    /** The frame for the angle, which is snapped to it; a null image and the
        angle unchanged without frames. */
    juce::Image getFilmStripFrame (float& angle, int baseSlot) const;

    bool hitTest (int x, int y) override;

    /** The slider's tooltip; its increment button gets text + " +", its
        decrement button text + " -" and its value label the text itself. */
    void setTooltip (const juce::String& text) override;

    /** The mouse is over the slider or dragging it. */
    bool isHoveredOrDragged() const;

private:
    juce::Path knobHitOutline;
    juce::AffineTransform imageTransform;
    skarn::ImageMap normalImages, overImages;
    int horizontalThumbRadius = 0, verticalThumbRadius = 0;
    int heightAdjustment = 0, widthAdjustment = 0;
    int horizontalTrackCap = 0, verticalTrackCap = 0;
    double defaultValue = 0.0;
    skarn::SlicedImage trackCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DruvoSlider)
};
}

namespace druvo
{
/** A slider whose direction can be reversed without changing its range. */
template <class SliderBase = DruvoSlider>
class ReversibleSlider : public SliderBase
{
public:
    using SliderBase::SliderBase;

    void setReversed (bool shouldBeReversed) noexcept { reversed = shouldBeReversed; }
    bool isReversed() const noexcept { return reversed; }

    double proportionOfLengthToValue (double proportion) override
    {
        const double value = SliderBase::proportionOfLengthToValue (proportion);
        return reversed ? this->getMinimum() + this->getMaximum() - value : value;
    }

    double valueToProportionOfLength (double value) override
    {
        const double proportion = SliderBase::valueToProportionOfLength (value);
        return reversed ? juce::jlimit (0.0, 1.0, 1.0 - proportion) : proportion;
    }

private:
    bool reversed = false;
};
}
