// The deck object without a session: its parameter table, how it announces
// changes from other threads, its browser side, catch-up, queries and the
// refresh frames.

#include "DeckLogs.h"
#include "EngineTestSupport.h"
#include "ScopedEngine.h"
#include <TracksTestItems.h>
#include <TracksDbTestSupport.h>
#include <SubstituteLibrary.h>

#include <control/control_ControlCenter.h>

#include <druvo/deck_engine/druvo_ControlMediaManager.h>
#include <druvo/deck_engine/druvo_HandOver.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck/druvo_QuietPlayerListener.h>
#include <druvo/deck_panel/druvo_DeckAnswers.h>
#include <druvo/deck_panel/druvo_PlayerPanel.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/session/druvo_PlayerSessionDeck.h>
#include <druvo/widgets/druvo_RefreshManager.h>
#include <druvo/session/druvo_SamplerBeatClock.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>
#include <nolva/nolva_Module.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <services/services_Services.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <tracks/tracks_BeatGrid.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <AudioFiles.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace druvo
{
namespace
{
//==============================================================================
TEST (DeckParameters, TheTableHoldsTheTwentyOneDefaultsInOrder)
{
    druvo::test::ScopedEngine engine;
    ParameterTable empty;
    EXPECT_EQ (empty.add ("x", 1.0f), 0);

    core::Ref<Player> deck (new Player (1));
    const auto& t = deck->getParameterTable();
    ASSERT_EQ (t.size(), 21);
    struct Case { const char* name; float value; };
    const Case cases[] = { { "Pitch Mode", 0.5f }, { "Pitch Range", 0.0f }, { "Pitch Value", 0.5f }, { "Vinyl Mode", 0.0f },
                           { "Slip Mode", 0.0f }, { "BPM", 0.0f }, { "Cue State", 0.0f }, { "Playback State", 0.5f },
                           { "Bend State", 0.0f }, { "Cue Point", 0.0f }, { "Pitch State", 0.0f }, { "Pitch Bend", 0.5f },
                           { "Reverse Mode", 0.0f }, { "External Control Mode", 1.0f / 3.0f }, { "Lead In", 0.0f },
                           { "Lead Out", 0.0f }, { "Looping Mode", 0.0f }, { "Gain", P::normalizeTrackGain (0.0) },
                           { "Loop Adjust Mode", 0.0f }, { "Pioneer Restrictions", 0.0f }, { "Loop In Is Cue Point", 0.0f } };
    for (int i = 0; i < 21; ++i)
    {
        SCOPED_TRACE (cases[i].name);
        EXPECT_EQ (t.getName (i), juce::String (cases[i].name));
        EXPECT_FLOAT_EQ (t.getValue (i), cases[i].value);
    }
    EXPECT_EQ (t.indexOf ("Loop In Is Cue Point"), 20);
}

TEST (DeckParameters, UnboundSettersStoreAndBindingAppliesThem)
{
    druvo::test::ScopedEngine engine;
    core::Ref<Player> deck (new Player (1));
    deck->setPitchMode (2);
    deck->setPitchRangeIndex (3);
    deck->setPitchRangeIndex (9); // refused
    deck->setTrackGain (20.0, false);
    auto& t = deck->getParameterTable();
    EXPECT_FLOAT_EQ (t.getValue (t.indexOf ("Gain")), P::normalizeTrackGain (12.0));
    EXPECT_NEAR (t.getValue (t.indexOf ("Gain")), 0.24f, 1e-6f);
    deck->setTrackGain (std::nan (""), false);
    EXPECT_FLOAT_EQ (t.getValue (t.indexOf ("Gain")), P::normalizeTrackGain (0.0));

    P processor;
    processor.prepareToPlay (44100.0, 256);
    deck->setAudioProcessor (&processor);
    EXPECT_FLOAT_EQ (processor.getValue (P::pitchModeParam), 1.0f);
    EXPECT_FLOAT_EQ (processor.getValue (P::pitchRangeParam), 0.5f);
    EXPECT_EQ (processor.getPitchRangeIndex(), 3);
    deck->setAudioProcessor (&processor); // the same: nothing
    deck->setAudioProcessor (nullptr);
    EXPECT_EQ (deck->getAudioProcessor(), nullptr);
}

TEST (DeckParameters, StatesReadTheNearestInteger)
{
    druvo::test::ScopedEngine engine;
    core::Ref<Player> deck (new Player (1));
    P processor;
    processor.prepareToPlay (44100.0, 256);
    deck->setAudioProcessor (&processor);
    DeckLog log;
    deck->addListener (&log);

    struct Case { int index; float value; const char* heard; };
    const Case cases[] = {
        { P::bendStateParam, 0.5f, "bend 10" }, { P::bendStateParam, 1.0f, "bend 01" }, { P::bendStateParam, 0.0f, "bend 00" },
        { P::pitchStateParam, 3.0f / 7.0f, "pitchStep 100" }, { P::pitchStateParam, 4.0f / 7.0f, "pitchStep 010" },
        { P::pitchStateParam, 1.0f, "pitchStep 001" }, { P::pitchStateParam, 0.0f, "pitchStep 000" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.heard);
        log.log.clear();
        deck->audioProcessorParameterChanged (&processor, c.index, c.value);
        ASSERT_EQ (log.log.size(), 1);
        EXPECT_EQ (log.log[0], juce::String (c.heard));
    }
    deck->removeListener (&log);
    deck->setAudioProcessor (nullptr);
}

TEST (DeckAnnouncing, OffThreadChangesWaitForTheRefreshAndKeepTheLatest)
{
    druvo::test::ScopedEngine engine;
    core::Ref<Player> deck (new Player (1));
    DeckLog log;
    deck->addListener (&log);
    deck->addListener (&log); // twice: told twice

    std::thread other ([&] {
        deck->announceBendStateChanged (true, false);
        deck->announceBendStateChanged (false, true);
        deck->announceEndOfTrackAlarmChanged (true);
    });
    other.join();
    EXPECT_EQ (log.log.size(), 0);
    EXPECT_EQ (deck->getPostedNotifications().size(), 2);
    EXPECT_TRUE (deck->isDirty());
    deck->refresh (0.0);
    EXPECT_EQ (log.count ("bend "), 2);
    EXPECT_EQ (log.count ("bend 01"), 2);
    EXPECT_EQ (log.count ("alarm 1"), 2);
    EXPECT_EQ (log.log[0], juce::String ("bend 01")); // the record kept its place

    deck->removeListener (&log); // one removal: one occurrence
    log.log.clear();
    deck->announceTrackModified();
    EXPECT_EQ (log.log.size(), 0); // trackModified has no log line, the listener is still there once
    deck->announceDuplicateRequested();
    EXPECT_EQ (log.count ("duplicateRequested"), 1);
    deck->removeListener (&log);
}

TEST (DeckAnnouncingDeathTest, WithoutAMessageManagerAnotherThreadsChangesArriveAtOnce)
{
    // A process without a message manager has no loop to drain the posted
    // records, so every thread counts as the message thread. In a child
    // process started afresh, which deletes its manager (the rest of the
    // program needs it).
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            juce::MessageManager::deleteInstance();
            // The framework warns that a timer or an asynchronous update made
            // without a message manager never calls back: here that is the point.
            tandro::test::ScopedFrameworkAssertionAllowance timers ("juce_Timer.cpp:336");
            tandro::test::ScopedFrameworkAssertionAllowance updates ("juce_AsyncUpdater.cpp:66");
            core::Ref<Player> deck (new Player (1));
            P processor;
            processor.prepareToPlay (44100.0, 256);
            deck->setAudioProcessor (&processor);
            DeckLog log;
            deck->addListener (&log);
            std::thread other ([&] {
                deck->announceEndOfTrackAlarmChanged (true);
                processor.setParameter (P::bendStateParam, 0.5f); // told by the processor, then by the deck
            });
            other.join();
            int code = 0;
            if (log.count ("alarm 1") != 1)
                code = 1;
            else if (log.count ("bend 10") != 1)
                code = 2;
            else if (! deck->getPostedNotifications().isEmpty())
                code = 3;
            else if (::testing::Test::HasFailure())
                code = 4; // another framework assertion
            // Ends at once: the child runs no shut-down of the framework.
            std::_Exit (code);
        },
        ::testing::ExitedWithCode (0), "");
}

