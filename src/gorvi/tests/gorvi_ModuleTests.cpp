#include <gorvi/gorvi_ColumnProfiles.h>
#include <gorvi/gorvi_Module.h>

#include <lube/lube_Library.h>
#include <lube/objects/lube_Command.h>
#include <lube/objects/lube_PropertyNames.h>
#include <lube/table/lube_ColumnsView.h>
#include <settings/settings_Setting.h>
#include <settings/settings_SettingsFile.h>
#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_ColumnsViewSettings.h>
#include <stuff/stuff_Uri.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <stuff/stuff_TableEditorSettings.h>

#include <gtest/gtest.h>

namespace
{
class ModuleSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lube::initialise();
        tracks_db::initialise();
        stuff::registerColumnKinds();
        tracks::registerTrackPropertyNames();
        tracks::registerCollectionTrackPropertyNames();
        gorvi::initialise();
        settingsFile = std::make_unique<settings::SettingsFile> (options, folder.getChildFile ("s.settings"));
        gorvi::registerSettingsProviders (*settingsFile);
        gorvi::GorviSettingsProvider own;
        settingsFile->addProvider (own);
        settingsFile->loadStage (false, false);
        settingsFile->loadStage (true, true);
    }
    void TearDown() override
    {
        settingsFile.reset();
        gorvi::shutdown();
        tracks_db::shutdown();
        lube::shutdown();
    }

    tandro::test::TempFolder folder;
    settings::CmdLineOptions options;
    std::unique_ptr<settings::SettingsFile> settingsFile;
};

class NamedCommand final : public lube::Command
{
public:
    explicit NamedCommand (juce::String n) : name (std::move (n)) {}
    juce::String getName() const override { return name; }
    std::unique_ptr<lube::CommandResult> execute() override { return nullptr; }
    juce::String name;
};
} // namespace

TEST_F (ModuleSettingsTest, TheModuleSettingsReadTheirDefaults)
{
    const struct { const char* name; int32_t id; const char* key; juce::String value; } cases[] = {
        { "left deck", gorvi::leftDeckViewSetting, "Left Deck View", "fullArtwork" },
        { "right deck", gorvi::rightDeckViewSetting, "Right Deck View", "fullArtwork" },
        { "info", gorvi::infoSectionsSetting, "Info Sections",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sections><OPEN id=\"summary\"/></sections>" },
        { "resizer", gorvi::resizerBarPositionSetting, "ResizerBar Position", "250" },
        { "tool", gorvi::activeToolSetting, "ActiveTool", "" },
        { "tree", gorvi::treeViewSizeSetting, "TreeViewSize", "220" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto* record = settingsFile->findSetting (c.id);
        ASSERT_NE (record, nullptr);
        EXPECT_EQ (record->key, c.key);
        EXPECT_EQ (settingsFile->getValue (c.id).toString(), c.value);
    }
    EXPECT_EQ (settingsFile->getValue (gorvi::resizerBarPositionSetting).getInt(), 250);
    EXPECT_EQ (settingsFile->getValue (gorvi::treeViewSizeSetting).getInt(), 220);

    // Ids outside the four leave a record untouched.
    gorvi::GorviSettingsProvider provider;
    settings::Setting record (42);
    provider.describeSetting ((int32_t) 0xFF010004u, record);
    EXPECT_TRUE (record.key.isEmpty());
    juce::Array<int32_t> ids;
    provider.getSettingIds (ids);
    EXPECT_EQ (ids, juce::Array<int32_t> ({ (int32_t) 0xFF010000u, (int32_t) 0xFF010001u, (int32_t) 0xFF010002u, (int32_t) 0xFF010003u }));
}

TEST_F (ModuleSettingsTest, ColumnProfilesAreRegisteredInOrderWithConsecutiveIds)
{
    const struct { const char* name; stuff::MultipleProfileSettingsProvider* provider; const juce::StringArray* profiles; uint32_t first; } cases[] = {
        { "table header", gorvi::getTableHeaderColumnSettings(), &gorvi::tableHeaderProfiles(), 0xEE88FF22u },
        { "spotlight", gorvi::getSpotlightColumnSettings(), &gorvi::spotlightProfiles(), 0xFF88FF22u },
        { "navigator", gorvi::getColumnNavigationSettings(), &gorvi::navigatorProfiles(), 0xFF88DD33u },
    };
    EXPECT_EQ (gorvi::tableHeaderProfiles().size(), 11);
    EXPECT_EQ (gorvi::spotlightProfiles().size(), 7);
    EXPECT_EQ (gorvi::navigatorProfiles().size(), 8);
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        for (int i = 0; i < c.profiles->size(); ++i)
        {
            int32_t id = 0;
            ASSERT_TRUE (c.provider->findProfile ((*c.profiles)[i], id));
            EXPECT_EQ ((uint32_t) id, c.first + (uint32_t) i);
            EXPECT_EQ (settingsFile->findSetting (id)->key, c.provider->getProviderName() + "-" + (*c.profiles)[i]);
            // Every default reads as a columns view of its kind.
            auto xml = juce::parseXML (settingsFile->getValue (id).getString());
            ASSERT_NE (xml, nullptr);
            EXPECT_TRUE (xml->hasTagName ("ColumnsView"));
            EXPECT_GT (xml->getNumChildElements(), 3);
        }
    }
}

