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

/** A track over one entry of an imported library: read-only, its values the entry's. */
class XmlModelTrack : public XmlTrack
{
public:
    XmlModelTrack (stuff::Rows* rows, XmlTrackModel* model);

    juce::String getLabel() const override { return model->getName(); }
    bool isEditable() const override { return false; }
    bool isColumnEditable (lube::Id) const override { return false; }
    /** The status, the artwork once set, else the entry's value or the column's empty one. */
    const lube::Value& getValue (lube::Id column) const override;
    bool storeValue (lube::Id, const lube::Value&) override { return false; }
    void setArtwork (const lube::Value& artwork, int artworkStatus) override;
    juce::String getFilePath() const override { return model->getLocation(); }
    XmlTrackModel& getModel() const noexcept { return *model; }

protected:
    XmlTrackModel::Ptr model;

private:
    lube::Value artwork;
};

/** An entry of "All Tracks": id the model's, its grid and cue set made once from the model. */
class XmlCollectionTrack : public XmlModelTrack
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

/** An entry of a playlist: id given by its rows, "trackNo" its position (1 for the first). */
class XmlPlaylistTrack : public XmlModelTrack
{
public:
    XmlPlaylistTrack (stuff::Rows* rows, XmlTrackModel* model, int64_t rowId, int64_t position);

    lube::Id getId() const override { return lube::Id ((uint64_t) rowId); }
    const lube::Value& getValue (lube::Id column) const override;

private:
    int64_t rowId;
    lube::Value position;
};

/** The rows of "All Tracks", filled once by the loading window in reading order. */
class XmlCollectionTracks : public Tracks
{
public:
    using Tracks::Tracks;
    bool canInsertRows() const override { return false; }
    bool canRemoveRows() const override { return false; }
    void addTrack (XmlTrackModel* model);
};

/** The rows of one playlist, made at once from its model: ids p + 1 ... p + n. */
class XmlPlaylistTracks : public Tracks
{
public:
    XmlPlaylistTracks (stuff::Node* node, XmlPlaylistModel* model);
    bool canInsertRows() const override { return false; }
    bool canRemoveRows() const override { return false; }
    void fillColumns (lube::Columns& columns) const override;
    lube::Id getOrderColumn() const override;

private:
    XmlPlaylistModel::Ptr model;
};

/** What tells the three programs apart. */
struct XmlCollectionKind
{
    const char* scheme;
    const char* repositoryName;
    const char* playlistsName;
    const char* loadingTitle;
    std::unique_ptr<XmlLibraryReader> (*makeReader) (XmlLibrary&);
    /** VirtualDJ shows only the first sub-folder of a name. */
    bool firstFolderOfANameOnly;

    static const XmlCollectionKind rekordbox, traktor, virtualDj;
    static const XmlCollectionKind* forScheme (const juce::String& scheme);
};

/** Reads a collection file on its worker behind a modal window with "Cancel"; a
    cancel stops the reading and keeps nothing of it. */
class XmlLoadingProgressWindow : public juce::ThreadWithProgressWindow, private XmlLibraryReaderListener
{
public:
    XmlLoadingProgressWindow (const XmlCollectionKind& kind, XmlLibrary& library, const juce::File& file, XmlCollectionTracks& rows);

    void run() override;

    /** Fills the library and the rows on the calling thread, without a window. */
    static juce::String load (const XmlCollectionKind& kind, XmlLibrary& library, const juce::File& file, XmlCollectionTracks& rows,
                              XmlLibraryReaderListener* also = nullptr);

    const juce::String& getError() const noexcept { return error; }

    /** More than 50 characters: the first 47 and "...". */
    static juce::String shorten (const juce::String& text);

private:
    void trackRead (int index, int total, XmlTrackModel& model) override;
    void playlistRead (int64_t id, int total, XmlPlaylistModel& model) override;
    bool readingProgress (double fraction) override;

    const XmlCollectionKind& kind;
    XmlLibrary& library;
    const juce::File file;
    XmlCollectionTracks& rows;
    juce::String error;
};

class XmlCollectionRepository;

/** The repository's root, id 1: "All Tracks" and the playlists root. */
class XmlCollectionRootNode : public stuff::Node
{
public:
    XmlCollectionRootNode (XmlCollectionRepository* repository, const juce::File& file);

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
    explicit XmlCollectionContentNode (XmlCollectionRootNode* root);
    juce::String getName() const override { return TRANS ("All Tracks"); }
    lube::Id getId() const override { return lube::Id (2); }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    void loadChildren() override {}
    core::Ref<stuff::Rows> createRows() override;

private:
    XmlCollectionRootNode* root;
};

/** A playlist of the file (a folder when its model is one), id the model's. */
class XmlPlaylistNode : public TracksNode
{
public:
    XmlPlaylistNode (stuff::Repository* repository, XmlPlaylistModel* model, bool firstFolderOfANameOnly);
    juce::String getName() const override { return model->getName(); }
    lube::Id getId() const override { return lube::Id ((uint64_t) model->getId()); }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    void loadChildren() override;
    core::Ref<stuff::Rows> createRows() override;
    XmlPlaylistModel& getModel() const noexcept { return *model; }

private:
    XmlPlaylistModel::Ptr model;
    const bool firstFolderOfANameOnly;
};

/** The playlists root, id 3. */
class XmlPlaylistsRootNode : public stuff::Node
{
public:
    XmlPlaylistsRootNode (XmlCollectionRepository* repository);
    juce::String getName() const override;
    lube::Id getId() const override { return lube::Id (3); }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    void loadChildren() override;

private:
    XmlCollectionRepository* owner;
};

/** The repository of one collection file; its library lives while it is open. */
class XmlCollectionRepository : public stuff::Repository
{
public:
    explicit XmlCollectionRepository (const XmlCollectionKind& kind);
    XmlCollectionRepository (const XmlCollectionRepository& other);
    XmlCollectionRepository* clone() const override { return new XmlCollectionRepository (kind); }

    const XmlCollectionKind& getKind() const noexcept { return kind; }
    juce::String getName() const { return kind.repositoryName; }
    XmlLibrary* getLibrary() const noexcept { return library.get(); }

protected:
    bool doOpen (const juce::String& authority) override;
    void doClose() override;

private:
    const XmlCollectionKind& kind;
    std::unique_ptr<XmlLibrary> library;
};

class RkbRepository : public XmlCollectionRepository
{
public:
    RkbRepository() : XmlCollectionRepository (XmlCollectionKind::rekordbox) {}
};

class TraktorRepository : public XmlCollectionRepository
{
public:
    TraktorRepository() : XmlCollectionRepository (XmlCollectionKind::traktor) {}
};

class VdjRepository : public XmlCollectionRepository
{
public:
    VdjRepository() : XmlCollectionRepository (XmlCollectionKind::virtualDj) {}
};
} // namespace tracks
