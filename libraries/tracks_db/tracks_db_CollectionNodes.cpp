#include <tracks_db/tracks_db_CollectionNodes.h>

#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_ArtworkRetrieval.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_SampleBanks.h>
#include <tracks_db/tracks_db_TrackLists.h>
#include <tracks_db/tracks_db_TrackStatusIcons.h>

#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>

#include <atomic>

namespace tracks_db
{
namespace
{
void setIconFromSet (stuff::Node& node, int slot)
{
    if (auto* icons = druvo::TrackStatusIcons::getInstance())
        node.setIcon (0, icons->getIcon (slot).get());
}

/** Icon 0 (folders) and icon 2 (lists) of a list tree's root model. */
void setModelIcons (tracks::TrackListModel& model, core::Ref<pipes::RefCountedDrawable> folders,
                    core::Ref<pipes::RefCountedDrawable> lists)
{
    model.setIcon (0, folders.get());
    model.setIcon (2, lists.get());
}
}

CollectionNode::CollectionNode (stuff::Repository* repositoryToUse, std::shared_ptr<CollectionDatabase> db)
    : Node (repositoryToUse), database (std::move (db))
{
    setFolder (true);
    if (auto* iconSet = druvo::TrackStatusIcons::getInstance())
        setIcon (0, iconSet->getCollectionIcon().get());
}

void CollectionNode::loadChildren()
{
    auto* iconSet = druvo::TrackStatusIcons::getInstance();
    auto* repo = getRepository();
    core::Ref<stuff::Node> music (new MusicNode (repo, database));

    core::Ref<tracks::TrackListModel> playlists (new PlaylistRootModel (database, "Playlists"));
    core::Ref<tracks::TrackListModel> smartlists (new SmartPlaylistRootModel (database, "Smartlists"));
    core::Ref<SampleBanksRootModel> sampleBanks (new SampleBanksRootModel (database, "SampleBanks"));
    if (iconSet != nullptr)
    {
        setModelIcons (*playlists, iconSet->getListModelIcon(), iconSet->getPlaylistItemIcon());
        setModelIcons (*smartlists, iconSet->getListModelIcon(), iconSet->getSmartlistItemIcon());
        setModelIcons (*sampleBanks, iconSet->getListModelIcon(), iconSet->getSampleBankItemIcon());
    }

    core::Ref<stuff::Node> made[] = {
        music,
        core::Ref<stuff::Node> (new tracks::TrackListRootNode (repo, playlists.get())),
        core::Ref<stuff::Node> (new tracks::TrackListRootNode (repo, smartlists.get())),
        core::Ref<stuff::Node> (new SampleBankRootNode (repo, sampleBanks.get())),
        core::Ref<stuff::Node> (new NamedNode (repo, "History", historyId)),
        core::Ref<stuff::Node> (new AlbumsNode (repo, database)),
    };
    made[0]->setFolder (false);
    made[4]->setFolder (true);
    made[5]->setFolder (false);
    for (auto& child : made)
        addChild (child.get(), true);

    if (iconSet != nullptr)
    {
        core::Ref<pipes::RefCountedDrawable> childIcons[] = { iconSet->getMusicIcon(), iconSet->getPlaylistsIcon(), iconSet->getSmartlistsIcon(),
                                                              iconSet->getSampleBanksIcon(), iconSet->getHistoryIcon() };
        for (int i = 0; i < 5; ++i)
            made[i]->setIcon (0, childIcons[i].get());
    }
}

bool CollectionNode::appendToPath (stuff::Path& path) const
{
    path.setKind (stuff::Path::absolute);
    return false;
}

core::Ref<stuff::Rows> CollectionNode::createRows()
{
    return core::Ref<stuff::Rows> (new stuff::EmptyNodeRows (const_cast<CollectionNode*> (this)));
}

MusicNode::MusicNode (stuff::Repository* repositoryToUse, std::shared_ptr<CollectionDatabase> db)
    : NamedNode (repositoryToUse, "Music", CollectionNode::musicId), database (std::move (db))
{
}

core::Ref<stuff::Rows> MusicNode::createRows()
{
    core::Ref<CollectionTracks> collectionTracks (new CollectionTracks (this, database));
    collectionTracks->attach();
    madeRows = collectionTracks.get();
    return core::Ref<stuff::Rows> (collectionTracks.get());
}

//==============================================================================
namespace
{
/** The album rows of the collection, as the Albums table holds them. */
class AlbumRowsOfTable : public tracks::AlbumRows
{
public:
    AlbumRowsOfTable (stuff::Node* nodeToUse, std::shared_ptr<CollectionDatabase> db) : AlbumRows (nodeToUse), database (std::move (db))
    {
    }

