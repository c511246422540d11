#pragma once

// The files compiled in from resources/edition: the edition's pictures and
// the About box's texts and link pictures (in "about").

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvel
{
/** The bytes of a compiled-in file by its path below resources/edition ("\"
    between folders: "about\\Credits.txt"); null and 0 for a name that is not
    there. */
const void* findEditionFile (const char* name, int& size);

/** A compiled-in picture; a null image for a name that is not there. */
juce::Image getEditionFilePicture (const char* name);
}
