// The deck object on the session graph: two decks bound to the graph's deck
// processors, blocks rendered offline by the tests themselves.

#include "DeckLogs.h"
#include "EngineTestSupport.h"
#include "MediaTestSupport.h"
#include "ScopedEngine.h"
#include <TracksTestItems.h>
#include <TracksDbTestSupport.h>
#include <FailingDisk.h>
#include <SubstituteLibrary.h>

#include <control/control_ControlCenter.h>

#include <druvo/deck_engine/druvo_ControlMediaManager.h>
#include <druvo/deck_engine/druvo_HandOver.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_TrackFileOpener.h>
#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck/druvo_QuietPlayerListener.h>
#include <druvo/deck_panel/druvo_DeckAnswers.h>
#include <druvo/deck_panel/druvo_InfoDisplay.h>
#include <druvo/deck_panel/druvo_PlayerPanel.h>
#include <druvo/deck_panel/druvo_PeakView.h>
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
#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <AudioFiles.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tandro::test
{
const char* nolvaSubstituteFolderPath() noexcept;
}

namespace druvo
{
namespace
{
/** Writes a stereo sine of the given length (a WAV unless told the format). */
juce::File writeSine (const juce::File& file, double seconds, double rate = 44100.0, juce::AudioFormat* format = nullptr)
{
    juce::WavAudioFormat wav;
    if (format == nullptr)
        format = &wav;
    const int frames = (int) (seconds * rate);
    juce::AudioBuffer<float> buffer (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const float v = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate);
        buffer.setSample (0, i, v);
        buffer.setSample (1, i, v);
    }
    return tandro::test::writeAudioFile (*format, file, buffer, rate, 16, 0) ? file : juce::File();
}

/** Two decks on the session graph; the hand-over wait renders one block. */
struct DeckFixture : ::testing::Test
{
    DeckFixture()
    {
        tracks_db::initialise();
        tracks::test::registerTestStatusItems();
        session.setControlMediaManager (&controlMedia);
        session.prepareToPlay (44100.0, 256);
        deckA = new Player (1, &settings.manager);
        deckB = new Player (2, &settings.manager);
        deckA->setAudioProcessor (&processorOf (0));
        deckB->setAudioProcessor (&processorOf (1));
        deckA->setOtherDeck (deckB.get());
        deckB->setOtherDeck (deckA.get());
        behaviour->handOverWait = [this] (int) { if (audioRuns) render(); };
        behaviour->runErrorWindow = [this] (juce::AlertWindow&, const juce::String& m) { shownErrors.add (m); };
        collection = tracks_db::Collection::create (folder.getChildFile ("main.tandrodb"));
        rows = dynamic_cast<tracks_db::CollectionTracks*> (collection->getMusicRows().get());
    }

    ~DeckFixture() override
    {
        deckA->unloadTrack ({ .silent = true, .announce = false });
        deckB->unloadTrack ({ .silent = true, .announce = false });
        deckA->setAudioProcessor (nullptr);
        deckB->setAudioProcessor (nullptr);
        deckA = nullptr;
        deckB = nullptr;
        tandro::test::runPendingMessages();
        collection->close();
        session.releaseResources();
    }

    P& processorOf (int index) { return dynamic_cast<PlayerSessionDeck*> (session.getDeck (index))->getPlayer(); }

    float render (int blocks = 1)
    {
        float peak = 0.0f;
        for (int i = 0; i < blocks; ++i)
        {
            block.clear();
            session.processBlock (block, midi);
            for (int c = 0; c < block.getNumChannels(); ++c)
                peak = std::max (peak, block.getMagnitude (c, 0, block.getNumSamples()));
        }
        return peak;
    }

    /** Renders blocks until the processor's own peak shows sound. */
    float deckPeak (P& processor, int blocks)
    {
        float peak = 0.0f;
        for (int i = 0; i < blocks; ++i)
        {
            juce::AudioBuffer<float> own (2, 256);
            juce::MidiBuffer m;
            own.clear();
            processor.processBlock (own, m);
            peak = std::max (peak, own.getMagnitude (0, 0, 256));
        }
        return peak;
    }

    core::Ref<tracks::Track> add (const juce::File& file)
    {
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        source->values[p::fullpath] = lube::Value::of<lube::StringType> (file.getFullPathName());
        source->values[p::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String ("Song"));
        const auto result = rows->insertRow (source.get(), true);
        EXPECT_TRUE (result.accepted);
        return core::Ref<tracks::Track> (dynamic_cast<tracks::Track*> (rows->getRowById (result.rowId).get()));
    }

    core::Ref<tracks::Track> sine (const juce::String& name, double seconds = 3.0)
    {
        return add (writeSine (folder.getChildFile (name), seconds));
    }

    // The engine's format lists, reader threads and refresh, before what uses them.
    druvo::test::ScopedBehaviour behaviour;
    druvo::test::ScopedEngine engine;
    test::EngineSettings settings;
    FakeControlMediaManager controlMedia { nullptr };
    SessionAudioProcessor session { PlayerSessionDeck::createFactory(), &settings.manager };
    juce::AudioBuffer<float> block { 12, 256 };
    juce::MidiBuffer midi;
    core::Ref<Player> deckA, deckB;
    bool audioRuns = true;
    juce::StringArray shownErrors;
    tandro::test::TempFolder folder;
    core::Ref<tracks_db::Collection> collection;
    tracks_db::CollectionTracks* rows = nullptr;
};

//==============================================================================
TEST_F (DeckFixture, ACollectionTrackLoadsInOrderAndPlays)
{
    std::vector<juce::String> shared;
    DeckLog view (&shared, "view");
    deckA->addListener (&view);
    BrowserLog browser ("Auto");
    deckA->gorvi::Player::addListener (&browser);

    auto track = sine ("a.wav");
    EXPECT_TRUE (deckA->loadTrack (&browser, track, false));
    EXPECT_TRUE (deckA->isTrackLoaded());
    EXPECT_EQ (deckA->getTrack().get(), track.get());
    EXPECT_EQ (browser.log.size(), 0); // the requester is not told
    const juce::StringArray expected { "loadingStateChanged 10", "trackChanging", "trackChanged", "directionChanged 1",
                                       "loadingStateChanged 01" };
    // In this order (the processor's own resets may add announcements between them).
    int next = 0;
    for (auto& s : view.log)
        if (next < expected.size() && s == expected[next])
            ++next;
    EXPECT_EQ (next, expected.size()) << view.log.joinIntoString (",");
    EXPECT_NEAR (deckA->getTrackLengthMs(), 3000.0, 1.0);

    deckA->play();
    render (8);
    EXPECT_TRUE (deckA->isPlaying());
    EXPECT_GT (deckPeak (processorOf (0), 40), 0.01f);

    deckA->gorvi::Player::removeListener (&browser);
    deckA->removeListener (&view);
}

TEST_F (DeckFixture, DuplicateReloadSecurityAndSecondUnload)
{
    auto track = sine ("a.wav");
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    // The same track again on deck A: reset in place.
    auto* source = processorOf (0).getMediaSource();
    EXPECT_TRUE (deckA->loadTrack (nullptr, track, false));
    EXPECT_EQ (processorOf (0).getMediaSource(), source);

    DeckLog viewB;
    deckB->addListener (&viewB);
    EXPECT_FALSE (deckB->loadTrack (nullptr, track, false)); // the other deck holds it
    EXPECT_EQ (viewB.count ("duplicateRequested"), 1);
    EXPECT_FALSE (deckB->isTrackLoaded());
    EXPECT_TRUE (deckB->loadTrackWithDefaults (track)); // loads normally
    deckB->removeListener (&viewB);


    // A playing deck is never replaced under "Security Mode".
    auto other = sine ("b.wav");
    deckA->play();
    render (8);
    ASSERT_TRUE (deckA->isPlaying());
    EXPECT_FALSE (deckA->canLoad());
    EXPECT_FALSE (deckA->loadTrack (nullptr, other, false));
    EXPECT_EQ (deckA->getTrack().get(), track.get());
    EXPECT_TRUE (deckA->loadTrack (nullptr, other, true));
    EXPECT_EQ (deckA->getTrack().get(), other.get());

    deckA->pause();
    render (40);
    EXPECT_TRUE (deckA->unloadTrack (nullptr));
    EXPECT_FALSE (deckA->unloadTrack (nullptr));
}

TEST_F (DeckFixture, APlayingDeckUnderTheSecuritySettingDoesNotBecomeTheOtherDecksClone)
{
    // Loading the track the other deck holds asks the panel for a clone,
    // which loads by force: the deck judges the load first.
    auto onA = sine ("a.wav");
    auto onB = sine ("b.wav");
    ASSERT_TRUE (deckA->loadTrackWithDefaults (onA));
    ASSERT_TRUE (deckB->loadTrackWithDefaults (onB));
    deckB->play();
    render (8);
    ASSERT_TRUE (deckB->isPlaying());

    DeckLog viewB;
    deckB->addListener (&viewB);
    EXPECT_FALSE (deckB->loadTrack (nullptr, onA, false));
    EXPECT_EQ (viewB.count ("duplicateRequested"), 0);
    EXPECT_EQ (deckB->getTrack().get(), onB.get());
    // Forced, the clone is asked for.
    EXPECT_FALSE (deckB->loadTrack (nullptr, onA, true));
    EXPECT_EQ (viewB.count ("duplicateRequested"), 1);
    deckB->removeListener (&viewB);

    deckB->pause();
    render (40);
}

TEST_F (DeckFixture, FailedLoadsSayWhyAndKeepTheOldTrack)
{
    auto good = sine ("good.wav");
    ASSERT_TRUE (deckA->loadTrackWithDefaults (good));
    deckA->play();
    render (8);

    auto missing = add (folder.getChildFile ("gone.wav"));
    auto noise = folder.getChildFile ("text.wav");
    noise.replaceWithText ("this is not audio at all");
    auto notAudio = add (noise);
    auto cutFile = writeSine (folder.getChildFile ("cut.wav"), 2.0);
    {
        juce::MemoryBlock data;
        cutFile.loadFileAsData (data);
        cutFile.replaceWithData (data.getData(), 30);
    }
    auto cut = add (cutFile);

    for (auto* t : { &missing, &notAudio, &cut })
    {
        SCOPED_TRACE (t == &missing ? "missing" : t == &notAudio ? "not audio" : "cut");
        shownErrors.clear();
        EXPECT_FALSE (deckA->loadTrack (nullptr, *t, true));
        tandro::test::runPendingMessages();
        ASSERT_EQ (shownErrors.size(), 1);
        EXPECT_TRUE (shownErrors[0].startsWith ("Can't load track: ")) << shownErrors[0];
        EXPECT_EQ (deckA->getTrack().get(), good.get());
        EXPECT_TRUE (deckA->isPlaying());
    }
    EXPECT_GT (deckPeak (processorOf (0), 20), 0.01f);
}

TEST_F (DeckFixture, AFlacCutShortPlaysAsLongAsItsAudio)
{
    // Ten seconds written, seven tenths of the bytes kept: the stream header
    // still claims ten seconds, and the deck would play silence after the cut
    // (that the samples up to the length decode is the tagger tests' part).
    juce::FlacAudioFormat flac;
    auto file = writeSine (folder.getChildFile ("cut.flac"), 10.0, 44100.0, &flac);
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize() * 7 / 10));
    }
    ASSERT_TRUE (deckA->loadTrackWithDefaults (add (file)));
    const double length = processorOf (0).getTrackLengthMs();
    EXPECT_GT (length, 6000.0);
    EXPECT_LT (length, 8000.0);
    EXPECT_EQ (deckA->getLengthMs(), length);
}

