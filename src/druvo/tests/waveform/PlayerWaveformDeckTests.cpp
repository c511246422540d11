// A deck object driving its waveform view: a collection track loaded in a
// deck on an offline session graph, the view in a real window.

#include "AnalysisTestSupport.h"
#include "GuiTestSupport.h"
#include "ScopedEngine.h"
#include "TestSupport.h"
#include <TracksTestItems.h>
#include <TracksDbTestSupport.h>

#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/session/druvo_PlayerSessionDeck.h>
#include <druvo/waveform/druvo_PlayerWaveformDeck.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/waveform/druvo_WaveformView.h>

#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <tracks/tracks_CueLoops.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::File writeWaveformDeckSine (const juce::File& file, double seconds)
{
    return druvo::test::writeSineWav (file, seconds, 110.0, 0.8f);
}

struct PlayerWaveformDeckFixture : ::testing::Test
{
    PlayerWaveformDeckFixture()
    {
        tracks_db::initialise();
        tracks::test::registerTestStatusItems();
        graph.prepareToPlay (44100.0, 256);
        deck = new druvo::Player (1);
        deck->setAudioProcessor (&processor());
        behaviour->handOverWait = [this] (int) { render (1); };
        collection = tracks_db::Collection::create (folder.getChildFile ("waveform.tandrodb"));
        rows = dynamic_cast<tracks_db::CollectionTracks*> (collection->getMusicRows().get());
    }

    ~PlayerWaveformDeckFixture() override
    {
        deck->unloadTrack ({ .silent = true, .announce = false });
        deck->setAudioProcessor (nullptr);
        deck = nullptr;
        tandro::test::runPendingMessages();
        collection->close();
        graph.releaseResources();
    }

    druvo::PlayerAudioProcessor& processor()
    {
        return dynamic_cast<druvo::PlayerSessionDeck*> (graph.getDeck (0))->getPlayer();
    }

    void render (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            juce::AudioBuffer<float> block (12, 256);
            juce::MidiBuffer midi;
            block.clear();
            graph.processBlock (block, midi);
        }
    }

    core::Ref<tracks::Track> add (const juce::String& name, double seconds)
    {
        const auto file = writeWaveformDeckSine (folder.getChildFile (name), seconds);
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        source->values[tracks::property::fullpath] = lube::Value::of<lube::StringType> (file.getFullPathName());
        source->values[tracks::property::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (name);
        const auto result = rows->insertRow (source.get(), true);
        EXPECT_TRUE (result.accepted);
        return core::Ref<tracks::Track> (dynamic_cast<tracks::Track*> (rows->getRowById (result.rowId).get()));
    }

    /** Columns of the view holding waveform pixels of the colour's hue at row y. */
    static int litColumns (const juce::Image& image, int y)
    {
        int lit = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            lit += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return lit;
    }

    // The engine's format lists, reader threads and refresh, before what uses them.
    druvo::test::ScopedBehaviour behaviour;
    druvo::test::ScopedEngine engine;
    tandro::test::TempFolder folder;
    druvo::SessionAudioProcessor graph { druvo::PlayerSessionDeck::createFactory(), nullptr };
    core::Ref<druvo::Player> deck;
    core::Ref<tracks_db::Collection> collection;
    tracks_db::CollectionTracks* rows = nullptr;
};
} // namespace