TEST (DeckAnnouncing, ARefreshDeliversWhatWaitedAndLeavesWhatIsPostedMeanwhile)
{
    druvo::test::ScopedEngine engine;
    core::Ref<Player> deck (new Player (1));
    // Another thread announces again each time the listener hears (as an
    // audio thread that never pauses would): each refresh delivers what
    // waited once, and what was posted meanwhile waits for the next.
    struct Reannouncing : DeckLog
    {
        Player* deck = nullptr;
        void bendStateChanged (Player* p, bool up, bool down) override
        {
            DeckLog::bendStateChanged (p, up, down);
            std::thread ([this, up] { deck->announceBendStateChanged (! up, false); }).join();
        }
    } view;
    view.deck = deck.get();
    deck->addListener (&view);
    std::thread ([&] {
        deck->announceBendStateChanged (true, false);
        deck->announceGainChanged (0.5f);
    }).join();
    deck->refresh (0.0);
    EXPECT_EQ (view.count ("bend"), 1);
    EXPECT_EQ (view.count ("gain"), 1);
    EXPECT_EQ (deck->getPostedNotifications().size(), 1);
    deck->refresh (0.0);
    EXPECT_EQ (view.count ("bend"), 2);
    EXPECT_EQ (view.count ("gain"), 1);
    deck->removeListener (&view);
    deck->refresh (0.0);
    EXPECT_TRUE (deck->getPostedNotifications().isEmpty());
}

