#pragma once

// What the track browser remembers per kind of node: whether the tree, the
// column browser and the album browser are open, and where the bar under
// the column browser sits.

#include <stuff/stuff_ColumnsViewSettings.h>

namespace tracks
{
/** Declares one provider class: its name, its first setting id, and the
    process-wide instance made on first use. */
#define TANDRO_TRACKS_BROWSER_SETTINGS(ClassName, firstIdValue)                                   \
    class ClassName : public stuff::MultipleProfileSettingsProvider, public juce::DeletedAtShutdown \
    {                                                                                              \
    public:                                                                                        \
        static constexpr int32_t firstId = (int32_t) firstIdValue;                                 \
        ClassName();                                                                               \
        ~ClassName() override;                                                                     \
        static ClassName* getInstance();                                                           \
                                                                                                   \
    private:                                                                                       \
        static int32_t nextId;                                                                     \
    };

/** "TreeViewOpenness": "Opened" or "Closed". */
TANDRO_TRACKS_BROWSER_SETTINGS (TreeViewSettingsProvider, 0xdd77aa44u)
/** "ColumnBrowserOpenness": "Opened" or "Closed". */
TANDRO_TRACKS_BROWSER_SETTINGS (ColumnBrowserSettingsProvider, 0xdd77bb44u)
/** "ColumnBrowserPosition": the bar's position in pixels, in decimal. */
TANDRO_TRACKS_BROWSER_SETTINGS (ColumnBrowserPositionSettingsProvider, 0xdd77cc44u)
/** "AlbumBrowserOpenness": "Opened" or "Closed". */
TANDRO_TRACKS_BROWSER_SETTINGS (AlbumBrowserSettingsProvider, 0xdd77dd44u)

#undef TANDRO_TRACKS_BROWSER_SETTINGS

/** Registers the profiles of the four providers with their defaults, in
    their order (profiles already registered stay), and adds the providers
    to the manager. Before the stored settings are read. */
void registerBrowserSettings (settings::SettingsManager& manager);

/** The setting of the profile in the provider: false when the profile is
    not registered there or the manager lacks it. */
bool findBrowserSetting (stuff::MultipleProfileSettingsProvider& provider, settings::SettingsManager* manager,
                         const juce::String& profile, int32_t& id);
/** The stored text of the profile; empty when not registered. */
juce::String readBrowserSetting (stuff::MultipleProfileSettingsProvider& provider, settings::SettingsManager* manager,
                                 const juce::String& profile);
/** Stores the text (only where the profile is registered; unchanged
    texts are not written). */
void writeBrowserSetting (stuff::MultipleProfileSettingsProvider& provider, settings::SettingsManager* manager,
                          const juce::String& profile, const juce::String& text);
}
