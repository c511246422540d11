// The autoplay engine over two test decks, a test mixer and the autoplay list
// of a real collection: starts, crossfades, their lengths, skips, repeat,
// stops, the alerts and the late finish of a fade that never arrives.

#include <gorvi/gorvi_AutoPlayController.h>
#include <gorvi/gorvi_Module.h>

#include <TracksDbTestSupport.h>
#include <ScopedEngine.h>

#include <lube/lube_Library.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>

#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>
#include <druvo/mixer_panel/druvo_MixerComponent.h>
#include <druvo/session_parts/druvo_Skin.h>

#include <OfflineAudioDevice.h>
#include <TestSupport.h>

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
/** A deck that plays what it is given at once and may be told to refuse. */
class EngineDeck final : public gorvi::Player
{
public:
    explicit EngineDeck (int number) : gorvi::Player (number) {}
    bool loadTrack (const gorvi::PlayerController* requester, core::Ref<tracks::Track> t, bool) override
    {
        if (! canLoad())
            return false;
        track = t;
        playing = false;
        position = 0.0;
        notifyTrackLoaded (requester, t);
        return true;
    }
    bool unloadTrack (const gorvi::PlayerController* requester) override
    {
        auto old = track;
        track = nullptr;
        playing = false;
        if (old != nullptr)
            notifyTrackUnloaded (requester, old);
        return true;
    }
    void play() override { playing = true; }
    bool isPlaying() const override { return playing; }
    core::Ref<tracks::Track> getTrack() const override { return track; }
    void setPosition (const gorvi::PlayerController* requester, double ms) override
    {
        position = ms;
        notifyPositionChanged (requester);
    }
    double getPosition() const override { return position; }
    void setValue (const gorvi::PlayerController*, double) override {}
    double getLengthMs() const override { return track != nullptr ? lengthMs : 0.0; }
    bool canLoad() const override { return ! playing; }
    bool canUnload() const override { return ! playing; }
    bool isExternallyControlled() const override { return external; }

    core::Ref<tracks::Track> track;
    bool playing = false, external = false;
    double position = 0.0, lengthMs = 60000.0;
};

class EngineMixer final : public gorvi::Mixer
{
public:
    double getCrossfader() override { return position; }
    void setCrossfader (double p) override
    {
        position = p;
        moves.push_back (p);
        if (clock != nullptr)
            times.push_back ((double) clock->time.getValue().toMilliseconds());
        notifyChanged();
    }
    double position = 0.5;
    std::vector<double> moves, times;
    /** The fader's clock: each move is noted with the time the ramp is at. */
    lube::PermanentClock* clock = nullptr;
};

struct AutoPlayWorld : ::testing::Test
{
    AutoPlayWorld()
    {
        lube::initialise();
        tracks_db::initialise();
        gorvi::initialise(); // the status kinds
        collection = tracks_db::Collection::create (folder.getChildFile ("autoplay.tandrodb"));
        music = dynamic_cast<stuff::NodeRows*> (collection->getMusicRows().get());
        behaviour->showAutoPlayAlert = [this] (const juce::String& title, const juce::String& text)
                                       { alerts.add (title + ": " + text); };
        engine.deckAInput.setReference (deckA.get());
        engine.deckBInput.setReference (deckB.get());
        engine.mixerInput.setReference (mixer.get());
        engine.list.setReference (collection->getAutoPlayRows());
        settle();
    }

    ~AutoPlayWorld() override
    {
        engine.stop();
        engine.list.setReference (nullptr);
        tandro::test::runPendingMessages();
        collection->close();
        gorvi::shutdown();
        tracks_db::shutdown();
        lube::shutdown();
    }

    void settle() { tandro::test::runPendingMessages(); }

    /** Adds n tracks with files to the collection and the autoplay list. */
    void addTracks (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto name = "t" + juce::String (i + 1) + ".wav";
            const auto file = folder.getChildFile (name);
            file.replaceWithText ("tone");
            core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
            source->values[tracks::property::fullpath] = lube::Value::of<lube::StringType> (file.getFullPathName());
            source->values[tracks::property::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (name);
            const auto result = music->insertRow (source.get(), true);
            ASSERT_TRUE (result.accepted);
            lube::IdSelection one;
            one.add (result.rowId);
            stuff::ExportRowsCommand add (stuff::makeIdSelectionUri (collection->getMusicUri(), one), collection->getAutoPlayListUri());
            add.execute();
        }
        settle();
        ASSERT_EQ (engine.getNumTracks(), n);
    }