TEST (DeckAnnouncing, PostsWhileListenersComeAndGo)
{
    druvo::test::ScopedEngine engine;
    core::Ref<Player> deck (new Player (1));
    std::atomic<bool> stop { false };
    std::atomic<int> posted { 0 };
    std::thread audio ([&] {
        // One whole round more after the stop was seen, so that the last
        // records are posted after the last views came, however the two
        // threads were scheduled.
        for (int i = 0;; ++i)
        {
            const bool last = stop.load() && posted.load() >= 1000;
            posted.fetch_add (1);
            deck->announceBendStateChanged ((i & 1) != 0, false);
            deck->announceGainChanged ((float) i);
            deck->announceEndOfTrackAlarmChanged ((i & 2) != 0);
            if (last)
                break;
        }
    });
    std::vector<std::unique_ptr<DeckLog>> views;
    for (int round = 0; round < 300; ++round)
    {
        views.push_back (std::make_unique<DeckLog>());
        deck->addListener (views.back().get());
        deck->refresh (0.0);
        if (views.size() > 3)
        {
            deck->removeListener (views.front().get());
            views.erase (views.begin());
        }
    }
    stop.store (true);
    audio.join();
    deck->refresh (0.0);
    EXPECT_GE (posted.load(), 1000);
    EXPECT_TRUE (deck->getPostedNotifications().isEmpty());
    ASSERT_EQ (views.size(), 3u);
    for (auto& v : views)
        EXPECT_GT (v->count ("bend"), 0);
    for (auto& v : views)
        deck->removeListener (v.get());
}

TEST (DeckAnnouncing, UnityAndAdapters)
{
    struct Cues : QuietPlayerListener<CueListener>
    {
        void loopEngaged (Player*) override {}
        void loopDisengaged (Player*) override {}
        void activeLoopChanged (Player*, LoopRange) override {}
        void cueChanged (double pos, bool isReversed, bool valid) override { calls.add ("cue " + juce::String (pos) + juce::String ((int) isReversed) + juce::String ((int) valid)); }
        void locatorPositionChanged (double, int n, bool, bool) override { calls.add ("locator " + juce::String (n)); }
        juce::StringArray calls;
    } cues;
    cues.directionChanged (nullptr, false);
    ASSERT_EQ (cues.calls.size(), 1);
    EXPECT_EQ (cues.calls[0], juce::String ("cue -110"));
    cues.locatorChanged (nullptr, 5, tracks::CueLoop (1234.0, 1234.0), true);
    ASSERT_EQ (cues.getPositions().size(), 7u);
    EXPECT_EQ (cues.getPositions()[6], 1234.0);
    EXPECT_EQ (cues.getPositions()[3], -1.0);
}

