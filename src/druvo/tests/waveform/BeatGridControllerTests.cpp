// The beat-grid controller on a real deck with a track of a real collection.

#include "AnalysisTestSupport.h"
#include "EngineTestSupport.h"
#include "ScopedEngine.h"
#include <TracksTestItems.h>
#include <TracksDbTestSupport.h>

#include <druvo/waveform/druvo_BeatGridController.h>
#include <druvo/deck_engine/druvo_ControlMediaManager.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/session/druvo_PlayerSessionDeck.h>
#include <druvo/waveform/druvo_PlayerTimeLine.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <services/services_Services.h>
#include <settings/settings_SettingsManager.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <CaseTable.h>
#include <TestSupport.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace druvo;
namespace p = tracks::property;

namespace
{
juce::File writeGridTestSine (const juce::File& file, double seconds)
{
    return druvo::test::writeSineWav (file, seconds, 440.0, 0.3f);
}

struct GridLog : BeatGridControllerListener
{
    void editorShownChanged (BeatGridController*, bool shown) override { events.add (shown ? "shown" : "hidden"); }
    void gridChanged (BeatGridController*) override { events.add ("grid"); }
    juce::StringArray events;
};

/** Deck A on the session graph with a 10 s track of a scratch collection loaded. */
struct BeatGridDeck : ::testing::Test
{
    BeatGridDeck()
    {
        tracks_db::initialise();
        tracks::test::registerTestStatusItems();
        session.setControlMediaManager (&controlMedia);
        session.prepareToPlay (44100.0, 256);
        deck = new Player (1, &settings.manager);
        deck->setAudioProcessor (&dynamic_cast<PlayerSessionDeck*> (session.getDeck (0))->getPlayer());
        behaviour->handOverWait = [this] (int) { render(); };
        collection = tracks_db::Collection::create (folder.getChildFile ("main.tandrodb"));
        rows = dynamic_cast<tracks_db::CollectionTracks*> (collection->getMusicRows().get());

        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        const auto file = writeGridTestSine (folder.getChildFile ("a.wav"), 10.0);
        source->values[p::fullpath] = lube::Value::of<lube::StringType> (file.getFullPathName());
        source->values[p::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String ("Song"));
        const auto result = rows->insertRow (source.get(), true);
        track = dynamic_cast<tracks_db::CollectionTrack*> (rows->getRowById (result.rowId).get());
        controller = std::make_unique<BeatGridController> (*deck, nullptr, 1);
        controller->setScriptRunner ([this] (const juce::String& s) { scripts.add (s); });
        controller->addListener (&log);
        deck->addListener (controller.get());
    }

    ~BeatGridDeck() override
    {
        deck->removeListener (controller.get());
        deck->unloadTrack ({ .silent = true, .announce = false });
        controller = nullptr;
        deck->setAudioProcessor (nullptr);
        deck = nullptr;
        tandro::test::runPendingMessages();
        collection->close();
        session.releaseResources();
    }

    void render()
    {
        block.clear();
        session.processBlock (block, midi);
    }

    void loadWithGrid (double tempo)
    {
        if (tempo > 0.0)
            track->setBeatGrid (tracks::StraightBeatGrid (tempo, 0.0, 10000.0, 0.0));
        else
            track->setValue (lube::Id (p::bpm), lube::Value::of<tracks::TempoType> (120.0));
        ASSERT_TRUE (deck->loadTrackWithDefaults (core::Ref<tracks::Track> (track)));
        controller->trackLoaded();
    }

