#include <tracks/tracks_FileExplorer.h>

#include <tracks/tracks_TrackCommands.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackQuality.h>
#include <tracks/tracks_TrackValueTypes.h>
#include <tracks/tracks_XmlCollections.h>

#include <skarn/skarn_SkarnThreadWithProgressWindow.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RepositoryScheme.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>

#include <lube/types/lube_Types.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace tracks
{
namespace
{
/** A small outline picture of the icon kind: a drive box or a folder. Each
    node holds its own (no picture outlives the program's objects). */
core::Ref<pipes::RefCountedDrawable> makeIcon (bool drive)
{
    juce::Path p;
    if (drive)
    {
        p.addRoundedRectangle (1.0f, 5.0f, 14.0f, 7.0f, 1.5f);
        p.addEllipse (11.0f, 7.5f, 2.0f, 2.0f);
    }
    else
    {
        p.startNewSubPath (1.0f, 3.0f);
        p.lineTo (6.0f, 3.0f);
        p.lineTo (7.5f, 5.0f);
        p.lineTo (15.0f, 5.0f);
        p.lineTo (15.0f, 13.0f);
        p.lineTo (1.0f, 13.0f);
        p.closeSubPath();
    }
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (p);
    drawable->setFill (juce::Colour (0xffb0b0b0));
    return core::Ref<pipes::RefCountedDrawable> (new pipes::RefCountedDrawable (std::move (drawable)));
}

juce::Array<juce::File> subfoldersOf (const juce::File& folder)
{
    auto folders = folder.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, false, "*",
                                          juce::File::FollowSymlinks::noCycles);
    std::sort (folders.begin(), folders.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compare (b.getFileName()) < 0; });
    return folders;
}
} // namespace

//==============================================================================
FileTracksNode::FileTracksNode (stuff::Repository* repositoryToUse, const juce::File& fileToUse)
    : TracksNode (repositoryToUse), file (fileToUse)
{
    setFolder (true);
    setRenamable (false);
}

void FileTracksNode::loadChildren()
{
    for (const auto& folder : subfoldersOf (file))
        addChild (new LocalTracksRootNode::DirectoryNode (getRepository(), folder), false);
}

core::Ref<stuff::Rows> FileTracksNode::createRows()
{
    return core::Ref<stuff::Rows> (new LocalDirectoryTracks (this, file, juce::MessageManager::getInstanceWithoutCreating() != nullptr
                                                                           && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr));
}

LocalTracksRootNode::DirectoryNode::DirectoryNode (stuff::Repository* repositoryToUse, const juce::File& folder)
    : FileTracksNode (repositoryToUse, folder)
{
    setIcon (0, makeIcon (false).get());
}

LocalTracksRootNode::DriveNode::DriveNode (stuff::Repository* repositoryToUse, const machine::Volume& volume)
    : FileTracksNode (repositoryToUse, volume.getRoot()), label (labelFor (volume))
{
    setIcon (0, makeIcon (true).get());
}

juce::String LocalTracksRootNode::DriveNode::labelFor (const machine::Volume& volume)
{
    const auto root = volume.getRootText();
    switch (volume.getKind())
    {
        case machine::DriveKind::fixed:
            return root + " (" + (volume.getLabel().isNotEmpty() ? volume.getLabel() : TRANS ("Hard Drive")) + ")";
        case machine::DriveKind::cdRom:
            return root + " (" + TRANS ("Optical Drive") + ")";
        case machine::DriveKind::removable:
        case machine::DriveKind::remote:
            if (volume.getLabel().isNotEmpty())
                return root + " (" + volume.getLabel() + ")";
            return root;
        case machine::DriveKind::unknown:
        case machine::DriveKind::invalidPath:
        case machine::DriveKind::ramDisk:
            break;
    }
    return root;
}

//==============================================================================
LocalTracksRootNode::LocalTracksRootNode (stuff::Repository* repositoryToUse, machine::LocalStorage* storage)
    : TracksNode (repositoryToUse), explicitStorage (storage)
{
    setFolder (true);
    setRenamable (false);
    setIcon (0, makeIcon (true).get());
}

LocalTracksRootNode::~LocalTracksRootNode() { stopListening(); }

machine::LocalStorage* LocalTracksRootNode::getStorage() const
{
    return explicitStorage != nullptr ? explicitStorage : machine::LocalStorage::getInstance();
}