TEST (DeckBrowserSide, RequesterIsNotToldAndErrorsHaveTexts)
{
    druvo::test::ScopedEngine engine;
    core::Ref<Player> deck (new Player (3));
    EXPECT_EQ (deck->getDeckLetter(), juce::String());
    BrowserLog x ("X"), y ("Y");
    deck->gorvi::Player::addListener (&x);
    deck->gorvi::Player::addListener (&y);
    deck->notifyTrackLoaded (&x, nullptr);
    EXPECT_EQ (x.log.size(), 0);
    EXPECT_EQ (y.log.size(), 1);
    deck->notifyTrackLoaded (nullptr, nullptr);
    EXPECT_EQ (x.log.size(), 1);
    EXPECT_EQ (y.log.size(), 2);
    deck->gorvi::Player::removeListener (&x);
    deck->gorvi::Player::removeListener (&y);

    struct Case { int code; const char* text; };
    const Case cases[] = { { 0, "No Error" }, { 4, "File access is restricted, try relocating the track first" },
                           { 5, "Unspecified Error" }, { 6, "File not found" }, { 7, "Check your audio settings" },
                           { 99, "Unspecified Error" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        EXPECT_EQ (deck->getLoadErrorMessage (c.code), juce::String (c.text));
    }
    EXPECT_EQ (deck->getLoadErrorText (6), juce::String ("Can't load track: File not found."));

    juce::StringArray shown;
    druvo::test::ScopedBehaviour behaviour;
    behaviour->runErrorWindow = [&] (juce::AlertWindow&, const juce::String& m) { shown.add (m); };
    deck->setLoadError (4, true);
    deck->setLoadError (4, true);
    EXPECT_TRUE (deck->hasLoadError());
    tandro::test::runPendingMessages();
    ASSERT_EQ (shown.size(), 1);
    EXPECT_EQ (shown[0], juce::String ("Can't load track: File access is restricted, try relocating the track first."));
    EXPECT_FALSE (deck->hasLoadError());

    // Refused files are named under the code's text, each in its own message,
    // and the name does not stay for a later error.
    const juce::File empty ("/music/empty.mp3"), random ("/music/random.mp3");
    deck->refuseFile (empty, 3);
    tandro::test::runPendingMessages();
    deck->refuseFile (random, 3);
    tandro::test::runPendingMessages();
    deck->setLoadError (6, true);
    tandro::test::runPendingMessages();
    ASSERT_EQ (shown.size(), 4);
    EXPECT_EQ (shown[1], "Can't load track: Invalid File.\n\n" + empty.getFullPathName());
    EXPECT_EQ (shown[2], "Can't load track: Invalid File.\n\n" + random.getFullPathName());
    EXPECT_EQ (shown[3], juce::String ("Can't load track: File not found."));
    EXPECT_EQ (deck->getLoadErrorWindowMessage(), shown[3]);
}

TEST (DeckBrowserSide, ListenerSlotsAndRegistry)
{
    druvo::test::ScopedEngine engine;
    gorvi::PlayerRegistry::resetForTesting();
    core::Ref<gorvi::Player> a (new Player (1)), b (new Player (2));
    {
        BrowserLog l ("L");
        l.setPlayer (b, 2);
        l.setPlayer (a, 1);
        EXPECT_EQ (l.getPlayer (2), b.get());
        EXPECT_EQ (l.getPlayer (1), a.get());
        l.setPlayer (nullptr, 2);
        EXPECT_EQ (l.getPlayer (2), nullptr);
        EXPECT_EQ (l.getPlayer (1), a.get());
    }
    auto* registry = gorvi::PlayerRegistry::getInstance();
    ASSERT_NE (registry, nullptr);
    registry->add (a);
    registry->add (b);
    EXPECT_EQ (registry->getPlayer (0).get(), a.get());
    EXPECT_EQ (registry->getPlayer (1)->getDeckLetter(), juce::String ("B"));
    EXPECT_EQ (registry->getPlayer (2).get(), nullptr);
    gorvi::PlayerRegistry::shutdown();
    EXPECT_EQ (gorvi::PlayerRegistry::getInstance(), nullptr);
    gorvi::PlayerRegistry::resetForTesting();
}

/** Writes down what a catch-up tells, in order. */
struct CatchUpLog : PlayerListener
{
    void trackChanged (Player*) override {}
    void positionChanged (Player*, double) override {}
    void directionChanged (Player*, bool) override {}
    void playbackStateChanged (Player*, int state, bool source) override { add ("playback", state, source); }
    void pitchChanged (Player*, double fader, double ratio, bool unity) override { add ("pitch", fader, ratio, unity); }
    void pitchModeChanged (Player*, int mode) override { add ("mode", mode); }
    void pitchRangeChanged (Player*, int range) override { add ("range", range); }
    void vinylModeChanged (Player*, int mode) override { add ("vinyl", mode); }
    void cueStateChanged (Player*, int state) override { add ("cueState", state); }
    void cuePointChanged (Player*, double at, bool valid) override { add ("cue", at, valid); }
    void locatorChanged (Player*, int n, tracks::CueLoop loop, bool present) override { add ("locator", n, loop.getStart(), present); }
    void loopEngaged (Player*) override {}
    void loopDisengaged (Player*) override {}
    void activeLoopChanged (Player*, LoopRange) override {}
    void tempoChanged (Player*, double bpm) override { add ("tempo", bpm); }
    void bendStateChanged (Player*, bool up, bool down) override { add ("bend", up, down); }
    void externalControlStateChanged (Player*, int mode, bool a, bool b) override { add ("external", mode, a, b); }
    void leadInOutChanged (Player*, double in, double out) override { add ("lead", in, out); }
    void audioPlaybackSettingsChanged (Player*, double rate, int block) override { add ("settings", rate, block); }

    template <class... Values>
    void add (const char* what, Values... values)
    {
        juce::String line (what);
        ((line << " " << juce::String ((double) values)), ...);
        lines.add (line);
    }
    juce::StringArray lines;
};

TEST (DeckCatchUp, OnlyTheDecksListenersAreToldAndWithoutAProcessorTheRestingValues)
{
    druvo::test::ScopedEngine engine;
    core::Ref<Player> deck (new Player (1));
    CatchUpLog stranger, log;
    deck->sendCurrentState (&stranger);
    EXPECT_TRUE (stranger.lines.isEmpty());

    deck->addListener (&log);
    log.lines.clear();
    deck->sendCurrentState (&log);
    juce::StringArray expected { "playback 1 0", "pitch 1 1 1", "mode 2", "range 6", "vinyl 1", "cueState 0", "cue 0 0" };
    for (int n = 0; n < 8; ++n)
        expected.add ("locator " + juce::String (n) + " -1 0");
    expected.addArray (juce::StringArray { "tempo 0", "bend 0 0", "external 1 0 0", "lead 0 0", "settings 44100 512" });
    EXPECT_EQ (log.lines.joinIntoString ("|"), expected.joinIntoString ("|"));
    deck->removeListener (&log);
}

TEST (DeckQueries, SeekLengthLabelsAndAnswersWithoutAProcessor)
{
    druvo::test::ScopedEngine engine;
    struct Case { int index; const char* label; };
    for (auto c : { Case { 0, "CD" }, Case { 1, "1/8" }, Case { 4, "1" }, Case { 9, "32" }, Case { 10, "" }, Case { -1, "" } })
        EXPECT_EQ (Player::getSeekLengthLabel (c.index), juce::String (c.label)) << c.index;

    core::Ref<Player> deck (new Player (1));
    EXPECT_FALSE (deck->isCdMode());
    EXPECT_FALSE (deck->isPlaying());
    EXPECT_EQ (deck->getCueState(), 0);
    EXPECT_EQ (deck->getExternalControlMode(), 1);
    EXPECT_DOUBLE_EQ (deck->getTempoRatio(), 1.0);
    EXPECT_DOUBLE_EQ (deck->getDisplayBpm(), 0.0);
    EXPECT_FALSE (deck->setTargetPitch (1.0, true, true));
    EXPECT_FALSE (deck->setLoopOut (false, 4.0));
    EXPECT_FALSE (deck->storeLocator (0, false, tracks::CueLoop (-1.0, -1.0), true));
    EXPECT_EQ (deck->getLocatorLoop (0).getStart(), -1.0);
    deck->playLocator (0);
    deck->triggerLocator (0);
    deck->togglePlayPause();
    deck->setVinylMode (0, false);
    auto& t = deck->getParameterTable();
    EXPECT_FLOAT_EQ (t.getValue (t.indexOf ("Vinyl Mode")), 0.0f);
    deck->setPitchStateTop();
    EXPECT_FLOAT_EQ (t.getValue (t.indexOf ("Pitch State")), 1.0f);
    deck->setPioneerRestrictions (true);
    EXPECT_FLOAT_EQ (t.getValue (t.indexOf ("Pioneer Restrictions")), 1.0f);
}

//==============================================================================
TEST (DeckRefresh, FramePeriodsFollowTheRate)
{
    druvo::test::ScopedEngine engine;
    struct Case { float rate; int period; };
    for (auto c : { Case { 30.0f, 33 }, Case { 60.0f, 17 }, Case { 24.0f, 42 } })
    {
        SCOPED_TRACE (c.rate);
        EXPECT_EQ (RefreshManager::periodFor (c.rate), c.period);
    }
    auto* manager = RefreshManager::getInstance();
    ASSERT_NE (manager, nullptr);

    struct Counter : Refreshable
    {
        Counter() : Refreshable ("Counter", true) {}
        void refresh (double) override { ++count; }
        int count = 0;
    } counter;
    EXPECT_TRUE (manager->isRegistered (&counter));
    // Each frame is at a later time than the one before.
    const auto clockMovesOn = [] {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (tandro::test::waitUntil ([now] { return juce::Time::getMillisecondCounterHiRes() > now; }));
    };
    manager->runFrame(); // the first frame of a manager has elapsed time 0 and refreshes nothing
    clockMovesOn();
    counter.refreshNow();
    counter.refreshNow();
    manager->runFrame();
    EXPECT_EQ (counter.count, 1);
    clockMovesOn();
    manager->runFrame();
    EXPECT_EQ (counter.count, 1);
}
} // namespace
} // namespace druvo