    void read()
    {
        if (database == nullptr)
            return;
        auto held = database->lockConnection();
        sqlite_wrapper::Statement s (*database, "SELECT id, title, artist, artworkStatus, rating FROM Albums;");
        if (! database->prepare (s))
            return;
        while (s.step() && s.hasRow())
        {
            core::Ref<AlbumModel> model (new AlbumModel (database));
            model->id = lube::Id ((uint64_t) s.firstColumnInt64());
            model->title = lube::Value (s.columnText());
            model->artist = lube::Value (s.columnText());
            model->artworkStatus = lube::Value (s.columnInt());
            model->rating = lube::Value (s.columnInt());
            indexRow (new tracks::AlbumRow (this, tracks::AlbumModelRef (model.get())));
        }
    }

private:
    std::shared_ptr<CollectionDatabase> database;
};
}

AlbumsNode::AlbumsNode (stuff::Repository* repositoryToUse, std::shared_ptr<CollectionDatabase> db)
    : NamedNode (repositoryToUse, "Albums", CollectionNode::albumsId), database (std::move (db))
{
}

core::Ref<stuff::Rows> AlbumsNode::createRows()
{
    core::Ref<AlbumRowsOfTable> albumRows (new AlbumRowsOfTable (this, database));
    albumRows->read();
    return core::Ref<stuff::Rows> (albumRows.get());
}

//==============================================================================
bool DocksRecord::bind (sqlite_wrapper::Statement& statement)
{
    statement.bindText (link.uri.toString());
    statement.bindInt (link.flags);
    return true;
}

bool DocksRecord::read (sqlite_wrapper::Statement& statement)
{
    link.uri = stuff::Uri (statement.columnText());
    link.flags = statement.columnInt();
    return true;
}

//==============================================================================
ListRootNode::ListRootNode (stuff::Repository* repositoryToUse, int iconSlot)
    : TrackListRootNode (repositoryToUse, new tracks::TrackListModel (juce::String(), lube::Id (0)))
{
    if (iconSlot >= 0)
        setIconFromSet (*this, iconSlot);
}

bool ListRootNode::appendToPath (stuff::Path& path) const
{
    path.setKind (stuff::Path::absolute);
    return false;
}

PrepareRootNode::PrepareRootNode (stuff::Repository* repositoryToUse)
    : ListRootNode (repositoryToUse, druvo::TrackStatusIcons::prepareList) {}

MemoryRootNode::MemoryRootNode (stuff::Repository* repositoryToUse)
    : ListRootNode (repositoryToUse, druvo::TrackStatusIcons::prepareList) {}

bool ListRepository::doOpen (const juce::String&)
{
    auto* root = createRootNode();
    setRootNode (root);
    auto model = createListModel (root->getModel());
    model->rename (getListName(), false);
    model->setFolder (false);
    model->setId (root->getModel()->getId() + 1);
    auto* list = createListNode (model.get());
    setIconFromSet (*list, iconSlot);
    root->addChild (list, true);
    root->ensureChildrenLoaded();
    return true;
}

AutoPlayRepository::AutoPlayRepository() : ListRepository ("Autoplay", druvo::TrackStatusIcons::autoplayList) {}

core::Ref<tracks::TrackListModel> AutoPlayRepository::createListModel (tracks::TrackListModel* rootModel) const
{
    return core::Ref<tracks::TrackListModel> (new AutoPlaylistModel (rootModel));
}

PrepareRepository::PrepareRepository()
    : ListRepository ("Prepare", druvo::TrackStatusIcons::prepareList) {}

core::Ref<tracks::TrackListModel> PrepareRepository::createListModel (tracks::TrackListModel* rootModel) const
{
    return core::Ref<tracks::TrackListModel> (new PrepareListModel (rootModel));
}

//==============================================================================
namespace
{
std::atomic<MemoryTrackFactory> memoryTrackFactory { nullptr };
}

void setTrackCreationCallback (MemoryTrackFactory factory)
{
    memoryTrackFactory.store (factory);
}

tracks::TrackListTrack* MemoryTracks::createListTrack (tracks::Track* sourceTrack, int32_t position)
{
    if (sourceTrack == nullptr)
        return nullptr;
    auto model = std::make_unique<tracks::TrackListTrackModel>();
    model->entryId = (int32_t) ++lastEntryId;
    model->trackId = (int32_t) sourceTrack->getId().get();
    // The list keeps its order by position, as every ordered list does.
    model->position.set<lube::Int32Type> (position);
    if (auto factory = memoryTrackFactory.load())
        return factory (this, sourceTrack, std::move (model));
    return new tracks::TrackListTrack (this, sourceTrack, std::move (model));
}

core::Ref<stuff::Rows> MemoryListModel::createRows (stuff::Node* node)
{
    auto tracks = getCollectionTracks (node);
    if (tracks == nullptr)
        return {};
    core::Ref<stuff::FilteredRows> source (new stuff::FilteredRows (tracks.get()));
    return core::Ref<stuff::Rows> (new MemoryTracks (node, source.get()));
}

MemoryRepository::MemoryRepository()
    : ListRepository ("Memory", druvo::TrackStatusIcons::prepareList) {}

core::Ref<tracks::TrackListModel> MemoryRepository::createListModel (tracks::TrackListModel* rootModel) const
{
    return core::Ref<tracks::TrackListModel> (new MemoryListModel (rootModel));
}

bool EmptyRootRepository::doOpen (const juce::String& authority)
{
    if (fileAuthority && authority.isNotEmpty()
        && (! juce::File::isAbsolutePath (authority) || ! juce::File (authority).existsAsFile()))
        return false;
    auto* root = new NamedNode (this, rootName, 1);
    root->setFolder (true);
    setRootNode (root);
    root->ensureChildrenLoaded();
    return true;
}
}
