#pragma once

// The program's built-in skin: the files of resources/skin/ compiled into the
// program, found by name, and the skin source that reads them.

#include <maquillage/maquillage_SkinSource.h>

namespace quorvel
{
/** The bytes of a built-in skin file named with "\" between folders
    ("styles\style.main.xml"), setting size; null and size 0 for an unknown name.
    The name is taken exactly as given: case matters, and "/" names nothing.
    The bytes live for the whole run. Any thread. */
const void* getSkinResource (const juce::String& name, int& size);

/** The names of all built-in skin files, in the order of the table (by name hash). */
juce::StringArray getSkinResourceNames();

/** The skin source over the built-in skin: the main document "application.xml",
    texts and images by skin path ("/" or "\" between folders), images shared
    through the framework's image cache under the path as given. The layout
    manager owns the one it is given. Message thread. */
class SkinBinaryData : public maquillage::SkinSourceBinaryData
{
public:
    SkinBinaryData();

private:
    JUCE_LEAK_DETECTOR (SkinBinaryData)
};
}
