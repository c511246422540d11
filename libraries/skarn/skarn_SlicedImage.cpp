#include <skarn/skarn_SlicedImage.h>

namespace skarn
{
namespace
{
struct Span
{
    int srcAdvance, srcLength, dstAdvance, dstLength;
};

// Top (left), middle and bottom (right) spans of one axis.
void makeSpans (Span spans[3], int slice, int source, int target)
{
    const int extra = target - source;
    if (slice >= 0)
    {
        spans[0] = { slice, slice, slice, slice };
        spans[1] = { 0, extra > 0 ? 1 : 0, extra, extra };
        spans[2] = { source - slice, source - slice, source - slice, source - slice };
    }
    else
    {
        spans[0] = { 0, 0, 0, 0 };
        spans[1] = { source, source, target, target };
        spans[2] = { 0, 0, 0, 0 };
    }
}

void drawPiece (juce::Graphics& g, const juce::Image& image, const SlicedImage::Piece& p, int tx, int ty)
{
    const int dx = p.dstX + tx, dy = p.dstY + ty;
    if (p.srcWidth <= 0 || p.srcHeight <= 0 || p.dstWidth <= 0 || p.dstHeight <= 0)
        return;

    if (p.dstWidth == p.srcWidth && p.dstHeight == p.srcHeight)
    {
        g.drawImage (image, dx, dy, p.dstWidth, p.dstHeight, p.srcX, p.srcY, p.srcWidth, p.srcHeight);
    }
    else if (p.dstWidth > p.srcWidth && p.dstHeight > p.srcHeight)
    {
        g.drawImage (image, dx, dy, p.dstWidth, p.dstHeight, p.srcX, p.srcY, p.srcWidth, p.srcHeight);
    }
    else if (p.dstWidth > p.srcWidth)
    {
        for (int x = 0; x < p.dstWidth; x += p.srcWidth)
        {
            const int w = juce::jmin (p.srcWidth, p.dstWidth - x);
            g.drawImage (image, dx + x, dy, w, p.dstHeight, p.srcX, p.srcY, w, p.srcHeight);
        }
    }
    else if (p.dstHeight > p.srcHeight)
    {
        for (int y = 0; y < p.dstHeight; y += p.srcHeight)
        {
            const int h = juce::jmin (p.srcHeight, p.dstHeight - y);
            g.drawImage (image, dx, dy + y, p.dstWidth, h, p.srcX, p.srcY, p.srcWidth, h);
        }
    }
    // A destination smaller in one direction and not larger in the other is not drawn.
}
}

std::vector<SlicedImage::Piece> SlicedImage::makePieces (int srcW, int srcH, int dstW, int dstH, int row, int column)
{
    Span rows[3], columns[3];
    makeSpans (rows, row, srcH, dstH);
    makeSpans (columns, column, srcW, dstW);

    std::vector<Piece> pieces;
    int srcY = 0, dstY = 0;
    for (const auto& r : rows)
    {
        if (r.srcLength > 0 || r.dstLength > 0)
        {
            int srcX = 0, dstX = 0;
            for (const auto& c : columns)
            {
                if (c.srcLength > 0 || c.dstLength > 0)
                    pieces.push_back ({ srcX, srcY, c.srcLength, r.srcLength, dstX, dstY, c.dstLength, r.dstLength });
                srcX += c.srcAdvance;
                dstX += c.dstAdvance;
            }
        }
        srcY += r.srcAdvance;
        dstY += r.dstAdvance;
    }
    return pieces;
}

void SlicedImage::setImage (const juce::Image& newImage, int row, int column, bool makeUnique)
{
    if (newImage != image)
    {
        image = newImage;
        if (makeUnique && image.isValid() && image.getReferenceCount() > 1)
            image.duplicateIfShared();
        targetWidth = image.getWidth();
        targetHeight = image.getHeight();
        dirty = true;
    }
    if (image.isNull())
        row = column = -1;
    setSlices (row, column);
}

void SlicedImage::setSlices (int row, int column)
{
    if (row != sliceRow || column != sliceColumn)
    {
        sliceRow = row;
        sliceColumn = column;
        dirty = true;
    }
}

bool SlicedImage::setSize (int width, int height)
{
    if (width == targetWidth && height == targetHeight)
        return false;
    targetWidth = width;
    targetHeight = height;
    dirty = true;
    return true;
}

void SlicedImage::render (int offsetX, int offsetY)
{
    ++renderCount;
    juce::Graphics g (cache);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    // Slices outside the picture are clamped, so no piece reads beyond it.
    const int row = sliceRow < 0 ? -1 : juce::jmin (sliceRow, image.getHeight() - 1);
    const int column = sliceColumn < 0 ? -1 : juce::jmin (sliceColumn, image.getWidth() - 1);
    for (const auto& piece : makePieces (image.getWidth(), image.getHeight(), targetWidth, targetHeight, row, column))
        drawPiece (g, image, piece, offsetX, offsetY);
    if (! overlayColour.isTransparent())
    {
        g.setColour (overlayColour);
        g.fillAll();
    }
}

void SlicedImage::draw (juce::Graphics& g, const juce::AffineTransform& transform)
{
    if (image.isNull() || targetWidth < 1 || targetHeight < 1)
        return;

    if (transform != lastTransform || overlayColour != lastOverlayColour)
    {
        dirty = true;
        lastTransform = transform;
        lastOverlayColour = overlayColour;
    }

    if (cache.isValid() && (cache.getWidth() != targetWidth || cache.getHeight() != targetHeight))
        cache = {};
    else if (cache.isValid() && dirty)
        cache.clear (cache.getBounds());

    if (cache.isNull())
    {
        cache = juce::Image (juce::Image::ARGB, targetWidth, targetHeight, true);
        dirty = true;
    }

    if (dirty)
        render (juce::roundToInt (transform.getTranslationX()), juce::roundToInt (transform.getTranslationY()));

    g.drawImageAt (cache, 0, 0);
    dirty = false;
}
}
