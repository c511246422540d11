#pragma once

// The panels' slider: a framework slider with its own skin pictures (taking
// precedence over the look-and-feel's), the geometry the look-and-feel needs
// to draw them, the default value from which a knob's value ring starts, and
// the take-over value: where an external controller's knob stands while the
// slider's own value waits for the controller to pick it up.

#include <skarn/skarn_ImageMap.h>
#include <skarn/skarn_SlicedImage.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
class DruvoSlider : public juce::Slider, public juce::ComponentListener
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

    /** Constrains the value as the slider's own (snapped to the interval,
        limited to the range, and between the minimum and maximum values of
        the three-value styles); stores it and repaints when it changed. */
    void setTakeOverValue (double value);
    double getTakeOverValue() const noexcept { return takeOverValue; }

    bool hitTest (int x, int y) override;

    /** Shades a disabled slider whose parent is enabled. */
    void paintOverChildren (juce::Graphics& g) override;

    /** When the watched component was resized, takes its height plus twice
        the vertical track cap minus the height adjustment. */
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    /** The slider's tooltip; its increment button gets text + " +", its
        decrement button text + " -" and its value label the text itself. */
    void setTooltip (const juce::String& text) override;

    /** The mouse is over the slider or dragging it. */
    bool isHoveredOrDragged() const;

protected:
    /** Every change of the slider's value (mouse, controller or code) ends a
        take-over: the take-over value follows the value. Subclasses that
        override it call this one. */
    void valueChanged() override;

private:
    juce::Path knobHitOutline;
    juce::AffineTransform imageTransform;
    skarn::ImageMap normalImages, overImages;
    int horizontalThumbRadius = 0, verticalThumbRadius = 0;
    int heightAdjustment = 0, widthAdjustment = 0;
    int horizontalTrackCap = 0, verticalTrackCap = 0;
    double defaultValue = 0.0;
    skarn::SlicedImage trackCache;
    double takeOverValue = 0.0;

    // A change made without notification reaches valueChanged() not at all:
    // the value object's (asynchronous) listener catches it.
    struct ValueFollower : juce::Value::Listener
    {
        explicit ValueFollower (DruvoSlider& s) : slider (s) {}
        void valueChanged (juce::Value&) override { slider.followValue(); }
        DruvoSlider& slider;
    };
    ValueFollower valueFollower { *this };
    void followValue();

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
        // A value outside the range counts as its nearest end (the framework
        // asserts on one).
        const double proportion = SliderBase::valueToProportionOfLength (juce::jlimit (this->getMinimum(), this->getMaximum(), value));
        return reversed ? juce::jlimit (0.0, 1.0, 1.0 - proportion) : proportion;
    }

private:
    bool reversed = false;
};
}
