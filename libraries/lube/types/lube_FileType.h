#pragma once

#include <lube/types/lube_CustomCopyableType.h>

namespace lube
{
/** A juce::File held as a heap copy. Its text form is the full path name in
    double quotes (backslashes doubled, quotes escaped), so that paths with
    blanks and other characters read back; it reads that quoted form, or a
    single identifier token as a relative path. No display text; not
    comparable. */
class FileType : public CustomCopyableType<juce::File>
{
    LUBE_DECLARE_TYPE_INSTANCE (FileType)

public:
    bool isPrettyPrintable (const Data&) const override { return false; }
    juce::String prettyPrint (const Data&) const override { return {}; }
    juce::String serialize (const Data& data) const override;
    bool parse (Data& data, TokenStream& stream) const override;

    /** The file of a path text; a relative path is taken from the current
        working directory. */
    static juce::File fileFromPath (const juce::String& path);

protected:
    FileType() = default;
};
}
