#include "gorvi_Module.h"
#include "gorvi_AutoPlayController.h"
#include "gorvi_CollectionComponent.h"
#include "gorvi_ColumnProfiles.h"

#include "gorvi_NodeCommandProvider.h"
#include "gorvi_TrackStatusItems.h"
#include "gorvi_TracksCommandProvider.h"

#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/deck/druvo_Player.h>
#include <settings/settings_Setting.h>
#include <settings/settings_SettingsManager.h>
#include <stuff/stuff_ColumnsViewSettings.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <stuff/stuff_TableEditorSettings.h>
#include <stuff/stuff_Uri.h>
#include <tracks/tracks_BrowserSettings.h>
#include <tracks/tracks_TrackStatusFactory.h>

#include <mutex>

namespace gorvi
{
namespace
{
// Each hook lives from initialise to shutdown, guarded by its own lock.
template <typename Hook>
struct HookSlot
{
    std::mutex lock;
    std::unique_ptr<Hook> hook;

    Hook* get()
    {
        const std::lock_guard<std::mutex> held (lock);
        return hook.get();
    }
    void make()
    {
        const std::lock_guard<std::mutex> held (lock);
        if (hook == nullptr)
            hook = std::make_unique<Hook>();
    }
    void remove()
    {
        const std::lock_guard<std::mutex> held (lock);
        hook.reset();
    }
};

HookSlot<LoadInSamplerHook> loadInSamplerHook;
PlayingDeckMarks playingDeckMarks;

const char* const defaultInfoSections =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sections><OPEN id=\"summary\"/></sections>";

// The two single settings declared by the module's registration.
class SingleSettingProvider final : public settings::SettingsProvider
{
public:
    SingleSettingProvider (int32_t settingId, const juce::String& settingKey, settings::PropertyValue initial)
        : id (settingId), key (settingKey), value (std::move (initial))
    {
    }
    int32_t getNumSettings() override { return 1; }
    void getSettingIds (juce::Array<int32_t>& ids) override { ids.add (id); }
    void describeSetting (int32_t settingId, settings::Setting& record) override
    {
        if (settingId == id)
            record.define (key, value);
    }

private:
    int32_t id;
    juce::String key;
    settings::PropertyValue value;
};
} // namespace

void GorviSettingsProvider::getSettingIds (juce::Array<int32_t>& ids)
{
    ids.addArray ({ leftDeckViewSetting, rightDeckViewSetting, infoSectionsSetting, resizerBarPositionSetting });
}

void GorviSettingsProvider::describeSetting (int32_t id, settings::Setting& record)
{
    switch (id)
    {
        case leftDeckViewSetting: record.define ("Left Deck View", settings::PropertyValue (juce::String ("fullArtwork"))); break;
        case rightDeckViewSetting: record.define ("Right Deck View", settings::PropertyValue (juce::String ("fullArtwork"))); break;
        case infoSectionsSetting: record.define ("Info Sections", settings::PropertyValue (juce::String (defaultInfoSections))); break;
        case resizerBarPositionSetting: record.define ("ResizerBar Position", settings::PropertyValue ((int32_t) 250)); break;
        default: break;
    }
}

void initialise()
{
    loadInSamplerHook.make();
    druvo::getCollectionPort();
    // Kinds already registered (a second start-up in one process) stay as they are.
    if (auto* factory = tracks::TrackStatusFactory::getInstance())
        registerTrackStatusItems (*factory);
    druvo::LoadedDeckMarks::install (&playingDeckMarks);
    // The engine's views ask the browser's autoplay whether it is busy.
    druvo::setAutoplayBusyQuestion ([]
                                    {
                                        auto* autoplay = AutoPlayController::instance();
                                        return autoplay != nullptr && autoplay->isBusy();
                                    });
}

void registerSettingsProviders (settings::SettingsManager& manager)
{
    const auto fill = [&manager] (stuff::MultipleProfileSettingsProvider* provider, const juce::StringArray& profiles,
                                  juce::String (*makeDefault) (const juce::String&))
    {
        if (provider == nullptr)
            return;
        int32_t existing = 0;
        for (const auto& profile : profiles)
            if (! provider->findProfile (profile, existing))
                provider->addProfile (profile, makeDefault (profile));
        manager.addProvider (*provider);
    };
    fill (getTableHeaderColumnSettings(), tableHeaderProfiles(), getDefaultTableHeaderColumns);
    fill (getSpotlightColumnSettings(), spotlightProfiles(), getDefaultSpotlightColumns);
    fill (getColumnNavigationSettings(), navigatorProfiles(), getDefaultNavigatorColumns);
    // A rows editor's header state per kind of node, empty until a column is resized.
    fill (stuff::SettingsProvider::getInstance(), tableHeaderProfiles(), [] (const juce::String&) { return juce::String(); });
    tracks::registerBrowserSettings (manager);

    SingleSettingProvider activeTool (activeToolSetting, "ActiveTool", settings::PropertyValue (juce::String()));
    SingleSettingProvider treeViewSize (treeViewSizeSetting, "TreeViewSize", settings::PropertyValue ((int32_t) 220));
    manager.addProvider (activeTool);
    manager.addProvider (treeViewSize);
}

void shutdown()
{
    druvo::setAutoplayBusyQuestion (nullptr);
    druvo::LoadedDeckMarks::install (nullptr);
    druvo::getCollectionPort().clear();
    stuff::releaseCommandProviders();
    loadInSamplerHook.remove();
}

LoadInSamplerHook* getLoadInSamplerHook() { return loadInSamplerHook.get(); }

stuff::TableHeaderColumnSettingsProvider* getTableHeaderColumnSettings() { return stuff::TableHeaderColumnSettingsProvider::getInstance(); }
stuff::SpotlightColumnSettingsProvider* getSpotlightColumnSettings() { return stuff::SpotlightColumnSettingsProvider::getInstance(); }
stuff::ColumnNavigationColumnsViewSettingsProvider* getColumnNavigationSettings() { return stuff::ColumnNavigationColumnsViewSettingsProvider::getInstance(); }

void registerCommandProviders()
{
    stuff::RowsCommandProvider::setInstance (new TracksCommandProvider());
    stuff::NodeCommandProvider::setInstance (createNodeCommandProvider().get());
}
} // namespace gorvi
