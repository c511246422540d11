#include <tracks_db/tracks_db_CollectionNodes.h>

#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_Albums.h>
#include <tracks_db/tracks_db_ArtworkRetrieval.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_History.h>
#include <tracks_db/tracks_db_SampleBanks.h>
#include <tracks_db/tracks_db_TrackLists.h>
#include <tracks_db/tracks_db_TrackStatusIcons.h>

#include <stuff/stuff_ComposedQuery.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <lube/objects/lube_PropertyNames.h>
#include <lube/types/lube_PrettyBoolSelectorType.h>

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
    core::Ref<HistoryRootModel> history (new HistoryRootModel (database, "History"));
    if (iconSet != nullptr)
    {
        setModelIcons (*playlists, iconSet->getListModelIcon(), iconSet->getPlaylistItemIcon());
        setModelIcons (*smartlists, iconSet->getListModelIcon(), iconSet->getSmartlistItemIcon());
        setModelIcons (*sampleBanks, iconSet->getListModelIcon(), iconSet->getSampleBankItemIcon());
        setModelIcons (*history, iconSet->getListModelIcon(), iconSet->getPlaylistItemIcon());
    }

    core::Ref<stuff::Node> made[] = {
        music,
        core::Ref<stuff::Node> (new tracks::TrackListRootNode (repo, playlists.get())),
        core::Ref<stuff::Node> (new tracks::TrackListRootNode (repo, smartlists.get())),
        core::Ref<stuff::Node> (new SampleBankRootNode (repo, sampleBanks.get())),
        core::Ref<stuff::Node> (new HistoryFolderNode (repo, history.get())),
        core::Ref<stuff::Node> (new AlbumsNode (repo, database)),
    };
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
    setFolder (true);
}

juce::String MusicNode::getDisplayName() const
{
    return juce::translate ("Tracks");
}

void MusicNode::loadChildren()
{
    auto* repo = getRepository();
    core::Ref<stuff::Node> samples (new AllSamplesNode (repo, this));
    core::Ref<stuff::Node> music (new AllTracksNode (repo, this));
    core::Ref<stuff::Node> videos (new AllVideosNode (repo, this));
    addChild (music.get(), false);
    addChild (videos.get(), false);
    addChild (samples.get(), false);

    const druvo::TrackStatusIcons::Slot slots[] = { druvo::TrackStatusIcons::musicChild0, druvo::TrackStatusIcons::musicChild1,
                                                    druvo::TrackStatusIcons::musicChild2 };
    for (int i = 0; i < 3 && i < getNumChildren(); ++i)
        setIconFromSet (*getChild (i), slots[i]);
}

core::Ref<stuff::Rows> MusicNode::createRows()
{
    core::Ref<CollectionTracks> collectionTracks (new CollectionTracks (this, database));
    collectionTracks->attach();
    madeRows = collectionTracks.get();
    return core::Ref<stuff::Rows> (collectionTracks.get());
}

//==============================================================================
MusicViewNode::MusicViewNode (stuff::Repository* repositoryToUse, MusicNode* musicNode, const juce::String& nameToUse, int64_t idToUse,
                              const juce::String& displayNameToUse, const juce::String& columnToUse, const lube::Value& valueToUse)
    : TracksNode (repositoryToUse), music (musicNode), name (nameToUse), displayName (displayNameToUse), column (columnToUse),
      id (idToUse), value (valueToUse)
{
    setFolder (false);
}

stuff::Uri MusicViewNode::getRowsUri() const
{
    return stuff::Uri (getUri(), stuff::ComposedQuery::makeValueQuery (column, value));
}

core::Ref<stuff::Rows> MusicViewNode::createRows()
{
    auto musicRows = music != nullptr ? music->getRows() : core::Ref<stuff::Rows>();
    if (dynamic_cast<CollectionTracks*> (musicRows.get()) == nullptr)
        return core::Ref<stuff::Rows> (new stuff::EmptyNodeRows (this));
    return musicRows;
}

AllTracksNode::AllTracksNode (stuff::Repository* repositoryToUse, MusicNode* musicNode)
    : MusicViewNode (repositoryToUse, musicNode, "AllMusic", 5, "All Music", lube::getPropertyName (lube::Id (tracks::property::isSample)),
                     lube::Value::of<lube::PrettyBoolSelectorType> (false))
{
}

AllSamplesNode::AllSamplesNode (stuff::Repository* repositoryToUse, MusicNode* musicNode)
    : MusicViewNode (repositoryToUse, musicNode, "AllSamples", 4, "All Samples", lube::getPropertyName (lube::Id (tracks::property::isSample)),
                     lube::Value::of<lube::PrettyBoolSelectorType> (true))
{
}

AllVideosNode::AllVideosNode (stuff::Repository* repositoryToUse, MusicNode* musicNode)
    : MusicViewNode (repositoryToUse, musicNode, "AllVideos", 3, "All Video", lube::getPropertyName (lube::Id (tracks::property::mediaType)),
                     lube::Value::of<tracks::MediaTypeType> (1))
{
}

AlbumsNode::AlbumsNode (stuff::Repository* repositoryToUse, std::shared_ptr<CollectionDatabase> db)
    : NamedNode (repositoryToUse, "Albums", CollectionNode::albumsId), database (std::move (db))
{
}

core::Ref<stuff::Rows> AlbumsNode::createRows()
{
    // The albums follow the tracks of the collection's "Music" node.
    auto* root = getRepository() != nullptr ? getRepository()->getRootNodePointer() : nullptr;
    auto music = root != nullptr ? root->findChildAt (lube::Id ((uint64_t) CollectionNode::musicId)) : core::Ref<stuff::Node>();
    auto tracks = music != nullptr ? music->getRows() : core::Ref<stuff::Rows>();
    return core::Ref<stuff::Rows> (new Albums (this, tracks.get(), database));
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