    tracks::Track* entry (int position) { return engine.getTrackAt (position).get(); }
    tracks::Track* sourceOf (int position) { return entry (position)->getSourceTrack(); }
    /** The parameter of the status item of a kind on an entry; -1 without one. */
    float item (int position, int kind)
    {
        auto found = entry (position)->getStatus().getItem (kind);
        return found != nullptr ? found->getParameter() : -1.0f;
    }

    /** Plays track 1 on deck A with deck B idle. */
    void startOnA()
    {
        engine.play (entry (1), 1);
        settle();
        ASSERT_EQ (engine.getCurrentTrack(), entry (1));
    }

    /** Brings the playing deck to where its remaining time is the fade. */
    void reachTheEnd (EngineDeck& deck)
    {
        deck.setPosition (nullptr, deck.lengthMs - engine.getFader().getDurationPort().getValue());
        settle();
    }

    bool waitUntilNotTransitioning(int timeoutMs = 8000)
    {
        return tandro::test::runMessageLoopUntil ([this] { return ! engine.transitioning.getValue(); }, timeoutMs);
    }

    druvo::test::ScopedBehaviour behaviour;
    tandro::test::TempFolder folder;
    core::Ref<tracks_db::Collection> collection;
    stuff::NodeRows* music = nullptr;
    core::Ref<EngineDeck> deckA { new EngineDeck (1) }, deckB { new EngineDeck (2) };
    core::Ref<EngineMixer> mixer { new EngineMixer() };
    gorvi::AutoPlayController engine;
    juce::StringArray alerts;
};
} // namespace

TEST_F (AutoPlayWorld, StartingWithTheOtherDeckIdlePutsTheCrossfaderOnTheTarget)
{
    addTracks (2);
    EXPECT_FALSE (engine.isBusy());
    EXPECT_TRUE (engine.isEnabled());
    startOnA();
    EXPECT_EQ (deckA->track.get(), sourceOf (1));
    EXPECT_TRUE (deckA->playing);
    EXPECT_DOUBLE_EQ (mixer->position, 0.0);
    EXPECT_TRUE (engine.isBusy());
    EXPECT_FALSE (engine.transitioning.getValue());
    EXPECT_EQ (item (1, gorvi::AutoPlayController::autoPlayingKind), 1.0f);
    EXPECT_EQ (item (1, gorvi::AutoPlayController::autoMixingKind), -1.0f);
    EXPECT_EQ (engine.chooseTargetDeck(), 2);

    deckA->lengthMs = 0.0; // not known yet
    deckA->setPosition (nullptr, 100.0);
    settle();
    EXPECT_EQ (engine.getPendingTrack(), nullptr) << "an unknown length opens no transition";
}

TEST_F (AutoPlayWorld, ATenSecondTrackWithASevenSecondFadeIsMixedInOverFiveSeconds)
{
    addTracks (2);
    deckA->lengthMs = deckB->lengthMs = 10000.0;
    startOnA();
    deckA->setPosition (nullptr, 2999.0);
    settle();
    EXPECT_EQ (engine.getPendingTrack(), nullptr) << "more than the fade is left";
    reachTheEnd (*deckA);
    EXPECT_EQ (deckB->track.get(), sourceOf (2));
    EXPECT_TRUE (deckB->playing);
    EXPECT_TRUE (engine.transitioning.getValue());
    EXPECT_EQ (engine.getFader().getDurationPort().getValue(), 5000);
    EXPECT_EQ (item (1, gorvi::AutoPlayController::autoMixingKind), 0.0f);
    EXPECT_EQ (item (2, gorvi::AutoPlayController::autoMixingKind), 0.0f);
    EXPECT_EQ (item (2, gorvi::AutoPlayController::autoPlayingKind), 2.0f);
    EXPECT_FALSE (engine.isEnabled()) << "not ready while the fade runs";
}

