#pragma once

// Pictures from bytes that come from outside (tags, picked files, stored
// covers). The framework's PNG reader over the system's libpng leaves
// libpng's error handler by returning, and libpng then jumps into a frame that
// has ended: a damaged PNG crashes the process. PNG bytes are read here with
// libpng's simplified reader instead, which reports damage as a failure.

#include <juce_graphics/juce_graphics.h>

namespace lube
{
/** The picture the bytes hold (PNG, JPEG or GIF); a null image for bytes that
    hold none, a damaged one, or a PNG wider or taller than largestSide. */
juce::Image loadImage (const void* data, size_t size, int largestSide = 16384);

/** The picture the file holds, as loadImage of its bytes. */
juce::Image loadImage (const juce::File& file, int largestSide = 16384);

/** The PNG picture the bytes hold (ARGB); a null image for anything else. */
juce::Image loadPng (const void* data, size_t size, int largestSide = 16384);
} // namespace lube
