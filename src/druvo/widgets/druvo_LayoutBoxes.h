#pragma once

// The program's layout boxes are the box family of lube (one implementation
// for the preference pages and the session's code layouts), named here as
// the panels use them, with the painted leaves that code layouts add: a
// colour layer, an image layer stretched around its cut row and column, and
// the slanted device label. BoxBuilder adds the image and colour layers to
// lube's builder. Message thread only.

#include <lube/boxes/lube_BoxBuilder.h>
#include <skarn/skarn_SlicedImage.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
using ComponentBox = lube::ComponentBox;
using ComponentSlot = lube::ComponentSlot;
using FlatBox = lube::FlatBox;
using DualBox = lube::DualBox;
using ButterflyBox = lube::ButterflyBox;
using StackBox = lube::StackBox;
using PositioningBox = lube::PositioningBox;
using ConstrainingBox = lube::ConstrainingBox;
using ArrayBox = lube::ArrayBox;
using NClickBox = lube::NClickBox;
using ClickBox = lube::ClickBox;
using OrClickBox = lube::OrClickBox;
using XorClickBox = lube::XorClickBox;

/** Fills itself with one colour. */
class ColorLayer : public juce::Component
{
public:
    explicit ColorLayer (juce::Colour colour);
    void paint (juce::Graphics& g) override;
    juce::Colour getColour() const noexcept { return colour; }

private:
    juce::Colour colour;
    JUCE_LEAK_DETECTOR (ColorLayer)
};

/** Draws one image stretched to its size around its cuts (-1: the whole
    axis is scaled). Opaque, it fills pure red under the image first, so that
    an image that does not cover it shows. Its children may take clicks; it
    takes none itself. */
class SlicedImageLayer : public juce::Component
{
public:
    SlicedImageLayer (const juce::Image& image, int cutRow, int cutColumn);
    void resized() override;
    void paint (juce::Graphics& g) override;
    const skarn::SlicedImage& getSlicedImage() const noexcept { return sliced; }

private:
    skarn::SlicedImage sliced;
    JUCE_LEAK_DETECTOR (SlicedImageLayer)
};

/** A device name in the palette's orange, bold italic, turned by 273.6
    degrees (running upwards, height 11) when vertical or by 3.6 degrees
    (height 13) otherwise, centred. */
class DeviceLabelComponent : public juce::Component
{
public:
    DeviceLabelComponent (const juce::String& text, bool vertical);
    void paint (juce::Graphics& g) override;
    const juce::String& getText() const noexcept { return text; }
    bool isVertical() const noexcept { return vertical; }

    static constexpr float verticalAngle = 1.52f * juce::MathConstants<float>::pi;
    static constexpr float horizontalAngle = 0.02f * juce::MathConstants<float>::pi;

private:
    bool vertical;
    juce::String text;
};

class BoxBuilder : public lube::BoxBuilder
{
public:
    /** Decodes the picture bytes through the framework's image cache (keyed
        by their address) and adds an image layer of them with the cuts to
        the current box. */
    void addImage (const void* data, size_t size, int cutRow, int cutColumn);
    /** The same with an opaque layer. */
    void addOpaqueImage (const void* data, size_t size, int cutRow, int cutColumn);
    /** The same for an image at hand. */
    void addImage (const juce::Image& image, int cutRow, int cutColumn, bool opaque);
    /** Adds a colour layer to the current box. */
    void addColour (juce::Colour colour);
};
} // namespace druvo
