#include <legacy/legacy_LegacyLibrary.h>
#include <core/core_RegularFile.h>

#include <core/core_Singleton.h>
#include <skarn_text/skarn_Strings.h>
#include <xmlsafe/xmlsafe_XmlReader.h>
#include <xmlsafe/xmlsafe_XmlStream.h>

#include <cstring>

namespace legacy
{
namespace
{
// Past this a blank library file is not taken for an empty library: it is
// read, and fails as XML.
constexpr juce::int64 maxBlankFileSize = 16384;

const char* const localhostPrefix = "file://localhost/";

core::Singleton<DruvoMediaLibrary>& mediaLibraryHolder()
{
    static core::Singleton<DruvoMediaLibrary> holder (core::Singleton<DruvoMediaLibrary>::AfterDeletion::refuse);
    return holder;
}

// The property-list keys that name a property differently; compared exactly.
const std::map<juce::String, juce::String>& propertyListKeyTable()
{
    static const std::map<juce::String, juce::String> table {
        { "Name", "Name" },
        { "Artist", "Artist" },
        { "Album", "Album" },
        { "Genre", "Genre" },
        { "Comments", "Comments" },
        { "Year", "Year" },
        { "Rating", "Rating" },
        { "BPM", "BPM" },
        { "Grouping", "Grouping" },
        { "Kind", "File Type" },
        { "Bit Rate", "Bitrate" },
        { "Location", "Location" },
        { "Date Added", "Add Time" },
        { "Date Modified", "Modification Time" },
        { "Size", "Size" },
        { "Sample Rate", "Sample Rate" },
        { "Track ID", "Track ID" },
        { "Persistent ID", "PersistentID" },
        { "Total Time", "Total Time" },
        { "Track Number", "Track Number" },
    };
    return table;
}

// Elements only: text between elements is passed over.
const juce::XmlElement* firstChildElement (const juce::XmlElement& parent)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (! child->isTextElement())
            return child;
    return nullptr;
}

const juce::XmlElement* nextElement (const juce::XmlElement* element)
{
    if (element == nullptr)
        return nullptr;
    for (auto* next = element->getNextElement(); next != nullptr; next = next->getNextElement())
        if (! next->isTextElement())
            return next;
    return nullptr;
}

int numChildElements (const juce::XmlElement& parent)
{
    int n = 0;
    for (auto* child = firstChildElement (parent); child != nullptr; child = nextElement (child))
        ++n;
    return n;
}

// Children are found by tag ignoring case, as the earlier program found them.
const juce::XmlElement* childByTag (const juce::XmlElement& parent, const char* tag)
{
    for (auto* child = firstChildElement (parent); child != nullptr; child = nextElement (child))
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

// The track id of each item (its second child); an item without one ends the members.
void appendMembers (const juce::XmlElement& items, TextList& list)
{
    for (auto* item = firstChildElement (items); item != nullptr; item = nextElement (item))
    {
        const auto* id = nextElement (firstChildElement (*item));
        if (id == nullptr)
            break;
        list.add (id->getAllSubText());
    }
}

// The text after the first "file://localhost/" (ignoring case); all of it
// when there is none.
juce::String afterLocalhost (const juce::String& location, bool& found)
{
    const auto at = location.indexOfIgnoreCase (localhostPrefix);
    found = at >= 0;
    return at < 0 ? location : location.substring (at + (int) std::strlen (localhostPrefix));
}

// What follows "file://localhost/" when it names neither a drive ("D:/...")
// nor a path with its own slash: the slash after the host was the root's
// ("file://localhost/Users/dj/a.mp3", a Mac's /Users/dj/a.mp3).
juce::String fromRoot (const juce::String& path)
{
    const bool drive = path.length() >= 2 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':';
    return path.isEmpty() || drive || path.startsWithChar ('/') ? path : "/" + path;
}

juce::String textOf (std::string_view utf8) { return juce::String::fromUTF8 (utf8.data(), (int) utf8.size()); }

// A TLZ document read as it streams. A playlist's members are the attribute
// values of one element, thousands in a DJ's longest lists: a tree of the
// document would refuse such an element (its attribute bounds) or build it
// in time that grows with the square of its attributes.
class TlzDocument final : public xmlsafe::StreamHandler
{
public:
    explicit TlzDocument (const AttributeNameTable& names) : attributeNames (names) {}

    bool startElement (std::string_view name, const xmlsafe::Attributes& attributes, int depth) override
    {
        if (depth == 1)
        {
            // Under "TLZ" the collection is its first child element, whatever its tag.
            tlzRoot = name == "TLZ";
            if (! tlzRoot)
                openCollection (name, depth);
            return true;
        }
        if (tlzRoot && depth == 2 && collectionDepth == 0)
        {
            openCollection (name, depth);
            return true;
        }
        if (! insideCollection)
            return true;
        if (depth == collectionDepth + 1)
        {
            hasChild = true;
            section = Section::none;
            // The first child of each name (ignoring case) is the part.
            const auto tag = textOf (name);
            const auto enter = [this] (bool& seen, Section part)
            {
                if (! seen)
                    section = part;
                seen = true;
            };
            if (tag.equalsIgnoreCase ("Tracks"))
                enter (seenTracks, Section::tracks);
            else if (tag.equalsIgnoreCase ("Playlists"))
                enter (seenPlaylists, Section::playlists);
            else if (tag.equalsIgnoreCase ("Groups"))
                enter (seenGroups, Section::groups);
            return true;
        }
        if (depth == collectionDepth + 2)
            add (attributes);
        return true;
    }

    bool endElement (std::string_view, int depth) override
    {
        if (depth == collectionDepth + 1)
            section = Section::none;
        if (depth == collectionDepth)
            insideCollection = false;
        return true;
    }

    bool hasCollection() const noexcept { return collectionNamed && hasChild; }
    bool hasTracks() const noexcept { return seenTracks; }

    std::vector<std::unique_ptr<TrackMap>> tracks;
    /** The playlists, then (only when there are playlists) the groups. */
    std::vector<std::unique_ptr<TextList>> takeLists()
    {
        if (seenPlaylists)
            for (auto& group : groups)
                playlists.push_back (std::move (group));
        return std::move (playlists);
    }

private:
    enum class Section { none, tracks, playlists, groups };

    void openCollection (std::string_view name, int depth)
    {
        collectionDepth = depth;
        collectionNamed = name == "Collection";
        insideCollection = true;
    }

    void add (const xmlsafe::Attributes& attributes)
    {
        switch (section)
        {
            case Section::tracks:
            {
                auto map = std::make_unique<TrackMap>();
                for (int i = 0; i < attributes.size(); ++i)
                {
                    const auto key = attributeNames.keyFor (textOf (attributes.getName (i)));
                    auto value = textOf (attributes.getValue (i));
                    if (key == "Location")
                    {
                        bool addressed = false;
                        value = afterLocalhost (decodeLocation (value), addressed);
                        if (addressed)
                            value = fromRoot (value);
                    }
                    else if (key == "BPM")
                        value = juce::String (readDecimalNumber (value), 2);
                    map->set (key, value);
                }
                tracks.push_back (std::move (map));
                break;
            }
            case Section::playlists:
            {
                // An empty first value (the name) makes an empty list, which is left out.
                if (attributes.size() == 0 || attributes.getValue (0).empty())
                    break;
                auto list = std::make_unique<TextList>();
                list->ensureStorageAllocated (attributes.size());
                for (int i = 0; i < attributes.size(); ++i)
                    list->add (textOf (attributes.getValue (i)));
                playlists.push_back (std::move (list));
                break;
            }
            case Section::groups:
            {
                // Every group counts, empty or not.
                auto list = std::make_unique<TextList>();
                for (int i = 0; i < attributes.size(); ++i)
                    list->add (i == 0 ? "group:" + textOf (attributes.getValue (i)) : textOf (attributes.getValue (i)));
                groups.push_back (std::move (list));
                break;
            }
            case Section::none:
                break;
        }
    }

    const AttributeNameTable& attributeNames;
    std::vector<std::unique_ptr<TextList>> playlists, groups;
    bool tlzRoot = false, insideCollection = false, collectionNamed = false, hasChild = false;
    bool seenTracks = false, seenPlaylists = false, seenGroups = false;
    int collectionDepth = 0;
    Section section = Section::none;
};

// "2009-03-15T12:34:56Z": its last four characters dropped, the rest cut at
// "-", "-", "T", ":", ":" and "Z", read as a local time.
juce::String addTimeFromDate (const juce::String& text)
{
    auto rest = text.dropLastCharacters (4);
    int parts[6] {};
    const char* const separators[] = { "-", "-", "T", ":", ":", "Z" };
    for (int i = 0; i < 6; ++i)
    {
        const auto at = rest.indexOf (separators[i]);
        const auto part = at < 0 ? rest : rest.substring (0, at);
        rest = at < 0 ? juce::String() : rest.substring (at + 1);
        // Held to a range the calendar functions take without overflow.
        parts[i] = juce::jlimit (-1000000, 1000000, readDecimalInteger (part));
    }
    const juce::Time time (parts[0], parts[1] - 1, parts[2], parts[3], parts[4], parts[5], 0, true);
    return juce::String (time.toMilliseconds());
}
} // namespace

//==============================================================================
juce::String decodeXmlEntities (const juce::String& text)
{
    struct Entity
    {
        const char* name;
        juce::juce_wchar character;
    };
    static constexpr Entity entities[] = { { "amp", '&' }, { "quot", '"' }, { "apos", '\'' }, { "gt", '>' }, { "lt", '<' } };

    auto result = text;
    int at = result.indexOfChar ('&');
    while (at >= 0)
    {
        const auto end = result.indexOfChar (at + 1, ';');
        if (end < 0)
            break;
        const auto between = result.substring (at + 1, end);
        for (const auto& entity : entities)
            if (between.startsWith (entity.name))
            {
                result = result.replaceSection (at, end - at + 1, juce::String::charToString (entity.character));
                break;
            }
        at = result.indexOfChar (at + 1, '&');
    }
    return result;
}

juce::String decodeLocation (const juce::String& text)
{
    const auto entitiesDecoded = decodeXmlEntities (text).replaceCharacter ('+', ' ');
    return percentDecode (entitiesDecoded);
}

//==============================================================================
LegacyLibraryReader::LegacyLibraryReader (const juce::String& pathToRead) : path (pathToRead)
{
    DruvoMediaLibrary::getInstance();
}

bool LegacyLibraryReader::isLibraryFile() const
{
    if (! juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    if (! file.existsAsFile())
        return false;
    const auto extension = file.getFileExtension();
    return extension == ".xml" || extension == ".dru" || extension == ".drux" || extension == ".tlz";
}

std::unique_ptr<juce::XmlElement> LegacyLibraryReader::parse (const juce::File& file)
{
    auto result = xmlsafe::parseFile (file);
    if (! result)
        error = result.getErrorMessage();
    return std::move (result.element);
}

bool LegacyLibraryReader::read()
{
    tracks.clear();
    playlists.clear();
    groups.clear();
    error.clear();

    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
    {
        error = path + ": no such file";
        return false;
    }
    const juce::File file (path);
    const auto extension = file.getFileExtension();
    if ((extension == ".tlz" || extension == ".drux") && readTlzXml (file))
        return true;
    return readPropertyList (file) == 1;
}

bool LegacyLibraryReader::readTlzXml (const juce::File& file)
{
    const auto attributeNames = buildAttributeNameTable();
    TlzDocument document (attributeNames);
    if (const auto result = xmlsafe::parseFileStream (file, document); ! result)
    {
        error = result.getErrorMessage();
        return false;
    }
    if (! document.hasCollection())
    {
        error = file.getFullPathName() + ": no \"Collection\"";
        return false;
    }
    if (! document.hasTracks())
    {
        error = file.getFullPathName() + ": no \"Tracks\"";
        return false;
    }
    tracks = std::move (document.tracks);
    groups.clear();
    for (auto& list : document.takeLists())
        playlists.push_back (std::move (list));
    return true;
}

int LegacyLibraryReader::identifyPropertyList (const juce::XmlElement& documentElement) const
{
    if (! isLibraryFile() || documentElement.getTagName() != "plist")
        return 0;
    return path.contains ("iTunes Music Library.xml") ? 1 : 2;
}

int LegacyLibraryReader::readPropertyList (const juce::File& file)
{
    if (! file.existsAsFile())
        return 0;
    const auto document = parse (file);
    if (document == nullptr)
        return 0;

    const auto* top = firstChildElement (*document);
    const auto* tracksDictionary = top != nullptr ? childByTag (*top, "dict") : nullptr;
    if (tracksDictionary == nullptr)
    {
        error = file.getFullPathName() + ": no tracks dictionary";
        return 2;
    }
    const auto* playlistsArray = childByTag (*top, "array");
    if (playlistsArray == nullptr)
    {
        error = file.getFullPathName() + ": no playlists array";
        return 0;
    }

    switch (identifyPropertyList (*document))
    {
        case 1:
            readPlistTracks (*tracksDictionary);
            readPlistPlaylists (*playlistsArray);
            return 1;
        case 2:
        {
            const auto* afterPlaylists = nextElement (playlistsArray);
            const auto* groupsArray = nextElement (afterPlaylists);
            if (groupsArray == nullptr)
            {
                error = file.getFullPathName() + ": no groups array";
                return 0;
            }
            groups.clear();
            readPlistTracks (*tracksDictionary);
            readPlistPlaylists (*playlistsArray);
            readPlistGroups (firstChildElement (*groupsArray), numChildElements (*groupsArray));
            return 1;
        }
        default:
            error = file.getFullPathName() + ": not a library file";
            return 0;
    }
}

void LegacyLibraryReader::readPlistTracks (const juce::XmlElement& tracksDictionary)
{
    const int numTracks = numChildElements (tracksDictionary) / 2;
    tracks.reserve ((size_t) numTracks);
    const auto* trackDictionary = childByTag (tracksDictionary, "dict");
    for (int i = 0; i < numTracks && trackDictionary != nullptr; ++i)
    {
        auto map = std::make_unique<TrackMap>();
        const int numPairs = numChildElements (*trackDictionary) / 2;
        if (numPairs > 0)
        {
            const auto* key = firstChildElement (*trackDictionary);
            readPlistPairs (key, nextElement (key), numPairs, *map);
        }
        tracks.push_back (std::move (map));
        trackDictionary = nextElement (nextElement (trackDictionary));
    }
}

void LegacyLibraryReader::readPlistPairs (const juce::XmlElement* keyElement, const juce::XmlElement* valueElement, int pairsLeft,
                                          TrackMap& map)
{
    const auto& keyTable = propertyListKeyTable();
    // A dictionary shorter than its count ends the pairs where it ends.
    for (; pairsLeft > 0 && keyElement != nullptr && valueElement != nullptr; --pairsLeft)
    {
        if (keyElement->getTagName() == "key")
        {
            auto key = keyElement->getAllSubText();
            if (const auto found = keyTable.find (key); found != keyTable.end())
                key = found->second;

            juce::String value;
            if (key == "Location")
            {
                bool addressed = false;
                value = afterLocalhost (decodeLocation (valueElement->getAllSubText()), addressed);
                if (value.startsWithChar ('/'))
                    value = "/" + value;
                else if (addressed)
                    value = fromRoot (value);
            }
            else if (key == "Add Time")
                value = addTimeFromDate (valueElement->getAllSubText());
            else
                value = valueElement->getAllSubText();
            map.set (key, value);
        }
        if (pairsLeft < 2)
            break;
        keyElement = nextElement (nextElement (keyElement));
        valueElement = nextElement (nextElement (valueElement));
    }
}

void LegacyLibraryReader::readPlistPlaylists (const juce::XmlElement& playlistsArray)
{
    const int count = numChildElements (playlistsArray);
    const auto* dictionary = childByTag (playlistsArray, "dict");
    for (int i = 0; i < count && dictionary != nullptr; ++i, dictionary = nextElement (dictionary))
    {
        // A playlist without a name ends the reading; those read stay.
        const auto* name = childByTag (*dictionary, "string");
        if (name == nullptr)
            return;
        auto list = std::make_unique<TextList>();
        list->add (name->getAllSubText());
        if (const auto* items = childByTag (*dictionary, "array"))
            appendMembers (*items, *list);
        playlists.push_back (std::move (list));
    }
}

void LegacyLibraryReader::readPlistGroups (const juce::XmlElement* group, int count)
{
    for (int i = 0; i < count && group != nullptr; ++i, group = nextElement (group))
    {
        const auto* items = childByTag (*group, "array");
        if (items == nullptr)
            continue;
        const auto* name = childByTag (*group, "string");
        if (name == nullptr)
            return;
        auto list = std::make_unique<TextList>();
        list->add (name->getAllSubText());
        appendMembers (*items, *list);
        groups.push_back (std::move (list));
    }
}

//==============================================================================
LegacyLibraryFile::LegacyLibraryFile (const juce::String& path)
    : file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File()), reader (path),
      extended (juce::File::isAbsolutePath (path) && file.getFileExtension().equalsIgnoreCase (".drux"))
{
}

bool LegacyLibraryFile::load()
{
    records.clear();
    locations.clear();
    playlists.clear();
    idsByLocation.clear();
    recordsById.clear();

    if (file.existsAsFile() && file.getSize() <= maxBlankFileSize)
    {
        juce::MemoryBlock bytes;
        if (file.loadFileAsData (bytes))
        {
            const auto* data = static_cast<const char*> (bytes.getData());
            bool blank = true;
            for (size_t i = 0; i < bytes.getSize() && blank; ++i)
                blank = data[i] == ' ' || data[i] == '\n' || data[i] == '\r' || data[i] == '\t';
            if (blank)
                return true;
        }
    }

    if (! reader.read())
        return false;

    buildTrackRecords();

    for (const auto& list : reader.getPlaylists())
    {
        LegacyPlaylist playlist;
        playlist.name = list->isEmpty() ? juce::String() : (*list)[0];
        playlist.trackIds.reserve ((size_t) juce::jmax (0, list->size() - 1));
        for (int i = 1; i < list->size(); ++i)
            playlist.trackIds.push_back (readDecimalInteger ((*list)[i]));
        playlists.push_back (std::move (playlist));
    }

    locations.ensureStorageAllocated ((int) records.size());
    idsByLocation.reserve (records.size());
    recordsById.reserve (records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        // Kept without "." and "..", as the collection stores them.
        records[i].location = core::lexicallyNormalPath (records[i].location);
        locations.add (records[i].location);
        idsByLocation[records[i].location] = records[i].id;
        recordsById[records[i].id] = i;
    }
    return true;
}

void LegacyLibraryFile::buildTrackRecords()
{
    records.clear();
    records.reserve (reader.getTracks().size());
    for (const auto& map : reader.getTracks())
        if (auto record = buildTrackRecord (*map, extended))
            records.push_back (std::move (*record));
}

int32_t LegacyLibraryFile::findTrackIdByLocation (const juce::String& location) const
{
    const auto found = idsByLocation.find (core::lexicallyNormalPath (location));
    return found != idsByLocation.end() ? found->second : 0;
}

const LegacyTrackRecord* LegacyLibraryFile::findTrackById (int32_t id) const
{
    const auto found = recordsById.find (id);
    return found != recordsById.end() ? &records[found->second] : nullptr;
}

//==============================================================================
LegacyLibrary::LegacyLibrary (const juce::String& path) : state (std::make_unique<LegacyLibraryFile> (path)) {}

LegacyLibrary::~LegacyLibrary() = default;

bool LegacyLibrary::load()
{
    return state->load();
}

//==============================================================================
DruvoMediaLibrary* DruvoMediaLibrary::getInstance()
{
    return mediaLibraryHolder().get ([] { return new DruvoMediaLibrary(); });
}

DruvoMediaLibrary::DruvoMediaLibrary()
{
    entries.reserve (10000);
}

DruvoMediaLibrary::~DruvoMediaLibrary()
{
    (void) mediaLibraryHolder().release();
    clear();
    DruvoMediaPropertiesManager::deleteInstance();
}

MediaPropertiesManager* DruvoMediaLibrary::getPropertiesManager()
{
    return DruvoMediaPropertiesManager::getInstance();
}

std::optional<MediaLibrary::Entry> DruvoMediaLibrary::findEntry (int32_t id) const
{
    const juce::ScopedReadLock held (lock);
    for (const auto& entry : entries)
        if (entry.id == id)
            return entry;
    return std::nullopt;
}

int DruvoMediaLibrary::getNumEntries() const
{
    const juce::ScopedReadLock held (lock);
    return (int) entries.size();
}

bool DruvoMediaLibrary::containsEntry (int32_t id) const
{
    return findEntry (id).has_value();
}

void DruvoMediaLibrary::clear()
{
    const juce::ScopedWriteLock held (lock);
    entries.clear();
}
} // namespace legacy
