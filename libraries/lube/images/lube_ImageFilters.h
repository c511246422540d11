#pragma once

// Dataflow stages that make the pictures of animated widgets out of other
// pictures: load, render a drawable, rotate, mask, fill a mask with a colour,
// merge two layers, and resize. Each computation makes a new image object
// (32-bit ARGB, transparent where nothing is drawn) and stores it in the
// output. Missing inputs are no error: see each stage.

#include <lube/objects/lube_ImageObject.h>

#include <pipes/pipes_ColourPort.h>
#include <pipes/pipes_Filter.h>
#include <pipes/pipes_FloatPort.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_IntPairPort.h>
#include <pipes/pipes_IntPort.h>
#include <pipes/pipes_Output.h>
#include <pipes/pipes_RectanglePort.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <pipes/pipes_RefCountedDrawable.h>
#include <pipes/pipes_StringPort.h>

#include <map>

namespace lube
{
using ImagePort = pipes::RefConnectionPort<ImageObject>;

/** Reads an image file. A path naming no file keeps both outputs; a file
    that holds no picture (cut, empty, garbage) gives an image object without
    an image and a drawable holder without a drawable. The bytes go through
    loadImage, whose readers survive damaged files. */
class ImageLoader : public pipes::Filter
{
public:
    ImageLoader();
    juce::String getFilterName() const override { return "ImageLoader"; }
    void process() override;

    pipes::Input<pipes::StringPort> path { *this, juce::String() };
    pipes::Output<ImagePort> image { *this };
    pipes::Output<pipes::DrawablePort> drawable { *this };
};

/** Draws a drawable into an image of the given size, covering the area and
    centred on it; no drawable or a side of 0 clears the output. */
class DrawableRenderer : public pipes::Filter
{
public:
    DrawableRenderer();
    juce::String getFilterName() const override { return "DrawableRenderer"; }
    void process() override;

    pipes::Input<pipes::DrawablePort> drawable { *this };
    pipes::Input<pipes::IntPairPort> size { *this, std::pair<int, int> (0, 0) };
    pipes::Input<pipes::RectanglePort> area { *this, juce::Rectangle<int>() };
    pipes::Output<ImagePort> image { *this };
};

/** Rotates about the centre in `steps` positions per turn, rendering each
    position once until the source or the step count changes. Steps of 0 or
    less count as 1. No image passes the input object through. */
class ImageRotator : public pipes::Filter
{
public:
    ImageRotator();
    juce::String getFilterName() const override { return "ImageRotator"; }
    void process() override;
    void portChanged (pipes::ConnectionPortBase* port) override;

    /** The step index an angle falls on, with `steps` positions a turn. */
    static juce::int64 getStepIndex (float angle, int steps);
    size_t getNumCachedImages() const noexcept { return cache.size(); }

private:
    // Before the ports: their starting values already reach portChanged.
    std::map<juce::int64, juce::Image> cache;

public:
    pipes::Input<ImagePort> image { *this };
    pipes::Input<pipes::FloatPort> angle { *this, 0.0f };
    pipes::Input<pipes::IntPort> steps { *this, 200 };
    pipes::Output<ImagePort> rotated { *this };
};

/** Shows the source only where the mask (centred on it) is solid: alpha of
    252 or more. No mask, or one without solid pixels, leaves it whole. */
class ImageMasker : public pipes::Filter
{
public:
    ImageMasker();
    juce::String getFilterName() const override { return "ImageMasker"; }
    void process() override;
    void portChanged (pipes::ConnectionPortBase* port) override;

private:
    juce::RectangleList<int> region;
    bool maskChanged = true;

public:
    pipes::Input<ImagePort> image { *this };
    pipes::Input<ImagePort> mask { *this };
    pipes::Output<ImagePort> masked { *this };
};

/** Fills the mask's solid area (alpha 128 or more) with the colour at the
    level's opacity. */
class ImageMaskBlender : public pipes::Filter
{
public:
    ImageMaskBlender();
    juce::String getFilterName() const override { return "ImageMaskBlender"; }
    void process() override;

    pipes::Input<ImagePort> mask { *this };
    pipes::Input<pipes::ColourPort> colour { *this, juce::Colour (0x00000000) };
    pipes::Input<pipes::FloatPort> level { *this, 1.0f };
    pipes::Output<ImagePort> blended { *this };
};

/** Two layers stretched into their areas on a canvas from (0, 0) to the
    union's far corner. */
class ImageMerger : public pipes::Filter
{
public:
    ImageMerger();
    juce::String getFilterName() const override { return "ImageMerger"; }
    void process() override;

    pipes::Input<ImagePort> firstImage { *this };
    pipes::Input<pipes::RectanglePort> firstArea { *this, juce::Rectangle<int> (0, 0, 100, 100) };
    pipes::Input<ImagePort> secondImage { *this };
    pipes::Input<pipes::RectanglePort> secondArea { *this, juce::Rectangle<int> (0, 0, 100, 100) };
    pipes::Output<ImagePort> merged { *this };
};

/** Scales to the requested size with a placement (128: fill, cropping what
    overflows, centred). A side of 0 or less gives no image; an object
    without an image passes through. */
class ImageResizer : public pipes::Filter
{
public:
    ImageResizer();
    juce::String getFilterName() const override { return "ImageResizer"; }
    void process() override;

    void setPlacement (int flags);
    int getPlacement() const noexcept { return placement; }

private:
    int placement = 128;

public:
    pipes::Input<ImagePort> image { *this };
    pipes::Input<pipes::IntPairPort> size { *this, std::pair<int, int> (100, 100) };
    pipes::Output<ImagePort> resized { *this };
};

/** The region of pixels whose alpha is at least the threshold; an image
    without alpha is solid everywhere. */
juce::RectangleList<int> getSolidRegion (const juce::Image& image, juce::uint8 threshold);
}
