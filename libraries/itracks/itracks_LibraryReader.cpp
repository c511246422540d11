#include <itracks/itracks_LibraryReader.h>

#include <core/core_NumberText.h>
#include <core/core_RegularFile.h>

#include <tracks/tracks_DateText.h>
#include <tracks/tracks_TrackCommands.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <stuff/stuff_Path.h>
#include <stuff/stuff_RatingType.h>

#include <xmlsafe/xmlsafe_XmlStream.h>

#include <lube/types/lube_BytesType.h>
#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_LimitedTextType.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_SampleRateType.h>
#include <lube/types/lube_StringType.h>
#include <lube/types/lube_TextType.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace itracks
{
namespace
{
// Numbers as atol reads them; 32-bit values saturate.
int64_t parseWide (const juce::String& text) { return core::parseLeadingInteger (text.toRawUTF8()); }

int32_t parseInt (const juce::String& text)
{
    return (int32_t) core::parseLeadingInteger (text.toRawUTF8(), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

// Every hexadecimal digit shifted in; others skipped; the last 16 count.
int64_t parseHex (const juce::String& text)
{
    uint64_t value = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());
        if (digit >= 0)
            value = (value << 4) | (uint64_t) digit;
    }
    return (int64_t) value;
}

double parseDecimal (const juce::String& text) { return text.getDoubleValue(); }

lube::Value limitedText (const juce::String& s) { return lube::Value::of<lube::LimitedInsensitiveStringType> (s); }

// Follows the frame of a library: the "plist" root (depth 1), its first
// element, the top dictionary (2), and among the top dictionary's elements
// (3) the first "dict", the tracks, and the first "array", the playlists.
struct Frame
{
    enum Part { none, tracks, playlists };

    void start (std::string_view name, int depth)
    {
        if (depth == 1)
            inPlist = name == "plist";
        else if (depth == 2)
        {
            inTop = inPlist && ! topSeen;
            topSeen = topSeen || inPlist;
        }
        else if (depth == 3 && inTop)
        {
            if (name == "dict" && ! tracksSeen)
            {
                tracksSeen = true;
                part = tracks;
            }
            else if (name == "array" && ! playlistsSeen)
            {
                playlistsSeen = true;
                part = playlists;
            }
            else
                part = none;
        }
    }

    void end (int depth)
    {
        if (depth == 3)
            part = none;
        else if (depth == 2)
            inTop = false;
    }

    Part part = none;
    bool inPlist = false, inTop = false, topSeen = false, tracksSeen = false, playlistsSeen = false;
};

// The elements of one dictionary taken in pairs: a key, then its value.
// A key without a following element makes no pair.
struct Pairs
{
    void reset()
    {
        count = 0;
        open = false;
    }

    void start (std::string_view name)
    {
        element.assign (name);
        text.clear();
        open = true;
    }

    void add (std::string_view run)
    {
        if (open)
            text.append (run);
    }

    /** True when the element that ends is a value: key and value are then set. */
    bool end()
    {
        open = false;
        const bool isValue = (count++ % 2) == 1;
        if (! isValue)
            key.swap (text);
        return isValue;
    }

    juce::String value() const { return juce::String::fromUTF8 (text.data(), (int) text.size()); }

    int count = 0;
    bool open = false;
    std::string key, element, text;
};

int64_t parseHexText (const std::string& text) { return parseHex (juce::String::fromUTF8 (text.data(), (int) text.size())); }
} // namespace

//==============================================================================
int32_t hashKey (const char* text) noexcept
{
    uint32_t h = 0;
    for (auto* p = text; *p != 0; ++p)
        h = h * 31u + (uint32_t) (int32_t) (signed char) *p;
    return (int32_t) h;
}

int32_t hashKey (const juce::String& text) { return hashKey (text.toRawUTF8()); }

namespace
{
int32_t hashOf (const std::string& text) noexcept { return hashKey (text.c_str()); }
}

int32_t ratingFromITunes (int32_t rating) noexcept
{
    const auto scaled = (float) ((double) rating * (double) 0.05f * 51.0);
    return (int32_t) std::nearbyint (scaled);
}

juce::String pathFromLocation (const juce::String& location)
{
    auto path = stuff::percentDecode (location);
    static const juce::String localhost ("file://localhost/");
    if (const auto at = path.toLowerCase().lastIndexOf (localhost); at >= 0)
        path = path.substring (at + localhost.length() - 1);
    else if (path.startsWithIgnoreCase ("file://"))
        path = path.substring (7);
    // A drive letter is not below the root.
    if (path.length() >= 3 && path[0] == '/' && juce::CharacterFunctions::isLetter (path[1]) && path[2] == ':')
        path = path.substring (1);
    // Kept as the place it names, without "." and "..".
    return core::lexicallyNormalPath (path);
}

int32_t formatFromLocation (const juce::String& location)
{
    const auto dot = location.lastIndexOfChar ('.');
    const auto extension = (dot >= 0 ? location.substring (dot) : location).toLowerCase();
    if (extension == ".mp3")
        return 3;
    if (extension == ".m4a" || extension == ".aac" || extension == ".mp4")
        return 4;
    if (extension == ".wav")
        return 1;
    if (extension == ".aif" || extension == ".aiff")
        return 2;
    return 0;
}

//==============================================================================
void ITunesLibraryReader::notifyTrack (int index, int total, ITunesTrackModel& track)
{
    for (auto* l : listeners)
        l->trackRead (*this, index, total, track);
}

void ITunesLibraryReader::notifyPlaylist (int index, int total, ITunesPlaylistModel* playlist)
{
    for (auto* l : listeners)
        l->playlistRead (*this, index, total, playlist);
}

//==============================================================================
ITunesLibraryRapidXmlReader::ITunesLibraryRapidXmlReader (ITunesLibrary& libraryToFill) : ITunesLibraryReader (libraryToFill)
{
    using M = ITunesTrackModel;
    trackIdentityHandlers[hashKey ("Track ID")] = [] (ITunesLibraryReader& r, M& m, const juce::String& v)
    {
        // A second id in one track moves it: kept twice, a dropped track
        // would stay under its first id.
        if (r.getLibrary().holds (&m))
            r.getLibrary().removeTrack (&m);
        m.trackId = (int64_t) parseInt (v);
        r.getLibrary().addTrack (&m);
    };
    trackIdentityHandlers[hashKey ("Persistent ID")] = [] (ITunesLibraryReader&, M& m, const juce::String& v) { m.persistentId = parseHex (v); };

    auto& f = trackFieldHandlers;
    f[hashKey ("Name")] = [] (M& m, const juce::String& v) { m.name = limitedText (v); };
    f[hashKey ("Artist")] = [] (M& m, const juce::String& v) { m.artist = limitedText (v); };
    f[hashKey ("Album Artist")] = [] (M& m, const juce::String& v) { m.albumArtist = limitedText (v); };
    f[hashKey ("Composer")] = [] (M& m, const juce::String& v) { m.composer = limitedText (v); };
    f[hashKey ("Album")] = [] (M& m, const juce::String& v) { m.album = limitedText (v); };
    f[hashKey ("Genre")] = [] (M& m, const juce::String& v) { m.genre = lube::Value::of<tracks::GenreType> (v); };
    f[hashKey ("Comments")] = [] (M& m, const juce::String& v) { m.comments = lube::Value::of<lube::LimitedTextType> (v); };
    // Sizes beyond 2 GiB are real: read in 64 bits.
    f[hashKey ("Size")] = [] (M& m, const juce::String& v) { m.size = lube::Value::of<lube::BytesType> (parseWide (v)); };
    f[hashKey ("Track Number")] = [] (M& m, const juce::String& v) { m.trackNumber = lube::Value::of<tracks::TrackIndexType> (parseInt (v)); };
    f[hashKey ("Disc Number")] = [] (M& m, const juce::String& v) { m.discNumber = lube::Value::of<tracks::DiscType> ((int16_t) parseInt (v)); };
    f[hashKey ("BPM")] = [] (M& m, const juce::String& v) { m.tempo = lube::Value::of<tracks::TempoType> ((double) parseInt (v)); };
    f[hashKey ("Rating")] = [] (M& m, const juce::String& v) { m.rating = lube::Value::of<stuff::RatingType> (ratingFromITunes (parseInt (v))); };
    f[hashKey ("Total Time")] = [] (M& m, const juce::String& v) { m.duration = lube::Value::of<lube::RelativeTimeType> (parseDecimal (v) * 0.001); };
    f[hashKey ("Year")] = [] (M& m, const juce::String& v) { m.year = lube::Value::of<tracks::YearType> (parseInt (v)); };
    f[hashKey ("Grouping")] = [] (M& m, const juce::String& v) { m.grouping = limitedText (v); };
    f[hashKey ("Release Date")] = [] (M& m, const juce::String& v)
    { m.releaseDate = lube::Value::of<lube::DateType> ((int64_t) tracks::parseDateTime (v).toMilliseconds()); };
    f[hashKey ("Sample Rate")] = [] (M& m, const juce::String& v) { m.sampleRate = lube::Value::of<lube::SampleRateType> ((double) parseInt (v)); };
    f[hashKey ("Bit Rate")] = [] (M& m, const juce::String& v) { m.bitRate = lube::Value::of<tracks::BitRateType> (parseInt (v)); };
    f[hashKey ("Location")] = [] (M& m, const juce::String& v)
    {
        const auto path = pathFromLocation (v);
        // A line break is kept for the door to refuse: a one-line text
        // would make it a blank and name another file.
        m.location = core::holdsLineBreak (path) ? lube::Value::of<lube::TextType> (path) : lube::Value::of<lube::StringType> (path);
        m.fileName = lube::Value::of<lube::StringType> (path.fromLastOccurrenceOf ("/", false, false));
        m.fileFormat = lube::Value::of<tracks::FileFormatType> (formatFromLocation (v));
    };
    f[hashKey ("Date Added")] = [] (M& m, const juce::String& v)
    { m.dateAdded = lube::Value::of<lube::DateAndTimeType> ((int64_t) tracks::parseDateTime (v).toMilliseconds()); };
    f[hashKey ("Has Video")] = [] (M& m, const juce::String&) { m.mediaType = lube::Value::of<tracks::MediaTypeType> (1); };

    using P = ITunesPlaylistModel;
    auto& pi = playlistIdentityHandlers;
    pi[hashKey ("Playlist ID")] = [] (ITunesLibraryReader&, P& p, const juce::String& v)
    {
        p.playlistId = (int64_t) parseInt (v);
        return true;
    };
    pi[hashKey ("Playlist Persistent ID")] = [] (ITunesLibraryReader& r, P& p, const juce::String& v)
    {
        p.persistentId = parseHex (v);
        return r.getLibrary().addPlaylist (&p);
    };
    pi[hashKey ("Parent Persistent ID")] = [] (ITunesLibraryReader& r, P& p, const juce::String& v)
    {
        const auto parentId = parseHex (v);
        auto* parent = r.getLibrary().findPlaylist (parentId);
        if (parent == nullptr || parent == &p)
            return false;
        p.parentPersistentId = parentId;
        parent->children.push_back (&p);
        return true;
    };
    pi[hashKey ("Smart Info")] = [] (ITunesLibraryReader&, P& p, const juce::String&)
    {
        p.smart = true;
        return true;
    };
    auto& pf = playlistFieldHandlers;
    pf[hashKey ("Name")] = [] (P& p, const juce::String&, const juce::String& v) { p.name = v; };
    pf[hashKey ("Visible")] = [] (P& p, const juce::String& element, const juce::String&) { p.visible = element == "true"; };
    pf[hashKey ("Folder")] = [] (P& p, const juce::String& element, const juce::String&) { p.folder = element == "true"; };
}

ITunesLibraryRapidXmlReader::~ITunesLibraryRapidXmlReader() = default;

bool ITunesLibraryRapidXmlReader::handleTrackPair (ITunesTrackModel& model, const std::string& key, const juce::String& value)
{
    const auto hash = hashOf (key);
    if (auto found = trackIdentityHandlers.find (hash); found != trackIdentityHandlers.end())
        found->second (*this, model, value);
    else if (auto field = trackFieldHandlers.find (hash); field != trackFieldHandlers.end())
        field->second (model, value);
    else
        return false;
    return true;
}

bool ITunesLibraryRapidXmlReader::handlePlaylistPair (ITunesPlaylistModel& model, const std::string& key, const std::string& element,
                                                      const juce::String& value)
{
    const auto hash = hashOf (key);
    if (auto found = playlistIdentityHandlers.find (hash); found != playlistIdentityHandlers.end())
        return found->second (*this, model, value);
    if (auto field = playlistFieldHandlers.find (hash); field != playlistFieldHandlers.end())
        field->second (model, juce::String::fromUTF8 (element.data(), (int) element.size()), value);
    return true;
}

bool ITunesLibraryRapidXmlReader::open (const juce::File& file)
{
    buffer.reset();
    source = file.getFullPathName();
    error = {};
    // The document is checked by the pass that reads it: one reading of a
    // large file instead of two.
    if (! file.existsAsFile() || (juce::uint64) file.getSize() > xmlsafe::StreamLimits().maxBytes || ! file.loadFileAsData (buffer))
    {
        buffer.reset();
        error = source + ": " + TRANS ("the file cannot be read");
        return false;
    }
    return true;
}

//==============================================================================
// The track pass: each track as its dictionary closes, then, once every
// track is known, the items of each playlist in the order of the file.
struct ITunesLibraryRapidXmlReader::TrackPass : xmlsafe::StreamHandler
{
    explicit TrackPass (ITunesLibraryRapidXmlReader& r) : reader (r) {}

    struct Items
    {
        int64_t persistentId = 0;
        bool searching = true, hasItems = false;
        // Its dictionary closed: a playlist the document broke in gets no items.
        bool whole = false;
        std::vector<int32_t> trackIds;
    };

    bool startElement (std::string_view name, const xmlsafe::Attributes&, int depth) override
    {
        frame.start (name, depth);
        if (frame.part == Frame::tracks)
        {
            if (depth == 4)
            {
                inTrack = (trackElements++ % 2) == 1;
                if (inTrack)
                {
                    model = new ITunesTrackModel();
                    added = false;
                    pairs.reset();
                }
            }
            else if (depth == 5 && inTrack)
                pairs.start (name);
        }
        else if (frame.part == Frame::playlists)
        {
            if (depth == 4)
            {
                playlists.emplace_back();
                pairs.reset();
            }
            else if (depth == 5)
            {
                pairs.start (name);
                inItems = name == "array" && ! playlists.back().hasItems;
                if (inItems)
                    playlists.back().hasItems = true;
            }
            else if (depth == 6 && inItems)
            {
                itemElements = 0;
                itemKeySeen = false;
                itemValue = false;
            }
            else if (depth == 7 && inItems)
            {
                // The item's first "key" and the element after it, whatever its key says.
                itemValue = itemKeySeen && itemElements == itemKeyIndex + 1;
                if (! itemKeySeen && name == "key")
                {
                    itemKeySeen = true;
                    itemKeyIndex = itemElements;
                }
                ++itemElements;
                itemText.clear();
            }
        }
        return true;
    }

    bool text (std::string_view run, int depth) override
    {
        if (depth == 5)
            pairs.add (run);
        else if (depth == 7 && itemValue)
            itemText.append (run);
        return true;
    }

    bool endElement (std::string_view, int depth) override
    {
        bool goOn = true;
        if (frame.part == Frame::tracks)
        {
            if (depth == 5 && inTrack && pairs.end())
            {
                const bool isTrackId = hashOf (pairs.key) == hashKey ("Track ID");
                if (reader.handleTrackPair (*model, pairs.key, pairs.value()) && isTrackId)
                    added = true;
            }
            else if (depth == 4 && inTrack)
            {
                goOn = finishTrack();
                inTrack = false;
            }
        }
        else if (frame.part == Frame::playlists && depth == 4 && ! playlists.empty())
            playlists.back().whole = true;
        else if (frame.part == Frame::playlists && depth >= 5 && ! playlists.empty())
        {
            auto& current = playlists.back();
            if (depth == 5)
            {
                if (pairs.end() && current.searching && pairs.key == "Playlist Persistent ID")
                {
                    current.persistentId = parseHexText (pairs.text);
                    current.searching = false;
                }
                inItems = false;
            }
            else if (depth == 7 && itemValue)
            {
                current.trackIds.push_back ((int32_t) core::parseLeadingInteger (itemText, std::numeric_limits<int32_t>::min(),
                                                                                 std::numeric_limits<int32_t>::max()));
                itemValue = false;
            }
        }
        frame.end (depth);
        return goOn;
    }

    bool finishTrack()
    {
        const int index = trackElements / 2 - 1;
        // A location that is there but no file (a device, a FIFO, a kernel
        // entry, also through a link) or no track is left out as the other
        // libraries' imports leave it out, and counted.
        // Tracks of no format iTunes names, or without an id, are dropped unjudged.
        const bool known = model->fileFormat.getNumeric() != 0 && model->trackId != 0;
        const auto verdict = known ? tracks::judgeTrackLocation (model->location.serialize()) : core::TrackLocation::missing;
        if (verdict == core::TrackLocation::notAFile)
            ++reader.notFiles;
        else if (verdict == core::TrackLocation::notTrackFile)
            ++reader.notTracks;
        else if (verdict == core::TrackLocation::lineBreak)
            ++reader.lineBreaks;
        if (! known || ! core::isStored (verdict))
        {
            if (added)
                reader.library.removeTrack (model.get());
            if (model->trackId != 0)
                leftOut.insert (model->trackId);
        }
        else
        {
            kept.push_back (model.get());
            reader.notifyTrack (index, estimateTotal (index), *model);
        }
        model = nullptr;
        return ! reader.isCancelled();
    }

    /** The stream cannot count the tracks ahead: the total follows from the
        share of the file read so far. */
    int estimateTotal (int index) const
    {
        if (totalBytes == 0)
            return index + 1;
        // Within a block the position is not known: taken as its middle.
        const auto reached = juce::jmin ((double) totalBytes, (double) bytesRead + (double) blockBytes / 2.0);
        return juce::jmax (index + 1, (int) ((double) (index + 1) * (double) totalBytes / reached));
    }

    static constexpr size_t blockBytes = size_t (256) << 10;

    bool progress (juce::uint64 read, juce::uint64 total) override
    {
        bytesRead = read;
        totalBytes = total;
        return true;
    }

    /** The document proved broken: the track it broke in is taken back (it
        was added at its id, before its location); the tracks whose
        dictionaries closed stay. */
    void dropBrokenTrack()
    {
        if (model != nullptr && added)
            reader.library.removeTrack (model.get());
        model = nullptr;
    }

    /** Every track is known now: the playlists take their items. */
    void fillPlaylists()
    {
        for (const auto& p : playlists)
        {
            if (reader.isCancelled())
                return;
            if (p.persistentId == 0 || ! p.hasItems || ! p.whole)
                continue;
            if (auto* playlist = reader.library.findPlaylist (p.persistentId))
            {
                const auto before = reader.itemsLeftOut;
                for (auto id : p.trackIds)
                    if (auto* track = reader.library.findTrack ((int64_t) id))
                        playlist->items.push_back (track);
                    else if (leftOut.count ((int64_t) id) != 0)
                        ++reader.itemsLeftOut; // a track left out leaves its items out, counted
                if (reader.itemsLeftOut > before && playlist->items.empty())
                    ++reader.listsMadeEmpty;
            }
        }
    }

    ITunesLibraryRapidXmlReader& reader;
    Frame frame;
    Pairs pairs;
    core::Ref<ITunesTrackModel> model;
    bool inTrack = false, added = false;
    int trackElements = 0;
    std::vector<Items> playlists;
    bool inItems = false, itemKeySeen = false, itemValue = false;
    int itemElements = 0, itemKeyIndex = 0;
    std::string itemText;
    std::vector<core::Ref<ITunesTrackModel>> kept;
    std::unordered_set<int64_t> leftOut;
    juce::uint64 bytesRead = 0, totalBytes = 0;
};

void ITunesLibraryRapidXmlReader::read()
{
    if (buffer.isEmpty())
    {
        error = source + ": " + TRANS ("no document");
        return;
    }
    notFiles = notTracks = lineBreaks = itemsLeftOut = listsMadeEmpty = 0;
    TrackPass pass (*this);
    pass.totalBytes = buffer.getSize();
    xmlsafe::StreamLimits limits;
    limits.blockBytes = TrackPass::blockBytes;
    const auto result = xmlsafe::parseStream (buffer.getData(), buffer.getSize(), source, pass, limits);
    if (! result && ! result.stopped)
    {
        // Broken off (or broken): what read whole stays, the rest is left out.
        error = result.getErrorMessage();
        pass.dropBrokenTrack();
    }
    if (! isCancelled())
        pass.fillPlaylists();
    if (notFiles > 0)
        juce::Logger::writeToLog ("iTunes library " + source + ": " + juce::String (notFiles) + " "
                                  + (notFiles == 1 ? "track is not a file" : "tracks are not files") + ": left out");
    if (notTracks > 0)
        juce::Logger::writeToLog ("iTunes library " + source + ": " + juce::String (notTracks) + " "
                                  + (notTracks == 1 ? "track is not a track file" : "tracks are not track files") + ": left out");
    if (lineBreaks > 0)
        juce::Logger::writeToLog ("iTunes library " + source + ": " + juce::String (lineBreaks) + " "
                                  + (lineBreaks == 1 ? "track's location holds a line break" : "tracks' locations hold a line break")
                                  + ": left out");
    if (itemsLeftOut > 0)
        juce::Logger::writeToLog ("iTunes library " + source + ": " + juce::String (itemsLeftOut) + " "
                                  + (itemsLeftOut == 1 ? "playlist item names a track that was left out" : "playlist items name a track that was left out")
                                  + ": left out of their playlists" + (listsMadeEmpty > 0 ? ", " + juce::String (listsMadeEmpty) + " of which are empty for it" : juce::String()));
}

//==============================================================================
// The playlist pass: each playlist as its dictionary closes, in file order.
struct ITunesLibraryRapidXmlReader::PlaylistPass : xmlsafe::StreamHandler
{
    explicit PlaylistPass (ITunesLibraryRapidXmlReader& r) : reader (r) {}

    bool startElement (std::string_view name, const xmlsafe::Attributes&, int depth) override
    {
        frame.start (name, depth);
        if (frame.part != Frame::playlists)
            return true;
        if (depth == 4)
        {
            model = new ITunesPlaylistModel();
            refused = false;
            pairs.reset();
        }
        else if (depth == 5)
            pairs.start (name);
        return true;
    }

    bool text (std::string_view run, int depth) override
    {
        if (depth == 5 && frame.part == Frame::playlists)
            pairs.add (run);
        return true;
    }

    bool endElement (std::string_view, int depth) override
    {
        bool goOn = true;
        if (frame.part == Frame::playlists)
        {
            // Once refused, the playlist's later keys are not looked at.
            if (depth == 5 && pairs.end() && ! refused)
                refused = ! reader.handlePlaylistPair (*model, pairs.key, pairs.element, pairs.value());
            else if (depth == 4)
            {
                reader.finishPlaylist (model, refused);
                results.push_back (model);
                model = nullptr;
            }
        }
        frame.end (depth);
        return goOn;
    }

    ITunesLibraryRapidXmlReader& reader;
    Frame frame;
    Pairs pairs;
    core::Ref<ITunesPlaylistModel> model;
    bool refused = false;
    // Told once the document proved whole, with its total.
    std::vector<core::Ref<ITunesPlaylistModel>> results;
};

void ITunesLibraryRapidXmlReader::finishPlaylist (core::Ref<ITunesPlaylistModel>& model, bool refused)
{
    if (refused)
    {
        // A model that the library does not keep must not stay among its
        // parent's children either.
        if (library.findPlaylist (model->persistentId) != model.get() && model->parentPersistentId != 0)
            if (auto* parent = library.findPlaylist (model->parentPersistentId))
                parent->children.erase (std::remove (parent->children.begin(), parent->children.end(), model.get()), parent->children.end());
        model = nullptr;
        return;
    }
    if (model->parentPersistentId == 0)
        library.addTopLevelPlaylist (model.get());
}

void ITunesLibraryRapidXmlReader::readPlaylists()
{
    if (buffer.isEmpty())
    {
        error = source + ": " + TRANS ("no document");
        return;
    }
    PlaylistPass pass (*this);
    const auto result = xmlsafe::parseStream (buffer.getData(), buffer.getSize(), source, pass);
    if (! result)
    {
        // Broken off (or broken): the playlists whose dictionaries closed
        // stay; the one the document broke in goes, from the index and from
        // its parent.
        error = result.getErrorMessage();
        if (pass.model != nullptr)
            library.removePlaylist (pass.model.get());
        pass.model = nullptr;
    }
    const int total = (int) pass.results.size();
    for (int i = 0; i < total && ! isCancelled(); ++i)
        notifyPlaylist (i, total, pass.results[(size_t) i].get());
}
} // namespace itracks
