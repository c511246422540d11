#include <tracks/tracks_XmlLibrary.h>
#include <core/core_RegularFile.h>

#include <tracks/tracks_DateText.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <skarn_text/skarn_Strings.h>
#include <stuff/stuff_RatingType.h>
#include <xmlsafe/xmlsafe_XmlStream.h>

#include <lube/types/lube_BytesType.h>
#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_LimitedTextType.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_SampleRateType.h>
#include <lube/types/lube_StringType.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tracks
{
namespace p = property;

namespace
{
using AttributeMap = XmlLibraryReader::Attributes;

// Numbers as other programs write them: leading blanks, a sign, the digits up
// to the first other character; no digits read as 0.
int64_t integerOf (const juce::String& text)
{
    return (int64_t) std::strtoll (text.toRawUTF8(), nullptr, 10);
}

bool readsAsInteger (const juce::String& text, int64_t& value)
{
    const char* start = text.toRawUTF8();
    char* end = nullptr;
    const auto v = std::strtoll (start, &end, 10);
    if (end == start)
        return false;
    value = (int64_t) v;
    return true;
}

bool readsAsReal (const juce::String& text, double& value)
{
    const char* start = text.toRawUTF8();
    char* end = nullptr;
    const auto v = std::strtod (start, &end);
    if (end == start || ! std::isfinite (v))
        return false;
    value = v;
    return true;
}

double leadingReal (const juce::String& text)
{
    double v = 0.0;
    return readsAsReal (text, v) ? v : 0.0;
}

const juce::String* find (const AttributeMap& attributes, const char* name)
{
    for (const auto& [attribute, value] : attributes)
        if (attribute == name)
            return &value;
    return nullptr;
}

lube::Value shortText (const juce::String& s) { return lube::Value::of<lube::LimitedInsensitiveStringType> (s); }
lube::Value dateValue (const juce::Time& t) { return lube::Value::of<lube::DateAndTimeType> ((int64_t) t.toMilliseconds()); }

juce::String withPlatformSeparators (juce::String path)
{
    const auto separator = juce::File::getSeparatorString();
    return path.replace ("\\", separator).replace ("/", separator);
}

// "C:": a drive of Windows.
bool isDrive (const juce::String& text) { return text.length() == 2 && juce::CharacterFunctions::isLetter (text[0]) && text[1] == ':'; }

// A path another machine wrote with a drive letter stays as it is; anywhere
// else a path must be absolute to name a file at all.
bool isUsablePath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) || (path.length() >= 2 && isDrive (path.substring (0, 2)));
}

// An absolute path (of this system, or one that begins with a drive) that
// ends in a file name, not in a folder.
bool namesAFile (const juce::String& path)
{
    return isUsablePath (path) && ! path.endsWithChar ('/') && ! path.endsWithChar ('\\') && ! isDrive (path);
}

bool isLocationProperty (uint64_t property) { return property == p::fullpath || property == p::fileType || property == p::fileName; }

std::mutex& locationValuesLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

//==============================================================================
const lube::Value& XmlTrackModel::getValue (uint64_t property) const
{
    static const lube::Value empty;
    if (property == p::fileType && kindNamesFileType)
        return findValue (property, empty);
    if (isLocationProperty (property))
    {
        if (! located)
            return empty;
        const auto& made = getLocationValues();
        return property == p::fullpath ? made.fullPath : property == p::fileType ? made.fileFormat : made.fileName;
    }
    if ((property == p::bpm && hasBpmNumber) || (property == p::duration && hasDurationNumber))
    {
        const auto& made = getLocationValues();
        return property == p::bpm ? made.bpm : made.duration;
    }
    return findValue (property, empty);
}

const lube::Value& XmlTrackModel::findValue (uint64_t property, const lube::Value& none) const
{
    for (const auto& [key, value] : values)
        if (key == property)
            return value;
    return none;
}

void XmlTrackModel::storeValue (uint64_t property, const lube::Value& value)
{
    for (auto& [key, held] : values)
        if (key == property)
        {
            held = value;
            return;
        }
    values.emplace_back (property, value);
}

void XmlTrackModel::setKind (const juce::String& kind)
{
    const std::scoped_lock lock (locationValuesLock());
    storeValue (p::fileType, lube::Value::of<lube::StringType> (kind));
    kindNamesFileType = true;
}

void XmlTrackModel::setValue (uint64_t property, const lube::Value& value)
{
    // The location's values follow the location alone.
    if (isLocationProperty (property))
        return;
    if (property == p::bpm)
        hasBpmNumber = false;
    else if (property == p::duration)
        hasDurationNumber = false;
    storeValue (property, value);
}

bool XmlTrackModel::hasValue (uint64_t property) const
{
    if (property == p::fileType && kindNamesFileType)
        return true;
    if (isLocationProperty (property))
        return located;
    if ((property == p::bpm && hasBpmNumber) || (property == p::duration && hasDurationNumber))
        return true;
    return std::any_of (values.begin(), values.end(), [property] (const auto& entry) { return entry.first == property; });
}

juce::String XmlTrackModel::getName() const { return getValue (p::name).serialize(); }

void XmlTrackModel::setNumber (uint64_t property, double& number, bool& has, double newNumber)
{
    const std::scoped_lock lock (locationValuesLock());
    values.erase (std::remove_if (values.begin(), values.end(), [property] (const auto& entry) { return entry.first == property; }),
                  values.end());
    number = newNumber;
    has = true;
    locationValues = nullptr;
}

void XmlTrackModel::setBpm (double bpm) { setNumber (p::bpm, bpmNumber, hasBpmNumber, bpm); }
void XmlTrackModel::setDurationSeconds (double seconds) { setNumber (p::duration, durationSeconds, hasDurationNumber, seconds); }

void XmlTrackModel::setLocation (const juce::String& path)
{
    if (core::holdsLineBreak (path))
    {
        refuseLocation (LocationFault::lineBreak, path);
        return;
    }
    const std::scoped_lock lock (locationValuesLock());
    // Stored without "." and "..": what the collection keeps is where the file is.
    location = core::lexicallyNormalPath (path);
    located = true;
    refusal = LocationFault::none;
    refusedPath = {};
    locationValues = nullptr;
    // A location read after the file's kind names the format by its extension again.
    if (kindNamesFileType)
    {
        values.erase (std::remove_if (values.begin(), values.end(), [] (const auto& entry) { return entry.first == p::fileType; }),
                      values.end());
        kindNamesFileType = false;
    }
}