TEST_F (DeckFixture, NoAudioThreadGivesUpWithErrorSeven)
{
    audioRuns = false;
    int tries = 0;
    behaviour->handOverWait = [&] (int) { ++tries; };
    shownErrors.clear();
    EXPECT_FALSE (deckA->loadTrack (nullptr, sine ("a.wav"), false));
    EXPECT_EQ (tries, 1000);
    EXPECT_FALSE (deckA->isTrackLoaded());
    EXPECT_EQ (deckA->getTrack(), nullptr);
    tandro::test::runPendingMessages();
    ASSERT_EQ (shownErrors.size(), 1);
    EXPECT_EQ (shownErrors[0], juce::String ("Can't load track: Check your audio settings."));
}

TEST_F (DeckFixture, AHandOverNotTakenKeepsTheLoadedTrack)
{
    auto first = sine ("a.wav");
    ASSERT_TRUE (deckA->loadTrack (nullptr, first, false));
    auto* playing = processorOf (0).getMediaSource();
    ASSERT_NE (playing, nullptr);
    const double length = processorOf (0).getTrackLengthMs();
    ASSERT_GT (length, 0.0);

    // The audio thread stops: the deck's hand-over waits every try, then gives up.
    audioRuns = false;
    int tries = 0;
    behaviour->handOverWait = [&] (int attempt) { EXPECT_EQ (attempt, tries); ++tries; };
    shownErrors.clear();
    EXPECT_FALSE (deckA->loadTrack (nullptr, sine ("b.wav"), false));
    EXPECT_EQ (tries, handOverTries);
    EXPECT_EQ (deckA->getLoadError(), handOverLoadError);
    EXPECT_TRUE (deckA->isTrackLoaded());
    EXPECT_EQ (deckA->getTrack().get(), first.get());
    EXPECT_EQ (processorOf (0).getMediaSource(), playing);
    EXPECT_FALSE (processorOf (0).isLoadPending());
    EXPECT_EQ (processorOf (0).getTrackLengthMs(), length);
    tandro::test::runPendingMessages();
    ASSERT_EQ (shownErrors.size(), 1);
    EXPECT_EQ (shownErrors[0], juce::String ("Can't load track: Check your audio settings."));

    // The audio thread back: the fixture's wait renders again, and the deck unloads.
    audioRuns = true;
    behaviour->handOverWait = [this] (int) { render(); };
}

TEST_F (DeckFixture, LoadingWithoutAnnounceKeepsThePosition)
{
    auto first = sine ("long.wav", 70.0);
    auto second = sine ("short.wav", 3.0);
    ASSERT_TRUE (deckA->loadTrackWithDefaults (first));
    deckA->seek (60000.0, false);
    deckA->play();
    render (8);
    const double before = processorOf (0).getElapsedPosition();
    EXPECT_NEAR (before, 60000.0, 200.0);
    ASSERT_TRUE (deckA->loadTrack (second, { .force = true, .silent = true, .announce = false }));
    render (8);
    EXPECT_LE (processorOf (0).getElapsedPosition(), 3000.0 + 1.0);
}

TEST_F (DeckFixture, EndOfTrackAlarmAtThirtySeconds)
{
    auto track = sine ("long.wav", 70.0);
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    Player::setEndOfTrackAlarmMs (30000.0);
    deckA->play();
    render (4);
    struct Case { double fromEnd; bool alarm; };
    for (auto c : { Case { 30010.0, false }, Case { 29999.0, true } }) // one block plays 5.8 ms first
    {
        SCOPED_TRACE (c.fromEnd);
        deckA->seek (deckA->getTrackLengthMs() - c.fromEnd, false);
        render (1);
        // Move the clock to the exact distance the case names.
        const double pos = processorOf (0).getElapsedPosition();
        const double left = processorOf (0).getTrackLengthMs() - pos;
        deckA->refresh (0.0);
        EXPECT_TRUE (processorOf (0).isPlaying());
        EXPECT_EQ (deckA->getEndOfTrackAlarm(), left < 30000.0) << left << " " << Player::getEndOfTrackAlarmMs();
        EXPECT_EQ (left < 30000.0, c.alarm) << left;
    }
    deckA->pause();
    render (40);
    deckA->refresh (0.0);
    EXPECT_FALSE (deckA->getEndOfTrackAlarm());
}

TEST_F (DeckFixture, TheSavedLoopSurvivesAnUnloadAndAReload)
{
    auto track = sine ("a.wav");
    auto* ct = dynamic_cast<tracks_db::CollectionTrack*> (track.get());
    ASSERT_NE (ct, nullptr);
    ct->editCueLoop (0, true, 500.0, 1500.0, {});
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    EXPECT_EQ (deckA->getActiveLoop().range.start, 500.0);
    ASSERT_TRUE (deckA->unloadTrack (nullptr));
    double start = 0, end = 0;
    ASSERT_TRUE (ct->getCueLoops()->getCueLoop (0, start, end));
    EXPECT_EQ (start, 500.0);
    EXPECT_EQ (end, 1500.0);
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    EXPECT_EQ (deckA->getActiveLoop().range.start, 500.0);
}

//==============================================================================
TEST_F (DeckFixture, EveryLoadAsksTheControllersToTakeOverAgain)
{
    auto good = sine ("a.wav");
    auto missing = add (folder.getChildFile ("gone.wav"));
    struct Case { const char* what; core::Ref<tracks::Track> track; bool loads; };
    const Case cases[] = { { "a load", good, true }, { "a failed load", missing, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        control::ControlCenter centre;
        program::setControlCenter (&centre);
        EXPECT_FALSE (centre.isTakeOverRequired());
        EXPECT_EQ (deckB->loadTrack (nullptr, c.track, true), c.loads);
        EXPECT_TRUE (centre.isTakeOverRequired());
        program::setControlCenter (nullptr);
    }
    tandro::test::runPendingMessages();
}

TEST_F (DeckFixture, TheClocksListenersHearTheLoadingStateAndTheMoves)
{
    struct ClockLog : BeatClockListener
    {
        void beatClockChanged (BeatClock&, int id) override { log.add ("changed " + juce::String (id)); }
        void beatClockTicked (BeatClock&, int id, double loading, double loaded) override
        {
            log.add ("state " + juce::String (id) + " " + juce::String ((int) loading) + juce::String ((int) loaded));
        }
        juce::StringArray log;
    } clock;
    BeatClock& clockOfB = processorOf (1);
    clockOfB.addListener (&clock);

    ASSERT_TRUE (deckB->loadTrackWithDefaults (sine ("a.wav")));
    const int loadingAt = clock.log.indexOf ("state 2 10");
    EXPECT_GE (loadingAt, 0) << clock.log.joinIntoString (",");
    EXPECT_GT (clock.log.indexOf ("state 2 01"), loadingAt);

    clock.log.clear();
    deckB->seek (1000.0, false);
    render (1);
    deckB->refresh (0.0);
    EXPECT_TRUE (clock.log.contains ("changed 2")) << clock.log.joinIntoString (",");
    clockOfB.removeListener (&clock);
}

//==============================================================================
/** The decks report to a module bound to the substitute remote-control
    library, with a device connected. */
struct DeckRemoteFixture : DeckFixture
{
    struct Accepting : nolva::ModuleListener
    {
        bool isDeviceAllowed (const juce::String&, const juce::String&) override { return true; }
    };

    void SetUp() override
    {
        ASSERT_TRUE (substitute.isValid()) << tandro::test::nolvaSubstituteFolderPath();
        module.addListener (&accepting);
        juce::String error;
        ASSERT_TRUE (module.setEnabled (true, error)) << error;
        ASSERT_EQ (substitute.connect(), 1);
        substitute.clearLog();
        Player::setRemoteModule (&module);
    }

    void TearDown() override
    {
        Player::setRemoteModule (nullptr);
        juce::String error;
        module.setEnabled (false, error);
        tandro::test::runMessageLoopUntil ([&] { return ! module.isEnabled(); }, 5000);
        module.removeListener (&accepting);
    }

    std::vector<std::string> sent() { return substitute.sentUntilMarker (module); }

    static int count (const std::vector<std::string>& lines, const std::string& line)
    {
        return (int) std::count (lines.begin(), lines.end(), line);
    }

    /** Milliseconds as the substitute logs the seconds the module sends. */
    static std::string seconds (double milliseconds)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%g", (double) ((float) milliseconds / 1000.0f));
        return text;
    }

    nolva::test::Substitute substitute { tandro::test::nolvaSubstituteFolderPath() };
    nolva::Module module { juce::File (tandro::test::nolvaSubstituteFolderPath()) };
    Accepting accepting;
};