TEST_F (AutoPlayWorld, TheCrossfadeMovesTheMixerToTheNewDeckAndEmptiesTheOldOne)
{
    addTracks (2);
    deckA->lengthMs = deckB->lengthMs = 1000.0; // a 500 ms fade
    startOnA();
    mixer->moves.clear();
    reachTheEnd (*deckA);
    ASSERT_TRUE (waitUntilNotTransitioning());
    settle();
    ASSERT_FALSE (mixer->moves.empty());
    for (size_t i = 1; i < mixer->moves.size(); ++i)
        EXPECT_GE (mixer->moves[i], mixer->moves[i - 1]);
    EXPECT_DOUBLE_EQ (mixer->position, 1.0);
    EXPECT_EQ (deckA->track, nullptr);
    EXPECT_EQ (engine.getCurrentTrack(), entry (2));
    EXPECT_EQ (engine.getPendingTrack(), nullptr);
    EXPECT_EQ (item (1, gorvi::AutoPlayController::autoPlayingKind), -1.0f);
    EXPECT_EQ (item (2, gorvi::AutoPlayController::autoMixingKind), -1.0f);
    EXPECT_EQ (item (2, gorvi::AutoPlayController::autoPlayingKind), 2.0f);
    EXPECT_TRUE (engine.isBusy());
}

TEST_F (AutoPlayWorld, TheCrossfaderFollowsAStraightLineInTheRampsTime)
{
    addTracks (2);
    deckA->lengthMs = deckB->lengthMs = 4000.0; // a 2000 ms fade
    startOnA();
    mixer->position = 0.2; // the DJ left the crossfader here
    mixer->moves.clear();
    mixer->clock = &engine.getFader().getClock();
    reachTheEnd (*deckA);
    ASSERT_TRUE (waitUntilNotTransitioning());
    settle();
    mixer->clock = nullptr;
    ASSERT_GE (mixer->times.size(), 10u);
    // From 0.2 to 1 in 2000 ms of the ramp's clock, counted from its first
    // tick: every move lies within 1 % of the full travel from that line.
    const double t0 = mixer->times.front() - (mixer->moves.front() - 0.2) / 0.8 * 2000.0;
    for (size_t i = 0; i < mixer->moves.size(); ++i)
    {
        const double expected = juce::jlimit (0.2, 1.0, 0.2 + 0.8 * (mixer->times[i] - t0) / 2000.0);
        EXPECT_NEAR (mixer->moves[i], expected, 0.01) << "move " << i << " at " << mixer->times[i] - t0 << " ms";
    }
    EXPECT_DOUBLE_EQ (mixer->moves.back(), 1.0);
}

TEST_F (AutoPlayWorld, AFadeTimeOfZeroCutsAtTheEnd)
{
    addTracks (2);
    engine.setFadeTime (0.0);
    EXPECT_EQ (engine.getFader().getDurationPort().getValue(), 0);
    startOnA();
    deckA->setPosition (nullptr, deckA->lengthMs - 1.0);
    settle();
    EXPECT_EQ (engine.getPendingTrack(), nullptr);
    deckA->setPosition (nullptr, deckA->lengthMs);
    ASSERT_TRUE (waitUntilNotTransitioning());
    settle();
    EXPECT_EQ (engine.getCurrentTrack(), entry (2));
    EXPECT_DOUBLE_EQ (mixer->position, 1.0);
}

TEST_F (AutoPlayWorld, ThreeNextPressesWithinASecondReachTheThirdTrackOnAfterASecond)
{
    addTracks (5);
    startOnA();
    for (int i = 0; i < 3; ++i)
        engine.next();
    EXPECT_EQ (engine.getPendingTrack(), entry (4));
    EXPECT_EQ (item (4, gorvi::AutoPlayController::autoPlayingKind), 2.0f);
    EXPECT_EQ (item (2, gorvi::AutoPlayController::autoPlayingKind), -1.0f);
    EXPECT_TRUE (engine.isSkipArmed());
    EXPECT_EQ (deckB->track, nullptr) << "nothing starts before the second is over";
    const auto pressed = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([this] { return deckB->track != nullptr; }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - pressed, 900.0);
    EXPECT_EQ (deckB->track.get(), sourceOf (4));
    EXPECT_TRUE (engine.transitioning.getValue());
}