void XmlTrackModel::refuseLocation (LocationFault fault, const juce::String& refused)
{
    setLocation ({});
    refusal = fault == LocationFault::none ? LocationFault::noFile : fault;
    refusedPath = refused;
}

XmlTrackModel::LocationFault XmlTrackModel::getLocationFault() const noexcept
{
    if (location.isNotEmpty())
        return LocationFault::none;
    return refusal != LocationFault::none ? refusal : LocationFault::noLocation;
}

const XmlTrackModel::LocationValues& XmlTrackModel::getLocationValues() const
{
    // Rows of one entry are read from the message thread and from an
    // import's thread at once.
    const std::scoped_lock lock (locationValuesLock());
    if (locationValues == nullptr)
    {
        const auto slash = std::max (location.lastIndexOfChar ('/'), location.lastIndexOfChar ('\\'));
        locationValues.reset (new LocationValues { lube::Value::of<lube::StringType> (location),
                                                   lube::Value::of<FileFormatType> (fileFormatOfFileKind (location)),
                                                   lube::Value::of<lube::StringType> (location.substring (slash + 1)),
                                                   lube::Value::of<TempoType> (bpmNumber),
                                                   lube::Value::of<lube::RelativeTimeType> (durationSeconds) });
    }
    return *locationValues;
}

void XmlTrackModel::compact()
{
    values.shrink_to_fit();
    gridMarkers.shrink_to_fit();
    cueMarks.shrink_to_fit();
}

XmlPlaylistModel::XmlPlaylistModel (int64_t idToUse, bool isAFolder, const juce::String& nameToUse)
    : id (idToUse), folder (isAFolder), name (nameToUse)
{
}

//==============================================================================
void XmlLibrary::addTrack (XmlTrackModel* model)
{
    if (model == nullptr)
        return;
    model->compact();
    trackModels.add (model->getId(), model);
    if (model->getLocation().isNotEmpty())
        firstByLocation.emplace (model->getLocation(), model);
    else if (model->getRefusedPath().isNotEmpty())
        firstByRefusedLocation.emplace (core::lexicallyNormalPath (model->getRefusedPath()), model);
}

XmlTrackModel::Ptr XmlLibrary::findTrackByLocation (const juce::String& path) const
{
    const auto it = firstByLocation.find (core::lexicallyNormalPath (path));
    return it == firstByLocation.end() ? XmlTrackModel::Ptr() : XmlTrackModel::Ptr (it->second);
}

XmlTrackModel::Ptr XmlLibrary::findRefusedTrackByLocation (const juce::String& path) const
{
    const auto it = firstByRefusedLocation.find (core::lexicallyNormalPath (path));
    return it == firstByRefusedLocation.end() ? XmlTrackModel::Ptr() : XmlTrackModel::Ptr (it->second);
}

XmlTrackModel::Ptr XmlLibrary::findPlaylistEntry (const juce::String& path) const
{
    if (auto found = findTrackByLocation (path))
        return found;
    return findRefusedTrackByLocation (path);
}

bool XmlLibrary::addPlaylist (XmlPlaylistModel* model)
{
    if (model == nullptr || playlistModels.contains (model->getId()))
        return false;
    playlistModels.add (model->getId(), model);
    return true;
}

void XmlLibrary::clear()
{
    firstByLocation.clear();
    firstByRefusedLocation.clear();
    topLevel.clear();
    trackModels.clear();
    playlistModels.clear();
    productName = productVersion = productCompany = {};
    unmatchedPlaylistEntries = 0;
}

//==============================================================================
class XmlLibraryReader::Handler final : public xmlsafe::StreamHandler
{
public:
    explicit Handler (XmlLibraryReader& r) : reader (r) {}

    bool startElement (std::string_view name, const xmlsafe::Attributes& attributes, int depth) override
    {
        if (++elements > reader.maxElements)
            return refuse ("the file has more than " + juce::String (reader.maxElements) + " elements");
        // In the element's own order: where two attributes set one value, the later wins.
        read.clear();
        for (int i = 0; i < attributes.size(); ++i)
        {
            const auto n = attributes.getName (i), v = attributes.getValue (i);
            read.emplace_back (juce::String::fromUTF8 (n.data(), (int) n.size()), juce::String::fromUTF8 (v.data(), (int) v.size()));
        }
        const bool goOn = reader.startElement (juce::String::fromUTF8 (name.data(), (int) name.size()), read, depth);
        // The collection says how many entries it holds before they come.
        if (reader.trackTotal > reader.maxEntries)
            return refuse ("the collection names " + juce::String (reader.trackTotal) + " entries, more than the "
                           + juce::String (reader.maxEntries) + " a library may hold");
        return goOn && withinLimits();
    }

    bool endElement (std::string_view name, int depth) override
    {
        reader.endElement (juce::String::fromUTF8 (name.data(), (int) name.size()), depth);
        if (reader.readTracks.size() > (size_t) reader.maxEntries)
            return refuse ("the collection holds more than the " + juce::String (reader.maxEntries) + " entries a library may hold");
        return withinLimits();
    }

    bool text (std::string_view utf8, int depth) override
    {
        reader.text (juce::String::fromUTF8 (utf8.data(), (int) utf8.size()), depth);
        return withinLimits();
    }

    bool progress (juce::uint64 bytesRead, juce::uint64 totalBytes) override
    {
        const double fraction = totalBytes > 0 ? (double) bytesRead / (double) totalBytes : 0.0;
        bool goOn = true;
        reader.listeners.call ([&] (XmlLibraryReaderListener& l) { goOn = l.readingProgress (fraction) && goOn; });
        cancelled = ! goOn;
        return goOn;
    }

    bool cancelled = false;

private:
    bool refuse (const juce::String& why)
    {
        if (reader.overLimit.isEmpty())
            reader.overLimit = why;
        return false;
    }

    bool withinLimits() const { return reader.overLimit.isEmpty(); }

    XmlLibraryReader& reader;
    AttributeMap read; // kept from element to element, so that its room is made once
    juce::int64 elements = 0;
};

XmlLibraryReader::XmlLibraryReader (XmlLibrary& libraryToFill) : library (libraryToFill) {}
XmlLibraryReader::~XmlLibraryReader() = default;