TEST_F (DeckRemoteFixture, ALoadSendsTheTitleLengthCueLocatorsAndTheActiveLoop)
{
    auto track = sine ("a.wav");
    auto* ct = dynamic_cast<tracks_db::CollectionTrack*> (track.get());
    ASSERT_NE (ct, nullptr);
    ct->setValue (lube::Id (p::artist), lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String ("Artist")));
    ct->editCueLoop (0, true, 500.0, 1500.0, {});
    ct->editCueLoop (Player::cuePointEntry, true, 250.0, 250.0, {});
    ct->editCueLoop (Player::firstLocatorEntry + 2, true, 2000.0, 2000.0, {});

    struct Case { Player* deck; std::string flag; };
    for (const auto& c : { Case { deckA.get(), "0" }, Case { deckB.get(), "1" } })
    {
        SCOPED_TRACE (c.flag);
        if (c.deck == deckB.get())
        {
            ASSERT_TRUE (deckA->unloadTrack (nullptr));
        }
        ASSERT_TRUE (c.deck->loadTrack (nullptr, track, true));
        const auto lines = sent();
        const auto title = std::find_if (lines.begin(), lines.end(), [] (const std::string& l) { return l.rfind ("sendMidiSysexTitle [Artist", 0) == 0; });
        ASSERT_NE (title, lines.end());
        EXPECT_EQ (title->rfind ("sendMidiSysexTitle [Artist \\n Song : ", 0), 0u) << *title;
        EXPECT_EQ (title->substr (title->size() - 2), " " + c.flag);
        EXPECT_NEAR (c.deck->getLengthMs(), 3000.0, 1.0);
        EXPECT_EQ (count (lines, "sendMidiSysexTotalTime " + seconds (c.deck->getLengthMs()) + " " + c.flag), 1);
        // The active loop: its entry and its length under the loop's own index.
        EXPECT_GE (count (lines, "sendMidiSysexLocatorTime 0.5 -2 " + c.flag), 1);
        EXPECT_GE (count (lines, "sendMidiSysexLocatorLength 1 -2 " + c.flag), 1);
        EXPECT_GE (count (lines, "sendMidiSysexLocatorTime 0.25 0 " + c.flag), 1);
        // Locator 2 at 2 s; the library numbers its length one lower.
        EXPECT_GE (count (lines, "sendMidiSysexLocatorTime 2 2 " + c.flag), 1);
        EXPECT_GE (count (lines, "sendMidiSysexLocatorLength 2 1 " + c.flag), 1);
        EXPECT_GE (count (lines, "sendMidiSysexLocatorTime -666 3 " + c.flag), 1);
        EXPECT_GE (count (lines, "sendMidiSysexLocatorLength 0 2 " + c.flag), 1);
        for (const auto& line : lines)
            EXPECT_EQ (line.find ("-0.001"), std::string::npos) << line;
    }
}

TEST_F (DeckRemoteFixture, PositionPitchAndTempoAreSentFromTheMessageThreadOnly)
{
    auto track = sine ("a.wav");
    track->setValue (lube::Id (p::bpm), lube::Value::of<tracks::TempoType> (120.0));
    ASSERT_TRUE (deckB->loadTrackWithDefaults (track));
    deckB->seek (1250.0, false);
    render (1);
    deckB->refresh (0.0);
    auto lines = sent();
    EXPECT_GE (count (lines, "sendMidiSysexElapsedTime 1.25 1"), 1) << lines.size();

    // Raised on another thread, they wait for a refresh on the message
    // thread, like the listeners.
    std::thread other ([&] {
        deckB->announcePitchChanged();
        deckB->announceTempoChanged();
    });
    other.join();
    EXPECT_EQ (deckB->getPostedNotifications().size(), 2);
    deckB->refresh (0.0);
    EXPECT_TRUE (deckB->getPostedNotifications().isEmpty());
    lines = sent();
    EXPECT_EQ (count (lines, "sendMidiSysexPitch 0 1"), 1);
    EXPECT_GT (deckB->getTempo(), 0.0);
    char bpm[32];
    std::snprintf (bpm, sizeof (bpm), "%g", (double) (float) deckB->getTempo());
    EXPECT_EQ (count (lines, "sendMidiSysexBpm " + std::string (bpm) + " 1"), 1) << bpm;
}

TEST_F (DeckRemoteFixture, AnUnloadSendsAnEmptyTitleAndNoLength)
{
    ASSERT_TRUE (deckA->loadTrackWithDefaults (sine ("a.wav")));
    sent();
    ASSERT_TRUE (deckA->unloadTrack (nullptr));
    const auto lines = sent();
    EXPECT_EQ (count (lines, "sendMidiSysexTitle [] 0"), 1);
    EXPECT_EQ (count (lines, "sendMidiSysexTotalTime 0 0"), 1);
}

//==============================================================================
TEST_F (DeckFixture, AMissingFileThroughThePortSaysSoAndTheOldTrackPlaysOn)
{
    auto good = sine ("good.wav");
    ASSERT_TRUE (deckA->loadTrackWithDefaults (good));
    EXPECT_EQ (deckA->getTrackPort().getPointer(), good.get());
    deckA->play();
    render (8);

    pipes::RefConnectionPort<tracks::Track> source;
    ASSERT_TRUE (deckA->getTrackPort().connect (&source, false));
    auto missing = add (folder.getChildFile ("gone.wav"));
    shownErrors.clear();
    source.setReference (missing);
    tandro::test::runPendingMessages();

    ASSERT_EQ (shownErrors.size(), 1);
    EXPECT_EQ (shownErrors[0], juce::String ("Can't load track: File not found."));
    EXPECT_EQ (deckA->getLastShownError(), (int) Player::fileNotFound);
    EXPECT_TRUE (dynamic_cast<tracks_db::CollectionTrack*> (missing.get())->isSourceMissing());
    EXPECT_EQ (deckA->getTrack().get(), good.get());
    EXPECT_EQ (deckA->getTrackPort().getPointer(), good.get());
    EXPECT_EQ (deckA->getCollectionTrackUnloader().getTrack(), good.get());
    EXPECT_TRUE (deckA->isPlaying());
    EXPECT_GT (deckPeak (processorOf (0), 20), 0.01f);
    deckA->getTrackPort().disconnect();
}

TEST_F (DeckFixture, APortLoadUsesTheOptionsOnceAndThenTheDefaults)
{
    auto first = sine ("first.wav");
    auto second = sine ("second.wav");
    auto third = sine ("third.wav");
    ASSERT_TRUE (deckA->loadTrackWithDefaults (first));
    deckA->play();
    render (8);
    ASSERT_FALSE (deckA->canLoad());

    pipes::RefConnectionPort<tracks::Track> source;
    ASSERT_TRUE (deckA->getTrackPort().connect (&source, false));
    BrowserLog command ("Command"), other ("Other");
    deckA->gorvi::Player::addListener (&command);
    deckA->gorvi::Player::addListener (&other);

    // Forced: the playing deck takes the track, and the requester is not told.
    Player::PortLoadOptions forced;
    forced.force = true;
    forced.requester = &command;
    deckA->setPortLoadOptions (forced);
    source.setReference (second);
    tandro::test::runPendingMessages();
    EXPECT_EQ (deckA->getTrack().get(), second.get());
    EXPECT_EQ (command.log.size(), 0);
    EXPECT_TRUE (other.log.contains ("trackLoaded"));
    const auto& back = deckA->getPortLoadOptions();
    EXPECT_FALSE (back.force);
    EXPECT_TRUE (back.load);
    EXPECT_TRUE (back.announce);
    EXPECT_EQ (back.requester, nullptr);

    // The defaults again: a playing deck is not replaced, the port goes back.
    deckA->play();
    render (8);
    source.setReference (third);
    tandro::test::runPendingMessages();
    EXPECT_EQ (deckA->getTrack().get(), second.get());
    EXPECT_EQ (deckA->getTrackPort().getPointer(), second.get());

    deckA->gorvi::Player::removeListener (&command);
    deckA->gorvi::Player::removeListener (&other);
    deckA->getTrackPort().disconnect();
}

TEST_F (DeckFixture, AnAnalysedTrackLoadsWithItsClockReportingTheGridsTempo)
{
    auto track = sine ("a.wav");
    auto* collectionTrack = dynamic_cast<tracks_db::CollectionTrack*> (track.get());
    ASSERT_NE (collectionTrack, nullptr);
    collectionTrack->setBeatGrid (tracks::StraightBeatGrid (120.0, 0.0, 3000.0, 0.0));
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    render (2);
    auto& clock = processorOf (0);
    // The load's resync request is withdrawn once the grid is handed over.
    EXPECT_TRUE (clock.hasTempoChanged());
    EXPECT_NEAR (clock.getTempo (false), 120.0, 0.01);
}

