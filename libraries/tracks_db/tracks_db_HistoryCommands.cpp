#include <tracks_db/tracks_db_HistoryCommands.h>

#include <tracks_db/tracks_db_History.h>

#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>

namespace tracks_db
{
namespace
{
HistoryModel* historyModelOf (stuff::Node& node) { return dynamic_cast<HistoryModel*> (tracks::trackListModelOf (&node)); }

bool isHistoryRoot (stuff::Node& node) { return dynamic_cast<HistoryRootModel*> (historyModelOf (node)) != nullptr; }

bool isHistoryFolder (stuff::Node& node)
{
    auto* model = historyModelOf (node);
    return model != nullptr && ! isHistoryRoot (node) && dynamic_cast<tracks::TrackListFolderNode*> (&node) != nullptr;
}

bool isHistorySession (stuff::Node& node)
{
    return historyModelOf (node) != nullptr && dynamic_cast<tracks::TrackListFolderNode*> (&node) == nullptr;
}

std::unique_ptr<lube::Command> exportTo (const stuff::Uri& history, const stuff::Uri& target)
{
    return std::make_unique<stuff::ExportNodeCommand> (history, target, -1, 0);
}
} // namespace

bool HistoryRootNodeCommandProvider::addMenuItems (stuff::Node& node, lube::CommandPopupMenu& menu)
{
    if (! isHistoryRoot (node))
        return false;
    auto& root = static_cast<HistoryRootModel&> (*historyModelOf (node));
    menu.addCommandFor (TRANS ("New Session"), std::make_unique<NewHistoryCommand> (root), &menu);
    node.ensureChildrenLoaded();
    if (node.getNumChildren() > 0)
    {
        menu.getMenu().addSeparator();
        menu.addCommandFor (TRANS ("Delete Entire History"), getDefaultCommand (node), &menu);
    }
    return true;
}

std::unique_ptr<lube::Command> HistoryRootNodeCommandProvider::getDefaultCommand (stuff::Node& node)
{
    if (! isHistoryRoot (node))
        return nullptr;
    return std::make_unique<stuff::DeleteChildrenCommand> (node.getUri(), true, TRANS ("Are you sure you want to delete all the histories?"));
}

bool HistoryFolderCommandProvider::addMenuItems (stuff::Node& node, lube::CommandPopupMenu& menu)
{
    if (! isHistoryFolder (node))
        return false;
    menu.addCommandFor (TRANS ("Delete Folder"), getDefaultCommand (node), &menu);
    return true;
}

std::unique_ptr<lube::Command> HistoryFolderCommandProvider::getDefaultCommand (stuff::Node& node)
{
    if (! isHistoryFolder (node))
        return nullptr;
    return std::make_unique<stuff::DeleteNodeCommand> (node.getUri(), true, TRANS ("Are you sure you want to delete this folder?"));
}

bool HistoryNodeCommandProvider::addMenuItems (stuff::Node& node, lube::CommandPopupMenu& menu)
{
    if (! isHistorySession (node))
        return false;
    addExportToPlaylistsCommands (menu, node.getUri());
    menu.getMenu().addSeparator();
    menu.addCommandFor (TRANS ("Delete History"), getDefaultCommand (node), &menu);
    return true;
}

std::unique_ptr<lube::Command> HistoryNodeCommandProvider::getDefaultCommand (stuff::Node& node)
{
    if (! isHistorySession (node))
        return nullptr;
    return std::make_unique<stuff::DeleteNodeCommand> (node.getUri(), true, TRANS ("Are you sure you want to delete this history?"));
}

void addExportToPlaylistsCommands (lube::CommandPopupMenu& menu, const stuff::Uri& history)
{
    const stuff::Uri playlists (stuff::RepositoryRoot ("database-tracks", history.getAuthority()), stuff::Path ("/Playlists"));
    lube::CommandPopupMenu sub;
    if (auto root = stuff::RepositoryRegistry::getNode (playlists))
    {
        root->ensureChildrenLoaded();
        addPlaylistFolderTargets (menu, sub, history, *root);
    }
    menu.addCommandFor (TRANS ("Export to Playlists"), exportTo (history, playlists), &menu);
    if (sub.getMenu().getNumItems() > 0)
        menu.getMenu().addSubMenu (TRANS ("Export to Playlists Folder"), sub.getMenu());
}

void addPlaylistFolderTargets (lube::CommandPopupMenu& menu, lube::CommandPopupMenu& subMenu, const stuff::Uri& history,
                               stuff::Node& folder)
{
    for (int i = 0; i < folder.getNumChildren(); ++i)
    {
        auto child = folder.getChild (i);
        if (child == nullptr)
            continue;
        child->ensureChildrenLoaded();
        if (! child->isFolder())
            continue;
        lube::CommandPopupMenu inner;
        addPlaylistFolderTargets (menu, inner, history, *child);
        auto command = exportTo (history, child->getUri());
        if (inner.getMenu().getNumItems() > 0)
            subMenu.addSubMenuCommand (child->getDisplayName(), inner.getMenu(), std::move (command), &menu);
        else
            subMenu.addCommandFor (child->getDisplayName(), std::move (command), &menu);
    }
}
} // namespace tracks_db