TEST_F (AutoPlayWorld, SteppingThroughTheListWrapsOnlyWithRepeat)
{
    addTracks (3);
    struct Case
    {
        int current;
        bool forward, repeat;
        int expected; // 0: none
    };
    const Case cases[] = { { 3, true, true, 1 }, { 3, true, false, 0 }, { 1, false, true, 3 },
                           { 1, false, false, 0 }, { 2, true, false, 3 }, { 2, false, false, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + (c.forward ? " forward" : " backward") + (c.repeat ? " repeat" : ""));
        engine.stop();
        deckA->unloadTrack (nullptr);
        deckA->playing = false;
        settle();
        engine.setRepeat (c.repeat);
        engine.play (entry (c.current), 1);
        settle();
        auto found = engine.getAdjacentTrack (c.forward);
        EXPECT_EQ (found.get(), c.expected == 0 ? nullptr : entry (c.expected));
    }
}

TEST_F (AutoPlayWorld, APendingTrackStepsOverTheCurrentOne)
{
    addTracks (3);
    engine.play (entry (2), 1);
    settle();
    engine.previous();
    EXPECT_EQ (engine.getPendingTrack(), entry (1));
    engine.next();
    EXPECT_EQ (engine.getPendingTrack(), entry (3)) << "track 2 plays: it is jumped over";
}

TEST_F (AutoPlayWorld, WithRepeatTwoTracksPlayInTurn)
{
    addTracks (2);
    engine.setRepeat (true);
    deckA->lengthMs = deckB->lengthMs = 600.0;
    startOnA();
    reachTheEnd (*deckA);
    ASSERT_TRUE (waitUntilNotTransitioning());
    settle();
    EXPECT_EQ (engine.getCurrentTrack(), entry (2));
    reachTheEnd (*deckB);
    EXPECT_EQ (deckA->track.get(), sourceOf (1));
    ASSERT_TRUE (waitUntilNotTransitioning());
    settle();
    EXPECT_EQ (engine.getCurrentTrack(), entry (1));
    EXPECT_EQ (deckB->track, nullptr);
}

TEST_F (AutoPlayWorld, WithoutRepeatTheLastTrackPlaysOnAlone)
{
    addTracks (1);
    startOnA();
    reachTheEnd (*deckA);
    EXPECT_EQ (engine.getPendingTrack(), nullptr);
    EXPECT_FALSE (engine.transitioning.getValue());
    EXPECT_EQ (deckB->track, nullptr);
    engine.next();
    EXPECT_EQ (engine.getPendingTrack(), nullptr);
}

TEST_F (AutoPlayWorld, PlayWhileBusyMixesIntoTheTrackOnTheChoosersDeck)
{
    addTracks (3);
    startOnA();
    engine.play (entry (3), 1);
    settle();
    EXPECT_EQ (deckB->track.get(), sourceOf (3)) << "deck A holds a track: deck B is chosen";
    EXPECT_TRUE (engine.transitioning.getValue());
}

TEST_F (AutoPlayWorld, ThePlayOfAnEmptyListChangesNothing)
{
    engine.play (nullptr, 1);
    settle();
    EXPECT_FALSE (engine.isBusy());
    EXPECT_EQ (deckA->track, nullptr);
    EXPECT_TRUE (alerts.isEmpty());
}

TEST_F (AutoPlayWorld, AStartThatCannotBeMadeIsAlertedAndLeavesAutoplayIdle)
{
    addTracks (2);
    folder.getChildFile ("t1.wav").deleteFile();
    engine.play (nullptr, 1);
    settle();
    EXPECT_FALSE (engine.isBusy());
    ASSERT_EQ (alerts.size(), 1);
    EXPECT_EQ (alerts[0], "Could not start Autoplay: The starting track could not be found.");

    deckB->play(); // a playing deck refuses the load
    engine.play (entry (2), 2);
    settle();
    EXPECT_FALSE (engine.isBusy());
    ASSERT_EQ (alerts.size(), 2);
    EXPECT_EQ (alerts[1], "Could not start Autoplay: To start autoplay first stop playback in targeted player.");
}

