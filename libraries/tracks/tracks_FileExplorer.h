#pragma once

// The computer's files in the browser ("file-tracks"): a root "Files", a node
// per volume and per folder, and as a folder's rows the track files found
// directly in it, scanned behind a modal "Scanning Files" window. The volumes
// come from the process's drive watcher and follow it while the root is
// loaded.

#include <tracks/tracks_ImportTracks.h>
#include <tracks/tracks_TrackListModel.h>
#include <tracks/tracks_Tracks.h>

#include <stuff/stuff_LocalStorage.h>
#include <stuff/stuff_Repository.h>

namespace tracks
{
inline constexpr const char* fileTracksScheme = "file-tracks";

/** A volume or folder of the explorer. */
class FileTracksNode : public TracksNode
{
public:
    FileTracksNode (stuff::Repository* repository, const juce::File& file);

    const juce::File& getFile() const noexcept { return file; }

    lube::Id getId() const override { return lube::Id ((uint64_t) file.getFullPathName().hashCode64()); }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    bool isClosedByDefault() const override { return true; }
    /** The non-hidden subfolders, sorted by character code. */
    void loadChildren() override;
    core::Ref<stuff::Rows> createRows() override;

private:
    const juce::File file;
};

/** "Files", id 1: one child per volume of the drive watcher. */
class LocalTracksRootNode : public TracksNode, private machine::LocalStorageListener
{
public:
    class DriveNode;
    class DirectoryNode;

    /** Null storage: the process's drive watcher. */
    explicit LocalTracksRootNode (stuff::Repository* repository, machine::LocalStorage* storage = nullptr);
    ~LocalTracksRootNode() override;

    juce::String getName() const override { return "Files"; }
    lube::Id getId() const override { return lube::Id (1); }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    void loadChildren() override;
    core::Ref<stuff::Rows> createRows() override { return {}; }

    /** The drive holding a path: the volume whose root is its longest prefix. */
    core::Ref<stuff::Node> findDriveFor (const juce::File& file);

protected:
    void refreshHook() override { stopListening(); }

private:
    void volumesAdded (machine::LocalStorage&, const machine::Volumes&) override;
    void volumesRemoved (machine::LocalStorage&, const machine::Volumes&) override;
    void stopListening();
    machine::LocalStorage* getStorage() const;

    machine::LocalStorage* explicitStorage = nullptr;
    machine::LocalStorage* listenedTo = nullptr;
    bool populating = false;
};

class LocalTracksRootNode::DriveNode : public FileTracksNode
{
public:
    DriveNode (stuff::Repository* repository, const machine::Volume& volume);

    /** The mount path: the volume's whole root. */
    juce::String getName() const override { return getFile().getFullPathName(); }
    /** "root (label)", "root (Hard Drive)", "root (Optical Drive)", else the root. */
    juce::String getDisplayName() const override { return label; }

    static juce::String labelFor (const machine::Volume& volume);

private:
    const juce::String label;
};

class LocalTracksRootNode::DirectoryNode : public FileTracksNode
{
public:
    DirectoryNode (stuff::Repository* repository, const juce::File& folder);
    juce::String getName() const override { return getFile().getFileName(); }
};

/** The track files directly in one folder, in listing order. Made by a scan
    behind the modal "Scanning Files" window; a cancelled scan keeps what it
    found. A folder that cannot be listed has no rows. */
class LocalDirectoryTracks : public Tracks
{
public:
    LocalDirectoryTracks (stuff::Node* node, const juce::File& folder, bool showWindow = true);

    const juce::File& getFolder() const noexcept { return folder; }
    bool containsFile (const juce::String& path) const override;

    /** Appends a file track of the file; any thread while nothing else uses the rows. */
    void addFileTrack (const juce::File& file);

    /** The files of a scan: the folder's direct files that are tracks, in listing order. */
    static juce::Array<juce::File> listTrackFiles (const juce::File& folder);

private:
    class ProgressWindow;
    const juce::File folder;
};

/** The "file-tracks" repository: its default path is the user's music folder. */
class LocalTracksRepository : public stuff::Repository
{
public:
    LocalTracksRepository* clone() const override { return new LocalTracksRepository (*this); }
    stuff::Path getDefaultPath() const override;

    /** The path of a folder below the explorer's root: the volume holding it, then its folders. */
    static stuff::Path pathOf (const juce::File& file, const machine::Volumes& volumes);

protected:
    bool doOpen (const juce::String& authority) override;
    void doClose() override { setRootNode (nullptr); }
};

/** The file of a drive or folder node; the non-existent file for any other Uri. */
juce::File getFileOfNode (const stuff::Uri& node);

/** Registers the "file-tracks" scheme unless a scheme of that name is registered. */
void registerExplorerScheme();

/** Registers "rekordbox-tracks", "traktor-tracks" and "vdj-tracks" where they are not registered. */
void registerXmlCollectionSchemes();

/** Registers the value types, the track property names and the schemes of
    the track module; returns the track quality registry. */
class TrackQualityRegistry;
TrackQualityRegistry* initialise();
/** Deletes the track quality registry. */
void shutdown();
} // namespace tracks
