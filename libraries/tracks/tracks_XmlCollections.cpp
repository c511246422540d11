#include <tracks/tracks_XmlCollections.h>

#include <core/core_MessageThread.h>
#include <tracks/tracks_TrackProperties.h>

#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_Int64Type.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tracks
{
namespace p = property;

const BeatGridBase& XmlTrack::getBeatGrid() const
{
    static const EmptyBeatGrid none;
    return none;
}

const CueLoops& XmlTrack::getCueLoops() const
{
    static const CueLoops none;
    return none;
}

//==============================================================================
XmlModelTrack::XmlModelTrack (stuff::Rows* rowsToUse, XmlTrackModel* modelToUse) : XmlTrack (rowsToUse), model (modelToUse) {}

const lube::Value& XmlModelTrack::getValue (lube::Id column) const
{
    switch (column.get())
    {
        case p::status: return getStatusValue();
        case p::artwork: return artwork.isDefined() ? artwork : getColumnPrototype (column);
        default: break;
    }
    if (model->hasValue (column.get()))
        return model->getValue (column.get());
    return getColumnPrototype (column);
}

void XmlModelTrack::setArtwork (const lube::Value& newArtwork, int)
{
    artwork = newArtwork;
    notifyChanged (lube::Id (p::artwork), artwork);
}

XmlCollectionTrack::XmlCollectionTrack (stuff::Rows* rowsToUse, XmlTrackModel* modelToUse)
    : XmlModelTrack (rowsToUse, modelToUse), grid (makeBeatGrid (*modelToUse)), cues (makeCueLoops (*modelToUse))
{
}

std::unique_ptr<BeatGridBase> XmlCollectionTrack::makeBeatGrid (const XmlTrackModel& m)
{
    if (m.gridMarkers.empty() || m.tempo <= 0.0)
        return std::make_unique<EmptyBeatGrid>();
    const auto first = m.gridMarkers.front();
    auto straight = std::make_unique<StraightBeatGrid> (m.tempo, first, m.durationMs, m.gridStart);
    straight->setMasterDownBeatAt (first);
    if (m.gridMarkers.size() == 1)
        return straight;
    auto composed = std::make_unique<ComposedBeatGrid> (*straight);
    for (size_t i = 1; i < m.gridMarkers.size(); ++i)
        composed->addSubGrid (m.gridMarkers[i], m.tempo);
    return composed;
}

CueLoops XmlCollectionTrack::makeCueLoops (const XmlTrackModel& m)
{
    CueLoops set;
    for (size_t n = 0; n < m.cueMarks.size() && n < 16; ++n)
    {
        const auto& mark = m.cueMarks[n];
        const int slot = 9 + (int) n;
        if (mark.kind == XmlCueMark::Kind::cue)
            set.setCuePoint (slot, mark.start);
        else if (mark.kind == XmlCueMark::Kind::loop)
            set.setCueLoop (slot, mark.start, mark.end);
    }
    return set;
}

const lube::Value& XmlCollectionTrack::getValue (lube::Id column) const
{
    return column.get() == p::trackNo ? getColumnPrototype (column) : XmlModelTrack::getValue (column);
}

//==============================================================================
XmlPlaylistTrack::XmlPlaylistTrack (stuff::Rows* rowsToUse, XmlTrackModel* modelToUse, int64_t rowIdToUse, int64_t positionInList)
    : XmlModelTrack (rowsToUse, modelToUse), rowId (rowIdToUse), position (lube::Value::of<lube::Int32Type> ((int32_t) positionInList))
{
}

const lube::Value& XmlPlaylistTrack::getValue (lube::Id column) const
{
    switch (column.get())
    {
        case p::trackNo: return position;
        case p::fileName:
        case p::gainDb: return getColumnPrototype (column);
        default: return XmlModelTrack::getValue (column);
    }
}

//==============================================================================
void XmlCollectionTracks::addTrack (XmlTrackModel* model)
{
    core::Ref<XmlCollectionTrack> track (new XmlCollectionTrack (this, model));
    indexRow (track.get());
}

XmlPlaylistTracks::XmlPlaylistTracks (stuff::Node* nodeToUse, XmlPlaylistModel* modelToUse) : Tracks (nodeToUse), model (modelToUse)
{
    for (size_t i = 0; i < model->tracks.size(); ++i)
    {
        core::Ref<XmlPlaylistTrack> track (
            new XmlPlaylistTrack (this, model->tracks[i].get(), model->getId() + (int64_t) i + 1, (int64_t) i + 1));
        indexRow (track.get());
    }
}

void XmlPlaylistTracks::fillColumns (lube::Columns& columnsToFill) const
{
    Tracks::fillColumns (columnsToFill);
    columnsToFill.add (lube::Id (p::trackNo), lube::Value::of<lube::Int32Type> (0));
}

lube::Id XmlPlaylistTracks::getOrderColumn() const { return lube::Id (p::trackNo); }

//==============================================================================
namespace
{
template <class Reader>
std::unique_ptr<XmlLibraryReader> makeReaderOf (XmlLibrary& library)
{
    return std::make_unique<Reader> (library);
}
} // namespace

const XmlCollectionKind XmlCollectionKind::rekordbox { "rekordbox-tracks", "import-rekordbox", "import-Rekordbox",
                                                       "Loading rekordbox Library...", &makeReaderOf<RkbLibraryReader>, false };
const XmlCollectionKind XmlCollectionKind::traktor { "traktor-tracks", "import-traktor", "import-Traktor",
                                                     "Loading Traktor Library...", &makeReaderOf<TraktorLibraryReader>, false };
const XmlCollectionKind XmlCollectionKind::virtualDj { "vdj-tracks", "import-vdj", "import-VirtualDJ",
                                                       "Loading VirtualDJ Library...", &makeReaderOf<VdjLibraryReader>, true };

const XmlCollectionKind* XmlCollectionKind::forScheme (const juce::String& scheme)
{
    for (const auto* kind : { &rekordbox, &traktor, &virtualDj })
        if (scheme == kind->scheme)
            return kind;
    return nullptr;
}

//==============================================================================
namespace
{
// Adds each model read to the rows, and tells the window.
class RowsFiller final : public XmlLibraryReaderListener
{
public:
    RowsFiller (XmlCollectionTracks& r, XmlLibraryReaderListener* also) : rows (r), next (also) {}

    void trackRead (int index, int total, XmlTrackModel& model) override
    {
        rows.addTrack (&model);
        if (next != nullptr)
            next->trackRead (index, total, model);
    }

    void playlistRead (int64_t id, int total, XmlPlaylistModel& model) override
    {
        if (next != nullptr)
            next->playlistRead (id, total, model);
    }

    bool readingProgress (double fraction) override { return next == nullptr || next->readingProgress (fraction); }

private:
    XmlCollectionTracks& rows;
    XmlLibraryReaderListener* next;
};
} // namespace

XmlLoadingProgressWindow::XmlLoadingProgressWindow (const XmlCollectionKind& kindToUse, XmlLibrary& libraryToFill, const juce::File& f,
                                                    XmlCollectionTracks& rowsToFill)
    : juce::ThreadWithProgressWindow (TRANS (kindToUse.loadingTitle), true, true, -1, TRANS ("Cancel")), kind (kindToUse),
      library (libraryToFill), file (f), rows (rowsToFill)
{
}

juce::String XmlLoadingProgressWindow::load (const XmlCollectionKind& kind, XmlLibrary& library, const juce::File& file,
                                             XmlCollectionTracks& rows, XmlLibraryReaderListener* also)
{
    auto reader = kind.makeReader (library);
    if (! reader->open (file))
        return reader->getError();
    // The rows are filled only from a whole file: the reader announces once it has read it all.
    RowsFiller filler (rows, also);
    reader->addListener (&filler);
    const bool read = reader->read();
    reader->removeListener (&filler);
    reader->close();
    return read ? juce::String() : reader->getError();
}

void XmlLoadingProgressWindow::run()
{
    setStatusMessage (TRANS ("Preparing..."));
    if (threadShouldExit())
        return;
    error = load (kind, library, file, rows, this);
    if (threadShouldExit())
        error = TRANS ("The loading was cancelled");
    setProgress (1.0);
}

void XmlLoadingProgressWindow::trackRead (int index, int total, XmlTrackModel& model)
{
    if (total > 0)
        setProgress ((double) index / (double) total);
    setStatusMessage (shorten (model.getName()));
}

void XmlLoadingProgressWindow::playlistRead (int64_t id, int total, XmlPlaylistModel& model)
{
    if (total > 0)
        setProgress ((double) id / (double) total);
    setStatusMessage (shorten (model.getName()));
}

bool XmlLoadingProgressWindow::readingProgress (double fraction)
{
    setProgress (fraction);
    return ! threadShouldExit();
}

juce::String XmlLoadingProgressWindow::shorten (const juce::String& text)
{
    return text.length() > 50 ? text.substring (0, 47) + "..." : text;
}

//==============================================================================
XmlCollectionRootNode::XmlCollectionRootNode (XmlCollectionRepository* repositoryToUse, const juce::File& fileToRead)
    : stuff::Node (repositoryToUse), owner (repositoryToUse), file (fileToRead)
{
    setFolder (true);
    setRenamable (false);
}

juce::String XmlCollectionRootNode::getName() const { return owner->getName(); }

void XmlCollectionRootNode::loadChildren()
{
    auto* content = addChild (new XmlCollectionContentNode (this), false);
    content->getRows();
    addChild (new XmlPlaylistsRootNode (owner), false);
}

void XmlCollectionRootNode::loadLibrary (XmlCollectionTracks& rowsToFill)
{
    loadError = {};
    auto* library = owner->getLibrary();
    if (library == nullptr || ! file.existsAsFile())
        return;
    const bool windows = juce::MessageManager::getInstanceWithoutCreating() != nullptr
                         && core::isMessageThread()
                         && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    if (! windows)
    {
        loadError = XmlLoadingProgressWindow::load (owner->getKind(), *library, file, rowsToFill);
        return;
    }
    XmlLoadingProgressWindow window (owner->getKind(), *library, file, rowsToFill);
    window.runThread (juce::Thread::Priority::low);
    window.waitForThreadToExit (-1);
    loadError = window.getError();
    if (loadError.isNotEmpty())
    {
        // Whatever a cancelled or broken reading made is not shown.
        library->clear();
        rowsToFill.clearIndex();
    }
}

void XmlCollectionRootNode::refreshHook()
{
    if (auto* library = owner->getLibrary())
        library->clear();
}

XmlCollectionContentNode::XmlCollectionContentNode (XmlCollectionRootNode* rootToUse)
    : TracksNode (rootToUse->getRepository()), root (rootToUse)
{
    setFolder (false);
    setRenamable (false);
}

core::Ref<stuff::Rows> XmlCollectionContentNode::createRows()
{
    core::Ref<XmlCollectionTracks> made (new XmlCollectionTracks (this));
    root->loadLibrary (*made);
    return made;
}

XmlPlaylistNode::XmlPlaylistNode (stuff::Repository* repositoryToUse, XmlPlaylistModel* modelToUse, bool firstOnly)
    : TracksNode (repositoryToUse), model (modelToUse), firstFolderOfANameOnly (firstOnly)
{
    setFolder (model->isFolder());
    setRenamable (false);
}

void XmlPlaylistNode::loadChildren()
{
    for (const auto& child : model->children)
    {
        if (child->isFolder() && firstFolderOfANameOnly && hasChildNamed (child->getName()))
            continue;
        addChild (new XmlPlaylistNode (getRepository(), child.get(), firstFolderOfANameOnly), false);
    }
}

core::Ref<stuff::Rows> XmlPlaylistNode::createRows()
{
    if (model->isFolder())
        return stuff::Node::createRows();
    return core::Ref<stuff::Rows> (new XmlPlaylistTracks (this, model.get()));
}

XmlPlaylistsRootNode::XmlPlaylistsRootNode (XmlCollectionRepository* repositoryToUse) : stuff::Node (repositoryToUse), owner (repositoryToUse)
{
    setFolder (true);
    setRenamable (false);
}

juce::String XmlPlaylistsRootNode::getName() const { return owner->getKind().playlistsName; }

void XmlPlaylistsRootNode::loadChildren()
{
    if (auto* library = owner->getLibrary())
        for (const auto& model : library->getTopLevelPlaylists())
            addChild (new XmlPlaylistNode (owner, model.get(), owner->getKind().firstFolderOfANameOnly), false);
}

//==============================================================================
XmlCollectionRepository::XmlCollectionRepository (const XmlCollectionKind& kindToUse) : kind (kindToUse) {}

XmlCollectionRepository::XmlCollectionRepository (const XmlCollectionRepository& other) : stuff::Repository (other), kind (other.kind) {}

bool XmlCollectionRepository::doOpen (const juce::String& authority)
{
    library = std::make_unique<XmlLibrary>();
    auto* root = new XmlCollectionRootNode (this, juce::File (authority));
    setRootNode (root);
    root->ensureChildrenLoaded();
    return true;
}

void XmlCollectionRepository::doClose()
{
    setRootNode (nullptr);
    library.reset();
}
} // namespace tracks