// What a listener reads of the deck when told of a new track is the new
// track's: its length too (the overview scales its peaks by it).
TEST_F (DeckFixture, ListenersToldOfANewTrackReadItsLength)
{
    struct LengthLog : TrackChangeListener
    {
        void trackChanged (Player* deck) override { lengths.push_back (deck->getTrackLengthMs()); }
        std::vector<double> lengths;
    } log;
    deckA->addListener (&log);
    // The last word of each load (the old track's leaving may be told first).
    for (const double seconds : { 3.0, 5.0 })
    {
        ASSERT_TRUE (deckA->loadTrackWithDefaults (sine (juce::String (seconds) + ".wav", seconds)));
        ASSERT_FALSE (log.lengths.empty());
        EXPECT_NEAR (log.lengths.back(), seconds * 1000.0, 1.0) << "told lengths: " << ::testing::PrintToString (log.lengths);
    }
    deckA->removeListener (&log);
}

// A track analysed before (its peaks stored, as after a restart) starts no
// analysis at its load, so no later result redraws the overview: the load
// itself shows the stored peaks.
TEST_F (DeckFixture, AStoredAnalysisShowsItsPeaksInTheOverviewAtTheLoad)
{
    auto track = sine ("analysed.wav");
    auto* collectionTrack = dynamic_cast<tracks_db::CollectionTrack*> (track.get());
    ASSERT_NE (collectionTrack, nullptr);
    tracks_db::AnalysisResult stored;
    const std::vector<std::uint8_t> left (600, 200), right (600, 200);
    stored.setPeaks (left.data(), right.data(), 600, 5.0);
    collectionTrack->setAnalysisResult (stored, false);

    const auto background = juce::Colour (0xff101010);
    PeakView view (*deckA, juce::Colours::red);
    view.setSize (300, 40);
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    ASSERT_NE (view.getPeakTimeLine().getPeaks(), nullptr);

    juce::Image image (juce::Image::ARGB, 300, 40, true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    // Left of the play head's column, away from the edges: the peaks, not the empty strip.
    int drawn = 0;
    for (int x = 10; x < 290; ++x)
        if (image.getPixelAt (x, 20) != background)
            ++drawn;
    EXPECT_GT (drawn, 200) << "the overview shows " << drawn << " of 280 columns drawn";
}

TEST_F (DeckFixture, AGridThatArrivesAfterTheLoadIsTaken)
{
    ASSERT_TRUE (deckA->loadTrackWithDefaults (sine ("a.wav")));
    render (2);
    auto& clock = processorOf (0);
    const auto gridIsEmpty = [&clock]
    {
        auto* grid = clock.acquireBeatGrid();
        const bool empty = grid == nullptr || grid->isEmpty();
        clock.releaseBeatGrid (grid);
        return empty;
    };
    EXPECT_TRUE (gridIsEmpty());
    EXPECT_FALSE (clock.hasTempoChanged());
    // The analysis of the load finishes: its grid reaches the deck.
    deckA->getLoadedTrack()->setBeatGrid (tracks::StraightBeatGrid (120.0, 0.0, 3000.0, 0.0));
    tandro::test::runPendingMessages();
    render (2);
    EXPECT_FALSE (gridIsEmpty());
    EXPECT_TRUE (clock.hasTempoChanged());
    EXPECT_NEAR (clock.getTempo (false), 120.0, 0.01);
}

TEST_F (DeckFixture, ATrackThatLeavesTheCollectionLeavesTheDeck)
{
    auto track = sine ("a.wav");
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    EXPECT_EQ (deckA->getCollectionTrackUnloader().getTrack(), track.get());
    ASSERT_TRUE (rows->canRemove (track.get()));
    ASSERT_TRUE (rows->removeRow (track.get(), true));
    EXPECT_FALSE (deckA->isTrackLoaded());
    EXPECT_EQ (deckA->getTrack(), nullptr);
    EXPECT_EQ (deckA->getCollectionTrackUnloader().getTrack(), nullptr);
    EXPECT_EQ (deckA->getTrackPort().getPointer(), nullptr);
}

//==============================================================================
/** Hears the deck's cue point announcements. */
struct CuePointLog : DeckLog
{
    void cuePointChanged (Player*, double positionMs, bool valid) override { heard.push_back (valid ? positionMs : -1.0); }
    std::vector<double> heard;
};

/** The track's own cue point (slot 8), -1 when it has none. */
double savedCuePoint (const core::Ref<tracks::Track>& track)
{
    auto* collectionTrack = dynamic_cast<tracks_db::CollectionTrack*> (track.get());
    double start = -1.0, end = -1.0;
    if (collectionTrack == nullptr || collectionTrack->getCueLoops() == nullptr
        || ! collectionTrack->getCueLoops()->getCueLoop (Player::cuePointEntry, start, end))
        return -1.0;
    return start;
}

TEST_F (DeckFixture, TheCuePointIsKeptByTheProcessorTheDeckAndTheTrack)
{
    auto track = sine ("long.wav", 10.0);
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    deckA->seek (4000.0, false);
    render (1);
    ASSERT_NEAR (processorOf (0).getElapsedPosition(), 4000.0, 0.1);
    CuePointLog view;
    deckA->addListener (&view);

    struct Case { const char* what; double position, expected; };
    for (auto c : { Case { "the play position", -1.0, 4000.0 }, Case { "a position", 2500.0, 2500.0 },
                    Case { "past the end", 20000.0, 10000.0 }, Case { "before the start", -300.0, 0.0 } })
    {
        SCOPED_TRACE (c.what);
        view.heard.clear();
        EXPECT_TRUE (deckA->setCuePoint (false, c.position, true));
        EXPECT_NEAR (deckA->getCuePointPosition(), c.expected, 0.1);
        EXPECT_NEAR (processorOf (0).getValue (P::cuePointParam) * deckA->getTrackLengthMs(), c.expected, 0.1);
        EXPECT_NEAR (savedCuePoint (track), c.expected, 0.1);
        ASSERT_FALSE (view.heard.empty());
        EXPECT_NEAR (view.heard.back(), c.expected, 0.1);
    }
    deckA->removeListener (&view);
}

TEST_F (DeckFixture, ADeckWithoutATrackRefusesACuePoint)
{
    EXPECT_FALSE (deckA->setCuePoint (false, 1000.0, true));
    EXPECT_FALSE (deckA->setCuePointSnapped (-1.0, true));
    EXPECT_EQ (deckA->getCuePointPosition(), -1.0);
}

TEST_F (DeckFixture, ASnappedCuePointLandsOnTheNearestBeatWhileSnapIsOn)
{
    auto track = sine ("long.wav", 10.0);
    dynamic_cast<tracks_db::CollectionTrack&> (*track).setBeatGrid (tracks::StraightBeatGrid (120.0, 0.0, 10000.0, 0.0));
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    render (2);
    QuorvelSettingsProvider programSettings (0, false);
    settings.manager.addProvider (programSettings);
    struct Case { bool snap; double expected; };
    for (auto c : { Case { true, 2000.0 }, Case { false, 2100.0 } })
    {
        SCOPED_TRACE (c.snap);
        settings.setBool (SettingIds::snapActive, c.snap);
        deckA->settingChanged (settings.manager, SettingIds::snapActive);
        EXPECT_EQ (deckA->getSnapSizeIndex(), c.snap ? 3 : 8);
        deckA->seek (2100.0, false);
        render (1);
        EXPECT_TRUE (deckA->setCuePointSnapped (-1.0, true));
        EXPECT_NEAR (deckA->getCuePointPosition(), c.expected, 0.1);
        EXPECT_NEAR (savedCuePoint (track), c.expected, 0.1);
    }
    settings.manager.removeProvider (programSettings);
}

TEST_F (DeckFixture, ALoadedTrackWaitsAtItsCuePoint)
{
    auto track = sine ("long.wav", 10.0);
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    deckA->seek (4000.0, false);
    render (1);
    ASSERT_TRUE (deckA->setCuePoint (false, -1.0, true));
    deckA->play();
    render (40);
    ASSERT_TRUE (deckA->unloadTrack (nullptr));
    EXPECT_EQ (deckA->getCuePointPosition(), -1.0);

    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    render (4);
    EXPECT_FALSE (deckA->isPlaying());
    EXPECT_NEAR (processorOf (0).getElapsedPosition(), 4000.0, 0.1);
    EXPECT_NEAR (deckA->getCuePointPosition(), 4000.0, 0.1);
    EXPECT_NEAR (processorOf (0).getValue (P::cuePointParam) * deckA->getTrackLengthMs(), 4000.0, 0.1);
    EXPECT_NEAR (savedCuePoint (track), 4000.0, 0.1);

    // A track without a cue point starts at its beginning.
    ASSERT_TRUE (deckA->loadTrackWithDefaults (sine ("other.wav", 10.0)));
    render (4);
    EXPECT_NEAR (processorOf (0).getElapsedPosition(), 0.0, 0.1);
    EXPECT_EQ (deckA->getCuePointPosition(), -1.0);
}

//==============================================================================
/** The track's own cue loop in a slot, (-1, -1) when it has none. */
std::pair<double, double> savedSlot (const core::Ref<tracks::Track>& track, int slot)
{
    auto* collectionTrack = dynamic_cast<tracks_db::CollectionTrack*> (track.get());
    double start = -1.0, end = -1.0;
    if (collectionTrack == nullptr || collectionTrack->getCueLoops() == nullptr
        || ! collectionTrack->getCueLoops()->getCueLoop (slot, start, end))
        return { -1.0, -1.0 };
    return { start, end };
}

TEST_F (DeckFixture, HotCuesReachTheCollectionTrackAtEveryChangeAndComeBackWithIt)
{
    auto track = sine ("long.wav", 10.0);
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    deckA->seek (4000.0, false);
    render (1);
    ASSERT_TRUE (deckA->storeLocator (0, false, tracks::CueLoop (-1.0, -1.0), true));
    ASSERT_TRUE (deckA->storeLocator (1, false, tracks::CueLoop (6000.0, 7000.0), true));
    EXPECT_NEAR (savedSlot (track, 9).first, 4000.0, 0.1);
    EXPECT_EQ (savedSlot (track, 10), std::make_pair (6000.0, 7000.0));
    ASSERT_TRUE (deckA->setLocatorName (0, "Drop"));
    ASSERT_TRUE (deckA->swapLocators (0, 3)); // 3 was empty: 0 empties
    EXPECT_EQ (savedSlot (track, 9).first, -1.0);
    EXPECT_NEAR (savedSlot (track, 12).first, 4000.0, 0.1);
    ASSERT_TRUE (deckA->removeLocator (1));
    EXPECT_EQ (savedSlot (track, 10).first, -1.0);

    ASSERT_TRUE (deckA->unloadTrack (nullptr));
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    render (2);
    EXPECT_NEAR (deckA->getLocatorLoop (3).getStart(), 4000.0, 0.1);
    EXPECT_EQ (deckA->getLocatorName (3), juce::String ("Drop"));
    EXPECT_FALSE (deckA->hasLocator (0));
    EXPECT_FALSE (deckA->hasLocator (1));

    // The track leaves the collection: the deck lets it go and stores nothing.
    ASSERT_TRUE (rows->removeRow (track.get(), true));
    EXPECT_FALSE (deckA->storeLocator (2, false, tracks::CueLoop (-1.0, -1.0), true));
    EXPECT_EQ (savedSlot (track, 11).first, -1.0);
}

TEST_F (DeckFixture, AnOldTracksHotCuePastTheEndIsClampedAtLoad)
{
    auto track = sine ("short.wav", 3.0);
    dynamic_cast<tracks_db::CollectionTrack&> (*track).editCueLoop (9, true, 50000.0, 50000.0, {});
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    EXPECT_NEAR (deckA->getLocatorLoop (0).getStart(), deckA->getTrackLengthMs(), 0.5);
}

TEST_F (DeckFixture, SeeksWrapIntoThePlayingLoopAndStayWithinTheLeadIn)
{
    ASSERT_TRUE (deckA->loadTrackWithDefaults (sine ("long.wav", 10.0)));
    deckA->seek (1500.0, false);
    render (1);
    LoopRange loop;
    loop.set (1000.0, 2000.0);
    deckA->setRange (loop, false);
    ASSERT_TRUE (deckA->setLoopFlags (true, true));
    render (2);
    ASSERT_TRUE (deckA->isSourceLooping());
    struct Case { double target, expected; };
    for (auto c : { Case { 5000.0, 1000.0 }, Case { 500.0, 2500.0 }, Case { 2200.0, 2200.0 } })
    {
        SCOPED_TRACE (c.target);
        deckA->seek (c.target, false, true, false, false);
        render (1);
        EXPECT_NEAR (processorOf (0).getElapsedPosition(), c.expected, 0.1);
    }
    deckA->reloopOrExit (false);
    render (2);
    EXPECT_FALSE (deckA->isSourceLooping());

    processorOf (0).setParameter (P::leadInParam, (float) (2000.0 / 60000.0));
    deckA->seek (-10000.0, false, false, false, false);
    render (1);
    EXPECT_NEAR (processorOf (0).getElapsedPosition(), -2000.0, 0.5);

    // An absent hot cue takes the deck to the track's start.
    deckA->seek (3000.0, false);
    render (1);
    deckA->playLocator (5);
    render (1);
    EXPECT_NEAR (processorOf (0).getElapsedPosition(), 0.0, 0.1);
}

TEST_F (DeckFixture, TargetPitchesChooseTheirRange)
{
    auto& processor = processorOf (0);
    deckA->setPitchRangeIndex (0);
    struct Case { double ratio; bool mayHalve, result; int range; double multiplier; };
    for (auto c : { Case { 1.09, false, true, 3, 1.0 }, Case { 2.5, false, false, 3, 1.0 }, Case { 2.5, true, true, 6, 2.0 } })
    {
        SCOPED_TRACE (c.ratio);
        EXPECT_EQ (deckA->setTargetPitch (c.ratio, true, c.mayHalve), c.result);
        EXPECT_EQ (processor.getPitchRangeIndex(), c.range);
        EXPECT_DOUBLE_EQ (deckA->getTempoMultiplier(), c.multiplier);
    }
    EXPECT_NEAR (processor.ratioForFader (processor.getTempoReference()), 1.25, 1e-9);

    processor.setTempo (0.9);
    deckA->setTempo (0.3, true);
    EXPECT_DOUBLE_EQ (processor.getTempoReference(), 1.0);
    deckA->setTempo (-0.2, false);
    EXPECT_DOUBLE_EQ (processor.getTempoReference(), 0.0);
}

TEST_F (DeckFixture, AnAnalysedTrackWithoutACuePointGetsOneOnItsFirstBeat)
{
    // Nothing to apply: everything is missing.
    auto plain = sine ("plain.wav", 10.0);
    ASSERT_TRUE (deckA->loadTrackWithDefaults (plain));
    render (2);
    EXPECT_EQ (deckA->applyAnalysisResult (*deckA->getLoadedTrack()), 47u);
    EXPECT_EQ (deckA->getCuePointPosition(), -1.0);

    // A grid whose first beat lies at 250 ms: the cue point goes there, the
    // deck waits on it, and the collection track keeps it.
    auto gridded = sine ("gridded.wav", 10.0);
    dynamic_cast<tracks_db::CollectionTrack&> (*gridded).setBeatGrid (tracks::StraightBeatGrid (120.0, 250.0, 10000.0, 250.0));
    ASSERT_TRUE (deckA->loadTrackWithDefaults (gridded));
    render (4);
    EXPECT_NEAR (deckA->getCuePointPosition(), 250.0, 0.1);
    EXPECT_NEAR (savedCuePoint (gridded), 250.0, 0.1);
    EXPECT_NEAR (processorOf (0).getElapsedPosition(), 250.0, 0.1);

    // A stored cue point is never moved by the grid.
    deckA->seek (4000.0, false);
    render (1);
    ASSERT_TRUE (deckA->setCuePoint (false, -1.0, true));
    ASSERT_TRUE (deckA->loadTrackWithDefaults (plain));
    ASSERT_TRUE (deckA->loadTrackWithDefaults (gridded));
    render (4);
    EXPECT_NEAR (deckA->getCuePointPosition(), 4000.0, 0.1);
    EXPECT_NEAR (processorOf (0).getElapsedPosition(), 4000.0, 0.1);
}

// A track whose grid came with a library import (stored as a grid edit
// stores it, before any analysis): the load takes that grid, asks the
// analysis only for the peaks and the length it lacks, and keeps the grid
// once that analysis has stored its result.
TEST_F (DeckFixture, ALoadOfATrackWithAnImportedGridKeepsItThroughTheLoadsAnalysis)
{
    tracks_db::analysisTaskProperties::allocate();
    task::TaskManager manager { 2 };
    AnalysisTaskOwner owner;
    owner.setDatabase (&rows->getDatabase());
    owner.setTaskManager (&manager);
    juce::Array<uint32_t> asked;
    deckA->setAnalyzer ([&] (tracks_db::CollectionTrack& track, uint32_t parts)
    {
        asked.add (parts);
        owner.analyzeForLoad (&track, parts);
    });

    auto track = sine ("imported.wav", 10.0);
    auto& collectionTrack = dynamic_cast<tracks_db::CollectionTrack&> (*track);
    collectionTrack.setBeatGrid (tracks::StraightBeatGrid (125.0, 240.0, 10000.0, 240.0));
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    tandro::test::runPendingMessages();
    render (4);

    EXPECT_EQ (asked, juce::Array<uint32_t> ({ 1u | 2u })) << "only the length and the peaks were missing";
    auto& clock = processorOf (0);
    auto* grid = clock.acquireBeatGrid();
    ASSERT_NE (grid, nullptr);
    EXPECT_FALSE (grid->isEmpty());
    EXPECT_DOUBLE_EQ (grid->getTempoAt (0.0), 125.0);
    EXPECT_DOUBLE_EQ (grid->getFirstBeatPosition (0.0), 240.0);
    clock.releaseBeatGrid (grid);
    EXPECT_NEAR (clock.getTempo (false), 125.0, 0.01);
    EXPECT_NEAR (deckA->getCuePointPosition(), 240.0, 0.1);

    tracks_db::AnalysisResult stored;
    ASSERT_EQ (tracks_db::analysisDocument::load (collectionTrack.getAnalysisFile(), stored), "");
    EXPECT_TRUE (stored.hasPeaks());
    EXPECT_DOUBLE_EQ (stored.getTempo(), 125.0);
    ASSERT_TRUE (stored.hasBeatGrid());
    EXPECT_DOUBLE_EQ (stored.lockBeatGrid().getFirstBeatPosition (0.0), 240.0);
    stored.unlockBeatGrid();
    EXPECT_EQ (collectionTrack.getAnalysisStatusKind(), tracks_db::AnalysisStatus::existing);

    // Loaded again, the track lacks nothing.
    ASSERT_TRUE (deckA->loadTrackWithDefaults (sine ("other.wav")));
    asked.clear();
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    tandro::test::runPendingMessages();
    EXPECT_TRUE (asked.isEmpty());
    deckA->unloadTrack ({ .silent = true, .announce = false });
    deckA->setAnalyzer (nullptr);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return owner.getNumTasks() == 0; }));
}