void LocalTracksRootNode::loadChildren()
{
    populating = true;
    stopListening();
    if (auto* storage = getStorage())
    {
        listenedTo = storage;
        storage->addListener (this);
        storage->rescan();
    }
    populating = false;
}

void LocalTracksRootNode::stopListening()
{
    if (listenedTo != nullptr)
        listenedTo->removeListener (this);
    listenedTo = nullptr;
}

void LocalTracksRootNode::volumesAdded (machine::LocalStorage&, const machine::Volumes& volumes)
{
    if (! areChildrenLoaded() && ! populating)
        return;
    for (const auto& volume : volumes)
        if (! hasChildNamed (volume.getRootText()))
            addChild (new DriveNode (getRepository(), volume), ! populating);
}

void LocalTracksRootNode::volumesRemoved (machine::LocalStorage&, const machine::Volumes& volumes)
{
    if (! areChildrenLoaded())
        return;
    for (const auto& volume : volumes)
        for (int i = getNumChildren(); --i >= 0;)
            if (auto child = getChild (i); child != nullptr && child->getName() == volume.getRootText())
                removeChild (child.get(), true);
}

core::Ref<stuff::Node> LocalTracksRootNode::findDriveFor (const juce::File& file)
{
    ensureChildrenLoaded();
    core::Ref<stuff::Node> best;
    int bestLength = -1;
    for (int i = 0; i < getNumChildren(); ++i)
        if (auto* drive = dynamic_cast<DriveNode*> (getChild (i).get()))
        {
            const auto& root = drive->getFile();
            const int length = root.getFullPathName().length();
            if ((file == root || file.isAChildOf (root)) && length > bestLength)
            {
                best = drive;
                bestLength = length;
            }
        }
    return best;
}

//==============================================================================
class LocalDirectoryTracks::ProgressWindow : public skarn::SkarnThreadWithProgressWindow
{
public:
    ProgressWindow (LocalDirectoryTracks& rowsToFill)
        : skarn::SkarnThreadWithProgressWindow (TRANS ("Scanning Files"), true, 10000), rows (rowsToFill)
    {
    }

    void run() override
    {
        setStatusMessage (TRANS ("Scanning Files") + "...");
        if (threadShouldExit())
            return;
        const auto files = listTrackFiles (rows.getFolder());
        for (int i = 0; i < files.size() && ! threadShouldExit(); ++i)
        {
            setStatusMessage (files[i].getFileName());
            setProgress ((double) i / (double) files.size());
            rows.addFileTrack (files[i]);
        }
    }

private:
    LocalDirectoryTracks& rows;
};

LocalDirectoryTracks::LocalDirectoryTracks (stuff::Node* nodeToUse, const juce::File& folderToUse, bool showWindow)
    : Tracks (nodeToUse), folder (folderToUse)
{
    if (showWindow)
    {
        ProgressWindow scan (*this);
        scan.runThread (juce::Thread::Priority::low);
        // A cancel allowed the worker its time to stop; the rows are handed
        // out only once it has.
        scan.waitForThreadToExit (-1);
        return;
    }
    for (const auto& file : listTrackFiles (folder))
        addFileTrack (file);
}

juce::Array<juce::File> LocalDirectoryTracks::listTrackFiles (const juce::File& folder)
{
    juce::Array<juce::File> tracks;
    if (! folder.isDirectory())
        return tracks;
    const auto& filter = getTrackFileFilter();
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::noCycles))
        if (filter.isFileSuitable (file))
            tracks.add (file);
    return tracks;
}

void LocalDirectoryTracks::addFileTrack (const juce::File& file)
{
    core::Ref<FileTrack> track (new FileTrack (this, file));
    indexRow (track.get());
}

bool LocalDirectoryTracks::containsFile (const juce::String& path) const
{
    for (int64_t i = 0, n = getSize().get(); i < n; ++i)
        if (auto* track = dynamic_cast<Track*> (getRow (lube::Index (i)).get()); track != nullptr && track->getFilePath() == path)
            return true;
    return false;
}

//==============================================================================
stuff::Path LocalTracksRepository::pathOf (const juce::File& file, const machine::Volumes& volumes)
{
    const machine::Volume* holder = nullptr;
    for (const auto& v : volumes)
        if ((file == v.getRoot() || file.isAChildOf (v.getRoot()))
            && (holder == nullptr || v.getRootText().length() > holder->getRootText().length()))
            holder = &v;
    stuff::Path path (stuff::Path::absolute);
    if (holder == nullptr)
        return path;
    path.addComponent (holder->getRootText());
    juce::StringArray folders;
    for (auto f = file; f != holder->getRoot() && f.getParentDirectory() != f; f = f.getParentDirectory())
        folders.insert (0, f.getFileName());
    for (const auto& name : folders)
        path.addComponent (name);
    return path;
}

