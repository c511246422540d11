#include <itracks/itracks_LibraryReader.h>

#include <core/core_NumberText.h>

#include <tracks/tracks_DateText.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <stuff/stuff_Path.h>
#include <stuff/stuff_RatingType.h>

#include <xmlsafe/xmlsafe_XmlReader.h>

#include <lube/types/lube_BytesType.h>
#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_LimitedTextType.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_SampleRateType.h>
#include <lube/types/lube_StringType.h>

#include <algorithm>
#include <cmath>
#include <limits>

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

const juce::XmlElement* firstElement (const juce::XmlElement& parent)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (! child->isTextElement())
            return child;
    return nullptr;
}

const juce::XmlElement* nextElement (const juce::XmlElement& element)
{
    for (auto* next = element.getNextElement(); next != nullptr; next = next->getNextElement())
        if (! next->isTextElement())
            return next;
    return nullptr;
}

const juce::XmlElement* firstElementNamed (const juce::XmlElement& parent, const char* name)
{
    for (auto* child = firstElement (parent); child != nullptr; child = nextElement (*child))
        if (child->hasTagName (name))
            return child;
    return nullptr;
}

int countElements (const juce::XmlElement& parent)
{
    int n = 0;
    for (auto* child = firstElement (parent); child != nullptr; child = nextElement (*child))
        ++n;
    return n;
}

juce::String textOf (const juce::XmlElement& element) { return element.getAllSubText(); }

// Walks the alternating key / value children of a dictionary; a key without
// a following element ends the walk. The visitor answers false to stop.
template <class Visit>
void forEachPair (const juce::XmlElement& dict, Visit&& visit)
{
    for (auto* key = firstElement (dict); key != nullptr;)
    {
        auto* value = nextElement (*key);
        if (value == nullptr)
            return;
        if (! visit (*key, *value))
            return;
        key = nextElement (*value);
    }
}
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
    return path;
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
        m.location = lube::Value::of<lube::StringType> (path);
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

bool ITunesLibraryRapidXmlReader::open (const juce::File& file)
{
    document.reset();
    // A library of a hundred thousand tracks runs to some hundred MiB and
    // millions of elements; its depth stays small.
    xmlsafe::Limits limits;
    limits.maxBytes = size_t (1) << 30;
    limits.maxElements = size_t (64) << 20;
    limits.maxTextBytes = size_t (1) << 30;
    limits.maxDepth = 64;
    auto result = xmlsafe::parseFile (file, limits);
    if (! result)
    {
        error = result.getErrorMessage();
        return false;
    }
    error = {};
    document = std::move (result.element);
    return true;
}

const juce::XmlElement* ITunesLibraryRapidXmlReader::getTopDictionary() const
{
    if (document == nullptr || ! document->hasTagName ("plist"))
        return nullptr;
    return firstElement (*document);
}

core::Ref<ITunesTrackModel> ITunesLibraryRapidXmlReader::readTrack (const juce::XmlElement& dict)
{
    core::Ref<ITunesTrackModel> model (new ITunesTrackModel());
    bool added = false;
    forEachPair (dict, [&] (const juce::XmlElement& key, const juce::XmlElement& value)
    {
        const auto hash = hashKey (textOf (key));
        if (auto found = trackIdentityHandlers.find (hash); found != trackIdentityHandlers.end())
        {
            found->second (*this, *model, textOf (value));
            added = added || hash == hashKey ("Track ID");
        }
        else if (auto field = trackFieldHandlers.find (hash); field != trackFieldHandlers.end())
            field->second (*model, textOf (value));
        return true;
    });
    if (model->fileFormat.getNumeric() == 0 || model->trackId == 0)
    {
        if (added)
            library.removeTrack (model.get());
        return {};
    }
    return model;
}

