#include <tracks/tracks_XmlCollections.h>

#include <core/core_MessageThread.h>
#include <core/core_ReleaseInBackground.h>
#include <stuff/stuff_NodeRelease.h>
#include <tracks/tracks_TrackProperties.h>

#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_Int64Type.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>

#include <stuff/stuff_RatingType.h>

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
template <class Base>
XmlEntryTrack<Base>::XmlEntryTrack (stuff::Rows* rowsToUse, XmlTrackModel* modelToUse) : Base (rowsToUse), XmlEntry (modelToUse)
{
}

template <class Base>
const lube::Value& XmlEntryTrack<Base>::getValue (lube::Id column) const
{
    switch (column.get())
    {
        case p::status: return this->getStatusValue();
        case p::artwork: return artwork.isDefined() ? artwork : this->getColumnPrototype (column);
        default: break;
    }
    if (model->hasValue (column.get()))
        return model->getValue (column.get());
    return this->getColumnPrototype (column);
}

template <class Base>
void XmlEntryTrack<Base>::setArtwork (const lube::Value& newArtwork, int)
{
    artwork = newArtwork;
    this->notifyChanged (lube::Id (p::artwork), artwork);
}

template <class Base>
XmlPlaylistEntryTrack<Base>::XmlPlaylistEntryTrack (stuff::Rows* rowsToUse, XmlTrackModel* modelToUse, int64_t rowIdToUse,
                                                    int64_t positionInList)
    : XmlEntryTrack<Base> (rowsToUse, modelToUse), rowId (rowIdToUse), position (lube::Value::of<lube::Int64Type> (positionInList))
{
}

template <class Base>
const lube::Value& XmlPlaylistEntryTrack<Base>::getValue (lube::Id column) const
{
    switch (column.get())
    {
        case p::trackNo: return position;
        case p::fileName:
        case p::gainDb: return this->getColumnPrototype (column);
        default: return XmlEntryTrack<Base>::getValue (column);
    }
}

template class XmlEntryTrack<Track>;
template class XmlEntryTrack<XmlTrack>;
template class XmlPlaylistEntryTrack<Track>;
template class XmlPlaylistEntryTrack<XmlTrack>;

XmlCollectionTrack::XmlCollectionTrack (stuff::Rows* rowsToUse, XmlTrackModel* modelToUse)
    : XmlEntryTrack<XmlTrack> (rowsToUse, modelToUse), grid (makeBeatGrid (*modelToUse)), cues (makeCueLoops (*modelToUse))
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
    return column.get() == p::trackNo ? getColumnPrototype (column) : XmlEntryTrack<XmlTrack>::getValue (column);
}

//==============================================================================
void XmlCollectionTracks::addTrack (XmlTrackModel* model)
{
    auto track = makeTrack (model);
    indexRow (track.get());
}

core::Ref<XmlCollectionTrack> RkbCollectionTracks::makeTrack (XmlTrackModel* model) { return new RkbCollectionTrack (this, model); }
core::Ref<XmlCollectionTrack> TraktorCollectionTracks::makeTrack (XmlTrackModel* model) { return new TraktorCollectionTrack (this, model); }
core::Ref<XmlCollectionTrack> VdjCollectionTracks::makeTrack (XmlTrackModel* model) { return new VdjCollectionTrack (this, model); }

XmlPlaylistTracks::XmlPlaylistTracks (stuff::Node* nodeToUse, XmlPlaylistModel* modelToUse) : Tracks (nodeToUse), model (modelToUse) {}

template <class Row>
void XmlPlaylistTracks::addRows()
{
    for (size_t i = 0; i < model->tracks.size(); ++i)
    {
        core::Ref<Row> track (new Row (this, model->tracks[i].get(), model->getId() + (int64_t) i + 1, (int64_t) i + 1));
        indexRow (track.get());
    }
}

lube::Id XmlPlaylistTracks::getOrderColumn() const { return lube::Id (p::trackNo); }