TEST_F (AutoPlayWorld, ADeckUnderExternalControlIsWaitedForWithoutBlocking)
{
    addTracks (2);
    deckA->external = true;
    engine.play (entry (1), 1);
    EXPECT_TRUE (engine.isBusy() || engine.getPendingTrack() != nullptr);
    EXPECT_FALSE (deckA->playing) << "the start waits for the deck";
    deckA->external = false;
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([this] { return deckA->playing; }));
    EXPECT_EQ (engine.getCurrentTrack(), entry (1));

    engine.stop();
    deckA->unloadTrack (nullptr);
    deckB->external = true;
    engine.play (entry (2), 2);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([this] { return ! alerts.isEmpty(); }));
    EXPECT_EQ (alerts[0], "Could not start Autoplay: The targeted player stays under external control.");
    EXPECT_FALSE (engine.isBusy());
    EXPECT_EQ (engine.getPendingTrack(), nullptr);
}

TEST_F (AutoPlayWorld, MissingTracksArePassedOverAndASkipPastTheEndKeepsTheCurrentOne)
{
    addTracks (4);
    startOnA();
    folder.getChildFile ("t2.wav").deleteFile();
    engine.next();
    EXPECT_EQ (engine.getPendingTrack(), entry (3));
    engine.stop();
    deckA->unloadTrack (nullptr);
    settle();

    startOnA();
    for (auto name : { "t3.wav", "t4.wav" })
        folder.getChildFile (name).deleteFile();
    engine.next();
    EXPECT_EQ (engine.getPendingTrack(), nullptr) << "nothing playable: no pending track left behind";
    EXPECT_FALSE (engine.isSkipArmed());
    EXPECT_EQ (engine.getCurrentTrack(), entry (1));
}

TEST_F (AutoPlayWorld, EveryTrackMissingWithRepeatEndsTheSearch)
{
    addTracks (3);
    engine.setRepeat (true);
    startOnA();
    for (auto name : { "t1.wav", "t2.wav", "t3.wav" })
        folder.getChildFile (name).deleteFile();
    engine.next();
    EXPECT_EQ (engine.getPendingTrack(), nullptr);
    reachTheEnd (*deckA);
    EXPECT_FALSE (engine.transitioning.getValue());
    EXPECT_EQ (deckB->track, nullptr);
}

TEST_F (AutoPlayWorld, AFadeThatNeverArrivesIsFinishedAfterItsLengthAndAMargin)
{
    addTracks (2);
    deckA->lengthMs = deckB->lengthMs = 400.0; // a 200 ms fade
    startOnA();
    reachTheEnd (*deckA);
    ASSERT_TRUE (engine.transitioning.getValue());
    engine.getFader().getLfo().time.disconnect(); // the clock no longer drives it
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (waitUntilNotTransitioning (6000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 2000.0);
    EXPECT_EQ (engine.getCurrentTrack(), entry (2));
    EXPECT_EQ (deckA->track, nullptr);
}

TEST_F (AutoPlayWorld, StoppingDuringAFadeLeavesTheCrossfaderAndBothDecksPlaying)
{
    addTracks (2);
    deckA->lengthMs = deckB->lengthMs = 2000.0;
    startOnA();
    reachTheEnd (*deckA);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([this] { return mixer->position > 0.0; }));
    engine.stop();
    const auto stoppedAt = mixer->position;
    tandro::test::runMessageLoopFor (300);
    EXPECT_DOUBLE_EQ (mixer->position, stoppedAt);
    EXPECT_TRUE (deckA->playing);
    EXPECT_TRUE (deckB->playing);
    EXPECT_FALSE (engine.isBusy());
    EXPECT_EQ (item (1, gorvi::AutoPlayController::autoMixingKind), -1.0f);
    EXPECT_EQ (item (2, gorvi::AutoPlayController::autoPlayingKind), -1.0f);
}

