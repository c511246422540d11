// Loading and emptying a sample pad through its message-thread side: the
// hand-over to the audio thread, the pad settings a bank's sample brings,
// the errors of a missing file and of a stopped audio thread.

#include "EngineTestSupport.h"
#include "MediaTestSupport.h"
#include "ScopedEngine.h"
#include <TracksDbTestSupport.h>
#include <TracksTestItems.h>

#include <druvo/deck_engine/druvo_HandOver.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/sampler_panel/druvo_SamplerComponent.h>
#include <druvo/media/druvo_SampleMemory.h>
#include <druvo/sampler/druvo_MemoryTrack.h>
#include <druvo/sampler/druvo_SamplePlayer.h>
#include <druvo/session/druvo_SamplePlayerAudioProcessor.h>

#include <lube/types/lube_Int32Type.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <FailingDisk.h>
#include <TestSupport.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

using namespace druvo;

namespace
{
namespace prop = tracks::property;

struct LoadLog : PartialSamplePlayerListener
{
    void sampleAboutToChange (SamplePlayer*) override { log.add ("aboutToChange"); }
    void sampleChanged (SamplePlayer*) override { log.add ("changed"); }
    void loadingChanged (SamplePlayer*, bool loading, bool hasSource) override
    {
        log.add ("loading " + juce::String ((int) loading) + juce::String ((int) hasSource));
    }
    juce::StringArray log;
};

/** One pad over its slot processor; the hand-over wait renders a block while the audio runs. */
struct PadLoadFixture : ::testing::Test
{
    PadLoadFixture()
    {
        processor.prepareToPlay (44100.0, 256);
        pad->setAudioProcessor (&processor);
        behaviour->handOverWait = [this] (int) { if (audioRuns) render(); };
        behaviour->runErrorWindow = [this] (juce::AlertWindow&, const juce::String& m) { shownErrors.add (m); };
    }
    ~PadLoadFixture() override
    {
        audioRuns = true;
        pad->unloadSample (nullptr, true, false);
        pad->setAudioProcessor (nullptr);
        tandro::test::runPendingMessages();
        processor.releaseResources();
    }
    void render()
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    }
    core::Ref<tracks::Track> sample (const juce::String& name, int warpMode = -1, int loopSize = -1, int playMode = -1)
    {
        core::Ref<tracks_db::test::HeldTrack> track (new tracks_db::test::HeldTrack());
        track->values[prop::fullpath] = lube::Value::of<lube::StringType> (druvo::test::writeToneWav (folder.getChildFile (name), 1.0, 660.0).getFullPathName());
        track->values[prop::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String ("Loop"));
        if (warpMode >= 0)
            track->values[prop::warpMode] = lube::Value::of<lube::Int32Type> (warpMode);
        if (loopSize >= 0)
            track->values[prop::rollingFrequency] = lube::Value::of<lube::Int32Type> (loopSize);
        if (playMode >= 0)
            track->values[prop::playbackMode] = lube::Value::of<lube::Int32Type> (playMode);
        return core::Ref<tracks::Track> (track.get());
    }

    druvo::test::ScopedBehaviour behaviour;
    druvo::test::ScopedEngine engine;
    test::EngineSettings settings;
    SamplePlayerAudioProcessor processor;
    int samplerNumber = 1;
    core::Ref<SamplePlayer> pad { new SamplePlayer (samplerNumber, 1, &settings.manager) };
    bool audioRuns = true;
    juce::StringArray shownErrors;
    tandro::test::TempFolder folder;
};
} // namespace

TEST_F (PadLoadFixture, ALoadHandsTheSampleOverAndAnUnloadEmptiesThePad)
{
    LoadLog log;
    pad->addListener (&log);
    auto track = sample ("a.wav");
    ASSERT_TRUE (pad->loadTrack (track, false, false, false, nullptr));
    EXPECT_TRUE (pad->isLoaded());
    EXPECT_EQ (pad->getTrack().get(), track.get());
    EXPECT_NEAR (pad->getTrackLengthMs(), 1000.0, 1.0);
    EXPECT_EQ (log.log, juce::StringArray ({ "aboutToChange", "changed", "loading 01" }));

    // The same track again restarts it and loads nothing.
    log.log.clear();
    EXPECT_TRUE (pad->loadTrack (track, false, false, false, nullptr));
    EXPECT_EQ (log.log, juce::StringArray ({ "loading 01" }));

    log.log.clear();
    EXPECT_TRUE (pad->unloadSample (nullptr, false, false));
    EXPECT_FALSE (pad->isLoaded());
    EXPECT_EQ (pad->getTrack(), nullptr);
    EXPECT_EQ (pad->getMediaSource(), nullptr);
    EXPECT_EQ (log.log, juce::StringArray ({ "aboutToChange", "changed", "loading 00" }));
    EXPECT_FALSE (pad->unloadSample (nullptr, false, false)); // nothing to empty
    pad->removeListener (&log);
}