bool XmlLibraryReader::open (const juce::File& f)
{
    file = f;
    error = {};
    const auto opening = core::checkRegularFile (f);
    if (opening == core::FileOpening::missing)
        error = f.getFullPathName() + ": the file does not exist";
    else if (opening == core::FileOpening::notAFile)
        error = f.getFullPathName() + ": not a file";
    else if (opening != core::FileOpening::opened)
        error = f.getFullPathName() + ": the file cannot be read";
    return error.isEmpty();
}

bool XmlLibraryReader::read()
{
    library.clear();
    readTracks.clear();
    announced.clear();
    trackCounter = playlistCounter = 0;
    overLimit = {};
    playlistEntries = 0;
    trackTotal = playlistTotal = 0;
    Handler handler (*this);
    xmlsafe::StreamLimits limits;
    limits.maxBytes = maxBytes;
    limits.maxRunBytes = maxRunBytes;
    limits.blockBytes = size_t (256) << 10;
    const auto result = xmlsafe::parseFileStream (file, handler, limits);
    sharedTexts.clear();
    juce::String whyNot;
    if (overLimit.isNotEmpty())
        error = file.getFullPathName() + ": " + overLimit;
    // A document of another kind is given up at its root.
    else if (! result.wasOk() && result.stopped && ! handler.cancelled && ! finish (whyNot))
        error = file.getFullPathName() + ": " + whyNot;
    else if (! result.wasOk())
        error = result.getErrorMessage();
    else if (! finish (whyNot))
        error = file.getFullPathName() + ": " + whyNot;
    if (error.isNotEmpty())
    {
        // Part of a collection is no collection: nothing of a broken file is kept.
        library.clear();
        readTracks.clear();
        announced.clear();
        return false;
    }
    const int total = trackTotal > 0 ? trackTotal : 0;
    // A stop asked for while the models are announced is taken within a
    // thousand of them.
    bool stopped = false;
    for (size_t i = 0; i < readTracks.size() && ! stopped; ++i)
    {
        if ((i & 1023) == 0)
            stopped = ! keepReading();
        if (! stopped)
            listeners.call ([&] (XmlLibraryReaderListener& l) { l.trackRead ((int) i, total, *readTracks[i]); });
    }
    for (size_t i = 0; i < announced.size() && ! stopped; ++i)
    {
        if ((i & 1023) == 0)
            stopped = ! keepReading();
        if (! stopped)
            listeners.call ([&] (XmlLibraryReaderListener& l) { l.playlistRead (announced[i]->getId(), playlistTotal, *announced[i]); });
    }
    if (stopped)
    {
        error = file.getFullPathName() + ": the reading was stopped";
        library.clear();
        readTracks.clear();
        announced.clear();
        return false;
    }
    return true;
}

bool XmlLibraryReader::keepReading()
{
    bool goOn = true;
    listeners.call ([&] (XmlLibraryReaderListener& l) { goOn = l.keepReading() && goOn; });
    return goOn;
}

void XmlLibraryReader::countPlaylistEntry()
{
    if (++playlistEntries > maxPlaylistEntries && overLimit.isEmpty())
        overLimit = "the playlists hold more than the " + juce::String (maxPlaylistEntries) + " entries a library may hold";
}

void XmlLibraryReader::close()
{
    readTracks.clear();
    announced.clear();
}

//==============================================================================
// rekordbox
namespace
{
// The first white-space-delimited word of a NODE's Name.
juce::String firstWord (const juce::String& text)
{
    return text.trimStart().upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("\t", false, false);
}

void setRkbField (XmlTrackModel& model, const juce::String& attribute, const juce::String& value, SharedTexts& shared)
{
    int64_t i = 0;
    double d = 0.0;
    if (attribute == "Name") model.setValue (p::name, shortText (value));
    else if (attribute == "Artist") model.setValue (p::artist, shortText (shared (value)));
    else if (attribute == "Composer") model.setValue (p::producer, shortText (shared (value)));
    else if (attribute == "Album") model.setValue (p::album, shortText (shared (value)));
    else if (attribute == "Grouping") model.setValue (p::grouping, shortText (shared (value)));
    else if (attribute == "Genre") model.setValue (p::genre, lube::Value::of<GenreType> (shared (value)));
    else if (attribute == "Kind") model.setKind (shared (value));
    else if (attribute == "Size" && readsAsInteger (value, i)) model.setValue (p::size, lube::Value::of<lube::BytesType> (i));
    else if (attribute == "TotalTime" && readsAsInteger (value, i))
    {
        model.setDurationSeconds ((double) i);
        model.durationMs = (double) i * 1000.0;
    }
    else if (attribute == "DiscNumber" && readsAsInteger (value, i)) model.setValue (p::disc, lube::Value::of<DiscType> ((int16_t) i));
    else if (attribute == "TrackNumber" && readsAsInteger (value, i)) model.setValue (p::track, lube::Value::of<TrackIndexType> ((int32_t) i));
    else if (attribute == "Year" && readsAsInteger (value, i)) model.setValue (p::year, lube::Value::of<YearType> ((int32_t) i));
    else if (attribute == "AverageBpm" && readsAsReal (value, d))
    {
        model.setBpm (d);
        model.tempo = d;
    }
    else if (attribute == "DateAdded") model.setValue (p::dateCreated, dateValue (parseDateTime (value)));
    else if (attribute == "BitRate" && readsAsInteger (value, i)) model.setValue (p::bitrate, lube::Value::of<BitRateType> ((int32_t) i));
    else if (attribute == "SampleRate" && readsAsReal (value, d)) model.setValue (p::sampleRate, lube::Value::of<lube::SampleRateType> (d));
    else if (attribute == "Comments") model.setValue (p::comments, lube::Value::of<lube::LimitedTextType> (value));
    else if (attribute == "PlayCount" && readsAsInteger (value, i)) model.setValue (p::counter, lube::Value::of<PlayCountType> ((int32_t) i));
    else if (attribute == "Rating" && readsAsInteger (value, i)) model.setValue (p::rating, lube::Value::of<stuff::RatingType> ((int32_t) i));
    else if (attribute == "Tonality") model.setValue (p::key, lube::Value::of<KeyType> (shared (value)));
    else if (attribute == "Location")
    {
        juce::String path;
        // A line break written as "&#10;" or "&#13;" (or as it is) is one
        // as much as "%0A" is: the door's reason, not "names no file".
        if (core::holdsLineBreak (value))
            model.refuseLocation (XmlTrackModel::LocationFault::lineBreak);
        else if (decodeLocation (value, path) && namesAFile (path))
            model.setLocation (path);
        else
            model.refuseLocation();
    }
    else if (attribute == "Remixer") model.setValue (p::remixedBy, shortText (shared (value)));
    else if (attribute == "Label") model.setValue (p::label, shortText (shared (value)));
    else if (attribute == "Mix") model.setValue (p::mixName, shortText (value));
}

void addCueMark (XmlTrackModel& model, XmlCueMark::Kind kind, double start, double end)
{
    model.cueMarks.push_back ({ kind, start, end });
}
} // namespace

