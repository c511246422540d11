#include <settings/settings_RecentlyOpenedSessionsSettings.h>
#include <settings/settings_SettingsManager.h>

namespace settings
{
RecentlyOpenedSessionsSettings::RecentlyOpenedSessionsSettings (SettingsManager& m) : manager (m)
{
    list.setMaxNumberOfItems (maxItems);
}

RecentlyOpenedSessionsSettings::~RecentlyOpenedSessionsSettings() = default;

void RecentlyOpenedSessionsSettings::add (const juce::File& file)
{
    list.addFile (file);
    if (! loading)
        manager.onSettingChanged();
}

void RecentlyOpenedSessionsSettings::remove (const juce::File& file)
{
    juce::RecentlyOpenedFilesList rebuilt;
    rebuilt.setMaxNumberOfItems (maxItems);

    // addFile puts each file at the front: walk from the oldest.
    for (int i = list.getNumFiles(); --i >= 0;)
        if (list.getFile (i) != file)
            rebuilt.addFile (list.getFile (i));

    list = rebuilt;
}

void RecentlyOpenedSessionsSettings::saveTo (juce::PropertySet& set) const
{
    set.setValue (storageKey, list.toString());
}

void RecentlyOpenedSessionsSettings::loadFrom (juce::PropertySet& set)
{
    // An absent key leaves the list as it was.
    if (! set.containsKey (storageKey))
        return;

    loading = true;
    juce::StringArray paths;
    paths.addLines (set.getValue (storageKey, {}));
    paths.removeEmptyStrings();
    list.restoreFromString (paths.joinIntoString ("\n"));
    loading = false;
}
} // namespace settings
