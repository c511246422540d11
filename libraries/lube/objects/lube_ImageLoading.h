#pragma once

// Pictures from bytes that come from outside (tags, picked files, stored
// covers). The framework's PNG reader over the system's libpng leaves
// libpng's error handler by returning, and libpng then jumps into a frame that
// has ended: a damaged PNG crashes the process. Its JPEG reader does the same
// with libjpeg's fatal errors and goes on decoding (a cover of noise ends in a
// division by zero). PNG and JPEG bytes are read here with the system's
// libraries instead, whose failures come back as failures, and only once the
// picture's header has said a size within the limits below.

#include <juce_graphics/juce_graphics.h>

namespace lube
{
/** The largest encoded picture read (16 MB): a cover is a few hundred KB. */
constexpr size_t largestImageFileSize = (size_t) 16 << 20;

/** The most pixels a picture may have (24 megapixels, 96 MB as ARGB), whatever
    its sides: a header claiming 65,500 by 65,500 is refused before decoding. */
constexpr int64_t largestImagePixels = (int64_t) 24 << 20;

/** The picture the bytes hold (PNG, JPEG or GIF); a null image for bytes that
    hold none, a damaged one, more bytes than largestImageFileSize, or a
    picture wider or taller than largestSide or with more pixels than
    largestImagePixels, as its header says. */
juce::Image loadImage (const void* data, size_t size, int largestSide = 16384);

/** The picture as loadImage reads it, except that a JPEG is decoded at the
    smallest of its whole, half, quarter or eighth size that is still at least
    width by height: a picture drawn small needs no more pixels, and a large
    JPEG decodes several times faster so (its decoder averages the pixels it
    leaves out, where drawing the whole picture small samples a few); and a
    PNG without transparency comes as an RGB image, as the framework's own
    reader gives it (drawn, it needs no blending). */
juce::Image loadImageAtLeast (const void* data, size_t size, int width, int height, int largestSide = 16384);

/** The picture the file holds, as loadImage of its bytes. */
juce::Image loadImage (const juce::File& file, int largestSide = 16384);

/** The PNG picture the bytes hold (ARGB); a null image for anything else. */
juce::Image loadPng (const void* data, size_t size, int largestSide = 16384);

/** The JPEG picture the bytes hold (RGB); a null image for anything else.
    With a width and height, decoded as loadImageAtLeast says. */
juce::Image loadJpeg (const void* data, size_t size, int largestSide = 16384, int width = 0, int height = 0);
} // namespace lube
