#pragma once

// The collections of other DJ programs (a rekordbox XML file, a Traktor NML
// file, a VirtualDJ database) as models in memory: one track model per entry,
// with its tags, beat-grid markers and cue marks already in this program's
// units, and one playlist model per playlist or folder. The three readers
// stream the file (never a whole tree: such files reach gigabytes) and fill a
// library; a file that is not whole or not of its kind leaves the library
// empty and the reader's error says why.

#include <core/core_Dictionary.h>
#include <core/core_RefCounted.h>

#include <lube/types/lube_Value.h>

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tracks
{
/** One cue slot of an imported entry (positions in milliseconds). */
struct XmlCueMark
{
    enum class Kind
    {
        none,
        cue,
        loop
    };
    Kind kind = Kind::none;
    double start = 0.0;
    double end = 0.0;
};

/** One entry of an imported collection. */
class XmlTrackModel : public core::RefCounted
{
public:
    using Ptr = core::Ref<XmlTrackModel>;

    int64_t getId() const noexcept { return id; }
    void setId (int64_t newId) noexcept { id = newId; }

    /** The value of a track property (ids of tracks_TrackProperties.h); the shared empty value when unset. */
    const lube::Value& getValue (uint64_t property) const;
    void setValue (uint64_t property, const lube::Value& value);
    bool hasValue (uint64_t property) const;

    juce::String getName() const;
    /** The file path as the file names it (empty when it had none). */
    const juce::String& getLocation() const noexcept { return location; }
    /** The path; the values of its full path, file format (from the
        extension) and file name follow from it. A path holding a line break
        is refused (lineBreak): the track's one-line texts would name another
        file. For the reader, before the entry is shared. */
    void setLocation (const juce::String& path);
    /** Why an entry has no file path: it gave no location, gave one that
        names no file of any system (a folder, a path without folders, an
        address of another kind), or one whose name holds a line break. */
    enum class LocationFault : uint8_t
    {
        none,
        noLocation,
        noFile,
        lineBreak
    };
    LocationFault getLocationFault() const noexcept;
    /** For the reader: the entry's location is refused for that fault; its
        path is left empty. The refused path, when given, is kept for the
        playlists that name the entry by it (see getRefusedPath). */
    void refuseLocation (LocationFault fault = LocationFault::noFile, const juce::String& refused = {});
    /** The path a refused location gave, when there was one; empty otherwise. */
    const juce::String& getRefusedPath() const noexcept { return refusedPath; }
    /** Gives back what the lists grew beyond their contents while the entry
        was read: a collection holds its entries by the hundred thousand. */
    void compact();
    /** The "bpm" and "duration" values (seconds) as numbers, their values
        made the first time one is asked for. For the reader, before the
        entry is shared; setValue of either property replaces it. */
    void setBpm (double bpm);
    void setDurationSeconds (double seconds);
    /** rekordbox's "Kind" text: the file type shown until a location (read after it) names the format. */
    void setKind (const juce::String& kind);

    /** The tempo the grid runs at (0: no grid). */
    double tempo = 0.0;
    /** The length of the track in milliseconds. */
    double durationMs = 0.0;
    /** Where the grid is drawn from (ms). */
    double gridStart = 0.0;
    /** Where the tempo marks of the file put a new grid section (ms, in file order); the first is the first beat. */
    std::vector<double> gridMarkers;
    /** The cue marks of the file in order; the first sixteen fill hot cue slots 9 to 24. */
    std::vector<XmlCueMark> cueMarks;

private:
    int64_t id = 0;
    juce::String location, refusedPath;
    bool located = false;
    LocationFault refusal = LocationFault::none;
    // A few dozen at most: a flat list costs far less memory than a tree per entry.
    std::vector<std::pair<uint64_t, lube::Value>> values;

    double bpmNumber = 0.0, durationSeconds = 0.0;
    bool hasBpmNumber = false, hasDurationNumber = false;
    void setNumber (uint64_t property, double& number, bool& has, double newNumber);
    const lube::Value& findValue (uint64_t property, const lube::Value& none) const;
    void storeValue (uint64_t property, const lube::Value& value);
    bool kindNamesFileType = false;

    // The path's three values are made from the location, and the tempo and
    // length from their numbers, the first time one is asked for: kept with
    // every entry as values, they cost more than the rest of its tags
    // together, and a read collection is mostly never shown.
    struct LocationValues
    {
        lube::Value fullPath, fileFormat, fileName, bpm, duration;
    };
    const LocationValues& getLocationValues() const;
    mutable std::unique_ptr<LocationValues> locationValues;
};

/** A playlist or folder of an imported collection. */
class XmlPlaylistModel : public core::RefCounted
{
public:
    using Ptr = core::Ref<XmlPlaylistModel>;

    XmlPlaylistModel (int64_t id, bool folder, const juce::String& name);

    int64_t getId() const noexcept { return id; }
    bool isFolder() const noexcept { return folder; }
    const juce::String& getName() const noexcept { return name; }

    std::vector<XmlTrackModel::Ptr> tracks;
    std::vector<Ptr> children;
    /** VirtualDJ's folder path and full name ("path/name"). */
    juce::String path, fullName;

private:
    int64_t id;
    bool folder;
    juce::String name;
};

/** One copy of each text that many entries of a collection repeat (an
    artist, an album, a genre, a key): the entries share its characters. */
class SharedTexts
{
public:
    const juce::String& operator() (const juce::String& text) { return *texts.insert (text).first; }
    void clear() { texts = {}; }

private:
    std::unordered_set<juce::String> texts;
};

/** What a repository of an imported collection holds once its file is read. */
class XmlLibrary
{
public:
    XmlLibrary() = default;

    /** Stores the model under its id (a later model of the same id is found by id from then on). */
    void addTrack (XmlTrackModel* model);
    XmlTrackModel::Ptr findTrackById (int64_t id) const { return trackModels.find (id); }
    /** The first model, in the order added, whose location is the path exactly. */
    XmlTrackModel::Ptr findTrackByLocation (const juce::String& path) const;
    /** The first model whose location was refused as that path: a playlist
        naming it names an entry of the collection, one the import refuses. */
    XmlTrackModel::Ptr findRefusedTrackByLocation (const juce::String& path) const;
    /** A playlist's model of that location, refused or not; null when no entry has it. */
    XmlTrackModel::Ptr findPlaylistEntry (const juce::String& path) const;
    int getNumTracks() const noexcept { return trackModels.size(); }
    XmlTrackModel::Ptr getTrack (int index) const { return trackModels.getAt (index); }

    /** False when a model of that id is stored already. */
    bool addPlaylist (XmlPlaylistModel* model);
    void addTopLevelPlaylist (XmlPlaylistModel* model) { topLevel.emplace_back (model); }
    const std::vector<XmlPlaylistModel::Ptr>& getTopLevelPlaylists() const noexcept { return topLevel; }
    XmlPlaylistModel::Ptr findPlaylistById (int64_t id) const { return playlistModels.find (id); }
    int getNumPlaylists() const noexcept { return playlistModels.size(); }

    void clear();

    /** rekordbox's PRODUCT, when the file named one. */
    juce::String productName, productVersion, productCompany;
    /** The playlist entries that named no entry of the collection and were left out. */
    int unmatchedPlaylistEntries = 0;

private:
    core::Dictionary<XmlTrackModel, int64_t, int> trackModels;
    core::Dictionary<XmlPlaylistModel, int64_t, int> playlistModels;
    std::vector<XmlPlaylistModel::Ptr> topLevel;
    std::unordered_map<juce::String, XmlTrackModel*> firstByLocation, firstByRefusedLocation;
};

/** rekordbox's library: the one that also keeps the file's PRODUCT. */
class RkbLibrary : public XmlLibrary
{
};

// Each reader makes the models of its format.
class RkbTrackModel : public XmlTrackModel
{
};

class TraktorTrackModel : public XmlTrackModel
{
};

class VdjTrackModel : public XmlTrackModel
{
};

class RkbPlaylistModel : public XmlPlaylistModel
{
public:
    using XmlPlaylistModel::XmlPlaylistModel;
};

class TraktorPlaylistModel : public XmlPlaylistModel
{
public:
    using XmlPlaylistModel::XmlPlaylistModel;
};

class VdjPlaylistModel : public XmlPlaylistModel
{
public:
    using XmlPlaylistModel::XmlPlaylistModel;
};

/** Told of each model as a reader announces it (on the reader's thread). VirtualDJ gives no total (0). */
class XmlLibraryReaderListener
{
public:
    virtual ~XmlLibraryReaderListener() = default;
    virtual void trackRead (int index, int total, XmlTrackModel& model) = 0;
    virtual void playlistRead (int64_t id, int total, XmlPlaylistModel& model) = 0;
    /** While the file is read (0 to 1); false stops the reading, which then keeps nothing. */
    virtual bool readingProgress (double fraction)
    {
        juce::ignoreUnused (fraction);
        return true;
    }
    /** Asked now and then once the file is read, while the models are announced; false stops as readingProgress does. */
    virtual bool keepReading() { return true; }
};

using RkbLibraryReaderListener = XmlLibraryReaderListener;
using TraktorLibraryReaderListener = XmlLibraryReaderListener;
using VdjLibraryReaderListener = XmlLibraryReaderListener;

/** The reading shared by the three formats: the file is streamed, the models
    go into the library as they are read, playlist entries are looked up once
    the whole file is known, and only then are the models announced. A file
    that is not whole, not of the format, or over the size limit leaves the
    library empty. */
class XmlLibraryReader
{
public:
    explicit XmlLibraryReader (XmlLibrary& library);
    virtual ~XmlLibraryReader();

    /** True when the file exists and can be read; nothing is read yet. */
    bool open (const juce::File& file);
    /** Reads the whole file into the (cleared) library; false, with getError(), when it could not. */
    bool read();
    void close();

    void addListener (XmlLibraryReaderListener* listener) { listeners.add (listener); }
    void removeListener (XmlLibraryReaderListener* listener) { listeners.remove (listener); }

    /** Why the last open or read failed; empty after a success. */
    const juce::String& getError() const noexcept { return error; }

    /** An element's attributes, names and values, in the element's order. */
    using Attributes = std::vector<std::pair<juce::String, juce::String>>;

    /** The largest file read (the default is the stream reader's 2 GiB). */
    juce::uint64 maxBytes = juce::uint64 (2) << 30;

    // What a library may hold. Each is checked as the file is read, and a
    // declared number of entries before they are: a file over a limit is
    // refused with the limit named, having taken memory for no more than
    // the limit. At their defaults the reading and the rows of "All
    // Tracks" stay under 1 GB (an entry takes some 600 bytes as read and
    // 1 KB more as a row, a playlist entry some 100 bytes); an import
    // then adds the collection's own tracks.
    /** Entries of the collection. */
    int maxEntries = 500'000;
    /** Entries of all playlists together. */
    int maxPlaylistEntries = 1'000'000;
    /** Elements of the whole file. */
    juce::int64 maxElements = 16'000'000;
    /** Bytes of one attribute value or one text (a path, a comment). */
    size_t maxRunBytes = size_t (4) << 20;

protected:
    class Handler;
    friend class Handler;

    /** The format's reading of one element; depth 1 is the root. */
    virtual bool startElement (const juce::String& name, const Attributes& attributes, int depth) = 0;
    virtual void endElement (const juce::String&, int) {}
    virtual void text (const juce::String&, int) {}
    /** After the whole file was read: links playlists; false (with a reason) when the file was not of the kind. */
    virtual bool finish (juce::String& whyNot) = 0;

    /** The playlists to announce, in order, once reading is done. */
    void announcePlaylist (XmlPlaylistModel* model) { announced.emplace_back (model); }
    /** Counts one entry of a playlist against maxPlaylistEntries; past it the reading stops, refused. */
    void countPlaylistEntry();
    int64_t nextTrackId() { return ++trackCounter; }
    int64_t nextPlaylistId() { return ++playlistCounter; }
    int playlistTotal = 0;
    int trackTotal = 0;

    XmlLibrary& library;
    std::vector<XmlTrackModel::Ptr> readTracks;
    /** Forgotten once the reading ends (the entries keep what they share). */
    SharedTexts sharedTexts;

private:
    juce::File file;
    juce::String error;
    /** The limit the file went past, once it did. */
    juce::String overLimit;
    int playlistEntries = 0;
    bool keepReading();
    juce::ListenerList<XmlLibraryReaderListener> listeners;
    std::vector<XmlPlaylistModel::Ptr> announced;
    int64_t trackCounter = 0, playlistCounter = 0;
};

/** A rekordbox collection ("DJ_PLAYLISTS"). */
class RkbLibraryReader : public XmlLibraryReader
{
public:
    using XmlLibraryReader::XmlLibraryReader;

protected:
    bool startElement (const juce::String& name, const Attributes& attributes, int depth) override;
    void endElement (const juce::String& name, int depth) override;
    bool finish (juce::String& whyNot) override;

private:
    struct Pending
    {
        XmlPlaylistModel::Ptr model;
        int keyType = -1;
        juce::StringArray keys;
    };
    bool rootFound = false;
    bool inCollection = false, inPlaylists = false;
    XmlTrackModel::Ptr current;
    std::vector<std::pair<double, double>> tempos;
    int playlistsDepth = 0;
    // The NODE elements open, each with the model it made (null when skipped).
    std::vector<std::pair<int, XmlPlaylistModel::Ptr>> openNodes;
    std::vector<XmlPlaylistModel::Ptr> topNodes;
    std::vector<Pending> pending;
    std::map<XmlPlaylistModel*, size_t> pendingOf;
    bool firstNodeIsRoot = false;
    int topNodeElements = 0;
    std::vector<XmlPlaylistModel::Ptr> finishedOrder;
};

/** A Traktor collection ("NML"). */
class TraktorLibraryReader : public XmlLibraryReader
{
public:
    using XmlLibraryReader::XmlLibraryReader;

protected:
    bool startElement (const juce::String& name, const Attributes& attributes, int depth) override;
    void endElement (const juce::String& name, int depth) override;
    bool finish (juce::String& whyNot) override;

private:
    bool rootFound = false, collectionSeen = false, playlistsSeen = false;
    int collectionDepth = 0, playlistsDepth = 0;
    XmlTrackModel::Ptr current;
    juce::String volume, directory, fileName;
    int cueType = -1;
    double cueStart = 0.0, cueLength = 0.0;
    int skipBelow = 0; // a skipped NODE's depth: nothing under it is read
    int rootNodeDepth = 0;
    bool rootNodeSeen = false;
    std::vector<std::pair<int, XmlPlaylistModel::Ptr>> openNodes;
    XmlPlaylistModel::Ptr playlistOfEntries;
    int playlistEntriesDepth = 0;
    std::vector<std::pair<XmlPlaylistModel::Ptr, juce::String>> pendingKeys;
    std::vector<XmlPlaylistModel::Ptr> finishedOrder;
    int nodeCount = 0;
};

/** A VirtualDJ database ("VirtualDJ_Database"). */
class VdjLibraryReader : public XmlLibraryReader
{
public:
    using XmlLibraryReader::XmlLibraryReader;

protected:
    bool startElement (const juce::String& name, const Attributes& attributes, int depth) override;
    void endElement (const juce::String& name, int depth) override;
    void text (const juce::String& text, int depth) override;
    bool finish (juce::String& whyNot) override;

private:
    struct Folder
    {
        XmlPlaylistModel::Ptr folder, songs;
        juce::StringArray paths;
    };
    bool rootFound = false, versionFound = false;
    XmlTrackModel::Ptr current;
    double cuePosition = 0.0;
    bool inComment = false;
    juce::String comment;
    std::vector<Folder> folders;
    bool inFolder = false;
};

/** "rekordbox-tracks", "traktor-tracks" or "vdj-tracks" for the file, from its first 65536 bytes; empty when it is none of them. */
juce::String identifyXmlCollection (const juce::File& file);
/** Whether the first PRODUCT tag of the text carries a usable Name. */
bool hasProductName (const char* text, size_t size);

/** The file path of a "file://localhost/" location (percent-decoded, separators the platform's); false when it is not one. */
bool decodeLocation (const juce::String& location, juce::String& path);
/** The file-format code of a path's extension (0 when none is known). */
int fileFormatOfFileKind (const juce::String& path);
} // namespace tracks
