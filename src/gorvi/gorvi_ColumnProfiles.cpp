#include "gorvi_ColumnProfiles.h"

#include <xmlsafe/xmlsafe_XmlWriter.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace gorvi
{
namespace
{
struct HeaderColumn
{
    juce::String id, label, headerLabel;
    int size = 0;
    bool visible = false, resizable = true, sortable = true;
};

HeaderColumn col (const char* id, const char* label, int size, bool visible, const char* headerLabel = nullptr)
{
    HeaderColumn c;
    c.id = id;
    c.label = label;
    c.headerLabel = headerLabel != nullptr ? headerLabel : label;
    c.size = size;
    c.visible = visible;
    return c;
}

constexpr bool v = true, h = false;

// The "Music" columns, the master of every track-list profile.
std::vector<HeaderColumn> musicColumns()
{
    auto artwork = col ("artwork", "Artwork", 120, v);
    artwork.resizable = artwork.sortable = false;
    auto analysis = col ("analysisStatus", "Analysis Status", 39, v, "A.");
    analysis.resizable = false;
    auto quality = col ("quality", "Audio Quality", 39, v, "Q.");
    quality.resizable = false;
    return {
        artwork, analysis, quality,
        col ("status", "Status", 50, v, ""),
        col ("name", "Title", 220, v),
        col ("artist", "Artist", 145, v),
        col ("album", "Album", 130, h),
        col ("genre", "Genre", 130, v),
        col ("color", "Color", 50, h),
        col ("comments", "Comments", 90, h),
        col ("year", "Year", 50, h),
        col ("rating", "Rating", 75, h),
        col ("counter", "Play Count", 50, h, "Cnt"),
        col ("bpm", "BPM", 60, v),
        col ("track", "Track Number", 50, h, "Track"),
        col ("remixedBy", "Remixer", 90, h),
        col ("producer", "Producer", 90, h),
        col ("label", "Label", 120, h),
        col ("key", "Key", 60, h),
        col ("grouping", "Group", 100, h),
        col ("isSample", "Sample", 80, h),
        col ("fileType", "File Type", 80, h),
        col ("bitrate", "Bitrate", 80, h),
        col ("fullpath", "Location", 160, h),
        col ("dateCreated", "Creation Date", 100, h),
        col ("dateModified", "Modification Date", 120, h),
        col ("fileName", "Filename", 190, h),
        col ("size", "Size", 70, h),
        col ("sampleRate", "Sample Rate", 80, h),
        col ("duration", "Duration", 80, v),
        col ("albumArtist", "Album Artist", 120, h),
        col ("disc", "Disc Number", 60, h, "Disc"),
        col ("mixName", "Mix Name", 120, h),
        col ("originalArtist", "Original Artist", 120, h),
        col ("bitdepth", "Bit Depth", 160, h),
        col ("dateReleased", "Released", 120, h),
        col ("lastPlayedDate", "Last Play", 120, h),
        col ("gainDb", "Gain", 60, h),
        col ("dateAdded", "Import Date", 120, h),
        col ("videoResolution", "Video Resolution", 120, h),
        col ("mediaType", "Type", 120, h),
        col ("videoCodec", "Video Codec", 120, h),
        col ("aspectRatio", "Aspect Ratio", 120, h),
        col ("colorBitDepth", "Color Bit Depth", 120, h),
        col ("frameRate", "Frame Rate", 120, h),
        col ("videoBitrate", "Video Bitrate", 80, h),
    };
}

// Columns that only other profiles show.
std::vector<HeaderColumn> otherColumns()
{
    return {
        col ("trackNo", "Order", 50, h, "#"),
        col ("startTime", "Start Time", 130, h, "Start"),
        col ("stopTime", "Stop Time", 50, h, "Stop"),
        col ("playDuration", "Play Duration", 110, h),
        col ("player", "Player Label", 70, h, "Player"),
        col ("mixMode", "Mix Mode", 75, h),
        col ("padIndex", "Pad Index", 100, h),
        col ("warpMode", "Pitch Mode", 160, h),
        col ("rollingFrequency", "Rolling Frequency", 130, h),
        col ("playbackMode", "Playback Mode", 110, h),
        col ("type", "Type", 120, h),
        col ("instrument", "Instrument", 120, h),
    };
}

HeaderColumn find (const juce::String& id)
{
    for (auto& c : musicColumns())
        if (c.id == id)
            return c;
    for (auto& c : otherColumns())
        if (c.id == id)
            return c;
    jassertfalse;
    return {};
}

// A profile made of ids, "*" marking the visible ones.
std::vector<HeaderColumn> pick (std::initializer_list<const char*> ids)
{
    std::vector<HeaderColumn> out;
    for (juce::String id : ids)
    {
        const bool shown = id.endsWithChar ('*');
        auto c = find (id.trimCharactersAtEnd ("*"));
        c.visible = shown;
        out.push_back (c);
    }
    return out;
}

// The master's columns from `from` on, without the excluded ones, visible
// only when listed.
void appendMaster (std::vector<HeaderColumn>& out, const char* from, std::set<juce::String> excluded,
                   std::set<juce::String> shown)
{
    bool started = false;
    for (auto c : musicColumns())
    {
        started = started || c.id == from;
        if (! started || excluded.count (c.id) > 0)
            continue;
        c.visible = shown.count (c.id) > 0;
        out.push_back (c);
    }
}

void edit (std::vector<HeaderColumn>& cols, const char* id, const std::function<void (HeaderColumn&)>& change)
{
    for (auto& c : cols)
        if (c.id == id)
            change (c);
}

void setSize (std::vector<HeaderColumn>& cols, const char* id, int size)
{
    edit (cols, id, [size] (HeaderColumn& c) { c.size = size; });
}

juce::String toDocument (const std::vector<HeaderColumn>& cols)
{
    juce::XmlElement root ("ColumnsView");
    root.setAttribute ("class", "TableHeaderColumn");
    for (auto& c : cols)
    {
        auto* e = root.createNewChildElement ("c");
        e->setAttribute ("id", c.id);
        e->setAttribute ("label", c.label);
        e->setAttribute ("headerSize", c.size);
        e->setAttribute ("headerLabel", c.headerLabel);
        e->setAttribute ("headerVisible", c.visible ? "1" : "0");
        if (! c.resizable)
            e->setAttribute ("headerResizable", "0");
        if (! c.sortable)
            e->setAttribute ("headerSortable", "0");
    }
    return xmlsafe::toSingleLine (root);
}

std::vector<HeaderColumn> tableHeaderColumns (const juce::String& profile)
{
    std::vector<HeaderColumn> cols;
    const auto audioBitrate = [] (HeaderColumn& c) { c.label = c.headerLabel = "Audio Bitrate"; };
    if (profile == "Music")
        return musicColumns();
    if (profile == "Playlist")
    {
        cols = pick ({ "artwork*", "trackNo*", "analysisStatus*", "quality*", "status*", "name*", "artist*" });
        appendMaster (cols, "album", { "isSample" }, { "genre", "bpm", "duration" });
        setSize (cols, "name", 180);
        setSize (cols, "artist", 135);
    }
    else if (profile == "Autoplay")
    {
        cols = pick ({ "artwork*", "trackNo*", "analysisStatus*", "quality*", "status*", "name*", "artist*", "album*" });
        appendMaster (cols, "genre", { "isSample" }, { "bpm", "duration" });
        setSize (cols, "name", 190);
        edit (cols, "bitrate", audioBitrate);
        edit (cols, "artwork", [] (HeaderColumn& c) { c.sortable = true; });
    }
    else if (profile == "Prepare")
    {
        for (auto& c : musicColumns())
            if (c.id != "isSample")
                cols.push_back (c);
        setSize (cols, "name", 260);
    }
    else if (profile == "History")
    {
        cols = pick ({ "artwork*", "trackNo*", "analysisStatus*", "quality*", "status*", "name*", "artist*", "album",
                       "startTime*", "stopTime*", "playDuration*", "player*", "mixMode*", "genre" });
        std::set<juce::String> taken;
        for (auto& c : cols)
            taken.insert (c.id);
        taken.insert ("isSample");
        appendMaster (cols, "artwork", taken, { "lastPlayedDate" });
        setSize (cols, "lastPlayedDate", 190);
        setSize (cols, "name", 190);
        edit (cols, "bitrate", audioBitrate);
    }
    else if (profile == "Missing")
    {
        appendMaster (cols, "artwork", { "isSample" }, { "status", "name", "artist", "genre", "bpm", "fullpath", "duration" });
        setSize (cols, "name", 190);
        edit (cols, "bitrate", audioBitrate);
    }
    else if (profile == "Memory")
    {
        appendMaster (cols, "artwork", { "artwork", "genre", "color", "comments", "year", "isSample" },
                      { "analysisStatus", "quality", "status", "name", "artist", "album", "rating", "counter", "bpm",
                        "label", "key", "grouping", "fileType", "bitrate", "fullpath", "dateCreated", "dateModified",
                        "size", "sampleRate", "duration", "mixName", "bitdepth", "lastPlayedDate", "gainDb" });
        setSize (cols, "name", 190);
        edit (cols, "bitrate", [] (HeaderColumn& c) { c.headerLabel = "Audio Bitrate"; });
    }
    else if (profile == "Files")
    {
        cols = pick ({ "name*", "artist*", "album", "genre*", "comments", "year", "rating", "counter", "bpm*", "track",
                       "remixedBy", "producer", "label", "key", "grouping", "fileType", "bitrate", "duration*", "fullpath*",
                       "dateCreated", "dateModified", "fileName", "size", "sampleRate", "albumArtist", "disc", "mixName",
                       "originalArtist", "bitdepth", "dateReleased", "videoResolution", "mediaType", "videoCodec",
                       "aspectRatio", "colorBitDepth", "frameRate", "videoBitrate" });
        setSize (cols, "name", 260);
        setSize (cols, "fullpath", 190);
    }
    else if (profile == "ITunesCollection" || profile == "ITunesPlaylist")
    {
        if (profile == "ITunesCollection")
        {
            cols = pick ({ "status*", "name*", "artist*", "album*", "genre*", "comments", "year", "rating*", "bpm*", "track",
                           "grouping", "fileType", "bitrate", "fullpath", "dateCreated", "fileName", "size", "sampleRate",
                           "duration*", "albumArtist", "disc", "dateReleased", "producer", "mediaType" });
            setSize (cols, "name", 200);
        }
        else
        {
            cols = pick ({ "trackNo*", "status*", "name*", "artist*", "album*", "genre*", "comments", "year", "bpm*", "track",
                           "grouping", "fileType", "bitrate", "fullpath", "dateCreated", "fileName", "size", "sampleRate",
                           "duration*", "rating*", "albumArtist", "disc", "dateReleased", "producer", "mediaType" });
            setSize (cols, "name", 190);
            setSize (cols, "artist", 135);
            setSize (cols, "album", 120);
            setSize (cols, "genre", 125);
        }
        edit (cols, "grouping", [] (HeaderColumn& c) { c.label = c.headerLabel = "Grouping"; c.size = 120; });
    }
    else if (profile == "SampleBanks")
    {
        cols = pick ({ "padIndex*", "name*", "bpm*", "duration*", "gainDb*", "warpMode*", "rollingFrequency*",
                       "playbackMode*", "type", "instrument", "fullpath" });
        setSize (cols, "name", 190);
    }
    return cols;
}

juce::String spotlightDocument (const juce::StringArray& ids)
{
    static const std::map<juce::String, juce::String> labels {
        { "name", "Title" }, { "artist", "Artist" }, { "album", "Album" }, { "genre", "Genre" }, { "year", "Year" },
        { "bpm", "BPM" }, { "producer", "Producer" }, { "albumArtist", "Album Artist" }, { "label", "Label" },
        { "remixedBy", "Remixer" }, { "comments", "Comments" }, { "originalArtist", "Original Artist" },
        { "mixName", "Mix Name" }, { "grouping", "Group" }, { "fileName", "Filename" }, { "fullpath", "Location" },
        { "player", "Player" }, { "mixMode", "Mix Mode" },
    };
    juce::XmlElement root ("ColumnsView");
    root.setAttribute ("class", "SpotlightColumn");
    for (auto& id : ids)
    {
        auto* e = root.createNewChildElement ("c");
        e->setAttribute ("id", id);
        e->setAttribute ("label", labels.at (id));
        const bool active = id == "name" || id == "artist" || id == "album" || id == "genre";
        e->setAttribute ("active", active ? "1" : "0");
    }
    return xmlsafe::toSingleLine (root);
}

juce::String navigatorDocument (const juce::StringArray& ids, const juce::StringArray& visible)
{
    struct Labels { const char* label; const char* multiple; const char* all; };
    static const std::map<juce::String, Labels> labels {
        { "genre", { "Genre", "Multiple Genres", "Any Genre" } },
        { "artist", { "Artist", "Multiple Artists", "Any Artist" } },
        { "album", { "Album", "Multiple Albums", "Any Album" } },
        { "year", { "Year", "Multiple Years", "Any Year" } },
        { "rating", { "Rating", "Multiple Ratings", "Any Rating" } },
        { "bpm", { "BPM", "Multiple BPMs", "Any BPM" } },
        { "key", { "Key", "Multiple Keys", "Any Key" } },
        { "color", { "Color", "Multiple Colors", "Any Color" } },
        { "quality", { "Audio Quality", "Multiple Qualities", "Any Quality" } },
        { "comments", { "Comments", "Multiple Comments", "Any Comment" } },
        { "analysisStatus", { "Analysis Status", "Multiple Status", "Any Status" } },
        { "mediaType", { "Type", "Multiple Types", "Any Type" } },
        { "type", { "Type", "Multiple Types", "Any Type" } },
        { "instrument", { "Instrument", "Multiple Instruments", "Any Instrument" } },
    };
    juce::XmlElement root ("ColumnsView");
    root.setAttribute ("class", "NavigatorColumn");
    for (auto& id : ids)
    {
        const auto& l = labels.at (id);
        auto* e = root.createNewChildElement ("c");
        e->setAttribute ("id", id);
        e->setAttribute ("label", l.label);
        e->setAttribute ("multipleLabel", l.multiple);
        e->setAttribute ("allLabel", l.all);
        e->setAttribute ("visible", visible.contains (id) ? "1" : "0");
    }
    return xmlsafe::toSingleLine (root);
}
} // namespace

const juce::StringArray& tableHeaderProfiles()
{
    static const juce::StringArray names { "ITunesCollection", "ITunesPlaylist", "Files", "Playlist", "SampleBanks", "Music",
                                           "History", "Prepare", "Memory", "Autoplay", "Missing" };
    return names;
}

const juce::StringArray& spotlightProfiles()
{
    static const juce::StringArray names { "ITunesCollection", "ITunesPlaylist", "Files", "Playlist", "Music", "History", "Prepare" };
    return names;
}

const juce::StringArray& navigatorProfiles()
{
    static const juce::StringArray names { "ITunesCollection", "ITunesPlaylist", "Files", "Playlist", "SampleBanks", "Music",
                                           "History", "Prepare" };
    return names;
}

juce::String getDefaultTableHeaderColumns (const juce::String& profile)
{
    return toDocument (tableHeaderColumns (profile));
}

juce::String getDefaultSpotlightColumns (const juce::String& profile)
{
    const juce::StringArray common { "name", "artist", "album", "genre", "year", "bpm", "albumArtist", "label", "remixedBy",
                                     "comments", "originalArtist", "mixName", "grouping", "producer", "fileName", "fullpath" };
    if (profile == "Music")
        return spotlightDocument ({ "name", "artist", "album", "genre", "year", "bpm", "producer", "albumArtist", "label",
                                    "remixedBy", "comments", "originalArtist", "mixName", "grouping", "fileName", "fullpath" });
    if (profile == "History")
    {
        auto ids = common;
        ids.insert (ids.indexOf ("mixName") + 1, "player");
        ids.insert (ids.indexOf ("player") + 1, "mixMode");
        return spotlightDocument (ids);
    }
    if (profile == "ITunesCollection" || profile == "ITunesPlaylist")
        return spotlightDocument ({ "name", "artist", "album", "genre", "year", "bpm", "comments", "grouping", "producer", "fullpath" });
    return spotlightDocument (common);
}

juce::String getDefaultNavigatorColumns (const juce::String& profile)
{
    const juce::StringArray music { "genre", "artist", "album", "year", "rating", "bpm", "key", "color", "quality", "comments", "analysisStatus" };
    const juce::StringArray shown { "genre", "artist", "album" };
    if (profile == "Music")
        return navigatorDocument (music, shown);
    if (profile == "Playlist" || profile == "History" || profile == "Prepare")
    {
        auto ids = music;
        ids.add ("mediaType");
        return navigatorDocument (ids, shown);
    }
    if (profile == "Files")
        return navigatorDocument ({ "genre", "artist", "album", "year", "rating", "bpm", "key", "comments", "mediaType" }, shown);
    if (profile == "SampleBanks")
        return navigatorDocument ({ "bpm", "type", "instrument", "mediaType" }, { "bpm", "type", "instrument" });
    return navigatorDocument ({ "genre", "artist", "album", "year", "rating", "bpm", "comments" }, shown);
}
} // namespace gorvi
