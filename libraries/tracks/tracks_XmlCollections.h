#pragma once

// Other DJ programs' collections in the browser: a repository per program
// ("rekordbox-tracks", "traktor-tracks", "vdj-tracks", the authority being
// the collection file's path) whose root holds "All Tracks" (id 2, every
// entry of the file, read behind a loading window) and the playlists root
// (id 3, "import-Rekordbox", "import-Traktor", "import-VirtualDJ") with the
// file's folders and playlists. The rows are tracks whose values are the
// entry's; the collection rows also carry the entry's beat grid and hot cues.

#include <tracks/tracks_BeatGrid.h>
#include <tracks/tracks_CueLoops.h>
#include <tracks/tracks_TrackListModel.h>
#include <tracks/tracks_Tracks.h>
#include <tracks/tracks_XmlLibrary.h>

#include <stuff/stuff_Repository.h>

#include <memory>

namespace tracks
{
/** A track of an imported collection, with the grid and cue points the import copies. */
class XmlTrack : public Track
{
public:
    using Track::Track;
    /** The entry's grid (owned by the track); the base answers an empty one. */
    virtual const BeatGridBase& getBeatGrid() const;
    /** The entry's cue points and loops (owned by the track); the base answers 25 empty slots. */
    virtual const CueLoops& getCueLoops() const;
};

/** What the rows of an imported collection have in common: the entry they show. */
class XmlEntry
{
public:
    explicit XmlEntry (XmlTrackModel* entry) : model (entry) {}
    virtual ~XmlEntry() = default;
    XmlTrackModel& getModel() const noexcept { return *model; }

protected:
    XmlTrackModel::Ptr model;
};

/** A track over one entry of an imported library: read-only, its values the entry's. */
template <class Base>
class XmlEntryTrack : public Base, public XmlEntry
{
public:
    XmlEntryTrack (stuff::Rows* rows, XmlTrackModel* model);

    juce::String getLabel() const override { return model->getName(); }
    bool isEditable() const override { return false; }
    bool isColumnEditable (lube::Id) const override { return false; }
    /** The status, the artwork once set, else the entry's value or the column's empty one. */
    const lube::Value& getValue (lube::Id column) const override;
    bool storeValue (lube::Id, const lube::Value&) override { return false; }
    void setArtwork (const lube::Value& artwork, int artworkStatus) override;
    juce::String getFilePath() const override { return model->getLocation(); }

private:
    lube::Value artwork;
};

/** An entry of a playlist: id given by its rows, "trackNo" its position (1 for the first). */
template <class Base>
class XmlPlaylistEntryTrack : public XmlEntryTrack<Base>
{
public:
    XmlPlaylistEntryTrack (stuff::Rows* rows, XmlTrackModel* model, int64_t rowId, int64_t position);

    lube::Id getId() const override { return lube::Id ((uint64_t) rowId); }
    const lube::Value& getValue (lube::Id column) const override;

private:
    int64_t rowId;
    lube::Value position;
};

extern template class XmlEntryTrack<Track>;
extern template class XmlEntryTrack<XmlTrack>;
extern template class XmlPlaylistEntryTrack<Track>;
extern template class XmlPlaylistEntryTrack<XmlTrack>;

/** An entry of "All Tracks": id the model's, its grid and cue set made once from the model. */
class XmlCollectionTrack : public XmlEntryTrack<XmlTrack>
{
public:
    XmlCollectionTrack (stuff::Rows* rows, XmlTrackModel* model);

    lube::Id getId() const override { return lube::Id ((uint64_t) model->getId()); }
    const lube::Value& getValue (lube::Id column) const override;
    const BeatGridBase& getBeatGrid() const override { return *grid; }
    const CueLoops& getCueLoops() const override { return cues; }

