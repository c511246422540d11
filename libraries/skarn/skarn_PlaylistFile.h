#pragma once

// Reads the entries of one playlist file as other players write them: M3U
// and M3U8 (with or without the "#EXTM3U" header and "#EXTINF:" lines) and
// PLS ("[playlist]", with or without Title and Length lines, its entries in
// the order of their numbers).

#include <juce_core/juce_core.h>

#include <vector>

namespace skarn
{
/** Reads a line from the stream: up to a line feed, a carriage return (CR LF
    counting as one break) or a zero byte, decoded as UTF-8 (a line that is
    not UTF-8 as Latin-1, one character a byte), without the break. At the
    end of the stream the bytes read so far. */
juce::String readUtf8Line (juce::InputStream& in);

/** As above, keeping at most maxBytes of the line: the rest of a longer line
    is read past and dropped, and tooLong set. */
juce::String readUtf8Line (juce::InputStream& in, size_t maxBytes, bool& tooLong);

class PlaylistFile
{
public:
    /** One entry: "name", "location", "duration" (milliseconds), keys
        compared without regard to case. */
    using Entry = juce::StringPairArray;

    /** The longest line taken as an entry (bytes); a path is never longer. */
    static constexpr size_t maxLineBytes = 32768;

    explicit PlaylistFile (const juce::File& fileToUse) : file (fileToUse) {}

    /** Appends the entries of the file. False when the file holds no line
        with a character (empty, only line breaks, not readable); true
        otherwise, also without entries. A line that is not understood is
        counted and passed over: the entries around it stay. */
    bool read();

    int getNumEntries() const noexcept { return (int) entries.size(); }
    /** Lines that were passed over as not understood: binary bytes, a line
        too long to be a path, an "#EXTINF:" line with no path after it, a
        PLS line that is no "key=value", a File line without a path. */
    int getNumSkipped() const noexcept { return skipped; }
    /** The numbers (from 1) of the first few lines passed over. */
    const std::vector<int>& getSkippedLines() const noexcept { return skippedLines; }
    const Entry& getEntry (int index) const { return entries[(size_t) index]; }
    /** The location of the entry, empty when it has none. */
    juce::String getLocation (int index) const;

    /** The location of an entry's text, blanks round it ignored: a "file:"
        URI becomes its path; another URL ("http://...") and a Windows path
        with a drive or server ("C:\...", "\\server\...") stay as written; a
        path from "/" stays, other backslashes read as slashes and a path
        from one is from the root; any other text is relative to the
        playlist's folder. "." and ".." are resolved. */
    juce::String resolveLocation (const juce::String& text) const;

    /** True for a text with a URL's "scheme://" other than "file:". */
    static bool isAddress (const juce::String& location);

private:
    struct LineReader;
    void readM3u (LineReader& in);
    void readPls (LineReader& in);
    void skip (int lineNumber);
    void add (const juce::String& location, const juce::String& name, const juce::String& duration);

    juce::File file;
    std::vector<Entry> entries;
    int skipped = 0;
    std::vector<int> skippedLines;
};
}
