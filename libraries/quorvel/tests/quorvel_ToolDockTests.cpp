// The program's tool dock: the preview panel among its tools, the preview
// controls of the "Tracks Rack" target and what they do, and the title the
// active-track notifier makes of the selection.

#include <quorvel/quorvel_ToolDock.h>
#include <gorvi/gorvi_InfoPane.h>
#include "TestSupport.h"

#include <druvo/druvo_Engine.h>
#include <druvo/deck_panel/druvo_PreviewComponent.h>
#include <druvo/sampler/druvo_PreviewPlayer.h>
#include <druvo/session/druvo_TrackPreviewerAudioProcessor.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <settings/settings_SettingsManager.h>
#include <stuff/stuff_FilteredRows.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <TracksDbTestSupport.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

namespace
{
struct ToolDockFixtureBase : ::testing::Test
{
    ToolDockFixtureBase()
    {
        settings::Setting record (druvo::PreviewPlayer::positionSettingId);
        record.define ("PreviewPosition", settings::PropertyValue (0.0));
        manager.watchSetting (record);
    }

    std::unique_ptr<druvo::Engine> engine = std::make_unique<druvo::Engine>();
    settings::SettingsManager manager;
    druvo::TrackPreviewerAudioProcessor previewer;
    druvo::PreviewPlayer player { previewer, &manager };
};
} // namespace

TEST_F (ToolDockFixtureBase, ThePreviewControlsAreRegisteredInOrder)
{
    quorvel::ToolDock dock (&player);
    juce::uint8 family = 0, index = 0;
    juce::String name;
    dock.getIdentity (family, index, name);
    EXPECT_EQ (family, control::TrackerFamily);
    EXPECT_EQ (index, 1);
    EXPECT_EQ (name, "Tracks Rack");

    const auto& table = dock.getControlTable();
    ASSERT_EQ (table.size(), 5);
    const char* names[] = { "InfoDisplay", "PreviewOnOff", "PreviewGain", "PreviewSeek", "PreviewState" };
    const int ids[] = { 27, 28, 29, 31, 30 };
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (table.at (i).info.name, names[i]);
        EXPECT_EQ (table.at (i).info.address.getControl(), ids[i]);
        EXPECT_EQ (table.at (i).info.hidden, i == 4);
    }
    EXPECT_EQ (dock.getPreviewPanel().getParentComponent(), &dock);
}

// Control 27 shows and hides the Info pane as a click on its button does.
TEST_F (ToolDockFixtureBase, DisplayInfoOpensAndClosesTheInfoPane)
{
    quorvel::ToolDock dock (&player);
    dock.setSize (52, 600);
    EXPECT_EQ (dock.getInfoButton().getName(), "Info");
    EXPECT_EQ (dock.getInfoButton().getPanel(), &dock.getInfoPane());
    EXPECT_EQ (dock.getInfoButton().getPanelWidth(), 385);
    EXPECT_EQ (dock.getInfoButton().getParentComponent(), &dock);
    dock.displayInfo(); // a click posted, as a mouse click comes
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return dock.getActiveButton() != nullptr; }));
    EXPECT_EQ (dock.getActiveButton(), &dock.getInfoButton());
    EXPECT_EQ (dock.getWantedWidth(), 385 + 54);
    EXPECT_TRUE (dock.getInfoPane().isVisible());
    dock.displayInfo();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return dock.getActiveButton() == nullptr; }));
    EXPECT_EQ (dock.getWantedWidth(), 52);
    EXPECT_FALSE (dock.getInfoPane().isVisible());
}

TEST_F (ToolDockFixtureBase, TheControlsDriveThePreviewPlayer)
{
    quorvel::ToolDock dock (&player);
    dock.setPreviewGain (0.4);
    EXPECT_FLOAT_EQ (player.getGain(), 0.4f);
    EXPECT_DOUBLE_EQ (dock.getPreviewGain(), player.getGain());

    dock.setPreviewSeek (0.5);
    EXPECT_DOUBLE_EQ (manager.getValue (druvo::PreviewPlayer::positionSettingId).getDouble(), 0.5);

    dock.setPreviewOn (true);
    EXPECT_TRUE (dock.isPreviewOn());
    EXPECT_EQ (dock.getPreviewState(), druvo::PreviewComponent::onNotPlaying);
    dock.setPreviewOn (false);
    EXPECT_FALSE (dock.isPreviewOn());
    EXPECT_EQ (dock.getPreviewState(), druvo::PreviewComponent::off);
}

TEST (ActiveTrackNolvaNotifier, TheTitleOfTheFirstTrackOrThreeEmptyTexts)
{
    druvo::Engine engine;
    tracks_db::initialise();
    tandro::test::TempFolder folder;
    auto collection = tracks_db::Collection::create (folder.getChildFile ("main.tandrodb"));
    auto* rows = dynamic_cast<tracks_db::CollectionTracks*> (collection->getMusicRows().get());

    EXPECT_EQ (quorvel::ActiveTrackNolvaNotifier::titleOf (nullptr), juce::StringArray ({ "", "", "" }));
    EXPECT_EQ (quorvel::ActiveTrackNolvaNotifier::titleOf (rows), juce::StringArray ({ "", "", "" }));

    core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
    source->values[tracks::property::fullpath] = lube::Value::of<lube::StringType> (juce::String ("/music/a.wav"));
    source->values[tracks::property::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String ("Song"));
    source->values[tracks::property::artist] = lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String ("Band"));
    ASSERT_TRUE (rows->insertRow (source.get(), true).accepted);
    const auto title = quorvel::ActiveTrackNolvaNotifier::titleOf (rows);
    EXPECT_EQ (title[0], "Band");
    EXPECT_EQ (title[1], "Song");
    tandro::test::runPendingMessages();
    collection->close();
}
