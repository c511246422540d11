#pragma once

// The strip over the iTunes library's tree: the field that chooses the
// library file (setting 4096) and the refresh button that reads the library
// again.

#include "gorvi_RefreshTreeViewHeaderComponent.h"

#include <settings/settings_PropertyEditor.h>

namespace settings
{
class SettingsManager;
}

namespace gorvi
{
class ITracksTreeViewHeaderComponent : public RefreshTreeViewHeaderComponent
{
public:
    /** Without a manager (or before setting 4096 is registered) there is no field. */
    explicit ITracksTreeViewHeaderComponent (settings::SettingsManager* manager);

    void detachBrowser() override;
    /** The field fills the strip up to the refresh button. */
    void resized() override;

    juce::Component* getLibraryFileField() const noexcept { return field.get(); }

protected:
    /** The iTunes tree, on its root, "Music" or a playlist. */
    bool serves (stuff::Node* root, stuff::Node* current) const override;

private:
    settings::FilePropertyEditor fieldEditor;
    std::unique_ptr<juce::Component> field;
};
} // namespace gorvi
