#include <tracks_db/tracks_db_CollectionNodes.h>

#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_TrackStatusIcons.h>

#include <stuff/stuff_NodeRows.h>

namespace tracks_db
{
namespace
{
void setIconFromSet (stuff::Node& node, int slot)
{
    if (auto* icons = druvo::TrackStatusIcons::getInstance())
        node.setIcon (0, icons->getIcon (slot).get());
}
}

CollectionNode::CollectionNode (stuff::Repository* repository, std::shared_ptr<CollectionDatabase> db)
    : Node (repository), database (std::move (db))
{
    setFolder (true);
    setIconFromSet (*this, druvo::TrackStatusIcons::collectionNode);
}

void CollectionNode::loadChildren()
{
    using I = druvo::TrackStatusIcons;
    const struct { const char* name; int64_t id; int icon; } children[] = {
        { "Music", musicId, I::musicChild0 },
        { "Playlists", playlistsId, I::trackListFolder },
        { "Smartlists", smartlistsId, I::smartPlaylist },
        { "SampleBanks", sampleBanksId, I::sampleBank },
        { "History", historyId, I::trackListFolder },
        { "Albums", albumsId, -1 },
    };
    for (const auto& c : children)
    {
        auto* child = c.id == musicId ? new MusicNode (getRepository(), database)
                                      : new NamedNode (getRepository(), c.name, c.id);
        child->setFolder (c.id != musicId && c.id != albumsId);
        if (c.icon >= 0)
            setIconFromSet (*child, c.icon);
        addChild (child, true);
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

MusicNode::MusicNode (stuff::Repository* repository, std::shared_ptr<CollectionDatabase> db)
    : NamedNode (repository, "Music", CollectionNode::musicId), database (std::move (db))
{
}

core::Ref<stuff::Rows> MusicNode::createRows()
{
    core::Ref<CollectionTracks> rows (new CollectionTracks (this, database));
    rows->attach();
    madeRows = rows.get();
    return core::Ref<stuff::Rows> (rows.get());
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
bool ListRepository::doOpen (const juce::String&)
{
    auto* root = new NamedNode (this, {}, 1);
    setRootNode (root);
    auto* list = new NamedNode (this, listName, 2, 8);
    setIconFromSet (*list, iconSlot);
    root->addChild (list, true);
    root->ensureChildrenLoaded();
    return true;
}

AutoPlayRepository::AutoPlayRepository() : ListRepository ("Autoplay", druvo::TrackStatusIcons::autoplayList) {}
PrepareRepository::PrepareRepository() : ListRepository ("Prepare", druvo::TrackStatusIcons::prepareList) {}
MemoryRepository::MemoryRepository() : ListRepository ("Memory", druvo::TrackStatusIcons::prepareList) {}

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