    static std::unique_ptr<BeatGridBase> makeBeatGrid (const XmlTrackModel& model);
    static CueLoops makeCueLoops (const XmlTrackModel& model);

private:
    std::unique_ptr<BeatGridBase> grid;
    CueLoops cues;
};

// The readers have put each format's tempo marks and cue list into the
// model's grid markers and cue marks already; what is left to tell the
// formats' tracks apart is which of them they are.
class RkbCollectionTrack : public XmlCollectionTrack
{
public:
    using XmlCollectionTrack::XmlCollectionTrack;
};

class TraktorCollectionTrack : public XmlCollectionTrack
{
public:
    using XmlCollectionTrack::XmlCollectionTrack;
};

class VdjCollectionTrack : public XmlCollectionTrack
{
public:
    using XmlCollectionTrack::XmlCollectionTrack;
};

/** A rekordbox playlist entry carries no grid or cues of its own: a plain track. */
class RkbPlaylistTrack : public XmlPlaylistEntryTrack<Track>
{
public:
    using XmlPlaylistEntryTrack<Track>::XmlPlaylistEntryTrack;
};

/** Traktor's and VirtualDJ's playlist entries answer the empty grid and cue set. */
class TraktorPlaylistTrack : public XmlPlaylistEntryTrack<XmlTrack>
{
public:
    using XmlPlaylistEntryTrack<XmlTrack>::XmlPlaylistEntryTrack;
};

class VdjPlaylistTrack : public XmlPlaylistEntryTrack<XmlTrack>
{
public:
    using XmlPlaylistEntryTrack<XmlTrack>::XmlPlaylistEntryTrack;
};

/** The rows of "All Tracks", filled once by the loading window in reading order. */
class XmlCollectionTracks : public Tracks
{
public:
    using Tracks::Tracks;
    bool canInsertRows() const override { return false; }
    bool canRemoveRows() const override { return false; }
    /** Makes the format's track for the model and adds it. */
    void addTrack (XmlTrackModel* model);

protected:
    virtual core::Ref<XmlCollectionTrack> makeTrack (XmlTrackModel* model) = 0;
};

/** The rows of one playlist, made at once from its model: ids p + 1 ... p + n. */
class XmlPlaylistTracks : public Tracks
{
public:
    bool canInsertRows() const override { return false; }
    bool canRemoveRows() const override { return false; }
    lube::Id getOrderColumn() const override;

protected:
    XmlPlaylistTracks (stuff::Node* node, XmlPlaylistModel* model);
    /** For the format's constructor: one row per entry, made by makeRow (rows, model, row id, position). */
    template <class Row>
    void addRows();

    XmlPlaylistModel::Ptr model;
};

/** The property ids of a list's columns, in the order the list shows them. */
using XmlColumnOrder = std::initializer_list<uint64_t>;

class RkbCollectionTracks : public XmlCollectionTracks
{
public:
    using XmlCollectionTracks::XmlCollectionTracks;
    void fillColumns (lube::Columns& columns) const override;

protected:
    core::Ref<XmlCollectionTrack> makeTrack (XmlTrackModel* model) override;
};

class TraktorCollectionTracks : public XmlCollectionTracks
{
public:
    using XmlCollectionTracks::XmlCollectionTracks;
    void fillColumns (lube::Columns& columns) const override;

protected:
    core::Ref<XmlCollectionTrack> makeTrack (XmlTrackModel* model) override;
};

class VdjCollectionTracks : public XmlCollectionTracks
{
public:
    using XmlCollectionTracks::XmlCollectionTracks;
    void fillColumns (lube::Columns& columns) const override;

protected:
    core::Ref<XmlCollectionTrack> makeTrack (XmlTrackModel* model) override;
};

class RkbPlaylistTracks : public XmlPlaylistTracks
{
public:
    RkbPlaylistTracks (stuff::Node* node, XmlPlaylistModel* model);
    void fillColumns (lube::Columns& columns) const override;
};

class TraktorPlaylistTracks : public XmlPlaylistTracks
{
public:
    TraktorPlaylistTracks (stuff::Node* node, XmlPlaylistModel* model);
    void fillColumns (lube::Columns& columns) const override;
};

class VdjPlaylistTracks : public XmlPlaylistTracks
{
public:
    VdjPlaylistTracks (stuff::Node* node, XmlPlaylistModel* model);
    void fillColumns (lube::Columns& columns) const override;
};

class XmlLoadingProgressWindow;
class XmlCollectionRepository;
class XmlCollectionRootNode;
class XmlCollectionContentNode;
class XmlPlaylistsRootNode;
class ImportedPlaylistNode;

/** What tells the three programs apart: their names, reader and the classes of their nodes, rows and window. */
struct XmlCollectionKind
{
    const char* scheme;
    const char* repositoryName;
    const char* playlistsName;
    const char* loadingTitle;
    std::unique_ptr<XmlLibraryReader> (*makeReader) (XmlLibrary&);
    /** VirtualDJ shows only the first sub-folder of a name. */
    bool firstFolderOfANameOnly;

