#pragma once

// The settings provider of the engine's settings above: keys, defaults and
// group, registered by the program (and by tests) before the engine's
// listeners are built.

#include <druvo/base/druvo_SettingIds.h>

#include <settings/settings_SettingsProvider.h>

namespace druvo
{
class EngineSettingsProvider final : public settings::SettingsProvider
{
public:
    int32_t getNumSettings() override;
    void getSettingIds (juce::Array<int32_t>& ids) override;
    void describeSetting (int32_t id, settings::Setting& record) override;
};
} // namespace druvo
