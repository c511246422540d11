#pragma once

// The list of recently opened collections: at most 8 full paths, most recent
// first, stored under "recentCollections" one path per line.

#include <juce_core/juce_core.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace settings
{
class SettingsManager;

class RecentlyOpenedSessionsSettings
{
public:
    static constexpr int maxItems = 8;
    static constexpr const char* storageKey = "recentCollections";

    explicit RecentlyOpenedSessionsSettings (SettingsManager& manager);
    virtual ~RecentlyOpenedSessionsSettings();

    /** Moves the file to the front (without duplicates, at most 8) and marks the settings changed. */
    void add (const juce::File& file);
    /** Takes the file out, keeping the order of the others. */
    void remove (const juce::File& file);

    int getNumItems() const { return list.getNumFiles(); }
    juce::File getItem (int index) const { return list.getFile (index); }

    void saveTo (juce::PropertySet& set) const;
    void loadFrom (juce::PropertySet& set);

private:
    bool loading = false;
    juce::RecentlyOpenedFilesList list;
    SettingsManager& manager;

    JUCE_DECLARE_NON_COPYABLE (RecentlyOpenedSessionsSettings)
};
} // namespace settings
