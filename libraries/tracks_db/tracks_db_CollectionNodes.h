#pragma once

// The nodes and small repositories of the collection: the collection's root
// node with its six top-level nodes, the dock entries and their record, and
// the one-list repositories of the autoplay, prepare and memory lists.

#include <tracks_db/tracks_db_SqliteTable.h>

#include <tracks/tracks_TrackListModel.h>
#include <tracks/tracks_Tracks.h>

#include <stuff/stuff_NodeLink.h>
#include <stuff/stuff_Repository.h>
#include <stuff/stuff_Uri.h>

#include <memory>

namespace tracks_db
{
class CollectionDatabase;
class CollectionTracks;

/** A node with a fixed name and id whose children are added by its owner. */
class NamedNode : public stuff::Node
{
public:
    NamedNode (stuff::Repository* repositoryToUse, const juce::String& nameToUse, int64_t idToUse, uint32_t typeFlagsToUse = 512)
        : Node (repositoryToUse), name (nameToUse), id (idToUse), typeFlags (typeFlagsToUse)
    {
    }

    juce::String getName() const override { return name; }
    lube::Id getId() const override { return lube::Id ((uint64_t) id); }
    uint32_t getTypeFlags() const override { return typeFlags; }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    void loadChildren() override {}

private:
    juce::String name;
    int64_t id;
    uint32_t typeFlags;
};

/** The root "/" of a collection: "Music" (2), "Playlists" (0x50000000),
    "Smartlists" (0x70000000), "SampleBanks" (-2^31), "History" (0x60000000)
    and "Albums" (287), built on first use. No rows of its own. */
class CollectionNode : public stuff::Node
{
public:
    static constexpr int64_t musicId = 2, playlistsId = 0x50000000, smartlistsId = 0x70000000,
                             sampleBanksId = INT32_MIN, historyId = 0x60000000, albumsId = 287;

    CollectionNode (stuff::Repository* repository, std::shared_ptr<CollectionDatabase> database);

    juce::String getName() const override { return "Collection"; }
    lube::Id getId() const override { return lube::Id (1); }
    uint32_t getTypeFlags() const override { return 4096; }
    core::Ref<stuff::Node> createChild (const stuff::Node*) override { return {}; }
    void loadChildren() override;
    bool appendToPath (stuff::Path& path) const override;
    core::Ref<stuff::Rows> createRows() override;