TEST_F (PadLoadFixture, ABanksSampleBringsItsSyncPitchModeLoopSizeAndPlayMode)
{
    struct Case { int warp; bool sync; int pitchMode; int loopSize; int playMode; };
    const Case cases[] = { { 2, false, -1, 4, SamplePlayer::hold }, { 1, true, 1, 11, SamplePlayer::trigger },
                           { 0, true, 0, 0, SamplePlayer::toggle } };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.warp);
        ASSERT_TRUE (pad->loadTrack (sample ("s" + juce::String (n++) + ".wav", c.warp, c.loopSize, c.playMode), false, false, false, nullptr));
        EXPECT_EQ (pad->getSyncState(), c.sync);
        if (c.pitchMode >= 0)
        {
            EXPECT_EQ (pad->getPitchMode(), c.pitchMode);
        }
        EXPECT_EQ (pad->getLoopSize(), c.loopSize);
        EXPECT_EQ (pad->getPlayMode(), c.playMode);
    }
}

TEST_F (PadLoadFixture, AStoppedAudioThreadFailsTheLoadWithCode7AndKeepsThePadAsItWas)
{
    audioRuns = false;
    LoadLog log;
    pad->addListener (&log);
    EXPECT_FALSE (pad->loadTrack (sample ("a.wav"), false, true, false, nullptr));
    EXPECT_EQ (pad->getLoadError(), SamplePlayer::noAudioThread);
    EXPECT_FALSE (pad->isLoaded());
    EXPECT_EQ (pad->getTrack(), nullptr);
    EXPECT_EQ (log.log.joinIntoString (","), "aboutToChange,loading 00");

    audioRuns = true;
    auto track = sample ("b.wav");
    ASSERT_TRUE (pad->loadTrack (track, false, true, false, nullptr));
    audioRuns = false;
    EXPECT_FALSE (pad->unloadSample (nullptr, true, false));
    EXPECT_TRUE (pad->isLoaded()); // the sample stays
    EXPECT_EQ (pad->getTrack().get(), track.get());

    // Another sample over it: every try waits through the behaviour, and the
    // pad keeps the sample it had.
    int tries = 0;
    behaviour->handOverWait = [&] (int) { ++tries; };
    auto* kept = processor.getSource();
    EXPECT_FALSE (pad->loadTrack (sample ("c.wav"), false, true, false, nullptr));
    EXPECT_EQ (tries, handOverTries);
    EXPECT_EQ (pad->getLoadError(), handOverLoadError);
    EXPECT_TRUE (pad->isLoaded());
    EXPECT_EQ (pad->getTrack().get(), track.get());
    EXPECT_EQ (processor.getSource(), kept);
    behaviour->handOverWait = [this] (int) { if (audioRuns) render(); };
    pad->removeListener (&log);
}

TEST_F (PadLoadFixture, MissingOrUndecodableFilesLoadNothingAndSayWhy)
{
    core::Ref<tracks_db::test::HeldTrack> missing (new tracks_db::test::HeldTrack());
    missing->values[prop::fullpath] = lube::Value::of<lube::StringType> (folder.getChildFile ("gone.wav").getFullPathName());
    EXPECT_FALSE (pad->loadTrack (core::Ref<tracks::Track> (missing.get()), false, false, false, nullptr));
    EXPECT_NE (pad->getLoadError(), 0);

    const auto junk = folder.getChildFile ("junk.wav");
    junk.replaceWithText ("not audio at all");
    core::Ref<tracks_db::test::HeldTrack> bad (new tracks_db::test::HeldTrack());
    bad->values[prop::fullpath] = lube::Value::of<lube::StringType> (junk.getFullPathName());
    EXPECT_FALSE (pad->loadTrack (core::Ref<tracks::Track> (bad.get()), false, false, false, nullptr));
    EXPECT_NE (pad->getLoadError(), 0);
    EXPECT_FALSE (pad->isLoaded());
    tandro::test::runPendingMessages();
    EXPECT_FALSE (shownErrors.isEmpty());
}

