// The tool dock's analysis tool: its button follows the selection, its
// question guards the launch, and its badge shows the queued analyses.

#include <gorvi/gorvi_AnalysisTool.h>

#include <druvo/druvo_Engine.h>
#include <lube/types/lube_StringType.h>
#include <stuff/stuff_FilteredRows.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <TracksDbTestSupport.h>
#include <ScopedBehaviour.h>
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST (AnalysisTool, TheButtonFollowsTheSelectionAndTheQuestionGuardsTheLaunch)
{
    druvo::Engine engine;
    tracks_db::initialise();
    tandro::test::TempFolder folder;
    auto collection = tracks_db::Collection::create (folder.getChildFile ("main.tandrodb"));
    auto* rows = dynamic_cast<tracks_db::CollectionTracks*> (collection->getMusicRows().get());

    juce::Component window;
    druvo::AnalysisTool tool;
    window.setSize (100, 100);
    window.addAndMakeVisible (tool);
    tool.setBounds (0, 0, 52, 52);
    window.addToDesktop (0);
    window.setVisible (true);
    EXPECT_EQ (tool.getPortHolderName(), "AnalysisTool");
    EXPECT_EQ (tool.getButton().getName(), "Analyze");
    EXPECT_EQ (tool.getBadge().getName(), "AnalysisToolBadge");
    EXPECT_FALSE (tool.getButton().isEnabled());

    // An empty selection: no collection track, nothing to analyse.
    tool.rowsInput.setReference (core::Ref<stuff::Rows> (new stuff::FilteredRows (rows)));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! tool.rowsInput.isWaiting(); }));
    tandro::test::runPendingMessages();
    EXPECT_FALSE (tool.getButton().isEnabled());

    core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
    source->values[tracks::property::fullpath] = lube::Value::of<lube::StringType> (folder.getChildFile ("a.wav").getFullPathName());
    ASSERT_TRUE (rows->insertRow (source.get(), true).accepted);
    tool.rowsInput.setReference (core::Ref<stuff::Rows> (new stuff::FilteredRows (rows)));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return tool.getButton().isEnabled(); }));

    // Declined: nothing is queued and the badge stays hidden.
    int asked = 0;
    druvo::test::ScopedBehaviour behaviour;
    behaviour->confirmAnalysisLaunch = [&] { ++asked; return false; };
    tool.getButton().performAction();
    EXPECT_EQ (asked, 1);
    tool.getBadge().update();
    EXPECT_FALSE (tool.getBadge().isVisible());
    behaviour->confirmAnalysisLaunch = {};

    tool.rowsInput.setReference (nullptr);
    tandro::test::runPendingMessages();
    collection->close();
}