RkbPlaylistTracks::RkbPlaylistTracks (stuff::Node* nodeToUse, XmlPlaylistModel* modelToUse) : XmlPlaylistTracks (nodeToUse, modelToUse)
{
    addRows<RkbPlaylistTrack>();
}

TraktorPlaylistTracks::TraktorPlaylistTracks (stuff::Node* nodeToUse, XmlPlaylistModel* modelToUse)
    : XmlPlaylistTracks (nodeToUse, modelToUse)
{
    addRows<TraktorPlaylistTrack>();
}

VdjPlaylistTracks::VdjPlaylistTracks (stuff::Node* nodeToUse, XmlPlaylistModel* modelToUse) : XmlPlaylistTracks (nodeToUse, modelToUse)
{
    addRows<VdjPlaylistTrack>();
}

//==============================================================================
namespace
{
// Each list shows its own columns in its own order; the empty values are the
// track columns', but for the rating, the position in a list and Traktor's
// file name, which sorts without regard to case there.
void addImportedColumns (lube::Columns& columns, XmlColumnOrder order, bool fileNameIgnoresCase = false)
{
    const auto prototypes = Tracks::makeColumnPrototypes();
    for (const auto id : order)
    {
        if (id == p::trackNo)
            columns.add (lube::Id (id), lube::Value::of<lube::Int64Type> ((int64_t) 0));
        else if (id == p::rating)
            columns.add (lube::Id (id), lube::Value::of<stuff::RatingType> (0));
        else if (id == p::fileName && fileNameIgnoresCase)
            columns.add (lube::Id (id), lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String()));
        else
            for (const auto& [property, prototype] : prototypes)
                if (property == id)
                {
                    columns.add (lube::Id (id), prototype);
                    break;
                }
    }
    columns.setColumnFlag (lube::Id (p::artwork), true);
}
} // namespace

void RkbCollectionTracks::fillColumns (lube::Columns& columnsToFill) const
{
    addImportedColumns (columnsToFill, { 43, 1, 2, 3, 32, 13, 4, 17, 29, 5, 18, 24, 26, 30, 11, 7, 10, 21, 34, 22, 19, 25, 6, 9, 8, 20, 23, 12, 15, 14,
                                   31, 27, 28 });
}

void RkbPlaylistTracks::fillColumns (lube::Columns& columnsToFill) const
{
    addImportedColumns (columnsToFill, { 43, 1, 2, 3, 13, 4, 17, 5, 18, 24, 26, 30, 11, 7, 10, 21, 19, 25, 6, 9, 8, 20, 12, 15, 14, 31, 27, 28 });
}

void TraktorCollectionTracks::fillColumns (lube::Columns& columnsToFill) const
{
    addImportedColumns (columnsToFill,
                        { 1, 2, 3, 4, 29, 32, 13, 17, 23, 5, 18, 24, 30, 16, 26, 11, 7, 10, 21, 22, 34, 19, 6, 9, 8, 20, 12, 15, 14, 31, 27, 28 },
                        true);
}

void TraktorPlaylistTracks::fillColumns (lube::Columns& columnsToFill) const
{
    addImportedColumns (columnsToFill, { 43, 1, 2, 3, 4, 5, 18, 26, 11, 7, 10, 21, 19, 6, 9, 8, 20, 12, 15, 14, 31, 27, 28 });
}

void VdjCollectionTracks::fillColumns (lube::Columns& columnsToFill) const
{
    addImportedColumns (columnsToFill, { 1, 2, 3, 4, 32, 13, 17, 29, 12, 5, 18, 24, 26, 11, 7, 30, 10, 21, 34, 22, 19, 25, 6, 9, 8, 20, 23, 15, 16, 14,
                                   31, 27, 28 });
}

void VdjPlaylistTracks::fillColumns (lube::Columns& columnsToFill) const
{
    addImportedColumns (columnsToFill, { 43, 1, 2, 3, 4, 5, 18, 26, 7, 10, 21, 19, 6, 9, 8, 20, 15, 27, 28 });
}