TEST_F (PadLoadFixture, WithTheSecurityModeAPlayingPadTakesALoadOnlyWhenForced)
{
    settings.setBool (SettingIds::securityMode, true);
    ASSERT_TRUE (pad->loadTrack (sample ("a.wav"), false, false, false, nullptr));
    pad->triggerPad();
    render();
    ASSERT_TRUE (pad->isPlaying());
    EXPECT_FALSE (pad->loadTrack (sample ("b.wav"), false, false, false, nullptr));
    EXPECT_TRUE (pad->loadTrack (sample ("c.wav"), true, false, false, nullptr));
    pad->triggerPad();
    render();
    EXPECT_FALSE (pad->unloadSample (nullptr, false, true)); // the "Empty" control respects the lock
    EXPECT_TRUE (pad->isLoaded());
}

//==============================================================================
TEST_F (PadLoadFixture, ThePadMenuTicksThePitchModeAndRenamesTheSample)
{
    SamplePlayerComponent panel (*pad, 1, 0);
    auto& view = panel.getPad();
    ASSERT_TRUE (pad->loadTrack (sample ("a.wav"), false, false, false, nullptr));
    EXPECT_EQ (view.getPadName(), "Loop");

    struct Case { int choose; bool sync; int mode; bool mtEnabled, mtTicked, speedEnabled, speedTicked, noneEnabled, noneTicked; };
    const Case cases[] = { { SamplePadComponent::masterTempo, true, 1, false, true, true, false, true, false },
                           { SamplePadComponent::speed, true, 0, true, false, false, true, true, false },
                           { SamplePadComponent::noSync, false, 0, true, false, true, false, false, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.choose);
        view.menuChosen (c.choose);
        EXPECT_EQ (pad->getSyncState(), c.sync);
        EXPECT_EQ (pad->getPitchMode(), c.mode);
        const auto entries = view.menuEntries();
        ASSERT_EQ (entries.size(), 5u);
        EXPECT_EQ (entries[0].text, "Unload Sample");
        EXPECT_EQ (entries[1].enabled, c.mtEnabled);
        EXPECT_EQ (entries[1].ticked, c.mtTicked);
        EXPECT_EQ (entries[2].enabled, c.speedEnabled);
        EXPECT_EQ (entries[2].ticked, c.speedTicked);
        EXPECT_EQ (entries[3].enabled, c.noneEnabled);
        EXPECT_EQ (entries[3].ticked, c.noneTicked);
        EXPECT_EQ (entries[4].text, "Rename");
    }

    // Escape keeps the name; Return stores the new one as the track's title.
    view.menuChosen (SamplePadComponent::rename);
    ASSERT_TRUE (view.isRenaming());
    view.getNameEditor().setText ("Kick");
    view.cancelRename();
    EXPECT_EQ (pad->getTrack()->getValue (lube::Id (tracks::property::name)).getPresentationText(), "Loop");
    view.startRename();
    view.getNameEditor().setText ("Kick");
    view.commitRename();
    EXPECT_FALSE (view.isRenaming());
    EXPECT_EQ (pad->getTrack()->getValue (lube::Id (tracks::property::name)).getPresentationText(), "Kick");

    view.menuChosen (SamplePadComponent::unloadSample);
    EXPECT_EQ (pad->getTrack(), nullptr);
    EXPECT_TRUE (view.getPadName().isEmpty());
}