TEST_F (DeckFixture, TheDeckFollowsItsLeadBendStartBrakeAndControlSettings)
{
    auto& processor = processorOf (0);
    QuorvelSettingsProvider programSettings (0, false);
    settings.manager.addProvider (programSettings);
    // The program's defaults reach the bound processor: 2 s lead-in, 5 s lead-out.
    settings.manager.sendAllSettings (*deckA);
    EXPECT_NEAR (processor.getLeadInMs(), 2000.0, 0.01);
    EXPECT_NEAR (processor.getLeadOutMs(), 5000.0, 0.01);

    settings.manager.setValue (SettingIds::leadIn, settings::PropertyValue (500.0));
    settings.manager.setValue (SettingIds::bendValue, settings::PropertyValue ((int32_t) 80));
    settings.manager.setValue (SettingIds::startTimeA, settings::PropertyValue (1000.0));
    settings.manager.setValue (SettingIds::brakeTimeB, settings::PropertyValue (500.0));
    settings.manager.setValue (SettingIds::playerAControlMode, settings::PropertyValue ((int32_t) 2));
    for (auto id : { SettingIds::leadIn, SettingIds::bendValue, SettingIds::startTimeA, SettingIds::brakeTimeB, SettingIds::playerAControlMode })
    {
        deckA->settingChanged (settings.manager, id);
        deckB->settingChanged (settings.manager, id);
    }
    EXPECT_NEAR (processor.getLeadInMs(), 500.0, 0.01);
    EXPECT_FLOAT_EQ (P::bendAmount.load(), 0.5f); // 80 % is held at half the speed
    EXPECT_EQ (processor.getStartLength(), StartBrakeRamp::lengthFor (1000.0, 44100.0));
    EXPECT_EQ (processor.getBrakeLength(), 0); // deck B's brake is not deck A's
    EXPECT_EQ (processorOf (1).getBrakeLength(), StartBrakeRamp::lengthFor (500.0, 44100.0));
    // The chosen control mode is the one an external control comes back to.
    EXPECT_EQ (processor.getSavedExternalMode(), 2);
    EXPECT_EQ (processorOf (1).getSavedExternalMode(), 1);

    settings.manager.setValue (SettingIds::bendValue, settings::PropertyValue ((int32_t) 4));
    deckA->settingChanged (settings.manager, SettingIds::bendValue);
    EXPECT_FLOAT_EQ (P::bendAmount.load(), 0.04f);
    settings.manager.removeProvider (programSettings);
}

