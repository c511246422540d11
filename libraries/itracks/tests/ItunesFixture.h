#pragma once

// Library files for the tests, written the way iTunes lays out its property
// list: a top dictionary with "Tracks" (a dictionary of track dictionaries
// keyed by their ids) and "Playlists" (an array of playlist dictionaries).

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace itunes_fixture
{
/** One key and its value element, written as they are given. */
struct Entry
{
    juce::String key;
    juce::String element; // "string", "integer", "date", "true", "false", "data", "array"
    juce::String text;
};

inline Entry str (const juce::String& key, const juce::String& text) { return { key, "string", text }; }
inline Entry num (const juce::String& key, int64_t value) { return { key, "integer", juce::String (value) }; }
inline Entry date (const juce::String& key, const juce::String& text) { return { key, "date", text }; }
inline Entry flag (const juce::String& key, bool on) { return { key, on ? "true" : "false", {} }; }

inline juce::String escape (const juce::String& text)
{
    return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;");
}

inline juce::String writeEntries (const std::vector<Entry>& entries, const juce::String& indent)
{
    juce::String out;
    for (const auto& e : entries)
    {
        out << indent << "<key>" << escape (e.key) << "</key>";
        if (e.element == "true" || e.element == "false")
            out << "<" << e.element << "/>\n";
        else if (e.element == "raw")
            out << e.text << "\n";
        else
            out << "<" << e.element << ">" << escape (e.text) << "</" << e.element << ">\n";
    }
    return out;
}

struct Playlist
{
    std::vector<Entry> entries;
    std::vector<int64_t> items;
};

struct Library
{
    std::vector<std::pair<int64_t, std::vector<Entry>>> tracks;
    std::vector<Playlist> playlists;

    /** A track with the usual keys; the location names the file as a file Uri. */
    void addTrack (int64_t id, const juce::String& name, const juce::String& path, std::vector<Entry> extra = {})
    {
        std::vector<Entry> entries { num ("Track ID", id), str ("Persistent ID", juce::String::toHexString (0x1000 + id).toUpperCase()),
                                     str ("Name", name), str ("Artist", "Artist " + juce::String (id)),
                                     str ("Location", "file://" + juce::URL::addEscapeChars (path, false).replace ("%2F", "/")) };
        entries.insert (entries.end(), extra.begin(), extra.end());
        tracks.emplace_back (id, std::move (entries));
    }

    void addPlaylist (int64_t id, const juce::String& name, int64_t persistentId, int64_t parent, std::vector<int64_t> items,
                      std::vector<Entry> extra = {})
    {
        Playlist p;
        p.entries = { str ("Name", name), num ("Playlist ID", id),
                      str ("Playlist Persistent ID", juce::String::toHexString (persistentId).toUpperCase()) };
        if (parent != 0)
            p.entries.push_back (str ("Parent Persistent ID", juce::String::toHexString (parent).toUpperCase()));
        p.entries.insert (p.entries.end(), extra.begin(), extra.end());
        p.items = std::move (items);
        playlists.push_back (std::move (p));
    }

    juce::String toXml() const
    {
        // A stream: a large library appended to one string would copy it again at each step.
        juce::MemoryOutputStream out;
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            << "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            << "<plist version=\"1.0\">\n<dict>\n"
            << "\t<key>Major Version</key><integer>1</integer>\n"
            << "\t<key>Minor Version</key><integer>1</integer>\n"
            << "\t<key>Tracks</key>\n\t<dict>\n";
        for (const auto& [id, entries] : tracks)
            out << "\t\t<key>" << juce::String (id) << "</key>\n\t\t<dict>\n" << writeEntries (entries, "\t\t\t") << "\t\t</dict>\n";
        out << "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n";
        for (const auto& p : playlists)
        {
            out << "\t\t<dict>\n" << writeEntries (p.entries, "\t\t\t");
            if (! p.items.empty())
            {
                out << "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
                for (auto id : p.items)
                    out << "\t\t\t\t<dict><key>Track ID</key><integer>" << juce::String (id) << "</integer></dict>\n";
                out << "\t\t\t</array>\n";
            }
            out << "\t\t</dict>\n";
        }
        out << "\t</array>\n</dict>\n</plist>\n";
        return out.toUTF8();
    }

    bool writeTo (const juce::File& file) const
    {
        file.getParentDirectory().createDirectory();
        return file.replaceWithText (toXml(), false, false, "\n");
    }
};
} // namespace itunes_fixture