    std::unique_ptr<XmlLibrary> (*makeLibrary)();
    XmlCollectionRootNode* (*makeRoot) (XmlCollectionRepository*, const juce::File&);
    XmlCollectionContentNode* (*makeContent) (XmlCollectionRootNode*);
    XmlPlaylistsRootNode* (*makePlaylistsRoot) (XmlCollectionRepository*);
    /** A folder node for a folder model, a playlist node for any other. */
    ImportedPlaylistNode* (*makePlaylistNode) (stuff::Repository*, XmlPlaylistModel*);
    XmlCollectionTracks* (*makeCollectionTracks) (stuff::Node*);
    XmlPlaylistTracks* (*makePlaylistTracks) (stuff::Node*, XmlPlaylistModel*);
    std::unique_ptr<XmlLoadingProgressWindow> (*makeLoadingWindow) (XmlLibrary&, const juce::File&, XmlCollectionTracks&);

    static const XmlCollectionKind rekordbox, traktor, virtualDj;
    static const XmlCollectionKind* forScheme (const juce::String& scheme);
};

/** Reads a collection file on its worker behind a modal window with "Cancel"; a
    cancel stops the reading and keeps nothing of it. */
class XmlLoadingProgressWindow : public juce::ThreadWithProgressWindow, private XmlLibraryReaderListener
{
public:
    void run() override;

    /** Fills the library and the rows on the calling thread, without a window. */
    static juce::String load (const XmlCollectionKind& kind, XmlLibrary& library, const juce::File& file, XmlCollectionTracks& rows,
                              XmlLibraryReaderListener* also = nullptr);

    const juce::String& getError() const noexcept { return error; }

    /** More than 50 characters: the first 47 and "...". */
    static juce::String shorten (const juce::String& text);

protected:
    XmlLoadingProgressWindow (const XmlCollectionKind& kind, XmlLibrary& library, const juce::File& file, XmlCollectionTracks& rows);

private:
    void trackRead (int index, int total, XmlTrackModel& model) override;
    void playlistRead (int64_t id, int total, XmlPlaylistModel& model) override;
    bool readingProgress (double fraction) override;
    /** False once Cancel was pressed or the program was asked to quit. */
    bool keepReading() override;

    const XmlCollectionKind& kind;
    XmlLibrary& library;
    const juce::File file;
    XmlCollectionTracks& rows;
    juce::String error;
};

/** "Loading rekordbox Library..." */
class RkbLoadingProgressWindow : public XmlLoadingProgressWindow
{
public:
    RkbLoadingProgressWindow (XmlLibrary& libraryToFill, const juce::File& fileToRead, XmlCollectionTracks& rowsToFill)
        : XmlLoadingProgressWindow (XmlCollectionKind::rekordbox, libraryToFill, fileToRead, rowsToFill)
    {
    }
};

/** "Loading Traktor Library..." */
class TraktorLoadingProgressWindow : public XmlLoadingProgressWindow
{
public:
    TraktorLoadingProgressWindow (XmlLibrary& libraryToFill, const juce::File& fileToRead, XmlCollectionTracks& rowsToFill)
        : XmlLoadingProgressWindow (XmlCollectionKind::traktor, libraryToFill, fileToRead, rowsToFill)
    {
    }
};

/** "Loading VirtualDJ Library..."; the database gives no total, so the bar stays empty until the end. */
class VdjLoadingProgressWindow : public XmlLoadingProgressWindow
{
public:
    VdjLoadingProgressWindow (XmlLibrary& libraryToFill, const juce::File& fileToRead, XmlCollectionTracks& rowsToFill)
        : XmlLoadingProgressWindow (XmlCollectionKind::virtualDj, libraryToFill, fileToRead, rowsToFill)
    {
    }
};

/** The repository's root, id 1: "All Tracks" and the playlists root. */
class XmlCollectionRootNode : public stuff::Node
{
public:
    juce::String getName() const override;
    lube::Id getId() const override { return lube::Id (1); }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    void loadChildren() override;
    bool appendToPath (stuff::Path&) const override { return true; }