TEST_F (PadLoadFixture, DraggingOnePadOntoAnotherOfItsSamplerSwapsOrMovesTheSamples)
{
    SamplePlayerAudioProcessor secondProcessor;
    secondProcessor.prepareToPlay (44100.0, 256);
    core::Ref<SamplePlayer> second (new SamplePlayer (samplerNumber, 5, &settings.manager));
    second->setAudioProcessor (&secondProcessor);
    behaviour->handOverWait = [&] (int)
    {
        render();
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        secondProcessor.processBlock (block, midi);
    };
    int otherSampler = 2;
    core::Ref<SamplePlayer> elsewhere (new SamplePlayer (otherSampler, 1));
    SamplePlayerComponent firstPanel (*pad, 1, 0), secondPanel (*second, 1, 4);
    EXPECT_FALSE (secondPanel.getPad().acceptsPadFrom (*elsewhere)); // another sampler
    EXPECT_FALSE (secondPanel.getPad().acceptsPadFrom (*second));

    auto a = sample ("a.wav"), b = sample ("b.wav");
    struct Case { tracks::Track* source; tracks::Track* target; tracks::Track* sourceAfter; tracks::Track* targetAfter; };
    const Case cases[] = { { a.get(), nullptr, nullptr, a.get() }, { a.get(), b.get(), b.get(), a.get() },
                           { nullptr, b.get(), b.get(), nullptr }, { nullptr, nullptr, nullptr, nullptr } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (&c - cases);
        pad->unloadSample (nullptr, true, false);
        second->unloadSample (nullptr, true, false);
        if (c.source != nullptr)
        {
            ASSERT_TRUE (pad->loadTrack (core::Ref<tracks::Track> (c.source), false, true, false, nullptr));
        }
        if (c.target != nullptr)
        {
            ASSERT_TRUE (second->loadTrack (core::Ref<tracks::Track> (c.target), false, true, false, nullptr));
        }
        ASSERT_TRUE (secondPanel.getPad().acceptsPadFrom (*pad));
        SamplePadComponent::swapSamples (*pad, *second);
        EXPECT_EQ (pad->getTrack().get(), c.sourceAfter);
        EXPECT_EQ (second->getTrack().get(), c.targetAfter);
    }
    // A playing pad is not dragged.
    ASSERT_TRUE (pad->loadTrack (a, false, true, false, nullptr));
    pad->triggerPad();
    render();
    EXPECT_FALSE (secondPanel.getPad().acceptsPadFrom (*pad));
    pad->stop();
    render();
    second->unloadSample (nullptr, true, false);
    second->setAudioProcessor (nullptr);
    behaviour->handOverWait = [this] (int) { if (audioRuns) render(); };
    secondProcessor.releaseResources();
}

TEST_F (PadLoadFixture, ThePositionBarStaysEmptyWhileThePadStands)
{
    SamplePlayerComponent panel (*pad, 1, 0);
    auto& bar = panel.getPad().getPositionDisplay();
    ASSERT_TRUE (pad->loadTrack (sample ("a.wav"), false, false, false, nullptr));
    pad->triggerPad();
    for (int i = 0; i < 40; ++i)
        render();
    pad->refresh (0.0);
    EXPECT_GT (bar.getProgress(), 0.1);
    pad->stop();
    render();
    pad->refresh (0.0);
    EXPECT_EQ (bar.getProgress(), 0.0);
}

//==============================================================================
// Loads from a disk that answers when the test says so.
namespace
{
/** The pad opens its files on threads of its own, as in the program, over
    the gated disk; every open is let go before the format goes. */
struct BackgroundPadLoadFixture : PadLoadFixture
{
    BackgroundPadLoadFixture()
    {
        behaviour->decksOpenFilesHere = false;
        MediaFormatManager::getInstance()->registerFormat (&gate);
        MediaFormatManager::getInstance()->registerFormat (&givingOut);
        behaviour->showDeckNotice = [this] (const juce::String&, const juce::String& m) { notices.add (m); };
    }

    ~BackgroundPadLoadFixture() override
    {
        gate.failEveryOpen();
        EXPECT_TRUE (tandro::test::waitUntil ([] { return runningTrackFileOpens() == 0; }, 20000));
        tandro::test::runPendingMessages();
        if (captureDeck != nullptr)
            engine->getMediaFormatManager().releaseReader (captureDeck);
        MediaFormatManager::getInstance()->unregisterFormat (&gate);
        MediaFormatManager::getInstance()->unregisterFormat (&givingOut);
    }

