#include <tracks_db/tracks_db_TracksDbSettingsProvider.h>

#include <settings/settings_SettingsManager.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

using tracks_db::TracksDbSettingsProvider;

TEST (TracksDbSettings, SixIdsInOrder)
{
    TracksDbSettingsProvider provider;
    juce::Array<int32_t> ids;
    provider.getSettingIds (ids);
    EXPECT_EQ (provider.getNumSettings(), 6);
    EXPECT_EQ (ids, juce::Array<int32_t> ({ 0x5000, 0x5001, 0x5002, 0x5003, 0x5004, 0x5005 }));
}

TEST (TracksDbSettings, FirstRunDefaults)
{
    tandro::test::TempFolder appData;
    settings::SettingsManager manager;
    TracksDbSettingsProvider provider ([&] { return appData.getFile(); });
    manager.addProvider (provider);

    const auto peak = appData.getChildFile ("Peak").getFullPathName();
    const struct { int32_t id; const char* key; juce::String value; bool advanced; } cases[] = {
        { 0x5000, "Peak Files Directory", peak, false },
        { 0x5001, "Write in files tags", "1", false },
        { 0x5002, "Peak Analysis", "0", true },
        { 0x5003, "BeatGrid/BPM Analysis", "0", true },
        { 0x5004, "Track Gain Analysis", "0", true },
        { 0x5005, "History Naming Pattern", "%c", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        settings::Setting record (c.id);
        provider.describeSetting (c.id, record);
        EXPECT_EQ (record.key, c.key);
        EXPECT_EQ (record.label, c.key);
        EXPECT_EQ (record.group, "General");
        EXPECT_NE (record.editor, nullptr);
        EXPECT_EQ (record.isAdvanced(), c.advanced);
        const auto& value = manager.getValue (c.id);
        if (value.isString())
            EXPECT_EQ (value.getString(), c.value);
        else
            EXPECT_EQ (value.getBool(), c.value == "1");
    }
    EXPECT_FALSE (juce::File (peak).exists()) << "the folder is made by the first analysis file";
    manager.removeProvider (provider);
}

TEST (TracksDbSettings, OtherIdsLeaveTheRecord)
{
    TracksDbSettingsProvider provider;
    settings::Setting record (0x5006);
    record.key = "kept";
    provider.describeSetting (0x5006, record);
    provider.describeSetting (0x4fff, record);
    EXPECT_EQ (record.key, "kept");
    EXPECT_EQ (record.editor, nullptr);
}