    /** Reads the file into the library and the rows (behind the loading window when the program shows windows). */
    void loadLibrary (XmlCollectionTracks& rows);
    /** Why the file gave nothing; empty when it was read. */
    const juce::String& getLoadError() const noexcept { return loadError; }
    XmlCollectionRepository& getCollectionRepository() const noexcept { return *owner; }

protected:
    XmlCollectionRootNode (XmlCollectionRepository* repository, const juce::File& file);
    void refreshHook() override;

private:
    XmlCollectionRepository* owner;
    const juce::File file;
    juce::String loadError;
};

/** "All Tracks", id 2: its rows are read from the file when first asked for. */
class XmlCollectionContentNode : public TracksNode
{
public:
    juce::String getName() const override { return TRANS ("All Tracks"); }
    lube::Id getId() const override { return lube::Id (2); }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    void loadChildren() override {}
    core::Ref<stuff::Rows> createRows() override;

protected:
    explicit XmlCollectionContentNode (XmlCollectionRootNode* root);

private:
    XmlCollectionRootNode* root;
};

/** A playlist of the file (a folder when its model is one), id the model's. */
class ImportedPlaylistNode : public TracksNode
{
public:
    juce::String getName() const override { return model->getName(); }
    lube::Id getId() const override { return lube::Id ((uint64_t) model->getId()); }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    void loadChildren() override;
    core::Ref<stuff::Rows> createRows() override;
    XmlPlaylistModel& getModel() const noexcept { return *model; }

protected:
    ImportedPlaylistNode (const XmlCollectionKind& kind, stuff::Repository* repository, XmlPlaylistModel* model);

private:
    const XmlCollectionKind& kind;
    XmlPlaylistModel::Ptr model;
};

/** The playlists root, id 3. */
class XmlPlaylistsRootNode : public stuff::Node
{
public:
    juce::String getName() const override;
    lube::Id getId() const override { return lube::Id (3); }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    void loadChildren() override;

protected:
    explicit XmlPlaylistsRootNode (XmlCollectionRepository* repository);

private:
    XmlCollectionRepository* owner;
};

/** The repository of one collection file; its library lives while it is open. */
class XmlCollectionRepository : public stuff::Repository
{
public:
    const XmlCollectionKind& getKind() const noexcept { return kind; }
    juce::String getName() const { return kind.repositoryName; }
    XmlLibrary* getLibrary() const noexcept { return library.get(); }

protected:
    explicit XmlCollectionRepository (const XmlCollectionKind& kind);
    XmlCollectionRepository (const XmlCollectionRepository& other);
    bool doOpen (const juce::String& authority) override;
    void doClose() override;

private:
    const XmlCollectionKind& kind;
    std::unique_ptr<XmlLibrary> library;
};

// Each program's nodes: the same tree, told apart by their classes.
class RkbRootNode : public XmlCollectionRootNode
{
public:
    RkbRootNode (XmlCollectionRepository* repositoryToUse, const juce::File& fileToRead) : XmlCollectionRootNode (repositoryToUse, fileToRead) {}
};

class RkbCollectionContentNode : public XmlCollectionContentNode
{
public:
    explicit RkbCollectionContentNode (XmlCollectionRootNode* rootToUse) : XmlCollectionContentNode (rootToUse) {}
};

class RkbPlaylistsRootNode : public XmlPlaylistsRootNode
{
public:
    explicit RkbPlaylistsRootNode (XmlCollectionRepository* repositoryToUse) : XmlPlaylistsRootNode (repositoryToUse) {}
};

class XmlPlaylistNode : public ImportedPlaylistNode
{
public:
    XmlPlaylistNode (stuff::Repository* repositoryToUse, XmlPlaylistModel* modelToUse)
        : ImportedPlaylistNode (XmlCollectionKind::rekordbox, repositoryToUse, modelToUse)
    {
    }
};

class XmlPlaylistFolderNode : public XmlPlaylistNode
{
public:
    using XmlPlaylistNode::XmlPlaylistNode;
};

class TraktorRootNode : public XmlCollectionRootNode
{
public:
    TraktorRootNode (XmlCollectionRepository* repositoryToUse, const juce::File& fileToRead) : XmlCollectionRootNode (repositoryToUse, fileToRead) {}
};

class TraktorCollectionContentNode : public XmlCollectionContentNode
{
public:
    explicit TraktorCollectionContentNode (XmlCollectionRootNode* rootToUse) : XmlCollectionContentNode (rootToUse) {}
};

class TraktorPlaylistsRootNode : public XmlPlaylistsRootNode
{
public:
    explicit TraktorPlaylistsRootNode (XmlCollectionRepository* repositoryToUse) : XmlPlaylistsRootNode (repositoryToUse) {}
};

class TraktorPlaylistNode : public ImportedPlaylistNode
{
public:
    TraktorPlaylistNode (stuff::Repository* repositoryToUse, XmlPlaylistModel* modelToUse)
        : ImportedPlaylistNode (XmlCollectionKind::traktor, repositoryToUse, modelToUse)
    {
    }
};

class TraktorPlaylistFolderNode : public TraktorPlaylistNode
{
public:
    using TraktorPlaylistNode::TraktorPlaylistNode;
};

class VdjRootNode : public XmlCollectionRootNode
{
public:
    VdjRootNode (XmlCollectionRepository* repositoryToUse, const juce::File& fileToRead) : XmlCollectionRootNode (repositoryToUse, fileToRead) {}
};

class VdjCollectionContentNode : public XmlCollectionContentNode
{
public:
    explicit VdjCollectionContentNode (XmlCollectionRootNode* rootToUse) : XmlCollectionContentNode (rootToUse) {}
};

class VdjPlaylistsRootNode : public XmlPlaylistsRootNode
{
public:
    explicit VdjPlaylistsRootNode (XmlCollectionRepository* repositoryToUse) : XmlPlaylistsRootNode (repositoryToUse) {}
};

class VdjPlaylistNode : public ImportedPlaylistNode
{
public:
    VdjPlaylistNode (stuff::Repository* repositoryToUse, XmlPlaylistModel* modelToUse)
        : ImportedPlaylistNode (XmlCollectionKind::virtualDj, repositoryToUse, modelToUse)
    {
    }
};

class VdjPlaylistFolderNode : public VdjPlaylistNode
{
public:
    using VdjPlaylistNode::VdjPlaylistNode;
};


class RkbRepository : public XmlCollectionRepository
{
public:
    RkbRepository() : XmlCollectionRepository (XmlCollectionKind::rekordbox) {}
    RkbRepository* clone() const override { return new RkbRepository(); }
};

class TraktorRepository : public XmlCollectionRepository
{
public:
    TraktorRepository() : XmlCollectionRepository (XmlCollectionKind::traktor) {}
    TraktorRepository* clone() const override { return new TraktorRepository(); }
};

class VdjRepository : public XmlCollectionRepository
{
public:
    VdjRepository() : XmlCollectionRepository (XmlCollectionKind::virtualDj) {}
    VdjRepository* clone() const override { return new VdjRepository(); }
};
} // namespace tracks
