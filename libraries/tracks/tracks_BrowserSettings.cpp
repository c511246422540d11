#include <tracks/tracks_BrowserSettings.h>

namespace tracks
{
namespace
{
template <typename Provider>
Provider* browserProviderInstance (Provider*& slot)
{
    static juce::CriticalSection lock;
    const juce::ScopedLock sl (lock);
    if (slot == nullptr)
        slot = new Provider();
    return slot;
}

TreeViewSettingsProvider* treeViewProvider = nullptr;
ColumnBrowserSettingsProvider* columnBrowserProvider = nullptr;
ColumnBrowserPositionSettingsProvider* columnBrowserPositionProvider = nullptr;
AlbumBrowserSettingsProvider* albumBrowserProvider = nullptr;
}

#define TANDRO_TRACKS_BROWSER_SETTINGS_BODY(ClassName, providerName, slot)                            \
    int32_t ClassName::nextId = ClassName::firstId;                                                  \
    ClassName::ClassName() : stuff::MultipleProfileSettingsProvider (providerName, &nextId) {}       \
    ClassName::~ClassName()                                                                          \
    {                                                                                                \
        if (slot == this)                                                                            \
            slot = nullptr;                                                                          \
    }                                                                                                \
    ClassName* ClassName::getInstance() { return browserProviderInstance (slot); }

TANDRO_TRACKS_BROWSER_SETTINGS_BODY (TreeViewSettingsProvider, "TreeViewOpenness", treeViewProvider)
TANDRO_TRACKS_BROWSER_SETTINGS_BODY (ColumnBrowserSettingsProvider, "ColumnBrowserOpenness", columnBrowserProvider)
TANDRO_TRACKS_BROWSER_SETTINGS_BODY (ColumnBrowserPositionSettingsProvider, "ColumnBrowserPosition", columnBrowserPositionProvider)
TANDRO_TRACKS_BROWSER_SETTINGS_BODY (AlbumBrowserSettingsProvider, "AlbumBrowserOpenness", albumBrowserProvider)

#undef TANDRO_TRACKS_BROWSER_SETTINGS_BODY

void registerBrowserSettings (settings::SettingsManager& manager)
{
    struct Row
    {
        const char* profile;
        const char* tree;     // null: not registered
        const char* columns;
        const char* position;
        const char* albums;   // null: not registered
    };
    static const Row rows[] = {
        { "ITunesCollection", "Opened", "Closed", "130", nullptr },
        { "ITunesPlaylist", "Opened", "Closed", "130", nullptr },
        { "Files", "Opened", "Closed", "130", nullptr },
        { "Playlist", "Opened", "Closed", "130", "Closed" },
        { "SampleBanks", nullptr, "Closed", "130", "Closed" },
        { "Music", "Closed", "Closed", "130", "Closed" },
        { "History", "Opened", "Closed", "130", "Closed" },
        { "Prepare", nullptr, "Closed", "130", "Closed" },
    };
    const auto add = [] (stuff::MultipleProfileSettingsProvider& provider, const char* profile, const char* text)
    {
        int32_t existing = 0;
        if (text != nullptr && ! provider.findProfile (profile, existing))
            provider.addProfile (profile, text);
    };
    for (const auto& row : rows)
    {
        add (*TreeViewSettingsProvider::getInstance(), row.profile, row.tree);
        add (*ColumnBrowserSettingsProvider::getInstance(), row.profile, row.columns);
        add (*ColumnBrowserPositionSettingsProvider::getInstance(), row.profile, row.position);
        add (*AlbumBrowserSettingsProvider::getInstance(), row.profile, row.albums);
    }
    manager.addProvider (*TreeViewSettingsProvider::getInstance());
    manager.addProvider (*ColumnBrowserSettingsProvider::getInstance());
    manager.addProvider (*ColumnBrowserPositionSettingsProvider::getInstance());
    manager.addProvider (*AlbumBrowserSettingsProvider::getInstance());
}

bool findBrowserSetting (stuff::MultipleProfileSettingsProvider& provider, settings::SettingsManager* manager,
                         const juce::String& profile, int32_t& id)
{
    return manager != nullptr && profile.isNotEmpty() && provider.findProfile (profile, id) && manager->findSetting (id) != nullptr;
}

juce::String readBrowserSetting (stuff::MultipleProfileSettingsProvider& provider, settings::SettingsManager* manager,
                                 const juce::String& profile)
{
    int32_t id = 0;
    return findBrowserSetting (provider, manager, profile, id) ? manager->getValue (id).getString() : juce::String();
}

void writeBrowserSetting (stuff::MultipleProfileSettingsProvider& provider, settings::SettingsManager* manager,
                          const juce::String& profile, const juce::String& text)
{
    int32_t id = 0;
    if (findBrowserSetting (provider, manager, profile, id) && manager->getValue (id).getString() != text)
        manager->setValue (id, settings::PropertyValue (text));
}
}
