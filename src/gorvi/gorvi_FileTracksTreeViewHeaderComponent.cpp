#include "gorvi_FileTracksTreeViewHeaderComponent.h"

#include <tracks/tracks_FileExplorer.h>

namespace gorvi
{
bool FileTracksTreeViewHeaderComponent::serves (stuff::Node* root, stuff::Node* current) const
{
    return dynamic_cast<tracks::LocalTracksRootNode*> (root) != nullptr && dynamic_cast<tracks::FileTracksNode*> (current) != nullptr;
}
} // namespace gorvi