//==============================================================================
namespace
{
template <class Reader>
std::unique_ptr<XmlLibraryReader> makeReaderOf (XmlLibrary& library)
{
    return std::make_unique<Reader> (library);
}

template <class Library>
std::unique_ptr<XmlLibrary> makeLibraryOf()
{
    return std::make_unique<Library>();
}

template <class Root>
XmlCollectionRootNode* makeRootOf (XmlCollectionRepository* repository, const juce::File& file)
{
    return new Root (repository, file);
}

template <class Content>
XmlCollectionContentNode* makeContentOf (XmlCollectionRootNode* root)
{
    return new Content (root);
}

template <class PlaylistsRoot>
XmlPlaylistsRootNode* makePlaylistsRootOf (XmlCollectionRepository* repository)
{
    return new PlaylistsRoot (repository);
}

template <class Playlist, class Folder>
ImportedPlaylistNode* makePlaylistNodeOf (stuff::Repository* repository, XmlPlaylistModel* model)
{
    if (model->isFolder())
        return new Folder (repository, model);
    return new Playlist (repository, model);
}

template <class Rows>
XmlCollectionTracks* makeCollectionTracksOf (stuff::Node* node)
{
    return new Rows (node);
}

template <class Rows>
XmlPlaylistTracks* makePlaylistTracksOf (stuff::Node* node, XmlPlaylistModel* model)
{
    return new Rows (node, model);
}

template <class Window>
std::unique_ptr<XmlLoadingProgressWindow> makeLoadingWindowOf (XmlLibrary& library, const juce::File& file, XmlCollectionTracks& rows)
{
    return std::make_unique<Window> (library, file, rows);
}
} // namespace

const XmlCollectionKind XmlCollectionKind::rekordbox {
    "rekordbox-tracks",
    "import-rekordbox",
    "import-Rekordbox",
    "Loading rekordbox Library...",
    &makeReaderOf<RkbLibraryReader>,
    false,
    &makeLibraryOf<RkbLibrary>,
    &makeRootOf<RkbRootNode>,
    &makeContentOf<RkbCollectionContentNode>,
    &makePlaylistsRootOf<RkbPlaylistsRootNode>,
    &makePlaylistNodeOf<XmlPlaylistNode, XmlPlaylistFolderNode>,
    &makeCollectionTracksOf<RkbCollectionTracks>,
    &makePlaylistTracksOf<RkbPlaylistTracks>,
    &makeLoadingWindowOf<RkbLoadingProgressWindow>,
};

const XmlCollectionKind XmlCollectionKind::traktor {
    "traktor-tracks",
    "import-traktor",
    "import-Traktor",
    "Loading Traktor Library...",
    &makeReaderOf<TraktorLibraryReader>,
    false,
    &makeLibraryOf<XmlLibrary>,
    &makeRootOf<TraktorRootNode>,
    &makeContentOf<TraktorCollectionContentNode>,
    &makePlaylistsRootOf<TraktorPlaylistsRootNode>,
    &makePlaylistNodeOf<TraktorPlaylistNode, TraktorPlaylistFolderNode>,
    &makeCollectionTracksOf<TraktorCollectionTracks>,
    &makePlaylistTracksOf<TraktorPlaylistTracks>,
    &makeLoadingWindowOf<TraktorLoadingProgressWindow>,
};

