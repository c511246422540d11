#pragma once

// A picture stretched to any size by repeating one row and one column of its
// pixels (or by stretching the whole axis when no slice is given), rendered
// once into a cache at its target size and blitted from there.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace skarn
{
class SlicedImage
{
public:
    /** One source rectangle drawn into one destination rectangle. */
    struct Piece
    {
        int srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
        int dstX = 0, dstY = 0, dstWidth = 0, dstHeight = 0;
        bool operator== (const Piece&) const = default;
    };

    SlicedImage() = default;

    /** Takes the image when it differs from the current one (its own pixel
        copy first when makeUnique and the image is shared), resets the target
        size to the image's size; the slices are taken when an image is present,
        else both become -1. */
    void setImage (const juce::Image& image, int sliceRow, int sliceColumn, bool makeUnique = false);
    void setSlices (int sliceRow, int sliceColumn);

    /** Returns true (and re-renders on the next draw) when the size changed. */
    bool setSize (int width, int height);

    /** Filled over the rendered pieces when not fully transparent. */
    void setOverlayColour (juce::Colour colour) noexcept { overlayColour = colour; }

    /** Renders into the cache when something changed and draws the cache at
        the context's origin. */
    void draw (juce::Graphics& g, const juce::AffineTransform& transform = {});

    const juce::Image& getImage() const noexcept { return image; }
    int getWidth() const noexcept { return targetWidth; }
    int getHeight() const noexcept { return targetHeight; }
    int getSliceRow() const noexcept { return sliceRow; }
    int getSliceColumn() const noexcept { return sliceColumn; }
    const juce::Image& getCache() const noexcept { return cache; }

    /** How many times the pieces were rendered into the cache. */
    int getRenderCount() const noexcept { return renderCount; }

    /** The pieces of a source of srcW x srcH rendered at dstW x dstH. */
    static std::vector<Piece> makePieces (int srcW, int srcH, int dstW, int dstH, int sliceRow, int sliceColumn);

private:
    void render (int offsetX, int offsetY);

    juce::Image image;
    juce::Colour overlayColour { juce::Colours::transparentBlack };
    int targetWidth = 0, targetHeight = 0;
    int sliceRow = -1, sliceColumn = -1;
    juce::Image cache;
    juce::AffineTransform lastTransform;
    juce::Colour lastOverlayColour { juce::Colours::transparentBlack };
    bool dirty = true;
    int renderCount = 0;
};
}