bool RkbLibraryReader::startElement (const juce::String& name, const AttributeMap& attributes, int depth)
{
    if (depth == 1)
    {
        rootFound = name == "DJ_PLAYLISTS";
        if (rootFound)
            if (const auto* v = find (attributes, "Version"))
                library.productVersion = *v;
        return rootFound;
    }
    if (depth == 2)
    {
        inCollection = name == "COLLECTION";
        inPlaylists = name == "PLAYLISTS";
        if (name == "PRODUCT")
        {
            if (const auto* v = find (attributes, "Name")) library.productName = *v;
            if (const auto* v = find (attributes, "Version")) library.productVersion = *v;
            if (const auto* v = find (attributes, "Company")) library.productCompany = *v;
        }
        if (inCollection)
            if (const auto* v = find (attributes, "Entries"))
                trackTotal = (int) integerOf (*v);
        return true;
    }
    if (inCollection)
    {
        if (depth == 3 && name == "TRACK")
        {
            current = new RkbTrackModel();
            current->setId (nextTrackId());
            tempos.clear();
            for (const auto& [attribute, value] : attributes)
            {
                int64_t id = 0;
                if (attribute == "TrackID")
                {
                    if (readsAsInteger (value, id))
                        current->setId (id);
                }
                else
                    setRkbField (*current, attribute, value, sharedTexts);
            }
        }
        else if (depth == 4 && current != nullptr && name == "TEMPO")
        {
            double start = -1.0, bpm = -1.0;
            if (const auto* v = find (attributes, "Inizio")) readsAsReal (*v, start);
            if (const auto* v = find (attributes, "Bpm")) readsAsReal (*v, bpm);
            if (start != -1.0 && bpm != -1.0)
                current->gridMarkers.push_back (start * 1000.0);
        }
        else if (depth == 4 && current != nullptr && name == "POSITION_MARK")
        {
            int64_t type = -1;
            double start = 0.0, end = 0.0;
            if (const auto* v = find (attributes, "Type")) if (! readsAsInteger (*v, type)) type = -1;
            if (const auto* v = find (attributes, "Start")) start = leadingReal (*v);
            if (const auto* v = find (attributes, "End")) end = leadingReal (*v);
            if (type == 0)
                addCueMark (*current, XmlCueMark::Kind::cue, start * 1000.0, start * 1000.0);
            else if (type == 4)
                addCueMark (*current, XmlCueMark::Kind::loop, start * 1000.0, end * 1000.0);
            else if (type != -1)
                addCueMark (*current, XmlCueMark::Kind::none, 0.0, 0.0);
        }
        return true;
    }
    if (! inPlaylists)
        return true;

    if (name == "NODE")
    {
        const bool topLevel = openNodes.empty();
        if (topLevel)
            ++topNodeElements;
        XmlPlaylistModel::Ptr parent;
        for (auto it = openNodes.rbegin(); it != openNodes.rend(); ++it)
            if (it->second != nullptr || it->first == -1)
            {
                parent = it->second;
                break;
            }
        // A skipped node hides what is below it.
        const bool hidden = ! openNodes.empty() && openNodes.back().second == nullptr && openNodes.back().first != -1;
        int64_t type = -1;
        const auto* typeText = find (attributes, "Type");
        const auto* nameText = find (attributes, "Name");
        if (topLevel && nameText != nullptr && firstWord (*nameText) == "ROOT")
        {
            // Possibly the container of everything: decided once PLAYLISTS closes.
            firstNodeIsRoot = topNodeElements == 1;
            if (firstNodeIsRoot)
            {
                openNodes.push_back ({ -1, nullptr });
                return true;
            }
        }
        if (hidden || typeText == nullptr || ! readsAsInteger (*typeText, type) || (type != 0 && type != 1))
        {
            openNodes.push_back ({ depth, nullptr });
            return true;
        }
        XmlPlaylistModel::Ptr model (new RkbPlaylistModel (nextPlaylistId(), type == 0, nameText != nullptr ? *nameText : juce::String()));
        if (parent != nullptr)
            parent->children.push_back (model);
        else
            topNodes.push_back (model);
        if (type == 1)
        {
            Pending entry;
            entry.model = model;
            int64_t keyType = -1;
            if (const auto* k = find (attributes, "KeyType"); k == nullptr || ! readsAsInteger (*k, keyType))
                keyType = -1;
            entry.keyType = (int) keyType;
            pendingOf[model.get()] = pending.size();
            pending.push_back (entry);
        }
        openNodes.push_back ({ depth, model });
        return true;
    }
    if (name == "TRACK" && ! openNodes.empty() && openNodes.back().second != nullptr && ! openNodes.back().second->isFolder())
        if (const auto* key = find (attributes, "Key"))
        {
            countPlaylistEntry();
            pending[pendingOf[openNodes.back().second.get()]].keys.add (*key);
        }
    return true;
}

void RkbLibraryReader::endElement (const juce::String& name, int depth)
{
    if (inCollection && depth == 3 && name == "TRACK" && current != nullptr)
    {
        if (! current->gridMarkers.empty())
            current->gridStart = current->gridMarkers.front();
        library.addTrack (current.get());
        readTracks.push_back (current);
        current = nullptr;
    }
    if (inPlaylists && name == "NODE" && ! openNodes.empty())
    {
        if (auto model = openNodes.back().second)
            finishedOrder.push_back (model);
        openNodes.pop_back();
    }
    if (depth == 2)
        inCollection = inPlaylists = false;
}

