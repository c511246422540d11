#pragma once

// A source of settings: it lists its ids and describes each one into a fresh
// record when the manager registers it. A provider may be a temporary object:
// the manager keeps only what the records hold.

#include <settings/settings_Setting.h>

#include <juce_core/juce_core.h>

#include <cstdint>

namespace settings
{
class SettingsManager;

class SettingsProvider
{
public:
    virtual ~SettingsProvider() = default;

    /** Called once after all of the provider's settings were registered. */
    virtual void settingsRegistered (SettingsManager& newManager) { manager = &newManager; }

    virtual int32_t getNumSettings() = 0;

    /** Appends the provider's ids, as many as getNumSettings said. */
    virtual void getSettingIds (juce::Array<int32_t>& ids) = 0;

    /** Fills the record of a fresh id (normally with one of its define operations). */
    virtual void describeSetting (int32_t id, Setting& record) = 0;

protected:
    SettingsManager* manager = nullptr;
};
} // namespace settings
