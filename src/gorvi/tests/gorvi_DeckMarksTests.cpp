// Decks loading and unloading a collection track mark it with the set of
// decks that hold it, once the browser module has installed its marks.

#include <gorvi/gorvi_Module.h>
#include <gorvi/gorvi_TrackStatusItems.h>

#include <ScopedEngine.h>
#include <TracksDbTestSupport.h>

#include <druvo/deck/druvo_GorviPlayer.h>
#include <druvo/deck/druvo_LoadedDeckMarks.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/session/druvo_PlayerSessionDeck.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <lube/lube_Library.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackStatusFactory.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <TestSupport.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <AudioFiles.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::File writeDeckMarksSine (const juce::File& file)
{
    juce::AudioBuffer<float> buffer (2, 44100);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 44100.0));
    return tandro::test::writeWav (file, buffer, 44100.0) ? file : juce::File();
}

// Two decks on a session graph that is rendered while a deck hands a source
// over; the decks do not know each other, so both may hold one track.
struct DeckMarksFixture : ::testing::Test
{
    DeckMarksFixture()
    {
        lube::initialise();
        tracks_db::initialise();
        gorvi::initialise();
        graph.prepareToPlay (44100.0, 256);
        for (int k = 0; k < 2; ++k)
        {
            decks[k] = new druvo::Player (k + 1);
            decks[k]->setAudioProcessor (&dynamic_cast<druvo::PlayerSessionDeck*> (graph.getDeck (k))->getPlayer());
        }
        behaviour->handOverWait = [this] (int)
        {
            juce::AudioBuffer<float> block (12, 256);
            juce::MidiBuffer midi;
            block.clear();
            graph.processBlock (block, midi);
        };
        collection = tracks_db::Collection::create (folder.getChildFile ("marks.tandrodb"));
        rows = dynamic_cast<tracks_db::CollectionTracks*> (collection->getMusicRows().get());
    }

    ~DeckMarksFixture() override
    {
        for (auto& deck : decks)
        {
            deck->unloadTrack ({ .silent = true, .announce = false });
            deck->setAudioProcessor (nullptr);
            deck = nullptr;
        }
        tandro::test::runPendingMessages();
        collection->close();
        graph.releaseResources();
        gorvi::shutdown();
        tracks_db::shutdown();
        lube::shutdown();
    }

    core::Ref<tracks::Track> add (const juce::String& name)
    {
        const auto file = writeDeckMarksSine (folder.getChildFile (name));
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        source->values[tracks::property::fullpath] = lube::Value::of<lube::StringType> (file.getFullPathName());
        source->values[tracks::property::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (name);
        const auto result = rows->insertRow (source.get(), true);
        EXPECT_TRUE (result.accepted);
        return core::Ref<tracks::Track> (dynamic_cast<tracks::Track*> (rows->getRowById (result.rowId).get()));
    }

    /** The playing item's mask; -1 without the item. */
    static int mask (const core::Ref<tracks::Track>& track)
    {
        const auto item = track->getStatus().getItem (gorvi::PlayingTrackStatusItem::kind);
        if (item == nullptr)
            return -1;
        EXPECT_NE (dynamic_cast<gorvi::PlayingTrackStatusItem*> (item.get()), nullptr);
        return (int) item->getParameter();
    }

    // The engine's format lists, reader threads and refresh, before the decks that use them.
    druvo::test::ScopedBehaviour behaviour;
    druvo::test::ScopedEngine engine;
    tandro::test::TempFolder folder;
    druvo::SessionAudioProcessor graph { druvo::PlayerSessionDeck::createFactory(), nullptr };
    core::Ref<druvo::Player> decks[2];
    core::Ref<tracks_db::Collection> collection;
    tracks_db::CollectionTracks* rows = nullptr;
};
}

TEST_F (DeckMarksFixture, TheMaskHoldsEveryDeckThatHoldsTheTrack)
{
    ASSERT_NE (rows, nullptr);
    auto track = add ("one.wav");
    EXPECT_EQ (mask (track), -1);

    struct Step { int deck; bool load; int mask; };
    const Step steps[] = { { 0, true, 1 }, { 1, true, 3 }, { 0, false, 2 }, { 0, true, 3 }, { 1, false, 1 }, { 0, false, -1 } };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.load ? "load in " : "unload ") + juce::String (step.deck + 1));
        if (step.load)
            ASSERT_TRUE (decks[step.deck]->loadTrackWithDefaults (track));
        else
            ASSERT_TRUE (decks[step.deck]->unloadTrack ({ .silent = true, .announce = false }));
        EXPECT_EQ (mask (track), step.mask);
    }
}

TEST_F (DeckMarksFixture, ALoadInPlaceOfAnotherTrackMovesTheMark)
{
    ASSERT_NE (rows, nullptr);
    auto first = add ("first.wav");
    auto second = add ("second.wav");
    ASSERT_TRUE (decks[1]->loadTrackWithDefaults (first));
    EXPECT_EQ (mask (first), 2);
    ASSERT_TRUE (decks[1]->loadTrackWithDefaults (second));
    EXPECT_EQ (mask (first), -1);
    EXPECT_EQ (mask (second), 2);
}

TEST (DeckMarks, WithoutTheBrowserTheMarksAreTheDefaultOnes)
{
    gorvi::PlayingDeckMarks marks;
    druvo::LoadedDeckMarks::install (&marks);
    EXPECT_EQ (&druvo::LoadedDeckMarks::current(), &marks);
    druvo::LoadedDeckMarks::install (nullptr);
    EXPECT_EQ (dynamic_cast<gorvi::PlayingDeckMarks*> (&druvo::LoadedDeckMarks::current()), nullptr);
}