    CollectionDatabase& getDatabase() const noexcept { return *database; }

private:
    std::shared_ptr<CollectionDatabase> database;
};

/** "Music" (id 2): every track of the collection, its rows the
    CollectionTracks, attached to the Music table when first asked for. */
class MusicNode : public NamedNode
{
public:
    MusicNode (stuff::Repository* repository, std::shared_ptr<CollectionDatabase> database);
    core::Ref<stuff::Rows> createRows() override;
    /** The rows once made (they live as long as the node), else null. */
    CollectionTracks* getMadeRows() const noexcept { return madeRows; }

private:
    std::shared_ptr<CollectionDatabase> database;
    CollectionTracks* madeRows = nullptr;
};

/** "Albums" (id 287): one row per album of the Albums table, read when the
    rows are first asked for; covers come through the album models. */
class AlbumsNode : public NamedNode
{
public:
    AlbumsNode (stuff::Repository* repository, std::shared_ptr<CollectionDatabase> database);
    core::Ref<stuff::Rows> createRows() override;

private:
    std::shared_ptr<CollectionDatabase> database;
};

/** A dock entry in a "Docks" row: "address" as the Uri's text, "flags". */
class DocksRecord : public sqlite_wrapper::Record
{
public:
    explicit DocksRecord (stuff::NodeLink& linkToUse) : link (linkToUse) {}
    int64_t getId() const override { return rowId; }
    void setId (int32_t id) override { rowId = id; }
    bool bind (sqlite_wrapper::Statement& statement) override;
    bool read (sqlite_wrapper::Statement& statement) override;

private:
    stuff::NodeLink& link;
    int64_t rowId = 0;
};

/** The root of a working list's repository: its own empty model (id 0);
    its path is the absolute root, so the list is "/Autoplay", "/Prepare" or
    "/Memory". */
class ListRootNode : public tracks::TrackListRootNode
{
public:
    /** iconSlot < 0: no icon. */
    ListRootNode (stuff::Repository* repository, int iconSlot);
    bool appendToPath (stuff::Path& path) const override;
};

/** The roots of the three working lists: the autoplay list's without icon,
    the prepare and memory lists' with the list icon. */
class AutoPlaylistRootNode : public ListRootNode
{
public:
    explicit AutoPlaylistRootNode (stuff::Repository* repositoryToUse) : ListRootNode (repositoryToUse, -1) {}
};

class PrepareRootNode : public ListRootNode
{
public:
    explicit PrepareRootNode (stuff::Repository* repositoryToUse);
};

class MemoryRootNode : public ListRootNode
{
public:
    explicit MemoryRootNode (stuff::Repository* repositoryToUse);
};

/** A repository holding one list node under its root: "/Autoplay",
    "/Prepare" or "/Memory". The list's model takes the root's id + 1 (1).
    The list starts empty in every run. */
class ListRepository : public stuff::Repository
{
public:
    ListRepository (const juce::String& listNameToUse, int iconSlotToUse)
        : listName (listNameToUse), iconSlot (iconSlotToUse) {}
    stuff::Path getDefaultPath() const override { return stuff::Path ("/" + listName); }
    const juce::String& getListName() const noexcept { return listName; }

protected:
    bool doOpen (const juce::String& authority) override;
    void doClose() override { setRootNode (nullptr); }
    virtual ListRootNode* createRootNode() = 0;
    /** The list's model, a child of the root's. */
    virtual core::Ref<tracks::TrackListModel> createListModel (tracks::TrackListModel* rootModel) const = 0;
    virtual stuff::Node* createListNode (tracks::TrackListModel* model) = 0;

private:
    juce::String listName;
    int iconSlot;
};

/** The autoplay list's node answers 8192 as its type. */
class AutoPlaylistNode : public tracks::TrackListNode
{
public:
    using TrackListNode::TrackListNode;
    uint32_t getTypeFlags() const override { return 8192; }
};

/** The prepare and memory lists' nodes: plain track lists. */
class PrepareNode : public tracks::TrackListNode
{
public:
    using TrackListNode::TrackListNode;
};

class MemoryNode : public tracks::TrackListNode
{
public:
    using TrackListNode::TrackListNode;
};

class AutoPlayRepository : public ListRepository
{
public:
    AutoPlayRepository();
    AutoPlayRepository* clone() const override { return new AutoPlayRepository (*this); }

protected:
    ListRootNode* createRootNode() override { return new AutoPlaylistRootNode (this); }
    core::Ref<tracks::TrackListModel> createListModel (tracks::TrackListModel* rootModel) const override;
    stuff::Node* createListNode (tracks::TrackListModel* model) override { return new AutoPlaylistNode (this, model); }
};

class PrepareRepository : public ListRepository
{
public:
    PrepareRepository();
    PrepareRepository* clone() const override { return new PrepareRepository (*this); }

protected:
    ListRootNode* createRootNode() override { return new PrepareRootNode (this); }
    core::Ref<tracks::TrackListModel> createListModel (tracks::TrackListModel* rootModel) const override;
    stuff::Node* createListNode (tracks::TrackListModel* model) override { return new PrepareNode (this, model); }
};

/** Makes the row of a memory-list entry over a source track; the model
    holds the entry's ids. */
using MemoryTrackFactory = tracks::TrackListTrack* (*) (stuff::Rows* owner, tracks::Track* source,
                                                        std::unique_ptr<tracks::TrackListTrackModel> model);

/** The factory of the memory list's rows (a later call replaces it; null
    goes back to plain list tracks). */
void setTrackCreationCallback (MemoryTrackFactory factory);

/** The memory list's rows: an ordered list over the collection's tracks
    kept only in memory. Entry ids count from 1 per list. */
class MemoryTracks : public tracks::TrackListTracks
{
public:
    MemoryTracks (stuff::Node* nodeToUse, stuff::FilteredRows* sourceToUse) : TrackListTracks (nodeToUse, sourceToUse) {}

    tracks::TrackListTrack* createListTrack (tracks::Track* sourceTrack, int32_t position) override;
    /** Nothing is stored: always true. */
    bool removeListTrack (tracks::TrackListTrack*) override { return true; }

private:
    int64_t lastEntryId = 0;
};

/** The model of the memory list: its rows are MemoryTracks over the
    collection's tracks. */
class MemoryListModel : public tracks::TrackListModel
{
public:
    using TrackListModel::TrackListModel;
    core::Ref<stuff::Rows> createRows (stuff::Node* node) override;
};

/** "/Memory": one list whose rows live in memory only. */
class MemoryRepository : public ListRepository
{
public:
    MemoryRepository();
    MemoryRepository* clone() const override { return new MemoryRepository (*this); }

protected:
    ListRootNode* createRootNode() override { return new MemoryRootNode (this); }
    core::Ref<tracks::TrackListModel> createListModel (tracks::TrackListModel* rootModel) const override;
    stuff::Node* createListNode (tracks::TrackListModel* model) override { return new MemoryNode (this, model); }
};

/** A repository with an empty root node, for the schemes whose own
    repositories (the computer's files, the iTunes library) come later. With
    fileAuthority, a non-empty authority must name an existing file. */
class EmptyRootRepository : public stuff::Repository
{
public:
    explicit EmptyRootRepository (const juce::String& rootNameToUse, bool fileAuthorityToUse = false)
        : rootName (rootNameToUse), fileAuthority (fileAuthorityToUse) {}
    EmptyRootRepository* clone() const override { return new EmptyRootRepository (*this); }

protected:
    bool doOpen (const juce::String& authority) override;
    void doClose() override { setRootNode (nullptr); }

private:
    juce::String rootName;
    bool fileAuthority;
};
}