bool RkbLibraryReader::finish (juce::String& whyNot)
{
    if (! rootFound)
    {
        whyNot = "no DJ_PLAYLISTS element";
        return false;
    }
    // A ROOT node among others is an ordinary node; it was read as the container
    // only when it is the single top-level node. Its children are then the top level.
    for (auto& entry : pending)
        for (const auto& key : entry.keys)
        {
            XmlTrackModel::Ptr found;
            if (entry.keyType == 0)
            {
                int64_t id = 0;
                if (readsAsInteger (key, id))
                    found = library.findTrackById (id);
            }
            else if (entry.keyType == 1)
            {
                juce::String path;
                if (decodeLocation (key, path))
                    found = library.findPlaylistEntry (path);
            }
            if (found != nullptr)
                entry.model->tracks.push_back (found);
            else
                ++library.unmatchedPlaylistEntries;
        }
    int playlists = 0;
    for (auto& model : finishedOrder)
        playlists += model->isFolder() ? 0 : 1;
    playlistTotal = playlists;
    for (auto& model : finishedOrder)
    {
        library.addPlaylist (model.get());
        announcePlaylist (model.get());
    }
    for (auto& model : topNodes)
        library.addTopLevelPlaylist (model.get());
    return true;
}

//==============================================================================
// Traktor
namespace
{
// A location as the NML file writes it, VOLUME + DIR + FILE with "/:" before
// each folder and the file. A drive ("C:") stays in front of the path; a
// volume that is a name ("Macintosh HD", "osx") is a disk of a Mac, where the
// path runs from the root: "Macintosh HD/:Users/:dj/:a.wav" is /Users/dj/a.wav.
juce::String traktorPath (const juce::String& text)
{
    auto path = text;
    if (const auto at = text.indexOf ("/:"); at > 0 && ! isDrive (text.substring (0, at)))
        path = text.substring (at);
    return path.replace ("/:", juce::File::getSeparatorString());
}

void setTraktorInfo (XmlTrackModel& model, const juce::String& attribute, const juce::String& value, SharedTexts& shared)
{
    if (attribute == "BITRATE") model.setValue (p::bitrate, lube::Value::of<BitRateType> ((int32_t) (integerOf (value) / 1000)));
    else if (attribute == "GENRE") model.setValue (p::genre, lube::Value::of<GenreType> (shared (value)));
    else if (attribute == "LABEL") model.setValue (p::label, shortText (shared (value)));
    else if (attribute == "COMMENT") model.setValue (p::comments, lube::Value::of<lube::LimitedTextType> (value));
    else if (attribute == "REMIXER") model.setValue (p::remixedBy, shortText (shared (value)));
    else if (attribute == "PRODUCER") model.setValue (p::producer, shortText (shared (value)));
    else if (attribute == "MIX") model.setValue (p::mixName, shortText (value));
    else if (attribute == "KEY") model.setValue (p::key, lube::Value::of<KeyType> (shared (value)));
    else if (attribute == "PLAYCOUNT") model.setValue (p::counter, lube::Value::of<PlayCountType> ((int32_t) integerOf (value)));
    else if (attribute == "RANKING") model.setValue (p::rating, lube::Value::of<stuff::RatingType> ((int32_t) integerOf (value)));
    else if (attribute == "PLAYTIME")
    {
        const auto seconds = (double) integerOf (value);
        model.setDurationSeconds (seconds);
        model.durationMs = seconds * 1000.0;
    }
    else if (attribute == "IMPORT_DATE") model.setValue (p::dateCreated, dateValue (parseDateTime (value)));
    else if (attribute == "RELEASE_DATE") model.setValue (p::year, lube::Value::of<YearType> ((int32_t) integerOf (value)));
    else if (attribute == "FILESIZE") model.setValue (p::size, lube::Value::of<lube::BytesType> (integerOf (value) * (int64_t) 1024));
}
} // namespace

