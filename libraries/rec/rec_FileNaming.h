#pragma once

// The names of recorded files: a pattern of date and time tokens expanded for
// the recording's start time, a stem suffix and the format's extension, made
// legal and unique in the recordings folder. Any one thread at a time.

#include <juce_core/juce_core.h>

#include <map>

namespace rec
{
class FileNaming
{
public:
    /** Keys compared without case. */
    struct CaseInsensitive
    {
        bool operator() (const juce::String& a, const juce::String& b) const { return a.compareIgnoreCase (b) < 0; }
    };
    using Metadata = std::map<juce::String, juce::String, CaseInsensitive>;

    static constexpr const char* defaultPattern = "%Y-%M-%D %H%i%s";

    /** The home folder, the default pattern and the placeholder extension. */
    FileNaming();

    void setFolder (const juce::String& path) { folder = path; }
    void setPrefix (const juce::String& text) { prefix = text; }
    void setPattern (const juce::String& text) { pattern = text; }
    void setSuffix (const juce::String& text) { suffix = text; }
    void setExtension (const juce::String& text) { extension = text; }
    const juce::String& getPattern() const noexcept { return pattern; }
    const juce::String& getFolder() const noexcept { return folder; }

    /** The pattern expanded for the local time `start`, with the metadata's
        tokens, suffix and extension, before it is made legal. */
    juce::String expandName (juce::Time start, const Metadata& metadata = {}) const;

    /** A path in the folder that does not exist yet (" (2)" and so on when it does). */
    juce::File makeFileName (juce::Time start, const Metadata& metadata = {}) const;

private:
    juce::String folder, prefix, pattern, suffix, extension;

    JUCE_LEAK_DETECTOR (FileNaming)
};
} // namespace rec
