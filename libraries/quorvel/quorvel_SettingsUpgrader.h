#pragma once

// Rewrites the entries that earlier versions of the program left in the
// settings file, so that users keep their choices. It decides by the keys
// present, not by the version stored in the file.

#include <settings/settings_SettingsFile.h>

#include <functional>

namespace quorvel
{
class SettingsUpgrader : public settings::SettingsUpgrader
{
public:
    /** The folder in which the default collection file lies (created when
        missing); also the default for the upgrader's own. */
    using FolderProvider = std::function<juce::File()>;

    /** With no folder provider, the default collection folder is the sub-folder
        named after the program's maker in the user's music folder. */
    explicit SettingsUpgrader (FolderProvider defaultCollectionFolder = {});

    /** True when it changed the stored entries. */
    bool upgrade (juce::PropertiesFile& file) override;

    /** The same on any property set. */
    bool upgradeProperties (juce::PropertySet& properties) const;

    /** The stored column layouts that the upgrade rewrites. */
    static const juce::StringArray& getTableHeaderKeys();

private:
    FolderProvider defaultCollectionFolder;
};
}