const XmlCollectionKind XmlCollectionKind::virtualDj {
    "vdj-tracks",
    "import-vdj",
    "import-VirtualDJ",
    "Loading VirtualDJ Library...",
    &makeReaderOf<VdjLibraryReader>,
    true,
    &makeLibraryOf<XmlLibrary>,
    &makeRootOf<VdjRootNode>,
    &makeContentOf<VdjCollectionContentNode>,
    &makePlaylistsRootOf<VdjPlaylistsRootNode>,
    &makePlaylistNodeOf<VdjPlaylistNode, VdjPlaylistFolderNode>,
    &makeCollectionTracksOf<VdjCollectionTracks>,
    &makePlaylistTracksOf<VdjPlaylistTracks>,
    &makeLoadingWindowOf<VdjLoadingProgressWindow>,
};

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
    bool keepReading() override { return next == nullptr || next->keepReading(); }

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
    if (! keepReading())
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
    return keepReading();
}

bool XmlLoadingProgressWindow::keepReading()
{
    // A quit (the quit command, SIGTERM) waits for this window's thread: the
    // reading ends with it, as it does on Cancel.
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    return ! threadShouldExit() && ! (messages != nullptr && messages->hasStopMessageBeenSent());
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
    auto* content = addChild (owner->getKind().makeContent (this), false);
    content->getRows();
    addChild (owner->getKind().makePlaylistsRoot (owner), false);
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
    auto window = owner->getKind().makeLoadingWindow (*library, file, rowsToFill);
    // The framework's runThread turns the message loop until the window's
    // timer sees the thread end; once the program quits (SIGTERM, the quit
    // command) the loop dispatches nothing, timers included, and it turned
    // for good. The loop is turned here instead, and a quit stops the
    // reading, which then ends at its next block.
    window->launchThread (juce::Thread::Priority::low);
    auto* messages = juce::MessageManager::getInstance();
    while (window->isThreadRunning())
        if (! messages->runDispatchLoopUntil (5))
        {
            window->signalThreadShouldExit();
            window->waitForThreadToExit (-1);
        }
    loadError = window->getError();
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
    core::Ref<XmlCollectionTracks> made (root->getCollectionRepository().getKind().makeCollectionTracks (this));
    root->loadLibrary (*made);
    return made;
}

ImportedPlaylistNode::ImportedPlaylistNode (const XmlCollectionKind& kindToUse, stuff::Repository* repositoryToUse,
                                            XmlPlaylistModel* modelToUse)
    : TracksNode (repositoryToUse), kind (kindToUse), model (modelToUse)
{
    setFolder (model->isFolder());
    setRenamable (false);
}

void ImportedPlaylistNode::loadChildren()
{
    for (const auto& child : model->children)
    {
        if (child->isFolder() && kind.firstFolderOfANameOnly && hasChildNamed (child->getName()))
            continue;
        addChild (kind.makePlaylistNode (getRepository(), child.get()), false);
    }
}

core::Ref<stuff::Rows> ImportedPlaylistNode::createRows()
{
    if (model->isFolder())
        return stuff::Node::createRows();
    return core::Ref<stuff::Rows> (kind.makePlaylistTracks (this, model.get()));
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
            addChild (owner->getKind().makePlaylistNode (owner, model.get()), false);
}

//==============================================================================
XmlCollectionRepository::XmlCollectionRepository (const XmlCollectionKind& kindToUse) : kind (kindToUse) {}

XmlCollectionRepository::XmlCollectionRepository (const XmlCollectionRepository& other) : stuff::Repository (other), kind (other.kind) {}

bool XmlCollectionRepository::doOpen (const juce::String& authority)
{
    library = kind.makeLibrary();
    auto* root = kind.makeRoot (this, juce::File (authority));
    setRootNode (root);
    root->ensureChildrenLoaded();
    return true;
}

void XmlCollectionRepository::doClose()
{
    // The tree of a large library (its nodes and their tens of thousands of
    // rows) is taken apart a slice a turn on the message thread, after the
    // import that closes it has ended its turn.
    if (core::isMessageThread())
        stuff::releaseTreeInSlices (getRootNode());
    setRootNode (nullptr);
    // Its models are plain data (the nodes hold those they name counted):
    // tens of thousands of them are freed on the release thread, not on the
    // message thread at the import's end.
    core::releaseInBackground (std::move (library));
}
} // namespace tracks
