#pragma once

// The browser module's start-up and shut-down, its settings and the command
// hooks through which the shell makes the commands the browser runs.

#include <druvo/deck/druvo_CommandFactories.h>
#include <settings/settings_SettingsProvider.h>

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace settings { class SettingsManager; }
namespace lube { class Command; }
namespace stuff
{
class Uri;
class TableHeaderColumnSettingsProvider;
class SpotlightColumnSettingsProvider;
class ColumnNavigationColumnsViewSettingsProvider;
}
namespace pipes { template <typename> class RefConnectionPort; }
namespace tracks_db { class Collection; }

namespace gorvi
{
/** Once at start-up: makes the command hooks and the collection port. */
void initialise();
/** Installs the browser's rows and node command providers. */
void registerCommandProviders();
/** Registers the browser's settings (before the stored values are read). */
void registerSettingsProviders (settings::SettingsManager& manager);
/** Closes the collection port and deletes what initialise made. */
void shutdown();

/** The setting ids of the browser module. */
enum SettingId : int32_t
{
    leftDeckViewSetting = (int32_t) 0xFF010000u,
    rightDeckViewSetting = (int32_t) 0xFF010001u,
    infoSectionsSetting = (int32_t) 0xFF010002u,
    resizerBarPositionSetting = (int32_t) 0xFF010003u,
    activeToolSetting = (int32_t) 0xEEEEDDDDu,
    treeViewSizeSetting = (int32_t) 0xEEEEDDDAu
};

/** The module's four settings: deck views, Info sections, resizer position. */
class GorviSettingsProvider : public settings::SettingsProvider
{
public:
    int32_t getNumSettings() override { return 4; }
    void getSettingIds (juce::Array<int32_t>& ids) override;
    /** An id outside the four leaves the record untouched. */
    void describeSetting (int32_t id, settings::Setting& record) override;
};

/** A hook holds one creator that the shell installs; calling it without one
    makes nothing. */
/** A hook over one of the engine's process-wide command factories, so that
    the browser's panel and its menus reach the same creator; the factory
    loses its creator when the hook goes. (The panel loads decks through the
    decks it is given, the menus through druvo::LoadInPlayerCommandFactory.) */
template <class Factory, typename... Args>
class FactoryCommandHook
{
public:
    using Creator = std::function<std::unique_ptr<lube::Command> (Args...)>;
    ~FactoryCommandHook() { Factory::getInstance().setCreator (nullptr); }
    void install (Creator c) { Factory::getInstance().setCreator (std::move (c)); }
    std::unique_ptr<lube::Command> operator() (Args... args) const { return Factory::getInstance().create (args...); }
};

/** Load in sampler: (rows, sampler index 0/1/2, pad index). */
using LoadInSamplerHook = FactoryCommandHook<druvo::LoadInSamplerCommandFactory, const stuff::Uri&, int, int>;

/** The hook, none before initialise or after shutdown. (The menus make the
    analysis, cancel and sample bank commands through the engine's factories.) */
LoadInSamplerHook* getLoadInSamplerHook();

/** The column-view settings providers (made on first use). */
stuff::TableHeaderColumnSettingsProvider* getTableHeaderColumnSettings();
stuff::SpotlightColumnSettingsProvider* getSpotlightColumnSettings();
stuff::ColumnNavigationColumnsViewSettingsProvider* getColumnNavigationSettings();
} // namespace gorvi