    core::Ref<tracks::Track> slow (const juce::String& name) { return sample (name + ".slow"); }
    bool waitForOpenToWait() { return tandro::test::waitUntil ([this] { return gate.getWaiting() == 1; }, 20000); }

    /** A capture's memory track: 1.5 s of a tone in memory, no file. */
    core::Ref<tracks::Track> capture()
    {
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        source->values[prop::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String ("Intro"));
        core::Ref<tracks::TrackListTrack> row (makeMemoryTrack (nullptr, source.get(), std::make_unique<tracks::TrackListTrackModel>()));
        auto* track = dynamic_cast<MemoryTrack*> (row.get());
        auto& formats = engine->getMediaFormatManager();
        if (captureDeck == nullptr)
        {
            captureDeck = new druvo::test::TestDeckReader (new druvo::test::ToneReader (440.0, 88200));
            formats.rekeyReader (captureDeck, folder.getChildFile ("deck.wav").getFullPathName());
        }
        auto* memory = formats.createSampleMemory (captureDeck, 0, 66150, 0.0, 0);
        if (track == nullptr || memory == nullptr)
            return {};
        track->setSampleMemory (memory, core::TimeRange (0.0, 1500.0), 44100.0);
        formats.releaseReader (memory);
        return core::Ref<tracks::Track> (track);
    }

    druvo::test::GatedWavFormat gate;
    druvo::test::GivingOutWavFormat givingOut;
    juce::StringArray notices;
    druvo::test::TestDeckReader* captureDeck = nullptr;
    // Samples that fit go into memory, as by default.
    druvo::test::CacheLimit cacheLimit { 50 };
};
} // namespace

TEST_F (BackgroundPadLoadFixture, ALoadFromAStalledDiskReturnsAtOnceShowsThatItLoadsAndTakesTheSampleOnceTheFileOpens)
{
    SamplePlayerComponent panel (*pad, 1, 0);
    auto held = sample ("held.wav");
    ASSERT_TRUE (pad->loadTrack (held, false, false, false, nullptr));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return pad->isLoaded(); }, 20000));
    tandro::test::runPendingMessages();
    EXPECT_EQ (panel.getPad().getPadName(), "Loop");

    // The file's disk does not answer: the load returns all the same, the
    // pad says that it loads and keeps what it held meanwhile.
    auto track = slow ("stalled");
    ASSERT_TRUE (pad->loadTrack (track, false, false, false, nullptr));
    ASSERT_TRUE (waitForOpenToWait());
    EXPECT_TRUE (pad->isOpeningFile());
    EXPECT_TRUE (pad->isLoading());
    EXPECT_EQ (pad->getTrack().get(), held.get());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { pad->refresh (0.0); return panel.getPad().getPadName() == "Loading..."; }));

    // The window's own messages go on meanwhile.
    bool answered = false;
    juce::MessageManager::callAsync ([&] { answered = true; });
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return answered; }));

    gate.letOneOpen();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { pad->refresh (0.0); return pad->getTrack().get() == track.get(); }, 20000))
        << shownErrors.joinIntoString ("\n");
    EXPECT_FALSE (pad->isOpeningFile());
    EXPECT_FALSE (pad->isLoading());
    EXPECT_NEAR (pad->getTrackLengthMs(), 1000.0, 1.0);
    tandro::test::runPendingMessages();
    EXPECT_EQ (panel.getPad().getPadName(), "Loop");
    EXPECT_TRUE (shownErrors.isEmpty()) << shownErrors.joinIntoString ("\n");
}

