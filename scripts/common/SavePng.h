#pragma once

// Writes a picture of the drawing programs as a PNG file, replacing the file;
// a picture that cannot be written ends the program with a message.

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <iostream>

inline void savePng (const juce::File& file, const juce::Image& image)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        std::exit (1);
    }
}