void ITunesLibraryRapidXmlReader::read()
{
    const auto* top = getTopDictionary();
    if (top == nullptr)
        return;
    if (const auto* tracksDict = firstElementNamed (*top, "dict"))
    {
        const int total = countElements (*tracksDict) / 2;
        int index = 0;
        for (auto* key = firstElement (*tracksDict); key != nullptr; ++index)
        {
            const auto* trackDict = nextElement (*key);
            if (trackDict == nullptr)
                break;
            if (auto track = readTrack (*trackDict))
                notifyTrack (index, total, *track);
            if (isCancelled())
                break;
            key = nextElement (*trackDict);
        }
    }
    if (isCancelled())
        return;
    const auto* playlists = firstElementNamed (*top, "array");
    if (playlists == nullptr)
        return;
    for (auto* dict = firstElement (*playlists); dict != nullptr && ! isCancelled(); dict = nextElement (*dict))
    {
        int64_t persistentId = 0;
        forEachPair (*dict, [&] (const juce::XmlElement& key, const juce::XmlElement& value)
        {
            if (textOf (key) != "Playlist Persistent ID")
                return true;
            persistentId = parseHex (textOf (value));
            return false;
        });
        if (persistentId == 0)
            continue;
        auto* playlist = library.findPlaylist (persistentId);
        const auto* items = firstElementNamed (*dict, "array");
        if (playlist != nullptr && items != nullptr)
            readPlaylistItems (*items, *playlist);
    }
}

void ITunesLibraryRapidXmlReader::readPlaylistItems (const juce::XmlElement& items, ITunesPlaylistModel& playlist)
{
    for (auto* item = firstElement (items); item != nullptr; item = nextElement (*item))
    {
        const auto* key = firstElementNamed (*item, "key");
        const auto* value = key != nullptr ? nextElement (*key) : nullptr;
        if (value == nullptr)
            continue;
        if (auto* track = library.findTrack ((int64_t) parseInt (textOf (*value))))
            playlist.items.push_back (track);
    }
}

core::Ref<ITunesPlaylistModel> ITunesLibraryRapidXmlReader::readPlaylist (const juce::XmlElement& dict, bool withItems)
{
    core::Ref<ITunesPlaylistModel> model (new ITunesPlaylistModel());
    bool refused = false;
    forEachPair (dict, [&] (const juce::XmlElement& key, const juce::XmlElement& value)
    {
        const auto hash = hashKey (textOf (key));
        if (auto found = playlistIdentityHandlers.find (hash); found != playlistIdentityHandlers.end())
        {
            refused = ! found->second (*this, *model, textOf (value));
            return ! refused;
        }
        if (auto field = playlistFieldHandlers.find (hash); field != playlistFieldHandlers.end())
            field->second (*model, value.getTagName(), textOf (value));
        return true;
    });
    if (refused)
    {
        // A model that the library does not keep must not stay among its
        // parent's children either.
        if (library.findPlaylist (model->persistentId) != model.get() && model->parentPersistentId != 0)
            if (auto* parent = library.findPlaylist (model->parentPersistentId))
                parent->children.erase (std::remove (parent->children.begin(), parent->children.end(), model.get()), parent->children.end());
        return {};
    }
    if (model->parentPersistentId == 0)
        library.addTopLevelPlaylist (model.get());
    if (withItems)
        if (const auto* items = firstElementNamed (dict, "array"))
            readPlaylistItems (*items, *model);
    return model;
}

void ITunesLibraryRapidXmlReader::readPlaylists()
{
    const auto* top = getTopDictionary();
    if (top == nullptr)
        return;
    const auto* array = firstElementNamed (*top, "array");
    if (array == nullptr)
        return;
    const int total = countElements (*array);
    int index = 0;
    for (auto* dict = firstElement (*array); dict != nullptr; dict = nextElement (*dict), ++index)
    {
        auto playlist = readPlaylist (*dict, false);
        notifyPlaylist (index, total, playlist.get());
        if (isCancelled())
            break;
    }
}
} // namespace itracks