TEST_F (AutoPlayWorld, EjectingTheCurrentDeckByHandOrEmptyingTheListStops)
{
    addTracks (2);
    startOnA();
    deckA->unloadTrack (nullptr); // by hand
    settle();
    EXPECT_FALSE (engine.isBusy());

    deckA->playing = false;
    startOnA();
    auto* rows = dynamic_cast<stuff::NodeRows*> (collection->getAutoPlayRows().get());
    ASSERT_NE (rows, nullptr);
    while (rows->getSize().get() > 0)
        rows->removeRow (rows->getRow (lube::Index (0)).get(), true);
    settle();
    EXPECT_FALSE (engine.isBusy());
}

TEST_F (AutoPlayWorld, TheListenersHearTheStartTheStopAndTheSyncRequest)
{
    struct Heard final : tracks_db::AutoPlaylistControllerListener
    {
        void autoplayStateChanged (bool running) override { events.add (running ? "running" : "stopped"); }
        void autoplayInSync (int deck) override { events.add ("sync " + juce::String (deck)); }
        juce::StringArray events;
    } heard;
    gorvi::AutoPlayController::listeners().addListener (&heard);
    addTracks (2);
    engine.setInSync (true);
    startOnA();
    reachTheEnd (*deckA);
    engine.stop();
    gorvi::AutoPlayController::listeners().removeListener (&heard);
    EXPECT_EQ (heard.events.joinIntoString (","), "running,sync 2,stopped");
}

//==============================================================================
// The crossfade as it is heard: the engine moves the real mixer panel, whose
// mixer is rendered through an audio device callback on this thread.
namespace
{
/** Deck A's inputs (2 and 3) carry one sine, deck B's (6 and 7) another; each fits a whole
    number of periods in a block, so a block's projection on one does not
    see the other. */
struct HeardCrossfade
{
    static constexpr int block = 512;
    static constexpr double rate = 44100.0;
    static constexpr int periodsA = 8, periodsB = 24;

    HeardCrossfade()
    {
        tandro::test::OfflineDeviceSpec spec;
        spec.inputChannelNames.clear();
        spec.outputChannelNames.clear();
        for (int c = 0; c < druvo::DJMixerAudioProcessor::numInputs; ++c)
            spec.inputChannelNames.add ("In " + juce::String (c + 1));
        for (int c = 0; c < druvo::DJMixerAudioProcessor::numOutputs; ++c)
            spec.outputChannelNames.add ("Out " + juce::String (c + 1));
        type = std::make_unique<tandro::test::OfflineAudioIODeviceType> ("Offline", std::vector<tandro::test::OfflineDeviceSpec> { spec });
        device.reset (dynamic_cast<tandro::test::OfflineAudioIODevice*> (type->createDevice (spec.name, spec.name)));
        juce::BigInteger ins, outs;
        ins.setRange (0, druvo::DJMixerAudioProcessor::numInputs, true);
        outs.setRange (0, druvo::DJMixerAudioProcessor::numOutputs, true);
        EXPECT_TRUE (device->open (ins, outs, rate, block).isEmpty());
        device->setInputGenerator ([] (int channel, float* samples, int n, juce::int64 position)
        {
            const int periods = channel == 2 || channel == 3 ? periodsA : channel == 6 || channel == 7 ? periodsB : 0;
            for (int i = 0; i < n; ++i)
                samples[i] = periods == 0 ? 0.0f : 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * periods * (double) (position + i) / block);
        });
        player.setProcessor (&mixer);
        device->start (&player);
    }

    ~HeardCrossfade()
    {
        device->stop();
        player.setProcessor (nullptr);
        device->close();
    }

    /** The amplitude of one deck's sine in the master's left channel of the last block. */
    double heard (int periods) const
    {
        const float* out = device->getLastOutput().getReadPointer (2);
        double s = 0.0, c = 0.0;
        for (int i = 0; i < block; ++i)
        {
            const double phase = juce::MathConstants<double>::twoPi * periods * i / block;
            s += out[i] * std::sin (phase);
            c += out[i] * std::cos (phase);
        }
        return 2.0 / block * std::sqrt (s * s + c * c);
    }

    druvo::test::ScopedEngine engine;
    druvo::DJMixerAudioProcessor mixer;
    juce::AudioProcessorPlayer player;
    std::unique_ptr<tandro::test::OfflineAudioIODeviceType> type;
    std::unique_ptr<tandro::test::OfflineAudioIODevice> device;
};
} // namespace