stuff::Path LocalTracksRepository::getDefaultPath() const
{
    static const stuff::Path music = []
    {
        machine::Volumes volumes;
        if (auto* storage = machine::LocalStorage::getInstance())
            volumes = storage->getVolumes();
        if (volumes.empty())
            for (const auto& d : machine::listMachineVolumes())
                volumes.emplace_back (d);
        return pathOf (juce::File::getSpecialLocation (juce::File::userMusicDirectory), volumes);
    }();
    return music;
}

bool LocalTracksRepository::doOpen (const juce::String&)
{
    setRootNode (new LocalTracksRootNode (this));
    return true;
}

juce::File getFileOfNode (const stuff::Uri& uri)
{
    if (auto* node = dynamic_cast<FileTracksNode*> (stuff::RepositoryRegistry::getNode (uri).get()))
        return node->getFile();
    return {};
}

//==============================================================================
namespace
{
/** A scheme of the track module. */
class TracksScheme final : public stuff::RepositoryScheme
{
public:
    using Factory = core::Ref<stuff::Repository> (*)();

    TracksScheme (const char* nameToUse, juce::String displayToUse, bool first, bool second, Factory factoryToUse)
        : name (nameToUse), display (std::move (displayToUse)), showsTree (first), showsRoot (second), factory (factoryToUse)
    {
    }

    bool showsNodeTree() const override { return showsTree; }
    bool showsRootInTree() const override { return showsRoot; }
    juce::String getDisplayName() const override { return display; }
    juce::String getName() const override { return name; }
    core::Ref<stuff::Repository> createRepository() override { return factory(); }

private:
    const juce::String name, display;
    const bool showsTree, showsRoot;
    const Factory factory;
};

TracksScheme* makeExplorerScheme()
{
    return new TracksScheme (fileTracksScheme, TRANS ("Explorer"), true, false,
                             [] { return core::Ref<stuff::Repository> (new LocalTracksRepository()); });
}

void registerTracksScheme (stuff::RepositorySchemeRegistry& registry, TracksScheme* scheme)
{
    core::Ref<stuff::RepositoryScheme> held (scheme);
    registry.registerScheme (scheme->getName(), held.get());
}
} // namespace

void registerExplorerScheme()
{
    if (auto* registry = stuff::RepositorySchemeRegistry::getInstance(); registry != nullptr && registry->find (fileTracksScheme) == nullptr)
        registerTracksScheme (*registry, makeExplorerScheme());
}

void registerXmlCollectionSchemes()
{
    auto* registry = stuff::RepositorySchemeRegistry::getInstance();
    if (registry == nullptr)
        return;
    if (registry->find ("traktor-tracks") == nullptr)
        registerTracksScheme (*registry, new TracksScheme ("traktor-tracks", "Traktor", true, true,
                                                           [] { return core::Ref<stuff::Repository> (new TraktorRepository()); }));
    if (registry->find ("rekordbox-tracks") == nullptr)
        registerTracksScheme (*registry, new TracksScheme ("rekordbox-tracks", "Rkb", true, true,
                                                           [] { return core::Ref<stuff::Repository> (new RkbRepository()); }));
    if (registry->find ("vdj-tracks") == nullptr)
        registerTracksScheme (*registry, new TracksScheme ("vdj-tracks", "Vdj", true, true,
                                                           [] { return core::Ref<stuff::Repository> (new VdjRepository()); }));
}

TrackQualityRegistry* initialise()
{
    if (lube::Types::getInstance()->getType (lube::Id (3001)) == nullptr)
        registerTrackValueTypes();
    registerTrackPropertyNames();
    if (auto* registry = stuff::RepositorySchemeRegistry::getInstance())
    {
        registerTracksScheme (*registry, makeExplorerScheme());
        registerTracksScheme (*registry, new TracksScheme (importsTracksScheme, "Imports", true, true,
                                                           [] { return core::Ref<stuff::Repository> (new ImportRepository()); }));
    }
    registerXmlCollectionSchemes();
    return TrackQualityRegistry::getInstance();
}

void shutdown()
{
    // TagLib's own frame factory is the library's static object: it stays.
    TrackQualityRegistry::deleteInstance();
}
} // namespace tracks