TEST_F (BackgroundPadLoadFixture, ANewerLoadSupersedesOneWhoseDiskStallsAndAnUnloadGivesItUp)
{
    enum class Then
    {
        loadLocal,
        loadCapture,
        unload
    };
    struct Case
    {
        const char* what;
        Then then;
    };
    int n = 0;
    for (const auto c : { Case { "a local sample loaded over it", Then::loadLocal }, Case { "a capture taken over it", Then::loadCapture },
                          Case { "the pad emptied", Then::unload } })
    {
        SCOPED_TRACE (c.what);
        auto stalled = slow ("stalled" + juce::String (n++));
        ASSERT_TRUE (pad->loadTrack (stalled, false, false, false, nullptr));
        ASSERT_TRUE (waitForOpenToWait());
        core::Ref<tracks::Track> local;
        if (c.then == Then::unload)
            pad->unloadSample (nullptr, false, false);
        else
        {
            local = c.then == Then::loadLocal ? sample ("local.wav") : capture();
            ASSERT_NE (local, nullptr);
            ASSERT_TRUE (pad->loadTrack (local, false, false, false, nullptr));
            ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return pad->getTrack().get() == local.get(); }, 20000));
        }
        EXPECT_FALSE (pad->isOpeningFile());
        EXPECT_FALSE (pad->isLoading());

        // The stalled disk answers at last: nothing replaces what the pad holds.
        gate.letOneOpen();
        ASSERT_TRUE (tandro::test::waitUntil ([] { return runningTrackFileOpens() == 0; }, 20000));
        ASSERT_TRUE (tandro::test::runPendingMessages());
        EXPECT_EQ (pad->getTrack().get(), local.get());
        EXPECT_EQ (MediaFormatManager::getInstance()->getCachedReader (stalled->getFilePath()), nullptr);
        pad->unloadSample (nullptr, false, false);
    }
    EXPECT_TRUE (shownErrors.isEmpty()) << shownErrors.joinIntoString ("\n");
}

TEST_F (BackgroundPadLoadFixture, AFileItsDiskRefusesIsSaidAndThePadKeepsItsSample)
{
    auto held = sample ("held.wav");
    ASSERT_TRUE (pad->loadTrack (held, false, false, false, nullptr));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return pad->isLoaded(); }, 20000));

    ASSERT_TRUE (pad->loadTrack (slow ("refused"), false, false, false, nullptr));
    ASSERT_TRUE (waitForOpenToWait());
    gate.failEveryOpen();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! pad->isLoading(); }, 20000));
    tandro::test::runPendingMessages();
    EXPECT_EQ (shownErrors.size(), 1) << shownErrors.joinIntoString ("\n");
    EXPECT_EQ (pad->getTrack().get(), held.get());
    EXPECT_TRUE (pad->isLoaded());
}

// A sample that its disk gives only in part (a stick pulled out while the pad
// decodes it into memory) would play silence where the rest should be, on
// every loop, and go into banks so: the pad lets it go and says so once.
TEST_F (BackgroundPadLoadFixture, APadWhoseDiskGivesOutWhileItsSampleDecodesIsEmptiedAndSaysSoOnce)
{
    SamplePlayerComponent panel (*pad, 1, 0);
    auto track = sample ("pulled.gone");
    ASSERT_TRUE (pad->loadTrack (track, false, false, false, nullptr));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&]
    {
        pad->refresh (0.0);
        return ! notices.isEmpty();
    }, 20000));
    EXPECT_EQ (notices[0], "Pad 1 of sampler C did not load \"Loop\": the disk cannot be read.");
    EXPECT_FALSE (pad->isLoaded());
    EXPECT_EQ (pad->getTrack(), nullptr);
    EXPECT_EQ (pad->getMediaSource(), nullptr);
    for (int i = 0; i < 10; ++i)
        pad->refresh (0.0);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (notices.size(), 1) << notices.joinIntoString ("\n");
    EXPECT_TRUE (shownErrors.isEmpty()) << shownErrors.joinIntoString ("\n");
    // Nobody holds the damaged copy: a load once the disk is back reads the file anew.
    EXPECT_EQ (MediaFormatManager::getInstance()->getCachedReader (track->getFilePath()), nullptr);

    // A sample read through stays.
    auto whole = sample ("whole.wav");
    ASSERT_TRUE (pad->loadTrack (whole, false, false, false, nullptr));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&]
    {
        pad->refresh (0.0);
        auto* source = pad->getMediaSource();
        return source != nullptr && source->getReader() != nullptr && source->getReader()->getLoadedRange().length >= 1.0;
    }, 20000));
    for (int i = 0; i < 10; ++i)
        pad->refresh (0.0);
    EXPECT_EQ (pad->getTrack().get(), whole.get());
    EXPECT_EQ (notices.size(), 1) << notices.joinIntoString ("\n");
}