TEST_F (AutoPlayWorld, TheCrossfadeHeardThroughTheDeviceFollowsTheCurveOfAStraightLine)
{
    HeardCrossfade sound;
    druvo::DefaultMixerSkin skin;
    core::Ref<druvo::MixerComponent> panel (new druvo::MixerComponent (sound.mixer, (juce::uint8) 1, skin));
    settle();
    engine.mixerInput.setReference (panel.get());
    // The engine lets go of the panel before the panel's mixer and skin go.
    const auto restore = [this] (druvo::MixerComponent*) { engine.stop(); engine.mixerInput.setReference (mixer.get()); settle(); };
    std::unique_ptr<druvo::MixerComponent, decltype (restore)> released (panel.get(), restore);
    const auto curve = [&panel] (double x)
    {
        std::pair<double, double> gains;
        panel->getCrossfaderCurves().compute (x, gains.first, gains.second, panel->getCrossfaderCurveValue());
        return gains;
    };

    addTracks (2);
    deckA->lengthMs = deckB->lengthMs = 4000.0; // a 2000 ms fade
    startOnA();
    ASSERT_DOUBLE_EQ (panel->getCrossfader(), 0.0);
    for (int b = 0; b < 8; ++b)
        ASSERT_TRUE (sound.device->render (HeardCrossfade::block));
    // Deck A's sine as heard with the crossfader on its side gives the scale.
    const double scale = sound.heard (HeardCrossfade::periodsA) / curve (0.0).first;
    ASSERT_GT (scale, 0.05);
    EXPECT_LT (sound.heard (HeardCrossfade::periodsB), 0.001);

    struct Heard { double clockMs, position, a, b; };
    std::vector<Heard> blocks;
    auto& clock = engine.getFader().getClock();
    reachTheEnd (*deckA);
    ASSERT_TRUE (engine.transitioning.getValue());
    double lastPosition = -1.0;
    const auto until = juce::Time::getMillisecondCounterHiRes() + 8000.0;
    while (engine.transitioning.getValue() && juce::Time::getMillisecondCounterHiRes() < until)
    {
        tandro::test::runMessageLoopFor (5);
        // A block rendered just after a move may carry the move's ramp: only
        // blocks of a position that stood since the block before are kept.
        const double position = panel->getCrossfader();
        ASSERT_TRUE (sound.device->render (HeardCrossfade::block));
        if (position == lastPosition && position > 0.0 && position < 1.0)
            blocks.push_back ({ (double) clock.time.getValue().toMilliseconds(), position, sound.heard (HeardCrossfade::periodsA),
                                sound.heard (HeardCrossfade::periodsB) });
        lastPosition = position;
    }
    ASSERT_FALSE (engine.transitioning.getValue());
    ASSERT_GE (blocks.size(), 20u);

    // The positions lie on the line from 0 to 1 in 2000 ms of the ramp's
    // clock, and what is heard of each deck is the curve at the position:
    // both within 1 % of full scale.
    const double t0 = blocks.front().clockMs - blocks.front().position * 2000.0;
    for (const auto& h : blocks)
    {
        SCOPED_TRACE (juce::String (h.clockMs - t0) + " ms into the ramp, position " + juce::String (h.position));
        EXPECT_NEAR (h.position, (h.clockMs - t0) / 2000.0, 0.01);
        const auto [left, right] = curve (h.position);
        EXPECT_NEAR (h.a / scale, left, 0.01);
        EXPECT_NEAR (h.b / scale, right, 0.01);
    }
    // At the end deck B alone is heard, as the curve has it at 1.
    ASSERT_DOUBLE_EQ (panel->getCrossfader(), 1.0);
    for (int b = 0; b < 2; ++b)
        ASSERT_TRUE (sound.device->render (HeardCrossfade::block));
    EXPECT_NEAR (sound.heard (HeardCrossfade::periodsB) / scale, curve (1.0).second, 0.01);
    EXPECT_NEAR (sound.heard (HeardCrossfade::periodsA) / scale, curve (1.0).first, 0.01);
}