TEST_F (ModuleSettingsTest, RowsEditorHeaderStatesHaveKeysOfTheirOwnPerProfile)
{
    auto* provider = stuff::SettingsProvider::getInstance();
    ASSERT_NE (provider, nullptr);
    for (const auto& profile : gorvi::tableHeaderProfiles())
    {
        int32_t rowsId = 0, columnsId = 0;
        ASSERT_TRUE (provider->findSettingId (profile, rowsId)) << profile;
        ASSERT_TRUE (gorvi::getTableHeaderColumnSettings()->findProfile (profile, columnsId));
        EXPECT_NE (rowsId, columnsId);
        EXPECT_EQ (settingsFile->findSetting (rowsId)->key, "RowsTableHeader-" + profile);
        EXPECT_TRUE (settingsFile->getValue (rowsId).getString().isEmpty());
        EXPECT_TRUE (provider->hasSetting (rowsId));
    }
}

TEST_F (ModuleSettingsTest, FirstRunMusicColumns)
{
    int32_t id = 0;
    ASSERT_TRUE (gorvi::getTableHeaderColumnSettings()->findProfile ("Music", id));
    auto xml = juce::parseXML (settingsFile->getValue (id).getString());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("class"), "TableHeaderColumn");
    EXPECT_EQ (xml->getNumChildElements(), 46);

    lube::ColumnsView view;
    view.fromXml (*xml, lube::ViewableColumnFactory::getInstance());
    juce::StringArray visible;
    int nameWidth = 0;
    for (int i = 0; i < view.getNumColumns(); ++i)
        if (auto* column = dynamic_cast<stuff::TableHeaderColumn*> (view.getColumn (i)))
        {
            const auto name = lube::getPropertyName (column->id);
            if (column->headerVisible)
                visible.add (name);
            if (name == "name")
                nameWidth = column->headerSize;
        }
    EXPECT_EQ (visible, juce::StringArray ({ "artwork", "analysisStatus", "quality", "status", "name", "artist", "genre", "bpm", "duration" }));
    EXPECT_EQ (nameWidth, 220);
}

TEST (ColumnProfileDefaults, ProfilesDifferFromTheMasterAsListed)
{
    const auto columnsOf = [] (const juce::String& profile)
    {
        juce::StringArray ids;
        if (auto xml = juce::parseXML (gorvi::getDefaultTableHeaderColumns (profile)))
            for (auto* c : xml->getChildIterator())
                ids.add (c->getStringAttribute ("id") + (c->getIntAttribute ("headerVisible") == 1 ? "*" : "")
                         + ":" + c->getStringAttribute ("headerSize"));
        return ids;
    };
    EXPECT_EQ (columnsOf ("Prepare").size(), 45);
    EXPECT_TRUE (columnsOf ("Prepare").contains ("name*:260"));
    EXPECT_EQ (columnsOf ("SampleBanks"), juce::StringArray ({ "padIndex*:100", "name*:190", "bpm*:60", "duration*:80", "gainDb*:60",
                                                               "warpMode*:160", "rollingFrequency*:130", "playbackMode*:110",
                                                               "type:120", "instrument:120", "fullpath:160" }));
    const auto history = columnsOf ("History");
    EXPECT_EQ (history[8], "startTime*:130");
    EXPECT_TRUE (history.contains ("lastPlayedDate*:190"));
    EXPECT_EQ (history.size(), 14 + 46 - 9); // its fourteen, then the master's other columns without isSample
    const auto playlist = columnsOf ("Playlist");
    EXPECT_EQ (playlist[1], "trackNo*:50");
    EXPECT_TRUE (playlist.contains ("artist*:135"));
    EXPECT_FALSE (playlist.contains ("isSample:80"));
}

TEST (ModuleHooks, HooksForwardToTheirCreatorAndLiveUntilShutdown)
{
    EXPECT_EQ (gorvi::getLoadInSamplerHook(), nullptr);
    gorvi::initialise();
    auto* hook = gorvi::getLoadInSamplerHook();
    ASSERT_NE (hook, nullptr);
    const stuff::Uri rows;
    EXPECT_EQ ((*hook) (rows, 0, 0), nullptr);

    juce::String seen;
    hook->install ([&seen] (const stuff::Uri&, int sampler, int pad)
    {
        seen << sampler << "/" << pad;
        return std::make_unique<NamedCommand> ("load");
    });
    auto made = (*hook) (rows, 1, 7);
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->getName(), "load");
    EXPECT_EQ (seen, "1/7");
    gorvi::shutdown();
    EXPECT_EQ (gorvi::getLoadInSamplerHook(), nullptr);
}