TEST_F (DeckFixture, RemainingRangesAndOverlaps)
{
    EXPECT_EQ (deckA->getRemainingRange(), core::TimeRange());
    ASSERT_TRUE (deckA->loadTrackWithDefaults (sine ("long.wav", 10.0)));
    deckA->seek (4000.0, false);
    render (1);
    deckA->refresh (0.0);
    const auto forward = deckA->getRemainingRange();
    EXPECT_NEAR (forward.start, 4000.0, 0.1);
    EXPECT_NEAR (forward.getEnd(), 10000.0, 0.1);
    deckA->setReverse (true, false);
    render (1);
    EXPECT_NEAR (deckA->getRemainingRange().getEnd(), 4000.0, 0.1);
    EXPECT_EQ (deckA->getRemainingRange().start, 0.0);

    struct Case { core::TimeRange a, b; bool overlap; };
    for (auto c : { Case { { 0, 10 }, { 10, 5 }, true }, Case { { 0, 10 }, { 10.5, 5 }, false },
                    Case { { -1500, 2000 }, { 0, 10000 }, true }, Case { { 5, 0 }, { 0, 10 }, true } })
        EXPECT_EQ (timeRangesOverlap (c.a, c.b), c.overlap) << c.a.start << " " << c.b.start;

    EXPECT_FALSE (deckA->setPitchMode (3));
    EXPECT_TRUE (deckA->setPitchMode (2));
    EXPECT_FALSE (deckA->setPitchRangeIndex (7));
    EXPECT_FALSE (deckA->setPitchRangeIndex (-1));
    EXPECT_TRUE (deckA->setPitchRangeIndex (4));

    // A restart asked of a deck no control input drives is dropped by the next block.
    deckA->play (true);
    EXPECT_TRUE (processorOf (0).isRestartRequested());
    render (1);
    EXPECT_FALSE (processorOf (0).isRestartRequested());
}

TEST_F (DeckFixture, AStoppedDeckStartsOnItsLinkedSamplerClock)
{
    ASSERT_TRUE (deckA->loadTrackWithDefaults (sine ("long.wav", 10.0)));
    render (2);
    SamplerBeatClock samplerClock;
    samplerClock.setSampleRate (44100.0);
    samplerClock.start (0.0);
    int asked = 0;
    Player::setSamplerClockSync ([&] (Player& deck) -> BeatClock* { ++asked; return deck.getDeckNumber() == 1 ? &samplerClock : nullptr; });

    // The start waits for the sampler clock's grid instead of starting at once.
    ASSERT_NE (deckA->getQuantizeSizeIndex(), 8);
    deckA->play (false);
    EXPECT_EQ (asked, 1);
    EXPECT_TRUE (processorOf (0).isActionPending());
    EXPECT_FALSE (deckA->isPlaying());
    EXPECT_TRUE (deckA->requestSyncWithSamplerClock());

    // Deck B has no linked clock: it starts at once; a playing deck never asks.
    ASSERT_TRUE (deckB->loadTrackWithDefaults (sine ("other.wav", 10.0)));
    render (2);
    deckB->play (false);
    render (2);
    EXPECT_TRUE (deckB->isPlaying());
    asked = 0;
    EXPECT_FALSE (deckB->requestSyncWithSamplerClock());
    EXPECT_EQ (asked, 0);
    Player::setSamplerClockSync ({});
}

//==============================================================================
// The direct questions of the controllers' drivers

/** A track of 1600 peak bytes (the largest 100), with its texts and tempo. */
core::Ref<tracks::Track> describedTrack (DeckFixture& f)
{
    auto track = f.sine ("described.wav");
    track->setValue (lube::Id (p::artist), lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String ("The Artist")));
    track->setValue (lube::Id (p::album), lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String ("The Album")));
    track->setValue (lube::Id (p::genre), lube::Value::of<tracks::GenreType> (juce::String ("House")));
    track->setValue (lube::Id (p::bpm), lube::Value::of<tracks::TempoType> (124.0));
    std::vector<std::uint8_t> left (1600), right (1600, 1);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = (std::uint8_t) ((i / 4) % 101);
    tracks_db::AnalysisResult result;
    result.setPeaks (left.data(), right.data(), 1600, 5.0);
    dynamic_cast<tracks_db::CollectionTrack*> (track.get())->setAnalysisResult (result, false);
    return track;
}