TEST_F (PlayerWaveformDeckFixture, ALoadedDeckDrivesItsWaveformView)
{
    ASSERT_NE (rows, nullptr);
    druvo::PlayerWaveformDeck waveformDeck (*deck);
    druvo::WaveformView view (&waveformDeck, juce::Colour (240, 135, 48));
    view.setSize (600, 140);
    tandro::test::TestWindow window (view);
    waveformDeck.setView (&view);
    auto& timeline = view.getTimeLine();
    EXPECT_EQ (timeline.getWaveform().getMediaLength(), 0.0);

    // The load gives the view the deck's media.
    ASSERT_TRUE (deck->loadTrackWithDefaults (add ("wave.wav", 8.0)));
    EXPECT_NEAR (timeline.getWaveform().getMediaLength(), 8000.0, 1.0);
    EXPECT_FALSE (timeline.getCueMarker().getMarker().valid);

    // Cue point, hot cue 1 and the saved loop reach their markers.
    tracks::CueLoops loops;
    loops.setCuePoint (8, 1000.0);
    loops.setCueLoop (9, 500.0, 500.0);
    loops.setCueLoop (0, 2000.0, 3000.0);
    deck->applyTrackCueLoops (loops);
    EXPECT_TRUE (timeline.getCueMarker().getMarker().valid);
    EXPECT_DOUBLE_EQ (timeline.getCueMarker().getMarker().position, 1000.0);
    EXPECT_TRUE (timeline.getHotCueMarker (0).getMarker().valid);
    EXPECT_DOUBLE_EQ (timeline.getHotCueMarker (0).getMarker().position, 500.0);
    EXPECT_FALSE (timeline.getHotCueMarker (1).getMarker().valid);
    const auto& loop = timeline.getLoopMarker().getMarker().getRange();
    EXPECT_DOUBLE_EQ (loop.range.start, 2000.0);
    EXPECT_DOUBLE_EQ (loop.range.length, 1000.0);

    // Playing: the deck's position moves the view's current time.
    deck->play();
    render (80);
    deck->refresh (0.0);
    tandro::test::runPendingMessages();
    const double elapsed = processor().getElapsedPosition();
    EXPECT_GT (elapsed, 100.0);
    EXPECT_NEAR (view.getTimeLinePlayer().getCurrentTime(), elapsed, 30.0);

    // The waveform is read and drawn around the play head.
    view.getTimeLinePlayer().refresh (0.0);
    auto& reader = timeline.getWaveform().getReader();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return reader.getMissingRanges().isEmpty() && ! reader.isReading(); }, 20000));
    const auto image = tandro::test::paintToImage (view);
    EXPECT_GT (litColumns (image, 50), 200);
    tandro::test::saveSnapshot (image);

    // Unloaded: no media any more, no cue point.
    deck->pause();
    render (8);
    ASSERT_TRUE (deck->unloadTrack ({ .silent = true, .announce = false }));
    EXPECT_EQ (timeline.getWaveform().getMediaLength(), 0.0);
}

TEST_F (PlayerWaveformDeckFixture, TheViewAsksTheDeckAndAlwaysLetsGoOfIt)
{
    ASSERT_NE (rows, nullptr);
    ASSERT_TRUE (deck->loadTrackWithDefaults (add ("short.wav", 3.0)));
    auto waveformDeck = std::make_unique<druvo::PlayerWaveformDeck> (*deck);
    EXPECT_EQ (deck->getNumListeners() >= 3, true);
    const int listeners = deck->getNumListeners();

    struct Case { const char* name; bool expected; bool actual; };
    const Case cases[] = {
        { "not adjusting a loop", false, waveformDeck->isInLoopAdjustMode() },
        { "not in vinyl mode", false, waveformDeck->isInVinylMode() },
        { "may stutter at rest", true, waveformDeck->canStutter() },
        { "not stuttering", false, waveformDeck->isStuttering() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.actual, c.expected);
    }
    EXPECT_DOUBLE_EQ (waveformDeck->getLeadInLength(), processor().getLeadInMs());
    EXPECT_DOUBLE_EQ (waveformDeck->getElapsedPosition(), processor().getElapsedPosition());

    // A drag's display callback is installed in the deck and taken out with the view.
    {
        druvo::WaveformView view (waveformDeck.get(), juce::Colours::orange);
        waveformDeck->setView (&view);
        waveformDeck->setDisplayCallback (&view);
        EXPECT_EQ (waveformDeck->getDisplayCallback(), &view);
        waveformDeck->setView (nullptr);
        EXPECT_EQ (waveformDeck->getDisplayCallback(), nullptr);
    }

    // A position event moves the deck once a block is rendered.
    deck->seek (1500.0, false);
    render (4);
    const double before = processor().getElapsedPosition();
    waveformDeck->pushTimedPositionEvent (-500.0);
    render (1);
    EXPECT_NEAR (processor().getElapsedPosition(), before - 500.0, 10.0);

    waveformDeck.reset();
    EXPECT_EQ (deck->getNumListeners(), listeners - 3);
}
