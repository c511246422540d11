#include "gorvi_ITracksTreeViewHeaderComponent.h"

#include <itracks/itracks_Nodes.h>
#include <itracks/itracks_SettingsProvider.h>

#include <settings/settings_SettingsManager.h>

namespace gorvi
{
ITracksTreeViewHeaderComponent::ITracksTreeViewHeaderComponent (settings::SettingsManager* manager)
    : fieldEditor (TRANS ("Browse"), false, {}, "*.xml")
{
    // The field writes the chosen file into the setting; the collection
    // follows the setting with the library of that file.
    if (manager != nullptr && manager->findSetting (itracks_settings::libraryFileSettingId) != nullptr)
        field = manager->createEditorComponent (itracks_settings::libraryFileSettingId, fieldEditor);
    if (field != nullptr)
        addAndMakeVisible (*field);
}

bool ITracksTreeViewHeaderComponent::serves (stuff::Node* root, stuff::Node* current) const
{
    return dynamic_cast<itracks::ITunesRootNode*> (root) != nullptr
           && (dynamic_cast<itracks::ITunesCollectionContentNode*> (current) != nullptr
               || dynamic_cast<itracks::ITunesRootNode*> (current) != nullptr
               || dynamic_cast<itracks::ITunesPlaylistNode*> (current) != nullptr);
}

void ITracksTreeViewHeaderComponent::detachBrowser()
{
    RefreshTreeViewHeaderComponent::detachBrowser();
    setLookAndFeel (nullptr);
}

void ITracksTreeViewHeaderComponent::resized()
{
    RefreshTreeViewHeaderComponent::resized();
    if (field != nullptr)
        field->setBounds (1, getLineTop(), getWidth() - 46, 18);
}
} // namespace gorvi