TEST_F (DeckFixture, TheDirectQuestionsAnswerForALoadedAndAnEmptyDeck)
{
    ASSERT_TRUE (deckA->loadTrackWithDefaults (describedTrack (*this)));
    render (2);
    ASSERT_TRUE (deckA->setCuePoint (false, 500.0, true));
    ASSERT_TRUE (deckA->storeLocator (2, false, tracks::CueLoop (1000.0, 1000.0), false));
    ASSERT_TRUE (deckA->setLoopInAt (1200.0));
    ASSERT_TRUE (deckA->setLoopOut (false, 2.0));
    const auto loop = deckA->getActiveLoop();
    ASSERT_TRUE (loop.isActive());

    DeckAnswers answers;
    answers.publish (1, DeckAnswers::read (*deckA, true));
    answers.publish (2, DeckAnswers::read (*deckB, true));
    answers.setActiveDeck (2);

    struct Case { const char* question; std::function<juce::var (juce::uint8)> ask; juce::var loaded, empty; };
    auto loopEdge = [&answers] (bool end) { return [&answers, end] (juce::uint8 b) { double s = 7, e = 7; answers.outputLoopValue (b, s, e); return juce::var (end ? e : s); }; };
    const Case cases[] = {
        { "outputTimeSeconds", [&] (juce::uint8 b) { return juce::var (answers.outputTimeSeconds (b)); }, deckA->getPosition() / 1000.0, 0.0 },
        { "outputLengthSeconds", [&] (juce::uint8 b) { return juce::var (answers.outputLengthSeconds (b)); }, deckA->getTrackLengthMs() / 1000.0, 0.0 },
        { "outputTimeSeconds2", [&] (juce::uint8 b) { return juce::var (answers.outputTimeSeconds2 (b)); }, 0.5, -0.001 },
        { "outputTimeSeconds3", [&] (juce::uint8 b) { return juce::var (answers.outputTimeSeconds3 (b)); }, processorOf (0).getSlipPosition() / 1000.0, processorOf (1).getSlipPosition() / 1000.0 },
        { "outputLocator 2", [&] (juce::uint8 b) { return juce::var (answers.outputLocator (b, 2)); }, 1.0, -0.001 },
        { "outputLoopValue start", loopEdge (false), loop.range.start / 1000.0, 0.0 },
        { "outputLoopValue end", loopEdge (true), loop.range.getEnd() / 1000.0, 0.0 },
        { "outputTrackText", [&] (juce::uint8 b) { return juce::var (answers.outputTrackText (b)); }, "Song", "" },
        { "outputTrackText2", [&] (juce::uint8 b) { return juce::var (answers.outputTrackText2 (b)); }, "The Artist", "" },
        { "outputTrackText3", [&] (juce::uint8 b) { return juce::var (answers.outputTrackText3 (b)); }, "The Album", "" },
        { "outputTrackGenre", [&] (juce::uint8 b) { return juce::var (answers.outputTrackGenre (b)); }, "House", "" },
        { "outputTrackTempo", [&] (juce::uint8 b) { return juce::var (answers.outputTrackTempo (b)); }, 124.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.question);
        for (auto [byte, expected, which] : { std::tuple { (juce::uint8) 1, c.loaded, "deck A" },
                                                std::tuple { (juce::uint8) 2, c.empty, "deck B" },
                                                std::tuple { DeckAnswers::activeDeck, c.empty, "the active deck, B" } })
        {
            const auto answer = c.ask (byte);
            EXPECT_TRUE (answer.equalsWithSameType (expected)) << which << ": " << answer.toString() << " for " << expected.toString();
        }
    }
    answers.setActiveDeck (1);
    EXPECT_EQ (answers.outputTrackText (DeckAnswers::activeDeck), "Song") << "the active deck, now A";

    // Bytes that name no deck answer nothing.
    for (juce::uint8 b : { 0, 3, 253 })
    {
        SCOPED_TRACE ((int) b);
        EXPECT_EQ (answers.outputTrackText (b), "");
        EXPECT_EQ (answers.outputTimeSeconds (b), 0.0);
        EXPECT_EQ (answers.outputTimeSeconds2 (b), -0.001);
        int n = 400;
        std::uint8_t untouched[400] = {};
        answers.outputPeaks (b, untouched, n);
        EXPECT_EQ (n, 0);
    }

    // 400 of 1600 peak bytes: every fourth one, the largest (100) made 255.
    std::vector<std::uint8_t> overview (400, 9);
    int n = 400;
    answers.outputPeaks (1, overview.data(), n);
    EXPECT_EQ (n, 400);
    EXPECT_EQ (overview[0], 0);
    EXPECT_EQ (overview[1], 3) << "1 x 2.55";
    EXPECT_EQ (overview[100], 255);
    // A deck without an analysed track leaves the buffer untouched.
    n = 400;
    answers.outputPeaks (2, overview.data(), n);
    EXPECT_EQ (n, 0);
    EXPECT_EQ (overview[100], 255);
    n = 0;
    answers.outputPeaks (1, overview.data(), n);
    EXPECT_EQ (n, 0) << "none asked";
}

TEST (DeckAnswersThreads, AQuestionFromAnotherThreadReadsOneWholeSnapshot)
{
    DeckAnswers answers;
    std::atomic<bool> done { false };
    std::atomic<int> mixed { 0 }, asked { 0 };
    std::thread driver ([&] {
        while (! done.load())
        {
            // Every published snapshot holds its number as time, length and title.
            if (auto s = answers.get (1); s != nullptr && (s->elapsedMs != s->lengthMs || s->title != juce::String ((int) s->elapsedMs)))
                ++mixed;
            answers.outputTrackText (DeckAnswers::activeDeck);
            ++asked;
        }
    });
    // The publishing starts once the other thread asks: on a loaded machine
    // it may otherwise first run after the last publish.
    while (asked.load() == 0)
        std::this_thread::yield();
    for (int i = 1; i <= 20000; ++i)
    {
        DeckAnswers::Snapshot s;
        s.elapsedMs = s.lengthMs = i;
        s.title = juce::String (i);
        answers.publish (1, std::move (s));
        answers.setActiveDeck (i % 2 + 1);
    }
    done = true;
    driver.join();
    EXPECT_EQ (mixed.load(), 0);
    EXPECT_GT (asked.load(), 0);
    EXPECT_EQ (answers.outputLengthSeconds (1), 20.0);
}

TEST_F (DeckFixture, TheDeckPanelPublishesItsDeckToTheAnswersAsTheDeckReports)
{
    DeckAnswers answers;
    PlayerPanel panel (*deckA, 1, &settings.manager);
    panel.setAnswers (&answers);
    EXPECT_EQ (answers.outputTimeSeconds2 (1), -0.001) << "published at once: an empty deck";
    EXPECT_EQ (answers.outputTrackText (2), "") << "deck B has no panel here";

    // A track never analysed: its texts, no overview.
    ASSERT_TRUE (deckA->loadTrackWithDefaults (sine ("plain.wav")));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { render(); return answers.outputTrackText (1) == "Song"; }));
    int n = 400;
    std::vector<std::uint8_t> overview (400, 9);
    answers.outputPeaks (1, overview.data(), n);
    EXPECT_EQ (n, 0);
    EXPECT_EQ (overview[200], 9);

    ASSERT_TRUE (deckA->loadTrackWithDefaults (describedTrack (*this)));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { render(); return answers.outputTrackText2 (1) == "The Artist"; }));
    n = 400;
    answers.outputPeaks (1, overview.data(), n);
    EXPECT_EQ (n, 400);
    EXPECT_EQ (overview[100], 255);

    deckA->seek (1500.0, false);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { render(); return std::abs (answers.outputTimeSeconds (1) - 1.5) < 0.05; }));

    // A deleted panel's deck answers nothing any more.
    panel.setAnswers (nullptr);
    EXPECT_EQ (answers.outputTrackText (1), "");
}

//==============================================================================
// Loads from a disk that answers when the test says so.

/** The decks open their files on threads of their own, as in the program,
    over the gated disk; every open is let go before the format goes. */
struct BackgroundLoadFixture : DeckFixture
{
    BackgroundLoadFixture()
    {
        behaviour->decksOpenFilesHere = false;
        MediaFormatManager::getInstance()->registerFormat (&gate);
        MediaFormatManager::getInstance()->registerFormat (&givingOut);
    }

    ~BackgroundLoadFixture() override
    {
        gate.failEveryOpen();
        EXPECT_TRUE (tandro::test::waitUntil ([] { return runningTrackFileOpens() == 0; }, 20000));
        tandro::test::runPendingMessages();
        MediaFormatManager::getInstance()->unregisterFormat (&gate);
        MediaFormatManager::getInstance()->unregisterFormat (&givingOut);
    }

    core::Ref<tracks::Track> slow (const juce::String& name) { return add (writeSine (folder.getChildFile (name + ".slow"), 3.0)); }

    bool waitForOpenToWait() { return tandro::test::waitUntil ([this] { return gate.getWaiting() == 1; }, 20000); }

    test::GatedWavFormat gate;
    test::GivingOutWavFormat givingOut;
    // Tracks that fit go into memory, as by default.
    test::CacheLimit cacheLimit { 50 };
};

TEST_F (BackgroundLoadFixture, ALoadFromAStalledDiskReturnsAtOnceShowsThatItLoadsAndPlaysOnceTheFileOpens)
{
    std::vector<juce::String> shared;
    DeckLog view (&shared, "view");
    deckA->addListener (&view);
    auto track = slow ("stalled");

    // The file's disk does not answer: the load returns all the same.
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    ASSERT_TRUE (waitForOpenToWait());
    EXPECT_TRUE (deckA->isLoading());
    EXPECT_FALSE (deckA->isTrackLoaded());
    EXPECT_EQ (deckA->getOpeningTrack().get(), track.get());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return view.log.contains ("loadingStateChanged 10"); }));

    // The window's own messages go on meanwhile.
    bool answered = false;
    juce::MessageManager::callAsync ([&] { answered = true; });
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return answered; }));
    EXPECT_FALSE (deckA->isTrackLoaded());

    gate.letOneOpen();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deckA->isTrackLoaded(); }, 20000))
        << shownErrors.joinIntoString ("\n") << " loading " << (int) deckA->isLoading();
    EXPECT_EQ (deckA->getTrack().get(), track.get());
    EXPECT_FALSE (deckA->isLoading());
    EXPECT_EQ (deckA->getOpeningTrack(), nullptr);
    EXPECT_NEAR (deckA->getTrackLengthMs(), 3000.0, 1.0);
    EXPECT_TRUE (Player::getLastLoadResult());
    EXPECT_TRUE (shownErrors.isEmpty()) << shownErrors.joinIntoString ("\n");

    deckA->play();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deckPeak (processorOf (0), 4) > 0.1f; }, 20000));
    deckA->removeListener (&view);
}

TEST_F (BackgroundLoadFixture, TheTitleDisplayShowsTheLoadAndThenThatTheDiskIsAwaited)
{
    InfoDisplay info (juce::Colours::white, true);
    deckA->addListener (&info);
    auto track = slow ("stalled");
    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    ASSERT_TRUE (waitForOpenToWait());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return info.getTitleLine().getText() == "Loading..."; }));
    EXPECT_EQ (info.getArtistLine().getText(), "Song");
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return info.getTitleLine().getText() == "Waiting for the disk..."; },
                                                    InfoDisplay::slowOpenMs + 20000));
    gate.letOneOpen();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return info.getTitleLine().getText() == "Song"; }, 20000));
    deckA->removeListener (&info);
}