    // The engine's format lists, reader threads and refresh, before what uses them.
    druvo::test::ScopedBehaviour behaviour;
    druvo::test::ScopedEngine engine;
    test::EngineSettings settings;
    FakeControlMediaManager controlMedia { nullptr };
    SessionAudioProcessor session { PlayerSessionDeck::createFactory(), &settings.manager };
    juce::AudioBuffer<float> block { 12, 256 };
    juce::MidiBuffer midi;
    core::Ref<Player> deck;
    tandro::test::TempFolder folder;
    core::Ref<tracks_db::Collection> collection;
    tracks_db::CollectionTracks* rows = nullptr;
    tracks_db::CollectionTrack* track = nullptr;
    std::unique_ptr<BeatGridController> controller;
    GridLog log;
    juce::StringArray scripts;
};
}

TEST_F (BeatGridDeck, TempoCommandsKeepTheirBounds)
{
    struct Case { double tempo; int command; double expected; };
    const Case cases[] = {
        { 127.996, BeatGridController::shrinkBeatIntervals, 128.01 },
        { 128.0, BeatGridController::expandBeatIntervals, 127.99 },
        { 250.0, BeatGridController::doubleBpm, 250.0 },
        { 80.0, BeatGridController::halveBpm, 40.0 },
        { 79.0, BeatGridController::halveBpm, 79.0 },
        { 120.0, BeatGridController::doubleBpm, 240.0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        loadWithGrid (c.tempo);
        controller->performGridCommand (BeatGridController::hideShowGridEdit, true);
        ASSERT_FALSE (controller->getGrid().isEmpty());
        controller->runGridCommand (c.command);
        EXPECT_NEAR (controller->getGrid().getTempoAt (0.0), c.expected, 1.0e-9);
        ASSERT_TRUE (deck->unloadTrack (nullptr));
    }
}

TEST_F (BeatGridDeck, TempoEditsReachTheStoredGridAndTheTracksBpmAsAReloadReadsThem)
{
    struct Case { double tempo; int command; double expected; };
    const Case cases[] = {
        { 127.996, BeatGridController::shrinkBeatIntervals, 128.01 },
        { 250.0, BeatGridController::doubleBpm, 250.0 },
        { 80.0, BeatGridController::halveBpm, 40.0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        loadWithGrid (c.tempo);
        track->setValue (lube::Id (p::bpm), lube::Value::of<tracks::TempoType> (c.tempo));
        controller->performGridCommand (BeatGridController::hideShowGridEdit, true);
        controller->runGridCommand (c.command);
        tandro::test::runPendingMessages();

        // The collection's row, as the browser and the next load see it.
        auto row = collection->getMusicRows()->getRowById (lube::Id ((uint64_t) track->getRowId()));
        auto* stored = tracks_db::CollectionTrack::fromRow (row.get());
        ASSERT_NE (stored, nullptr);
        EXPECT_NEAR (stored->getValue (lube::Id (p::bpm)).getNumeric(), c.expected, 1.0e-9);
        std::unique_ptr<tracks::BeatGridBase> grid;
        stored->getAnalysisResult()->cloneBeatGrid (grid);
        ASSERT_NE (grid, nullptr);
        EXPECT_NEAR (grid->getTempoAt (0.0), c.expected, 1.0e-9);

        // The analysis document on disk, as a reload reads it: the grid and its tempo.
        tracks_db::AnalysisResult fromFile;
        ASSERT_TRUE (tracks_db::analysisDocument::load (stored->getAnalysisFile(), fromFile).isEmpty());
        fromFile.cloneBeatGrid (grid);
        EXPECT_NEAR (grid->getTempoAt (0.0), c.expected, 1.0e-9);
        EXPECT_NEAR (fromFile.getTempo(), c.expected, 1.0e-9);
        ASSERT_TRUE (deck->unloadTrack (nullptr));
    }
}

TEST_F (BeatGridDeck, WithTheEditorHiddenOnlyTheToggleRuns)
{
    loadWithGrid (120.0);
    EXPECT_FALSE (controller->isEditorShown());
    EXPECT_FALSE (controller->getButton (0)->isVisible());
    controller->runGridCommand (BeatGridController::doubleBpm);
    EXPECT_DOUBLE_EQ (controller->getGrid().getTempoAt (0.0), 120.0);

    controller->runGridCommand (BeatGridController::hideShowGridEdit);
    EXPECT_TRUE (controller->isEditorShown());
    EXPECT_EQ (controller->getButton (10)->getTooltip(), "Hide Beatgrid Editor");
    EXPECT_EQ (scripts.joinIntoString (";"), "forceDisplayOfWaveformButtonsA(1)");
    EXPECT_TRUE (log.events.contains ("shown"));
    EXPECT_GT (controller->getBeatRangeEnd(), controller->getBeatRangeStart());
    controller->runGridCommand (BeatGridController::hideShowGridEdit);
    EXPECT_EQ (scripts[1], "forceDisplayOfWaveformButtonsA(0)");
    EXPECT_EQ (controller->getButton (10)->getTooltip(), "Show Beatgrid Editor");
    EXPECT_EQ (controller->getBeatRangeEnd(), 0.0);
}

TEST_F (BeatGridDeck, AddStartsAGridAtThePlayPositionAndRemoveEmptiesIt)
{
    loadWithGrid (0.0);
    controller->performGridCommand (BeatGridController::hideShowGridEdit, true);
    ASSERT_TRUE (controller->getGrid().isEmpty());
    EXPECT_EQ (controller->getButton (9)->getTooltip(), "Analyze Beatgrid");
    EXPECT_FALSE (controller->getButton (1)->isEnabled());
    controller->runGridCommand (BeatGridController::shrinkBeatIntervals); // an empty grid: nothing
    EXPECT_TRUE (controller->getGrid().isEmpty());

    deck->setPosition (nullptr, 2500.0);
    render();
    const double position = deck->getPosition();
    controller->runGridCommand (BeatGridController::addSubGrid);
    ASSERT_FALSE (controller->getGrid().isEmpty());
    EXPECT_NEAR (controller->getGrid().getFirstBeatPosition(), position, 1.0e-6);
    EXPECT_NEAR (controller->getGrid().getMasterDownBeatPosition(), position, 1.0e-6);
    EXPECT_TRUE (controller->getGrid().isStraight());
    EXPECT_EQ (controller->getButton (9)->getTooltip(), "Clear Beatgrid");
    EXPECT_TRUE (log.events.contains ("grid"));

    controller->runGridCommand (BeatGridController::removeSubGrid);
    EXPECT_TRUE (controller->getGrid().isEmpty());
}

TEST_F (BeatGridDeck, ClearEmptiesAndAnalyzeQueuesOnce)
{
    int queued = 0;
    bool busy = false;
    controller->setAnalysis ({ [&] (tracks_db::CollectionTrack&) { return busy; },
                               [&] (tracks_db::CollectionTrack&) { ++queued; busy = true; } });
    loadWithGrid (124.0);
    controller->performGridCommand (BeatGridController::hideShowGridEdit, true);
    controller->runGridCommand (BeatGridController::clearAnalyzeBeatGrid);
    EXPECT_TRUE (controller->getGrid().isEmpty());
    EXPECT_EQ (queued, 0);
    controller->runGridCommand (BeatGridController::clearAnalyzeBeatGrid);
    EXPECT_EQ (queued, 1);
    controller->runGridCommand (BeatGridController::clearAnalyzeBeatGrid); // running: nothing
    EXPECT_EQ (queued, 1);
}

TEST (BeatGridControllerAlone, NoTrackNoCommand)
{
    druvo::test::ScopedEngine engine;
    test::EngineSettings settings;
    core::Ref<Player> deck (new Player (2, &settings.manager));
    BeatGridController controller (*deck, nullptr, 2);
    juce::StringArray scripts;
    controller.setScriptRunner ([&] (const juce::String& s) { scripts.add (s); });
    for (int i = 0; i < 10; ++i)
        controller.runGridCommand (i);
    EXPECT_TRUE (controller.getGrid().isEmpty());
    controller.runGridCommand (BeatGridController::hideShowGridEdit);
    EXPECT_TRUE (controller.isEditorShown());
    for (int i = 0; i < 10; ++i)
        controller.runGridCommand (i);
    EXPECT_TRUE (controller.getGrid().isEmpty());
    EXPECT_EQ (scripts.joinIntoString (";"), "forceDisplayOfWaveformButtonsB(1)");
    deck = nullptr;
}

TEST_F (BeatGridDeck, TheDeckTimeLineDrawsTheWorkingGridAndItsBeatRange)
{
    loadWithGrid (124.0);
    PlayerTimeLine timeline;
    auto& beats = timeline.getBeatGrid();
    auto& emphasis = timeline.getEmphasizer();
    timeline.setBeatGridController (controller.get());
    EXPECT_EQ (beats.getController(), controller.get());
    EXPECT_EQ (beats.getShownGrid(), &controller->getGrid());
    EXPECT_FALSE (beats.editorShown);
    EXPECT_EQ (emphasis.getSegment().length, 0.0);

    const auto drawsLines = [&] {
        beats.setTimeScale (10.0);
        juce::Image image (juce::Image::ARGB, 400, 60, true);
        {
            juce::Graphics g (image);
            beats.draw (g, image.getBounds(), 0.0, 4000.0);
        }
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, 30).getAlpha() > 0)
                return true;
        return false;
    };
    EXPECT_TRUE (drawsLines());

    // The editor shown: the layers hear it, and the emphasis is the beat range at the play position.
    controller->performGridCommand (BeatGridController::hideShowGridEdit, true);
    EXPECT_TRUE (beats.editorShown);
    const auto segment = emphasis.getSegment();
    EXPECT_GT (segment.length, 0.0);
    EXPECT_DOUBLE_EQ (segment.start, controller->getBeatRangeStart());
    EXPECT_DOUBLE_EQ (segment.getEnd(), controller->getBeatRangeEnd());

    // The working grid cleared: nothing to draw, whatever the deck's grid is.
    controller->runGridCommand (BeatGridController::clearAnalyzeBeatGrid);
    EXPECT_TRUE (controller->getGrid().isEmpty());
    EXPECT_FALSE (drawsLines());

    // Let go: the layers neither hear nor draw the controller any more.
    {
        PlayerTimeLine other;
        other.setBeatGridController (controller.get()); // unbound by its destructor
    }
    timeline.setBeatGridController (nullptr);
    EXPECT_EQ (beats.getController(), nullptr);
    EXPECT_EQ (emphasis.getController(), nullptr);
    controller->performGridCommand (BeatGridController::hideShowGridEdit, false);
    EXPECT_TRUE (beats.editorShown);
}

TEST (BeatGridLayerSettings, ALayerLetsGoOfTheProgramsSettingsOnceTheProgramWithdrawsThem)
{
    auto* before = program::getSettings();
    auto manager = std::make_unique<settings::SettingsManager>();
    program::setSettings (manager.get());
    {
        // While the program's settings stand, the layer follows them and leaves them when it goes.
        BeatGridTimeLine layer;
        EXPECT_EQ (layer.getSettings(), manager.get());
        EXPECT_TRUE (manager->hasListener (&layer));
    }
    EXPECT_EQ (manager->getNumListeners(), 0);

    auto outliving = std::make_unique<SubGridMarkers>();
    ASSERT_TRUE (manager->hasListener (outliving.get()));
    program::setSettings (nullptr);
    manager = nullptr; // the program's end: withdrawn, then deleted
    EXPECT_EQ (outliving->getSettings(), nullptr);
    outliving = nullptr; // reaches nothing of the deleted settings

    // Settings given to the layer are its owner's to keep alive.
    settings::SettingsManager given;
    BeatGridTimeLine layer (&given);
    EXPECT_EQ (layer.getSettings(), &given);
    program::setSettings (before);
}