namespace
{
/** Pads over a collection whose files lie on a disk of the test's own that
    stops answering on demand. */
struct StalledDiskPadFixture : BackgroundPadLoadFixture
{
    StalledDiskPadFixture()
    {
        tracks_db::initialise();
        tracks::test::registerTestStatusItems();
        collection = tracks_db::Collection::create (folder.getChildFile ("main.tandrodb"));
        rows = dynamic_cast<tracks_db::CollectionTracks*> (collection->getMusicRows().get());
    }

    ~StalledDiskPadFixture() override
    {
        disk.set ("ok");
        EXPECT_TRUE (tandro::test::waitUntil ([] { return runningTrackFileOpens() == 0; }, 20000));
        pad->unloadSample (nullptr, true, false);
        tandro::test::runPendingMessages();
        collection->close();
    }

    /** A collection track of a second's tone on the disk (written: its file there). */
    core::Ref<tracks::Track> onDisk (const juce::String& name, bool written)
    {
        if (written)
            druvo::test::writeToneWav (disk.getFilesFolder().getChildFile (name), 1.0, 660.0);
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        source->values[prop::fullpath] = lube::Value::of<lube::StringType> (disk.getFolder().getChildFile (name).getFullPathName());
        source->values[prop::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (name.upToFirstOccurrenceOf (".", false, false));
        const auto result = rows->insertRow (source.get(), true);
        EXPECT_TRUE (result.accepted);
        return core::Ref<tracks::Track> (dynamic_cast<tracks::Track*> (rows->getRowById (result.rowId).get()));
    }

    static bool markedMissing (const core::Ref<tracks::Track>& track)
    {
        return dynamic_cast<tracks_db::CollectionTrack&> (*track).isSourceMissing();
    }

    core::Ref<tracks_db::Collection> collection;
    tracks_db::CollectionTracks* rows = nullptr;
    tandro::test::FailingDisk disk { folder.getChildFile ("files"), folder.getChildFile ("stick"), tandro::test::failingDiskToolPath() };
};
} // namespace

// "Load to Sampler C" > "Pad 1", a drop on the pad: whether the file is there
// is asked off the message thread, so a disk that stops answering holds no
// click; what the disk says then is shown as it always was.
TEST_F (StalledDiskPadFixture, APadsChoiceOfATrackOnADiskThatStopsAnsweringReturnsAtOnceAndShowsWhatTheDiskFound)
{
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();
    int n = 0;
    for (const auto& c : tandro::test::fileThereOrNot)
    {
        SCOPED_TRACE (c.what);
        auto held = sample ("held" + juce::String (n) + ".wav");
        ASSERT_TRUE (pad->loadTrack (held, false, false, false, nullptr));
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return pad->getTrack().get() == held.get(); }, 20000));
        shownErrors.clear();
        auto chosen = onDisk ("Stick Loop " + juce::String (n++) + ".wav", c.there);
        // Marked as missing earlier (the stick was out): a file found clears the mark.
        if (c.there)
        {
            chosen->addStatusItem (tracks::Track::missingFileKind);
            ASSERT_TRUE (markedMissing (chosen));
        }

        {
            tandro::test::BoundedStall stall (disk, std::chrono::seconds (5));
            const auto started = juce::Time::getMillisecondCounterHiRes();
            pad->loadThroughPort (chosen);
            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0) << "the choice waited for the disk";
            EXPECT_TRUE (pad->isOpeningFile());
            EXPECT_EQ (pad->getTrack().get(), held.get());
            EXPECT_TRUE (shownErrors.isEmpty()) << shownErrors.joinIntoString ("\n");
        }

        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! pad->isOpeningFile(); }, 20000));
        tandro::test::runPendingMessages();
        if (c.there)
        {
            EXPECT_EQ (pad->getTrack().get(), chosen.get());
            EXPECT_FALSE (markedMissing (chosen));
            EXPECT_TRUE (shownErrors.isEmpty()) << shownErrors.joinIntoString ("\n");
        }
        else
        {
            EXPECT_EQ (pad->getTrack().get(), held.get());
            EXPECT_TRUE (markedMissing (chosen));
            ASSERT_EQ (shownErrors.size(), 1);
            EXPECT_TRUE (shownErrors[0].startsWith ("Can't load track")) << shownErrors[0];
        }
        EXPECT_TRUE (notices.isEmpty()) << notices.joinIntoString ("\n");
        pad->unloadSample (nullptr, true, false);
    }
}