TEST_F (BackgroundLoadFixture, ANewerLoadSupersedesOneWhoseDiskStallsAndTheStalledFileIsClosedWhenItsDiskAnswers)
{
    auto stalled = slow ("stalled");
    auto local = sine ("local.wav");

    ASSERT_TRUE (deckA->loadTrackWithDefaults (stalled));
    ASSERT_TRUE (waitForOpenToWait());
    ASSERT_TRUE (deckA->loadTrackWithDefaults (local));
    // A local disk answers at once: the track is in, or comes in a moment.
    EXPECT_TRUE (deckA->isTrackLoaded() || deckA->getOpeningTrack().get() == local.get());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deckA->isTrackLoaded(); }, 20000));
    EXPECT_EQ (deckA->getTrack().get(), local.get());
    EXPECT_FALSE (deckA->isLoading());

    // The stalled disk answers at last: its file is closed, nothing replaces the local track.
    gate.letOneOpen();
    ASSERT_TRUE (tandro::test::waitUntil ([] { return runningTrackFileOpens() == 0; }, 20000));
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (deckA->getTrack().get(), local.get());
    EXPECT_FALSE (deckA->isLoading());
    EXPECT_EQ (MediaFormatManager::getInstance()->getCachedReader (stalled->getFilePath()), nullptr);
    EXPECT_TRUE (shownErrors.isEmpty()) << shownErrors.joinIntoString ("\n");
}

TEST_F (BackgroundLoadFixture, AFileItsDiskRefusesIsSaidAndTheDeckKeepsItsTrack)
{
    auto held = sine ("held.wav");
    ASSERT_TRUE (deckA->loadTrackWithDefaults (held));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deckA->isTrackLoaded(); }, 20000));

    auto refused = slow ("refused");
    ASSERT_TRUE (deckA->loadTrack (refused, { .force = true, .recordResult = true }));
    ASSERT_TRUE (waitForOpenToWait());
    gate.failEveryOpen();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! deckA->isLoading(); }, 20000));
    EXPECT_EQ (shownErrors.size(), 1) << shownErrors.joinIntoString ("\n");
    EXPECT_EQ (deckA->getTrack().get(), held.get());
    EXPECT_FALSE (Player::getLastLoadResult());
}

// A track chosen through the deck's port is looked for by its open, off the
// message thread (a disk that stalls would hold the window on a look at the
// file): a file not there is said and marked missing, one found again loses
// its mark.
TEST_F (BackgroundLoadFixture, APortLoadLeavesTheLookForTheFileToItsOpenAndTheMissingMarkFollowsIt)
{
    pipes::RefConnectionPort<tracks::Track> source;
    ASSERT_TRUE (deckA->getTrackPort().connect (&source, false));
    auto collectionTrack = [] (const core::Ref<tracks::Track>& t) { return dynamic_cast<tracks_db::CollectionTrack*> (t.get()); };

    auto missing = add (folder.getChildFile ("gone.wav"));
    ASSERT_FALSE (collectionTrack (missing)->isSourceMissing());
    shownErrors.clear();
    source.setReference (missing);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! deckA->isLoading() && ! shownErrors.isEmpty(); }, 20000));
    tandro::test::runPendingMessages();
    ASSERT_EQ (shownErrors.size(), 1) << shownErrors.joinIntoString ("\n");
    EXPECT_EQ (shownErrors[0], juce::String ("Can't load track: File not found."));
    EXPECT_TRUE (collectionTrack (missing)->isSourceMissing());
    EXPECT_EQ (deckA->getTrack(), nullptr);

    auto back = sine ("back.wav");
    back->addStatusItem (tracks::Track::missingFileKind);
    shownErrors.clear();
    source.setReference (back);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deckA->isTrackLoaded(); }, 20000)) << shownErrors.joinIntoString ("\n");
    EXPECT_EQ (deckA->getTrack().get(), back.get());
    EXPECT_FALSE (collectionTrack (back)->isSourceMissing());
    EXPECT_TRUE (shownErrors.isEmpty()) << shownErrors.joinIntoString ("\n");
    deckA->getTrackPort().disconnect();
}

/** Decks over files on a disk of the test's own that stops answering on demand. */
struct StalledDiskDeckFixture : BackgroundLoadFixture
{
    ~StalledDiskDeckFixture() override { disk.set ("ok"); }
    tandro::test::FailingDisk disk { folder.getChildFile ("files"), folder.getChildFile ("stick"), tandro::test::failingDiskToolPath() };
};

// A track chosen through the deck's port while its disk stops answering: the
// choice returns at once (the open looks for the file on its own thread) and
// the track loads once the disk answers.
TEST_F (StalledDiskDeckFixture, APortLoadOnADiskThatStopsAnsweringReturnsAtOnce)
{
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();
    druvo::test::writeToneWav (disk.getFilesFolder().getChildFile ("stick.wav"), 1.0, 660.0);
    auto track = add (disk.getFolder().getChildFile ("stick.wav"));
    pipes::RefConnectionPort<tracks::Track> source;
    ASSERT_TRUE (deckA->getTrackPort().connect (&source, false));
    {
        tandro::test::BoundedStall stall (disk, std::chrono::seconds (5));
        const auto started = juce::Time::getMillisecondCounterHiRes();
        source.setReference (track);
        tandro::test::runPendingMessages();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0) << "the choice waited for the disk";
    }
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deckA->isTrackLoaded(); }, 20000)) << shownErrors.joinIntoString ("\n");
    EXPECT_EQ (deckA->getTrack().get(), track.get());
    EXPECT_TRUE (shownErrors.isEmpty()) << shownErrors.joinIntoString ("\n");
    deckA->getTrackPort().disconnect();
}

TEST_F (BackgroundLoadFixture, AnUnloadWhileTheFileOpensGivesTheLoadUp)
{
    auto held = sine ("held.wav");
    ASSERT_TRUE (deckA->loadTrackWithDefaults (held));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deckA->isTrackLoaded(); }, 20000));
    ASSERT_TRUE (deckA->loadTrackWithDefaults (slow ("stalled")));
    ASSERT_TRUE (waitForOpenToWait());

    EXPECT_TRUE (deckA->unloadTrack (nullptr));
    EXPECT_FALSE (deckA->isLoading());
    gate.letOneOpen();
    ASSERT_TRUE (tandro::test::waitUntil ([] { return runningTrackFileOpens() == 0; }, 20000));
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_FALSE (deckA->isTrackLoaded());
    EXPECT_EQ (deckA->getTrack(), nullptr);
}

TEST_F (BackgroundLoadFixture, ADiskThatGivesOutWhileTheLoadDecodesTheFileIsSaidOnce)
{
    auto track = add (writeSine (folder.getChildFile ("pulled.gone"), 12.0));
    ASSERT_TRUE (deckA->loadTrack (track, { .force = true }));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deckA->isTrackLoaded(); }, 20000));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&]
    {
        deckA->refresh (0.0);
        return ! shownErrors.isEmpty();
    }, 20000));
    EXPECT_TRUE (shownErrors[0].contains ("could not be read to the end: deck A holds its first 0:0")) << shownErrors[0];
    EXPECT_TRUE (shownErrors[0].contains ("\"Song\"")) << shownErrors[0];
    for (int i = 0; i < 10; ++i)
        deckA->refresh (0.0);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (shownErrors.size(), 1);
    // What was read plays.
    deckA->play();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deckPeak (processorOf (0), 4) > 0.1f; }, 20000));
}

TEST_F (BackgroundLoadFixture, PlayAskedForWhileTheFileOpensPlaysTheNewTrackOnceItIsIn)
{
    auto held = sine ("held.wav");
    ASSERT_TRUE (deckA->loadTrackWithDefaults (held));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deckA->isTrackLoaded(); }, 20000));
    auto next = slow ("next");
    ASSERT_TRUE (deckA->loadTrackWithDefaults (next));
    ASSERT_TRUE (waitForOpenToWait());

    // As autoplay does: play at once after the load. The track the deck still holds stays still.
    deckA->play();
    render (4);
    EXPECT_FALSE (deckA->isPlaying());
    gate.letOneOpen();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deckA->getTrack().get() == next.get(); }, 20000));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { render(); return deckA->isPlaying(); }, 20000));
}

TEST_F (BackgroundLoadFixture, TheAnalysisOfATrackFromASlowDiskIsToldToKeepOffTheMessageThread)
{
    std::vector<bool> inBackground;
    deckA->setAnalyzer ([&] (tracks_db::CollectionTrack&, uint32_t) { inBackground.push_back (deckA->wasLoadedInBackground()); });
    auto stalled = slow ("stalled");
    ASSERT_TRUE (deckA->loadTrackWithDefaults (stalled));
    ASSERT_TRUE (waitForOpenToWait());
    gate.letOneOpen();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deckA->isTrackLoaded(); }, 20000));
    auto local = sine ("local.wav");
    ASSERT_TRUE (deckA->loadTrackWithDefaults (local));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deckA->getTrack().get() == local.get(); }, 20000));
    deckA->setAnalyzer (nullptr);
    ASSERT_EQ (inBackground.size(), 2u);
    EXPECT_TRUE (inBackground[0]);
    // A local disk may take longer than the wait on a loaded machine; it is told as it went.
    EXPECT_EQ (inBackground[1], deckA->wasLoadedInBackground());
}

TEST_F (BackgroundLoadFixture, ATrackAnotherDeckHoldsInMemoryLoadsAtOnce)
{
    auto track = sine ("shared.wav");
    ASSERT_TRUE (deckB->loadTrackWithDefaults (track));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deckB->isTrackLoaded(); }, 20000));
    ASSERT_NE (MediaFormatManager::getInstance()->getCachedReader (track->getFilePath()), nullptr);

    ASSERT_TRUE (deckA->loadTrackWithDefaults (track));
    EXPECT_TRUE (deckA->isTrackLoaded());
    EXPECT_FALSE (deckA->isLoading());
}
} // namespace
} // namespace druvo
