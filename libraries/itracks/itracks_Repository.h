#pragma once

// The iTunes library as a browser repository ("itunes-tracks"): the
// repository opens one library file, its proxy owns what was read and
// decides when the two reading passes run, and the loading window runs the
// track pass on its thread behind a modal progress window.

#include <itracks/itracks_LibraryReader.h>
#include <itracks/itracks_Tracks.h>

#include <skarn/skarn_SkarnThreadWithProgressWindow.h>
#include <stuff/stuff_Repository.h>

#include <mutex>

namespace itracks
{
inline constexpr const char* itunesTracksScheme = "itunes-tracks";

/** "Loading iTunes Library.": the track pass on its thread. */
class ITunesLoadingProgressWindow : public skarn::SkarnThreadWithProgressWindow, public ITunesLibraryReaderListener
{
public:
    ITunesLoadingProgressWindow (const juce::String& path, ITunesLibrary& library, ITunesLibraryReaderListener* extraListener, bool synchronous);
    /** Waits for the reading to end: it works on the library it was given. */
    ~ITunesLoadingProgressWindow() override { stopWorker (-1); }

    void run() override;

    void trackRead (ITunesLibraryReader&, int index, int total, ITunesTrackModel& track) override;
    void playlistRead (ITunesLibraryReader&, int index, int total, ITunesPlaylistModel* playlist) override;

    /** Names over 50 characters: the first 47 and "...". */
    static juce::String shortenName (const juce::String& name);
    /** Why the document could not be read whole (empty when it could, or
        when there was no file): read after the thread ended. */
    const juce::String& getReadError() const noexcept { return readError; }

private:
    const juce::String path;
    ITunesLibrary& library;
    ITunesLibraryReaderListener* const extraListener;
    const bool synchronous;
    juce::String readError;
};

/** Says once, for each state of a library file (its size and time), that it
    could not be read whole and why, in a box (stuff::warnUser) and in the
    log: "The iTunes library could not be read whole: ...". Said once the
    file has stayed in that state for the delay: a file being written (a
    copy over a slow share) reads whole soon after. Message thread. */
void tellLibraryNotReadWhole (const juce::String& path, std::pair<int64_t, int64_t> fileState, const juce::String& why);
/** The delay before it is said (6000 ms; tests shorten it). */
void setNotReadWholeDelay (int milliseconds);

/** Owns the library of one file. The playlist pass runs when the tree
    loads; the track pass once, on the first request for rows. Shared by a
    repository and its clones: the last one to let go deletes it. Message
    thread, except the reader notifications of the track pass. */
class ITunesLibraryProxy : public core::RefCounted, private juce::AsyncUpdater, public ITunesLibraryReaderListener
{
public:
    /** What runs on the message thread after the track pass. */
    class Updater
    {
    public:
        virtual void update() = 0;
        virtual ~Updater() = default;
    };

    explicit ITunesLibraryProxy (const juce::String& libraryPath);
    ~ITunesLibraryProxy() override;

    const juce::String& getPath() const noexcept { return path; }
    ITunesLibrary& getLibrary() noexcept { return library; }

    /** Makes the rows of "Music" for that node, replacing any earlier ones. */
    void setCollectionNode (stuff::Node* musicNode);
    ITunesCollectionTracks* getCollectionTracks() const noexcept { return collectionTracks.get(); }

    const std::vector<ITunesPlaylistModel*>& getTopLevelPlaylists (bool includeHidden) { return library.getTopLevelPlaylists (includeHidden); }

    /** Clears the library and reads the playlist tree again; the track pass
        is due again after it. */
    void loadPlaylists();

    /** Requests the track pass (taking the updater): only the first request
        after the playlist pass runs it, later ones discard their updater.
        When the last playlist pass found no file and one is there now, the
        playlist pass runs first. */
    void load (Updater* updater, bool asynchronously);

    /** The track pass was requested since the last playlist pass. */
    bool hasLoaded() const noexcept { return loading; }
    /** The last playlist pass read the file. */
    bool hasReadFile() const noexcept { return fileRead; }
    /** The track pass is reading (its window shows). */
    bool isReading() const noexcept { return reading; }
    /** The last playlist pass found no file it could read, and the file
        has appeared or changed since. */
    bool fileAppearedSinceRead() const;
    /** When the file appeared since the last playlist pass found none (or
        a broken one): reads its playlist tree, and the tracks again when
        they were asked for ("Music" emptied first). True when it read one. */
    bool readFileThatAppeared();
    /** The file read by the last playlist pass has changed since it was
        last looked at, and reads whole now. A file broken off (or gone) is
        left alone and looked at again only once it changes again. */
    bool changedFileReadsWhole();
    /** Reads the playlist tree again, and the tracks when they were asked
        for ("Music" emptied first); the caller has let go of the playlist
        nodes of the old tree before. True when it read the file whole. */
    bool readFileAgain();
    /** How often the file was read whole (passes and looks at a change). */
    int getNumReadings() const noexcept { return readings; }

    void trackRead (ITunesLibraryReader&, int index, int total, ITunesTrackModel& track) override;
    void playlistRead (ITunesLibraryReader&, int, int, ITunesPlaylistModel*) override {}

private:
    void handleAsyncUpdate() override;
    /** After a pass over the file the last playlist pass looked at. */
    void tellWhenNotWhole (const juce::String& why) const;

    ITunesLibrary library;
    std::unique_ptr<Updater> pendingUpdater;
    const juce::String path;
    bool loading = false;
    bool synchronous = false;
    bool fileRead = false;
    bool reading = false;
    // The track pass was asked for while the file was missing or broken off.
    bool tracksAwaitingFile = false;
    int readings = 0;
    // The size and time of the file the last playlist pass looked at (-1: none).
    std::pair<int64_t, int64_t> seen { -1, 0 };
    core::Ref<ITunesCollectionTracks> collectionTracks;
    // Tracks heard on the loading thread, joined to the rows on the message thread.
    std::mutex readLock;
    std::vector<core::Ref<ITunesTrackModel>> readTracks;
};

/** Fills one playlist node's rows after the track pass. */
class PlaylistTracksUpdater : public ITunesLibraryProxy::Updater
{
public:
    explicit PlaylistTracksUpdater (ITunesPlaylistTracks* rowsToFill) : rows (rowsToFill) {}
    void update() override;

private:
    core::Ref<ITunesPlaylistTracks> rows;
};

class ITunesRepository : public stuff::Repository
{
public:
    explicit ITunesRepository (const juce::String& name);
    ~ITunesRepository() override;

    ITunesRepository* clone() const override { return new ITunesRepository (*this); }
    /** "/Music". */
    stuff::Path getDefaultPath() const override;

    const juce::String& getName() const noexcept { return name; }
    /** Null while closed. */
    ITunesLibraryProxy* getLibrary() const noexcept { return proxy.get(); }

protected:
    /** An empty authority reads the default library file; opening always succeeds. */
    bool doOpen (const juce::String& authority) override;
    void doClose() override;

private:
    juce::String name;
    core::Ref<ITunesLibraryProxy> proxy;
};

/** The proxy of the repository a node belongs to, or null. */
ITunesLibraryProxy* getProxyOf (const stuff::Node& node);
} // namespace itracks
