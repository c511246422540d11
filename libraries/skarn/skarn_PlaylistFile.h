#pragma once

// Reads the entries of one playlist file: extended M3U ("#EXTM3U"), plain
// M3U (one path a line) and PLS ("[playlist]").

#include <juce_core/juce_core.h>

#include <vector>

namespace skarn
{
/** Reads a line from the stream: up to a line feed, a carriage return (CR LF
    counting as one break) or a zero byte, decoded as UTF-8 (a line that is
    not UTF-8 as Latin-1, one character a byte), without the break. At the
    end of the stream the bytes read so far. */
juce::String readUtf8Line (juce::InputStream& in);

class PlaylistFile
{
public:
    /** One entry: "name", "location", "duration" (milliseconds), keys
        compared without regard to case. */
    using Entry = juce::StringPairArray;

    explicit PlaylistFile (const juce::File& fileToUse) : file (fileToUse) {}

    /** Appends the entries of the file. False when the file holds no line
        with a character (empty, only line breaks, not readable); true
        otherwise, also without entries. Malformed content keeps what was
        read before it. */
    bool read();

    int getNumEntries() const noexcept { return (int) entries.size(); }
    /** Entries the file holds that were left out: a path without its
        "#EXTINF:" line in an extended M3U, a PLS entry without its "Title"
        or "Length" line (and what follows it). */
    int getNumSkipped() const noexcept { return skipped; }
    const Entry& getEntry (int index) const { return entries[(size_t) index]; }
    /** The location of the entry, empty when it has none. */
    juce::String getLocation (int index) const;

    /** The path of an entry's text: as written when it holds a colon (a URL)
        or starts with "/", else relative to the playlist's folder. */
    juce::String resolveLocation (const juce::String& text) const;

private:
    void skipUntilEnd (juce::InputStream& in, juce::String line);
    void readExtendedM3u (juce::InputStream& in);
    void readPlainM3u (juce::InputStream& in);
    void readPls (juce::InputStream& in);

    juce::File file;
    std::vector<Entry> entries;
    int skipped = 0;
};
}