bool TraktorLibraryReader::startElement (const juce::String& name, const AttributeMap& attributes, int depth)
{
    if (depth == 1)
        return rootFound = name == "NML";
    if (depth == 2)
    {
        if (name == "COLLECTION" && ! collectionSeen)
        {
            collectionSeen = true;
            collectionDepth = depth;
            const auto* entries = find (attributes, "ENTRIES");
            trackTotal = entries != nullptr ? (int) integerOf (*entries) : 0;
            if (trackTotal == 0)
                collectionDepth = 0;
        }
        else if (name == "PLAYLISTS" && ! playlistsSeen)
        {
            playlistsSeen = true;
            playlistsDepth = depth;
        }
        return true;
    }
    if (collectionDepth > 0)
    {
        if (depth == 3)
        {
            current = new TraktorTrackModel();
            volume = directory = fileName = {};
            cueType = -1;
            cueStart = cueLength = 0.0;
            if (const auto* v = find (attributes, "TITLE")) current->setValue (p::name, shortText (*v));
            if (const auto* v = find (attributes, "ARTIST")) current->setValue (p::artist, shortText (sharedTexts (*v)));
            current->setId (nextTrackId());
        }
        else if (depth == 4 && current != nullptr)
        {
            if (name == "LOCATION")
            {
                if (const auto* v = find (attributes, "DIR")) directory = *v;
                if (const auto* v = find (attributes, "FILE")) fileName = *v;
                if (const auto* v = find (attributes, "VOLUME")) volume = *v;
                const auto path = traktorPath (volume + directory + fileName);
                // A file sits in a folder ("/:" for the top one) and has a name.
                if (directory.startsWith ("/:") && fileName.isNotEmpty() && namesAFile (path))
                    current->setLocation (path);
                else
                    current->refuseLocation (XmlTrackModel::LocationFault::noFile, path);
            }
            else if (name == "ALBUM")
            {
                if (const auto* v = find (attributes, "TITLE")) current->setValue (p::album, shortText (sharedTexts (*v)));
                if (const auto* v = find (attributes, "TRACK")) current->setValue (p::track, lube::Value::of<TrackIndexType> ((int32_t) integerOf (*v)));
            }
            else if (name == "INFO")
                for (const auto& [attribute, value] : attributes)
                    setTraktorInfo (*current, attribute, value, sharedTexts);
            else if (name == "TEMPO")
            {
                if (const auto* v = find (attributes, "BPM"))
                {
                    current->tempo = v->isEmpty() ? 0.0 : leadingReal (*v);
                    current->setBpm (current->tempo);
                }
            }
            else if (name == "LOUDNESS")
            {
                if (const auto* v = find (attributes, "PERCEIVED_DB"))
                    current->setValue (p::gainDb, lube::Value::of<GainType> ((float) leadingReal (*v)));
            }
            else if (name == "CUE_V2")
            {
                if (const auto* v = find (attributes, "TYPE"))
                    if (const auto t = integerOf (*v); t >= 0 && t <= 5)
                        cueType = (int) t;
                if (const auto* v = find (attributes, "START")) cueStart = leadingReal (*v);
                if (const auto* v = find (attributes, "LEN")) cueLength = leadingReal (*v);
                if (cueType == 4)
                    current->gridMarkers.push_back (cueStart);
                if (cueType == 0)
                    addCueMark (*current, XmlCueMark::Kind::cue, cueStart, cueStart);
                else if (cueType == 5)
                    addCueMark (*current, XmlCueMark::Kind::loop, cueStart, cueStart + cueLength);
                else if (cueType != -1)
                    addCueMark (*current, XmlCueMark::Kind::none, 0.0, 0.0);
            }
        }
        return true;
    }
    if (playlistsDepth == 0 || (skipBelow > 0 && depth > skipBelow))
        return true;

    if (name.startsWith ("NODE"))
        ++nodeCount;
    if (! rootNodeSeen)
    {
        if (depth == playlistsDepth + 1 && name == "NODE")
        {
            rootNodeSeen = true;
            rootNodeDepth = depth;
        }
        return true;
    }
    if (rootNodeDepth == 0)
        return true;
    if (name == "NODE")
    {
        // Directly inside a SUBNODES of the root or of a folder read.
        const bool underRoot = depth == rootNodeDepth + 2;
        const bool underFolder = ! openNodes.empty() && depth == openNodes.back().first + 2 && openNodes.back().second != nullptr
                                 && openNodes.back().second->isFolder();
        const auto* nameText = find (attributes, "NAME");
        const auto* typeText = find (attributes, "TYPE");
        const auto skip = [&]
        {
            skipBelow = depth;
            return true;
        };
        if (! underRoot && ! underFolder)
            return skip();
        if (nameText == nullptr || typeText == nullptr)
            return skip();
        const auto n = std::min (nameText->length(), 5);
        if (nameText->substring (0, n) == juce::String ("$ROOT").substring (0, n))
            return skip();
        const bool folder = *typeText == "FOLDER";
        if (! folder && *typeText != "PLAYLIST")
            return skip();
        auto shown = *nameText;
        if (! folder && shown == "_LOOPS")
            shown = "All Samples";
        else if (! folder && shown == "_RECORDINGS")
            shown = "All Recordings";
        XmlPlaylistModel::Ptr model (new TraktorPlaylistModel (nextPlaylistId(), folder, shown));
        if (underFolder)
            openNodes.back().second->children.push_back (model);
        else
            library.addTopLevelPlaylist (model.get());
        openNodes.push_back ({ depth, model });
        return true;
    }
    if (name == "PLAYLIST" && ! openNodes.empty() && depth == openNodes.back().first + 1 && ! openNodes.back().second->isFolder())
    {
        const auto* entries = find (attributes, "ENTRIES");
        if (entries != nullptr && integerOf (*entries) != 0)
        {
            playlistOfEntries = openNodes.back().second;
            playlistEntriesDepth = depth;
        }
        return true;
    }
    if (name == "PRIMARYKEY" && playlistOfEntries != nullptr && depth == playlistEntriesDepth + 2)
    {
        countPlaylistEntry();
        const auto* type = find (attributes, "TYPE");
        const auto* key = find (attributes, "KEY");
        if (type != nullptr && *type == "TRACK" && key != nullptr)
            pendingKeys.push_back ({ playlistOfEntries, traktorPath (*key) });
    }
    return true;
}

void TraktorLibraryReader::endElement (const juce::String& name, int depth)
{
    if (collectionDepth > 0 && depth == 3 && current != nullptr)
    {
        library.addTrack (current.get());
        readTracks.push_back (current);
        current = nullptr;
    }
    if (depth == collectionDepth)
        collectionDepth = 0;
    if (skipBelow > 0)
    {
        if (depth == skipBelow)
            skipBelow = 0;
        return;
    }
    if (playlistEntriesDepth > 0 && depth == playlistEntriesDepth && name == "PLAYLIST")
    {
        playlistOfEntries = nullptr;
        playlistEntriesDepth = 0;
    }
    if (name == "NODE" && ! openNodes.empty() && openNodes.back().first == depth)
    {
        finishedOrder.push_back (openNodes.back().second);
        openNodes.pop_back();
    }
    if (depth == rootNodeDepth && name == "NODE")
        rootNodeDepth = 0;
    if (depth == playlistsDepth)
        playlistsDepth = 0;
}

bool TraktorLibraryReader::finish (juce::String& whyNot)
{
    if (! rootFound)
    {
        whyNot = "no NML element";
        return false;
    }
    for (auto& [model, key] : pendingKeys)
        if (auto found = library.findPlaylistEntry (key))
            model->tracks.push_back (found);
        else
            ++library.unmatchedPlaylistEntries;
    playlistTotal = std::max (0, nodeCount - 1);
    for (auto& model : finishedOrder)
    {
        library.addPlaylist (model.get());
        announcePlaylist (model.get());
    }
    return true;
}

