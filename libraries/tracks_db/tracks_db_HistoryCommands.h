#pragma once

// The menus of the history tree: a new session and deleting everything on the
// root, deleting a folder, exporting a session into the playlists (the root
// or any playlist folder at any depth) and deleting it. Each deletion asks
// first, from the menu and from the Delete and Backspace keys.

#include <stuff/stuff_RowsCommandProvider.h>
#include <stuff/stuff_Uri.h>

#include <lube/table/lube_CommandPopupMenu.h>

namespace tracks_db
{
/** The history root: "New Session", and with histories "Delete Entire History". */
class HistoryRootNodeCommandProvider : public stuff::SingleNodeCommandProvider
{
public:
    bool addMenuItems (stuff::Node& node, lube::CommandPopupMenu& menu) override;
    std::unique_ptr<lube::Command> getDefaultCommand (stuff::Node& node) override;
};

/** A folder of histories (a year or a month): "Delete Folder". */
class HistoryFolderCommandProvider : public stuff::SingleNodeCommandProvider
{
public:
    bool addMenuItems (stuff::Node& node, lube::CommandPopupMenu& menu) override;
    std::unique_ptr<lube::Command> getDefaultCommand (stuff::Node& node) override;
};

/** One history session: the export entries and "Delete History". */
class HistoryNodeCommandProvider : public stuff::SingleNodeCommandProvider
{
public:
    bool addMenuItems (stuff::Node& node, lube::CommandPopupMenu& menu) override;
    std::unique_ptr<lube::Command> getDefaultCommand (stuff::Node& node) override;
};

/** "Export to Playlists" (into the playlists root of the history's
    collection) and, when there are playlist folders, "Export to Playlists
    Folder" with every folder at any depth. */
void addExportToPlaylistsCommands (lube::CommandPopupMenu& menu, const stuff::Uri& history);

/** The folders among the children of the folder node as export targets in
    the sub-menu (commands kept by the menu); a folder with sub-folders
    opens them and is a target itself. */
void addPlaylistFolderTargets (lube::CommandPopupMenu& menu, lube::CommandPopupMenu& subMenu, const stuff::Uri& history,
                               stuff::Node& folder);
} // namespace tracks_db
