#pragma once

// The earlier program's library files: the TLZ form (".tlz", ".drux"), an
// XML document of tracks as attribute lists with playlists and groups, and
// the property-list form (".xml", ".dru", and iTunes' own library file).
// The reader turns either into track maps and text lists; the library
// handle turns those into track records and playlists and answers lookups
// by location and by id, for the migration into a collection.

#include <legacy/legacy_LegacyTrackProperties.h>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <optional>
#include <vector>

namespace legacy
{
/** A playlist or group as read: its name first, then its members. */
using TextList = juce::StringArray;

/** Reads one library file. Its results stay empty until read() succeeds. */
class LegacyLibraryReader
{
public:
    explicit LegacyLibraryReader (const juce::String& path);

    /** An existing file whose extension is exactly ".xml", ".dru", ".drux" or ".tlz". */
    bool isLibraryFile() const;
    /** The TLZ form for ".tlz" and ".drux", the property-list form otherwise
        and when that failed. */
    bool read();
    bool readTlzXml (const juce::File& file);
    /** 1 when read; 0 or 2 when not (2: no tracks dictionary). */
    int readPropertyList (const juce::File& file);
    /** 0: not a library; 1: an iTunes library; 2: the earlier program's. */
    int identifyPropertyList (const juce::XmlElement& documentElement) const;

    const juce::String& getPath() const noexcept { return path; }
    const std::vector<std::unique_ptr<TrackMap>>& getTracks() const noexcept { return tracks; }
    const std::vector<std::unique_ptr<TextList>>& getPlaylists() const noexcept { return playlists; }
    const std::vector<std::unique_ptr<TextList>>& getGroups() const noexcept { return groups; }
    /** What the last failed read found wrong (for the log); empty otherwise. */
    const juce::String& getError() const noexcept { return error; }

private:
    void readPlistTracks (const juce::XmlElement& tracksDictionary);
    void readPlistPairs (const juce::XmlElement* keyElement, const juce::XmlElement* valueElement, int pairsLeft, TrackMap& map);
    void readPlistPlaylists (const juce::XmlElement& playlistsArray);
    void readPlistGroups (const juce::XmlElement* firstGroup, int count);
    std::unique_ptr<juce::XmlElement> parse (const juce::File& file);

    juce::String path, error;
    std::vector<std::unique_ptr<TrackMap>> tracks;
    std::vector<std::unique_ptr<TextList>> playlists, groups;
};

/** Replaces "&amp;", "&quot;", "&apos;", "&gt;" and "&lt;" (an entity whose
    text only begins with one of those names counts as it); an "&" without a
    later ";" ends the decoding. */
juce::String decodeXmlEntities (const juce::String& text);
/** The entities decoded, then the text unescaped as a URL ("+" a space,
    "%" and two hexadecimal digits a byte, the bytes read as UTF-8). */
juce::String decodeLocation (const juce::String& text);

struct LegacyPlaylist
{
    juce::String name;
    std::vector<int32_t> trackIds; // in file order
};

/** The state of one library file: its records, playlists and indexes. */
class LegacyLibraryFile
{
public:
    explicit LegacyLibraryFile (const juce::String& path);

    bool load();
    /** Rebuilds the records from the reader's track maps. */
    void buildTrackRecords();

    const juce::File& getFile() const noexcept { return file; }
    bool isExtended() const noexcept { return extended; }
    const std::vector<LegacyTrackRecord>& getRecords() const noexcept { return records; }
    const juce::StringArray& getTrackLocations() const noexcept { return locations; }
    const std::vector<LegacyPlaylist>& getPlaylists() const noexcept { return playlists; }
    int32_t findTrackIdByLocation (const juce::String& location) const;
    const LegacyTrackRecord* findTrackById (int32_t id) const;
    const LegacyLibraryReader& getReader() const noexcept { return reader; }

private:
    juce::File file;
    std::vector<LegacyTrackRecord> records;
    juce::StringArray locations;
    std::vector<LegacyPlaylist> playlists;
    struct StringHash
    {
        size_t operator() (const juce::String& text) const noexcept { return (size_t) text.hashCode64(); }
    };
    std::unordered_map<juce::String, int32_t, StringHash> idsByLocation;
    std::unordered_map<int32_t, size_t> recordsById;
    LegacyLibraryReader reader;
    bool extended = false;
};

/** The handle the migration holds on a library file. */
class LegacyLibrary
{
public:
    explicit LegacyLibrary (const juce::String& path);
    ~LegacyLibrary();

    /** Reads the file once. A blank file of at most 16384 bytes is an empty
        library; a missing, malformed or foreign file gives false and keeps
        nothing. */
    bool load();
    const juce::StringArray& getTrackLocations() const noexcept { return state->getTrackLocations(); }
    const std::vector<LegacyPlaylist>& getPlaylists() const noexcept { return state->getPlaylists(); }
    /** 0 when no record has this location (compared without "." and ".."). */
    int32_t findTrackIdByLocation (const juce::String& location) const { return state->findTrackIdByLocation (location); }
    /** Valid as long as the handle. */
    const LegacyTrackRecord* findTrackById (int32_t id) const { return state->findTrackById (id); }
    const LegacyLibraryFile& getState() const noexcept { return *state; }

private:
    std::unique_ptr<LegacyLibraryFile> state;

    JUCE_DECLARE_NON_COPYABLE (LegacyLibrary)
};

class MediaLibrary
{
public:
    struct Entry
    {
        int32_t id = 0;
        TrackMap properties;
    };

    virtual ~MediaLibrary() = default;
    virtual MediaPropertiesManager* getPropertiesManager() = 0;
    /** A copy of the entry with the id, or nothing. */
    virtual std::optional<Entry> findEntry (int32_t id) const = 0;
    virtual int getNumEntries() const = 0;
    virtual bool containsEntry (int32_t id) const = 0;
    virtual void clear() = 0;
};

/** The shared media library: the owner of the properties manager, which it
    deletes at shut-down. Every reader makes sure it exists. */
class DruvoMediaLibrary final : public juce::DeletedAtShutdown, public MediaLibrary
{
public:
    /** Null once deleted at shut-down. */
    static DruvoMediaLibrary* getInstance();
    ~DruvoMediaLibrary() override;

    MediaPropertiesManager* getPropertiesManager() override;
    std::optional<Entry> findEntry (int32_t id) const override;
    int getNumEntries() const override;
    bool containsEntry (int32_t id) const override;
    void clear() override;

private:
    DruvoMediaLibrary();

    mutable juce::ReadWriteLock lock;
    std::vector<Entry> entries;
};
} // namespace legacy
