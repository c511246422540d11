#pragma once

// Small settings providers shared by the settings tests.

#include <settings/settings_PropertyEditor.h>
#include <settings/settings_SettingsManager.h>
#include <settings/settings_SettingsProvider.h>

#include <functional>
#include <vector>

namespace settings::test
{
/** A provider whose settings are given as a list of describe functions. */
class ListProvider : public SettingsProvider
{
public:
    struct Entry
    {
        int32_t id;
        std::function<void (Setting&)> describe;
    };

    explicit ListProvider (std::vector<Entry> e) : entries (std::move (e)) {}

    int32_t getNumSettings() override { return (int32_t) entries.size(); }
    void getSettingIds (juce::Array<int32_t>& ids) override
    {
        for (auto& e : entries)
            ids.add (e.id);
    }
    void describeSetting (int32_t id, Setting& record) override
    {
        for (auto& e : entries)
            if (e.id == id)
                e.describe (record);
    }
    void settingsRegistered (SettingsManager& m) override
    {
        SettingsProvider::settingsRegistered (m);
        ++registrations;
    }

    SettingsManager* getManager() const { return manager; }
    int registrations = 0;
    std::vector<Entry> entries;
};

inline ListProvider::Entry entry (int32_t id, const char* key, const PropertyValue& value, const char* group,
                                  const char* label = "", bool advanced = false, bool persistent = true)
{
    juce::String k (key), g (group), l (label);
    PropertyValue v (value);
    return { id, [=] (Setting& r)
             {
                 r.define (k, v, l, g, new DefaultPropertyEditor());
                 r.setAdvanced (advanced);
                 r.setPersistent (persistent);
             } };
}

struct RecordingListener : SettingsListener
{
    void settingChanged (SettingsManager&, int32_t id) override { ids.push_back (id); }
    std::vector<int32_t> ids;
};
} // namespace settings::test
