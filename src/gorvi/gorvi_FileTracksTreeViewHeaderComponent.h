#pragma once

// The strip over the file explorer's tree: a refresh button that reopens the
// explorer and reloads the folder shown, for drives and folders that changed
// on the disk.

#include "gorvi_RefreshTreeViewHeaderComponent.h"

namespace gorvi
{
class FileTracksTreeViewHeaderComponent : public RefreshTreeViewHeaderComponent
{
protected:
    /** The explorer's tree, on a drive or folder. */
    bool serves (stuff::Node* root, stuff::Node* current) const override;
};
} // namespace gorvi
