#include <itracks/itracks_Repository.h>

#include <itracks/itracks_Nodes.h>
#include <itracks/itracks_SettingsProvider.h>

#include <stuff/stuff_NodeCommands.h>

#include <map>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace itracks
{
namespace
{
bool isReadableFile (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

// The size and modification time (ms) of the file, -1 when there is none:
// one file-status call, as the look for a change asks every second.
std::pair<int64_t, int64_t> stampOf (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return { -1, 0 };
#if JUCE_WINDOWS
    const juce::File file (path);
    if (! file.existsAsFile())
        return { -1, 0 };
    return { file.getSize(), file.getLastModificationTime().toMilliseconds() };
#else
    struct stat status {};
    if (::stat (path.toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))
        return { -1, 0 };
    return { (int64_t) status.st_size, (int64_t) status.st_mtim.tv_sec * 1000 + (int64_t) status.st_mtim.tv_nsec / 1000000 };
#endif
}
} // namespace

//==============================================================================
ITunesLoadingProgressWindow::ITunesLoadingProgressWindow (const juce::String& pathToUse, ITunesLibrary& libraryToFill,
                                                          ITunesLibraryReaderListener* extra, bool synchronousToUse)
    : skarn::SkarnThreadWithProgressWindow (TRANS ("Loading iTunes Library."), true, -1),
      path (pathToUse), library (libraryToFill), extraListener (extra), synchronous (synchronousToUse)
{
}

juce::String ITunesLoadingProgressWindow::shortenName (const juce::String& name)
{
    return name.length() > 50 ? name.substring (0, 47) + "..." : name;
}

void ITunesLoadingProgressWindow::run()
{
    setStatusMessage (TRANS ("Preparing") + "...");
    if (synchronous)
        triggerWindowUpdate();
    if (! isReadableFile (path))
        return;
    ITunesLibraryRapidXmlReader reader (library);
    reader.addListener (this);
    if (extraListener != nullptr)
        reader.addListener (extraListener);
    if (! reader.open (juce::File (path)) || threadShouldExit())
        return;
    reader.read();
    if (! threadShouldExit())
        readError = reader.getError();
    setProgress (1.0);
    if (synchronous)
        stopTimerAndHide();
}

void ITunesLoadingProgressWindow::trackRead (ITunesLibraryReader& reader, int index, int total, ITunesTrackModel& track)
{
    if (threadShouldExit())
        reader.cancel();
    setProgress (total > 0 ? (double) index / (double) total : 0.0);
    setStatusMessage (shortenName (track.name.getPresentationText()));
    if (synchronous)
        triggerWindowUpdate();
}

void ITunesLoadingProgressWindow::playlistRead (ITunesLibraryReader&, int index, int total, ITunesPlaylistModel* playlist)
{
    if (threadShouldExit())
        return;
    setProgress (total > 0 ? (double) index / (double) total : 0.0);
    if (playlist != nullptr)
        setStatusMessage (shortenName (playlist->name));
    if (synchronous)
        triggerWindowUpdate();
}

//==============================================================================
namespace
{
int notReadWholeDelay = 6000;
}

void setNotReadWholeDelay (int milliseconds) { notReadWholeDelay = juce::jmax (0, milliseconds); }

void tellLibraryNotReadWhole (const juce::String& path, std::pair<int64_t, int64_t> fileState, const juce::String& why)
{
    // Once for each state of each file, however often it is read (a tree
    // and its tracks, a reload, a repository opened again).
    static std::map<juce::String, std::pair<int64_t, int64_t>> told, due;
    if (why.isEmpty() || fileState.first < 0)
        return;
    if (const auto found = told.find (path); found != told.end() && found->second == fileState)
        return;
    if (const auto found = due.find (path); found != due.end() && found->second == fileState)
        return;
    due[path] = fileState;
    juce::Timer::callAfterDelay (notReadWholeDelay, [path, fileState, why]
    {
        if (const auto found = due.find (path); found == due.end() || found->second != fileState)
            return;
        due.erase (path);
        // Written on since: the reading of what it became tells its own.
        if (stampOf (path) != fileState)
            return;
        told[path] = fileState;
        juce::Logger::writeToLog ("iTunes library " + path + ": could not be read whole: " + why);
        stuff::warnUser (TRANS ("iTunes Library"), TRANS ("The iTunes library could not be read whole:") + " " + why + "\n"
                                                        + TRANS ("The tracks and playlists that were read whole are shown."));
    });
}

//==============================================================================
ITunesLibraryProxy::ITunesLibraryProxy (const juce::String& libraryPath) : path (libraryPath) {}

void ITunesLibraryProxy::tellWhenNotWhole (const juce::String& why) const { tellLibraryNotReadWhole (path, seen, why); }

ITunesLibraryProxy::~ITunesLibraryProxy()
{
    cancelPendingUpdate();
    pendingUpdater.reset();
    collectionTracks = nullptr;
    library.clear();
}

void ITunesLibraryProxy::setCollectionNode (stuff::Node* musicNode)
{
    collectionTracks = musicNode != nullptr ? new ITunesCollectionTracks (musicNode) : nullptr;
}

void ITunesLibraryProxy::loadPlaylists()
{
    // A new playlist tree needs a new track pass: the items of the old
    // one point into the library that is cleared here.
    cancelPendingUpdate();
    pendingUpdater.reset();
    loading = false;
    library.clear();
    fileRead = false;
    seen = stampOf (path);
    if (seen.first < 0)
        return;
    ++readings;
    ITunesLibraryRapidXmlReader reader (library);
    if (reader.open (juce::File (path)))
    {
        reader.readPlaylists();
        // A document broken off (still being written, or left so) is not
        // read whole: what was shows, and the file is looked at again
        // when it changes.
        fileRead = reader.getError().isEmpty();
        tellWhenNotWhole (reader.getError());
    }
}

bool ITunesLibraryProxy::changedFileReadsWhole()
{
    if (! fileRead || reading)
        return false;
    const auto now = stampOf (path);
    if (now == seen)
        return false;
    // Looked at once for each change: a file still being written (or gone)
    // leaves what was read, and is looked at again when it changes again.
    seen = now;
    if (now.first < 0)
        return false;
    ++readings;
    // Whole as the playlist pass counts it: opened, and its playlists read
    // to the end of the document.
    ITunesLibrary scratch;
    ITunesLibraryRapidXmlReader reader (scratch);
    if (! reader.open (juce::File (path)))
        return false;
    reader.readPlaylists();
    return reader.getError().isEmpty();
}

bool ITunesLibraryProxy::fileAppearedSinceRead() const
{
    if (fileRead)
        return false;
    const auto now = stampOf (path);
    return now.first >= 0 && now != seen;
}

bool ITunesLibraryProxy::readFileThatAppeared()
{
    if (reading || ! fileAppearedSinceRead())
        return false;
    return readFileAgain();
}

bool ITunesLibraryProxy::readFileAgain()
{
    // Asked for now, or before a reading that found the file half-written.
    const bool tracksAsked = loading || tracksAwaitingFile;
    // What a track pass read without the playlist tree goes: it is read again with it.
    if (collectionTracks != nullptr && collectionTracks->getSize().get() > 0)
    {
        collectionTracks->clearIndex();
        collectionTracks->notifyChanged();
    }
    loadPlaylists();
    tracksAwaitingFile = tracksAsked && ! fileRead;
    // The tracks that read whole of a file broken off show too.
    if (tracksAsked && seen.first >= 0)
        load (nullptr, true);
    return fileRead;
}

void ITunesLibraryProxy::load (Updater* updater, bool asynchronously)
{
    std::unique_ptr<Updater> taken (updater);
    // The file may have come since the tree was read: the playlists are
    // read with the tracks.
    if (! loading)
        readFileThatAppeared();
    if (loading)
        return;
    loading = true;
    pendingUpdater = std::move (taken);
    synchronous = ! asynchronously;
    if (asynchronously)
        triggerAsyncUpdate();
    else
        handleAsyncUpdate();
}

void ITunesLibraryProxy::trackRead (ITunesLibraryReader&, int, int, ITunesTrackModel& track)
{
    const std::lock_guard<std::mutex> lock (readLock);
    readTracks.emplace_back (&track);
}

void ITunesLibraryProxy::handleAsyncUpdate()
{
    core::Ref<ITunesLibraryProxy> keep (this);
    juce::String readError;
    {
        const juce::ScopedValueSetter<bool> busy (reading, true);
        ITunesLoadingProgressWindow window (path, library, this, synchronous);
        window.runThread (juce::Thread::Priority::normal);
        window.waitForThreadToExit (-1);
        readError = window.getReadError();
    }
    std::vector<core::Ref<ITunesTrackModel>> read;
    {
        const std::lock_guard<std::mutex> lock (readLock);
        read.swap (readTracks);
    }
    // The rows change here, on the message thread, once the reading is over.
    if (collectionTracks != nullptr)
    {
        // A document that proved broken took its tracks back from the library.
        for (auto& track : read)
            if (library.holds (track.get()))
                collectionTracks->addTrack (track.get());
        collectionTracks->notifyChanged();
    }
    if (auto updater = std::move (pendingUpdater))
        updater->update();
    tellWhenNotWhole (readError);
}

//==============================================================================
void PlaylistTracksUpdater::update()
{
    if (rows == nullptr)
        return;
    rows->fill();
    rows->notifyChanged();
}

//==============================================================================
ITunesRepository::ITunesRepository (const juce::String& nameToUse) : name (nameToUse) {}

ITunesRepository::~ITunesRepository() = default;

stuff::Path ITunesRepository::getDefaultPath() const
{
    return stuff::Path (juce::String ("/Music"));
}

bool ITunesRepository::doOpen (const juce::String& authority)
{
    // The library the browser addresses without an authority is the one the
    // setting names, so that choosing a file in the header takes effect.
    proxy = new ITunesLibraryProxy (authority.isNotEmpty() ? authority : itracks_settings::getCurrentLibraryFile());
    setRootNode (new ITunesRootNode (this, name));
    getRootNode()->ensureChildrenLoaded();
    return true;
}

void ITunesRepository::doClose()
{
    setRootNode (nullptr);
    proxy = nullptr;
}

ITunesLibraryProxy* getProxyOf (const stuff::Node& node)
{
    auto* repository = dynamic_cast<ITunesRepository*> (node.getRepository());
    return repository != nullptr ? repository->getLibrary() : nullptr;
}
} // namespace itracks
