#pragma once

// The pictures compiled into the program. Every built-in picture (PNG) and
// drawing (SVG) is loaded through here and kept in the framework's image
// cache; one that is missing or cannot be decoded is logged once, by name,
// and comes back as the null image so that the caller's vector drawing shows.

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
class BuiltInMedia
{
public:
    struct Entry
    {
        const char* name;
        const unsigned char* data;
        int size;
    };

    /** The compiled-in files. */
    static const Entry* getEntries (int& count);
    static const Entry* find (const juce::String& name);

    /** A built-in picture by file name ("refresh.png"). */
    static juce::Image getImage (const juce::String& name);

    /** A built-in SVG drawing by file name, rendered to fit width x height,
        centred and keeping its proportions. */
    static juce::Image getDrawing (const juce::String& name, int width, int height);

    /** Decodes picture bytes; the null image (and one log line for the
        name) when they cannot be decoded. */
    static juce::Image decodeImage (const juce::String& name, const void* data, size_t size);

    /** Renders SVG bytes; the null image (and one log line for the name)
        when they are no SVG document or the size is empty. */
    static juce::Image renderDrawing (const juce::String& name, const void* data, size_t size, int width, int height);
};
}
