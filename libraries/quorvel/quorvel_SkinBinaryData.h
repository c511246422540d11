#pragma once

// The program's built-in skin: the files of resources/skin/ compiled into the
// program, found by name, and the skin source that reads them.

#include <maquillage/maquillage_SkinSource.h>

namespace quorvel
{
/** The bytes of a built-in skin file named with "\" between folders
    ("styles\style.main.xml"), setting size; null and size 0 for an unknown name.
    The bytes live for the whole run. */
const void* getSkinResource (const juce::String& name, int& size);

/** The names of all built-in skin files, in the order of the table. */
juce::StringArray getSkinResourceNames();

/** The skin source over the built-in skin; the layout manager owns the one it is given. */
class SkinBinaryData : public maquillage::SkinSourceBinaryData
{
public:
    SkinBinaryData();
};
}