//==============================================================================
// VirtualDJ
namespace
{
constexpr double vdjSampleRate = 44100.0;
constexpr double vdjGainStep = 0.0146484375;

void setVdjTitle (XmlTrackModel& model, const juce::String& title)
{
    if (title.isNotEmpty())
    {
        model.setValue (p::name, shortText (title));
        return;
    }
    const auto& path = model.getLocation();
    const auto slash = std::max (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    auto file = path.substring (slash + 1);
    if (const auto dot = file.lastIndexOfChar ('.'); dot >= 0)
        file = file.substring (0, dot);
    model.setValue (p::name, shortText (file));
}
} // namespace

bool VdjLibraryReader::startElement (const juce::String& name, const AttributeMap& attributes, int depth)
{
    if (depth == 1)
    {
        rootFound = name == "VirtualDJ_Database";
        versionFound = find (attributes, "Version") != nullptr;
        return rootFound;
    }
    if (depth == 2)
    {
        inFolder = false;
        if (name == "Song")
        {
            current = new VdjTrackModel();
            cuePosition = 0.0;
            if (const auto* v = find (attributes, "FilePath"))
                current->setLocation (*v);
            if (const auto* v = find (attributes, "FileSize"))
                current->setValue (p::size, lube::Value::of<lube::BytesType> (integerOf (*v)));
            current->setId (nextTrackId());
            setVdjTitle (*current, {});
        }
        else if (name == "VirtualFolder")
        {
            const auto* folderName = find (attributes, "Name");
            if (folderName == nullptr)
                return true;
            Folder folder;
            folder.folder = new VdjPlaylistModel (0, true, *folderName);
            const auto* path = find (attributes, "Path");
            folder.folder->path = path != nullptr ? *path : juce::String();
            folder.folder->fullName = folder.folder->path.isNotEmpty() ? folder.folder->path + "/" + *folderName : *folderName;
            folders.push_back (std::move (folder));
            inFolder = true;
        }
        return true;
    }
    if (depth == 3 && inFolder && name == "Song")
    {
        countPlaylistEntry();
        if (const auto* v = find (attributes, "FilePath"))
            folders.back().paths.add (*v);
        return true;
    }
    if (depth != 3 || current == nullptr)
        return true;
    if (name == "Display")
    {
        if (const auto* v = find (attributes, "Author")) current->setValue (p::artist, shortText (sharedTexts (*v)));
        if (const auto* v = find (attributes, "Title")) setVdjTitle (*current, *v);
        if (const auto* v = find (attributes, "Genre")) current->setValue (p::genre, lube::Value::of<GenreType> (sharedTexts (*v)));
        if (const auto* v = find (attributes, "Album")) current->setValue (p::album, shortText (sharedTexts (*v)));
        if (const auto* v = find (attributes, "Year")) current->setValue (p::year, lube::Value::of<YearType> ((int32_t) integerOf (*v)));
    }
    else if (name == "Infos")
    {
        if (const auto* v = find (attributes, "SongLength"))
        {
            const auto seconds = leadingReal (*v) / vdjSampleRate;
            current->setDurationSeconds (seconds);
            current->durationMs = seconds * 1000.0;
        }
        if (const auto* v = find (attributes, "FirstSeen")) current->setValue (p::dateCreated, dateValue (parseDateTime (*v)));
        if (const auto* v = find (attributes, "PlayCount")) current->setValue (p::counter, lube::Value::of<PlayCountType> ((int32_t) integerOf (*v)));
        if (const auto* v = find (attributes, "Bitrate")) current->setValue (p::bitrate, lube::Value::of<BitRateType> ((int32_t) integerOf (*v)));
        if (const auto* v = find (attributes, "Stars")) current->setValue (p::rating, lube::Value::of<stuff::RatingType> ((int32_t) integerOf (*v)));
        if (const auto* v = find (attributes, "Gain"); v != nullptr && v->isNotEmpty())
            current->setValue (p::gainDb, lube::Value::of<GainType> ((float) std::max (-12.0, (double) integerOf (*v) * vdjGainStep - 30.0)));
    }
    else if (name == "BPM")
    {
        // A beat of no length would give an endless tempo: no tempo then.
        if (const auto* v = find (attributes, "Bpm"); v != nullptr && v->isNotEmpty())
            if (const auto samples = leadingReal (*v); samples > 0.0)
            {
                current->tempo = vdjSampleRate / samples * 60.0;
                current->setBpm (current->tempo);
            }
    }
    else if (name == "FAME")
    {
        if (const auto* v = find (attributes, "Key")) current->setValue (p::key, lube::Value::of<KeyType> (sharedTexts (*v)));
    }
    else if (name == "Comment")
    {
        inComment = true;
        comment = {};
    }
    else if (name == "Cue")
    {
        if (const auto* v = find (attributes, "Pos")) cuePosition = leadingReal (*v) / vdjSampleRate * 1000.0;
        if (cuePosition >= 0.0)
            addCueMark (*current, XmlCueMark::Kind::cue, cuePosition, cuePosition);
    }
    return true;
}

void VdjLibraryReader::text (const juce::String& t, int depth)
{
    if (inComment && depth == 3)
        comment += t;
}

void VdjLibraryReader::endElement (const juce::String& name, int depth)
{
    if (depth == 3 && inComment && name == "Comment" && current != nullptr)
    {
        current->setValue (p::comments, lube::Value::of<lube::LimitedTextType> (comment));
        inComment = false;
    }
    if (depth == 2 && name == "Song" && current != nullptr)
    {
        // The file's own grid and cues need a length to lie within.
        if (current->tempo > 0.0 && current->durationMs > 0.0)
            current->gridMarkers = { 0.0 };
        if (current->durationMs == 0.0)
            current->cueMarks.clear();
        library.addTrack (current.get());
        readTracks.push_back (current);
        current = nullptr;
    }
}

bool VdjLibraryReader::finish (juce::String& whyNot)
{
    if (! rootFound || ! versionFound)
    {
        whyNot = rootFound ? "the database has no Version" : "no VirtualDJ_Database element";
        return false;
    }
    if (folders.empty())
        return true;
    XmlPlaylistModel::Ptr top (new VdjPlaylistModel (nextPlaylistId(), true, "Virtual-Folders"));
    library.addPlaylist (top.get());
    library.addTopLevelPlaylist (top.get());
    announcePlaylist (top.get());
    std::vector<XmlPlaylistModel::Ptr> made;
    for (auto& f : folders)
    {
        XmlPlaylistModel::Ptr folder (new VdjPlaylistModel (nextPlaylistId(), true, f.folder->getName()));
        folder->path = f.folder->path;
        folder->fullName = f.folder->fullName;
        XmlPlaylistModel::Ptr songs (new VdjPlaylistModel (nextPlaylistId(), false, "Folder-Tracks"));
        for (const auto& path : f.paths)
            if (auto found = library.findPlaylistEntry (path))
                songs->tracks.push_back (found);
            else
                ++library.unmatchedPlaylistEntries;
        folder->children.push_back (songs);
        library.addPlaylist (songs.get());
        library.addPlaylist (folder.get());
        announcePlaylist (folder.get());
        made.push_back (folder);
    }
    // A folder goes below the first other folder whose full name is its path,
    // unless that would close a cycle: then below "Virtual-Folders".
    std::map<XmlPlaylistModel*, XmlPlaylistModel*> parentOf;
    const auto isBelow = [&] (XmlPlaylistModel* candidate, XmlPlaylistModel* folder)
    {
        for (auto* up = candidate; up != nullptr; up = parentOf.count (up) ? parentOf[up] : nullptr)
            if (up == folder)
                return true;
        return false;
    };
    for (auto& folder : made)
    {
        XmlPlaylistModel* parent = nullptr;
        if (folder->path.isNotEmpty())
            for (auto& other : made)
                if (other != folder && other->fullName == folder->path)
                {
                    parent = other.get();
                    break;
                }
        if (parent != nullptr && ! isBelow (parent, folder.get()))
        {
            parentOf[folder.get()] = parent;
            parent->children.push_back (folder);
        }
        else
            top->children.push_back (folder);
    }
    return true;
}

//==============================================================================
bool hasProductName (const char* text, size_t size)
{
    const std::string_view all (text, size);
    const auto at = all.find ("PRODUCT");
    if (at == std::string_view::npos || at == 0 || all[at - 1] != '<')
        return false;
    auto close = all.find ('>', at);
    if (close == std::string_view::npos)
        close = all.size();
    auto end = close;
    if (end > at && all[end - 1] == '/')
        --end;
    std::string tag (all.substr (at, end - at));
    tag.erase (std::remove (tag.begin(), tag.end(), ' '), tag.end());
    if (tag.rfind ("PRODUCT", 0) != 0)
        return false;
    const auto nameAt = tag.find ("Name=\"");
    if (nameAt == std::string::npos)
        return false;
    const auto valueStart = nameAt + 6;
    const auto valueEnd = tag.find ('"', valueStart);
    if (valueEnd == std::string::npos || valueEnd == valueStart)
        return false;
    const auto value = tag.substr (valueStart, valueEnd - valueStart);
    return value.find_first_of ("</>\"=") == std::string::npos;
}

juce::String identifyXmlCollection (const juce::File& file)
{
    const auto in = core::openRegularFileStream (file);
    if (in == nullptr)
        return {};
    std::vector<char> buffer (65536, 0);
    in->read (buffer.data(), (int) buffer.size());
    const std::string_view text (buffer.data(), buffer.size());
    const auto holdsAll = [&] (std::initializer_list<const char*> words)
    {
        return std::all_of (words.begin(), words.end(), [&] (const char* w) { return text.find (w) != std::string_view::npos; });
    };
    int kind = 0;
    if (holdsAll ({ "xml", "DJ_PLAYLISTS", "PRODUCT", "COLLECTION" }))
        kind = 1;
    if (holdsAll ({ "xml", "NML", "COMPANY", "PROGRAM", "Traktor" }))
        kind = 2;
    if (holdsAll ({ "xml", "VirtualDJ_Database" }))
        kind = 3;
    switch (kind)
    {
        case 1: return hasProductName (buffer.data(), buffer.size()) ? "rekordbox-tracks" : "";
        case 2: return "traktor-tracks";
        case 3: return "vdj-tracks";
        default: return {};
    }
}

namespace
{
bool isAsciiLetter (juce::juce_wchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
} // namespace

bool decodeLocation (const juce::String& location, juce::String& path)
{
    path = {};
    static const char* const urlPunctuation = "_-.!*'();:@&=+$,/?%#[]~\"";
    for (auto c : location)
        if (! (isAsciiLetter (c) || (c >= '0' && c <= '9')
               || (c < 128 && c != 0 && std::strchr (urlPunctuation, (char) c) != nullptr)))
            return false;
    const juce::String prefix = juce::String ("file") + "://" + "localhost" + "/";
    if (! location.startsWith (prefix))
        return false;
    // The slash after the host starts the path on this system; a drive
    // letter ("C:/...") names a path of another system as it is.
    auto rest = location.substring (prefix.length());
    const bool drive = rest.length() >= 2 && isAsciiLetter (rest[0]) && rest[1] == ':';
    if (! drive)
        rest = "/" + rest;
    juce::MemoryOutputStream bytes;
    const auto* raw = rest.toRawUTF8();
    const auto length = std::strlen (raw);
    for (size_t i = 0; i < length; ++i)
    {
        // A "%" without two characters after it is kept as it was typed.
        if (raw[i] == '%' && i + 2 < length)
        {
            int value = 0;
            for (size_t k = 1; k <= 2; ++k)
            {
                const int digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) raw[i + k]);
                if (digit >= 0)
                    value = value * 16 + digit;
            }
            bytes.writeByte ((char) value);
            i += 2;
        }
        else
            bytes.writeByte (raw[i]);
    }
    // No file's name holds a NUL: "a.mp3%00.txt" names none (and is not cut
    // to another). Escapes may spell bytes that are not UTF-8: read as the
    // remote link and the iTunes reader read them.
    const auto* data = static_cast<const char*> (bytes.getData());
    if (std::memchr (data, 0, bytes.getDataSize()) != nullptr)
        return false;
    const auto decoded = skarn::stringFromUtf8OrLatin1 (data, bytes.getDataSize());
    path = withPlatformSeparators (decoded);
    return true;
}

int fileFormatOfFileKind (const juce::String& path)
{
    static const std::map<juce::String, int> codes {
        { "wav", 1 },  { "aif", 2 },   { "aiff", 2 }, { "mp3", 3 },  { "m4a", 5 },  { "aac", 5 },  { "mp4", 6 },
        { "m4v", 6 },  { "ogg", 7 },   { "flac", 8 }, { "wma", 9 },  { "wmv", 10 }, { "avi", 11 }, { "mpg", 12 },
        { "mpeg", 12 }, { "mov", 13 }, { "vob", 14 }, { "mkv", 15 }, { "flv", 17 }, { "divx", 18 }, { "webm", 19 },
    };
    const auto dot = path.lastIndexOfChar ('.');
    if (dot < 0)
        return 0;
    const auto it = codes.find (path.substring (dot + 1).toLowerCase());
    return it == codes.end() ? 0 : it->second;
}
} // namespace tracks
