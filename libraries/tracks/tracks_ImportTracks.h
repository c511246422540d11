#pragma once

// Tracks made straight from media files, and the staging repository of file
// imports ("imports-tracks"): each import gets a node under "Imports" whose
// rows read the files as file tracks; the import command then transfers them
// to their destination and usually deletes the node again.

#include <tracks/tracks_TrackFileInfo.h>
#include <tracks/tracks_TrackListModel.h>
#include <tracks/tracks_Tracks.h>

#include <lube/table/lube_Table.h>
#include <stuff/stuff_Repository.h>

#include <map>

namespace tracks
{
/** The track of a media file that is not (yet) in the collection. Its tags
    are read once, when it is made; edits change only that record, never the
    file. */
class FileTrack : public Track
{
public:
    FileTrack (stuff::Rows* owner, const juce::File& file);
    ~FileTrack() override;

    /** The 64-bit string hash of the full path (hash * 101 + character). */
    lube::Id getId() const override { return id; }
    /** The file name without extension. */
    juce::String getLabel() const override;
    bool isEditable() const override { return false; }
    bool isColumnEditable (lube::Id) const override { return false; }
    const lube::Value& getValue (lube::Id column) const override;
    /** Tag fields only; the file is not written. */
    bool storeValue (lube::Id column, const lube::Value& value) override;
    void setArtwork (const lube::Value& artwork, int artworkStatus) override;
    juce::String getFilePath() const override { return file.getFullPathName(); }

    /** False when the file is missing or its format could not read it. */
    bool wasRead() const noexcept { return info.wasRead(); }
    const TrackFileInfo& getInfo() const noexcept { return info; }

    static lube::Id idOfPath (const juce::String& path);

private:
    void fillValues();

    juce::File file;
    TrackFileInfo info;
    lube::Id id;
    lube::Value artwork;
    std::map<uint64_t, lube::Value> values;
};

/** The rows of one import node: the files handed to them become file
    tracks. A file that is missing or that its format cannot read is
    refused, as "unreadable" or "not audio". Filled on the importing thread;
    read only after the fill. */
class ImportTracks : public Tracks, public lube::FileImporter
{
public:
    explicit ImportTracks (stuff::Node* node);
    ~ImportTracks() override;

    int32_t importFile (const juce::File& file) override;
    /** The media patterns of getTrackFileWildcards, matched in any case. */
    const juce::FileFilter& getFileFilter() const override;
};

/** One import: named at creation (never renamed), id the sign-widened
    32-bit hash of the name, rows ImportTracks. */
class ImportNode : public TracksNode
{
public:
    ImportNode (stuff::Repository* repository, const juce::String& name);

    juce::String getName() const override { return name; }
    lube::Id getId() const override;
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    void loadChildren() override {}
    core::Ref<stuff::Rows> createRows() override;

private:
    const juce::String name;
};

/** "Imports", id 1: its children are the imports, made on request after a
    placeholder node's name (a name already taken gets " (1)", " (2)" ...,
    so that each import's Uri names its own node). */
class ImportRootNode : public stuff::Node
{
public:
    explicit ImportRootNode (stuff::Repository* repository);

    juce::String getName() const override { return "Imports"; }
    lube::Id getId() const override { return lube::Id (1); }
    bool canCreateChild (const stuff::Node* description) const override { return description != nullptr; }
    core::Ref<stuff::Node> createChild (const stuff::Node* description) override;
    void loadChildren() override {}
};

/** The "imports-tracks" repository; its nodes live in memory only. */
class ImportRepository : public stuff::Repository
{
public:
    ImportRepository* clone() const override { return new ImportRepository (*this); }

protected:
    bool doOpen (const juce::String& authority) override;
    void doClose() override { setRootNode (nullptr); }
};

inline constexpr const char* importsTracksScheme = "imports-tracks";

/** Registers the "imports-tracks" scheme unless a scheme of that name is
    registered. */
void registerImportsScheme();
}
