// Capturing part of a deck's track into a sample pad: the deck's slices, the
// memory track of the in-memory list, and the pad's capture from the deck of
// its sampler.

#include "EngineTestSupport.h"
#include "MediaTestSupport.h"
#include "ScopedEngine.h"
#include <TracksTestItems.h>
#include <TracksDbTestSupport.h>

#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_engine/druvo_ControlMediaManager.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/media/druvo_SampleMemory.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/sampler_panel/druvo_BankBoxModel.h>
#include <druvo/sampler_panel/druvo_SamplerComponent.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>
#include <druvo/sampler/druvo_MemoryTrack.h>
#include <druvo/sampler/druvo_SamplePlayer.h>
#include <druvo/session/druvo_PlayerSessionDeck.h>
#include <druvo/session/druvo_SamplePlayerAudioProcessor.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>

#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <tracks/tracks_BeatGrid.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionNodes.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_SampleBanks.h>
#include <tracks_db/tracks_db_TrackLists.h>

#include <TestSupport.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace druvo;

namespace
{
namespace prop = tracks::property;

/** Two decks on the session graph, one pad of each sampler, a collection in
    the collection port and the in-memory list's rows made as memory tracks. */
struct CaptureFixture : ::testing::Test
{
    CaptureFixture()
    {
        tracks_db::initialise();
        tracks::test::registerTestStatusItems();
        tracks_db::setTrackCreationCallback (makeMemoryTrack);
        session.setControlMediaManager (&controlMedia);
        session.prepareToPlay (44100.0, 256);
        for (int i = 0; i < 2; ++i)
        {
            decks[(size_t) i] = new Player (i + 1, &settings.manager);
            decks[(size_t) i]->setAudioProcessor (&dynamic_cast<PlayerSessionDeck*> (session.getDeck (i))->getPlayer());
            padProcessors[(size_t) i].prepareToPlay (44100.0, 256);
            pads[(size_t) i]->setAudioProcessor (&padProcessors[(size_t) i]);
            pads[(size_t) i]->setDeckLookup ([this] (int d) { return d >= 0 && d < 2 ? decks[(size_t) d].get() : nullptr; });
        }
        behaviour->handOverWait = [this] (int) { render(); };
        behaviour->runErrorWindow = [this] (juce::AlertWindow&, const juce::String& m) { shownErrors.add (m); };
        behaviour->showMemoryWarning = [this] (const juce::String& t, const juce::String&) { shownErrors.add (t); };
        collection = tracks_db::Collection::create (folder.getChildFile ("main.tandrodb"));
        rows = dynamic_cast<tracks_db::CollectionTracks*> (collection->getMusicRows().get());
        getCollectionPort().setReference (collection);
        previousProvider = stuff::NodeCommandProvider::getInstance();
        stuff::NodeCommandProvider::setInstance (provider.get());
    }

    ~CaptureFixture() override
    {
        for (int i = 0; i < 2; ++i)
        {
            pads[(size_t) i]->unloadSample (nullptr, true, false);
            pads[(size_t) i]->setAudioProcessor (nullptr);
            decks[(size_t) i]->unloadTrack ({ .silent = true, .announce = false });
            decks[(size_t) i]->setAudioProcessor (nullptr);
            decks[(size_t) i] = nullptr;
        }
        pads = {};
        stuff::NodeCommandProvider::setInstance (previousProvider.get());
        tandro::test::runPendingMessages();
        getCollectionPort().setReference (nullptr);
        tracks_db::setTrackCreationCallback (nullptr);
        collection->close();
        session.releaseResources();
    }

    void render()
    {
        juce::AudioBuffer<float> block (12, 256);
        juce::MidiBuffer midi;
        block.clear();
        session.processBlock (block, midi);
        for (auto& p : padProcessors)
        {
            juce::AudioBuffer<float> own (2, 256);
            own.clear();
            p.processBlock (own, midi);
            padPeak = std::max (padPeak, own.getMagnitude (0, 0, 256));
        }
        for (auto* p : morePads)
        {
            juce::AudioBuffer<float> own (2, 256);
            own.clear();
            p->processBlock (own, midi);
        }
    }

    /** A collection track of 10 s of the tone; analysed: a result at 120 BPM
        with its grid and peaks, else marked missing (after any load, whose
        own analysis would finish it). */
    core::Ref<tracks::Track> add (const juce::String& name, double hz, bool analysed)
    {
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        const auto file = druvo::test::writeToneWav (folder.getChildFile (name + ".wav"), 10.0, hz);
        source->values[prop::fullpath] = lube::Value::of<lube::StringType> (file.getFullPathName());
        source->values[prop::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (name);
        const auto result = rows->insertRow (source.get(), true);
        EXPECT_TRUE (result.accepted);
        auto* track = dynamic_cast<tracks_db::CollectionTrack*> (rows->getRowById (result.rowId).get());
        if (analysed)
        {
            tracks_db::AnalysisResult analysis;
            analysis.setTempo (120.0);
            analysis.setLengthSeconds (10.0);
            analysis.setBeatGrid (tracks::StraightBeatGrid (120.0, 0.0, 10000.0, 0.0));
            std::vector<uint8_t> peaks (2000, 100);
            analysis.setPeaks (peaks.data(), peaks.data(), 2000, 5.0);
            track->setAnalysisResult (analysis, false);
            track->setAnalysisStatusKind (tracks_db::AnalysisStatus::existing);
        }
        return core::Ref<tracks::Track> (track);
    }

    static void markUnanalysed (const core::Ref<tracks::Track>& track)
    {
        dynamic_cast<tracks_db::CollectionTrack*> (track.get())->setAnalysisStatusKind (tracks_db::AnalysisStatus::missing);
    }

    bool loadDeck (int index, const core::Ref<tracks::Track>& track) { return decks[(size_t) index]->loadTrack (nullptr, track, true); }

    void placeDeck (int index, double positionMs, bool reversed)
    {
        auto& deck = *decks[(size_t) index];
        deck.setReverse (reversed, false);
        deck.seek (positionMs, false);
        for (int i = 0; i < 4; ++i)
            render();
    }

    int numCached() const { return MediaFormatManager::getInstance()->getNumCachedReaders(); }

    druvo::test::ScopedBehaviour behaviour;
    druvo::test::ScopedEngine engine;
    druvo::test::CacheLimit limit { 50 };
    test::EngineSettings settings;
    FakeControlMediaManager controlMedia { nullptr };
    SessionAudioProcessor session { PlayerSessionDeck::createFactory(), &settings.manager };
    std::array<core::Ref<Player>, 2> decks;
    std::array<SamplePlayerAudioProcessor, 2> padProcessors;
    int samplerA = 1, samplerB = 2;
    std::array<core::Ref<SamplePlayer>, 2> pads { core::Ref<SamplePlayer> (new SamplePlayer (samplerA, 1, &settings.manager)),
                                                  core::Ref<SamplePlayer> (new SamplePlayer (samplerB, 1, &settings.manager)) };
    float padPeak = 0.0f;
    /** A test's own pads, played with the others. */
    std::vector<SamplePlayerAudioProcessor*> morePads;
    juce::StringArray shownErrors;
    tandro::test::TempFolder folder;
    core::Ref<tracks_db::Collection> collection;
    tracks_db::CollectionTracks* rows = nullptr;
    core::Ref<stuff::NodeCommandProvider> provider { new stuff::NodeCommandProvider() };
    core::Ref<stuff::NodeCommandProvider> previousProvider;
};
} // namespace

/** Saves the capture and waits for the end of its save: false when it did
    not start or did not write the file (why in error). */
bool saveNow (MemoryTrack& capture, const juce::File& folder, juce::String& error)
{
    error.clear();
    bool ended = false;
    if (! capture.saveToDisk (folder, [&] (const juce::String& why) { error = why; ended = true; }))
        return false;
    if (! tandro::test::runMessageLoopUntil ([&] { return ended; }, 20000))
    {
        error = "the save did not end";
        return false;
    }
    EXPECT_FALSE (capture.isSaving());
    return error.isEmpty();
}

TEST_F (CaptureFixture, SlicesAreCutAndVariedByMode)
{
    ASSERT_TRUE (loadDeck (0, add ("Song", 440.0, true)));
    auto& deck = *decks[0];
    EXPECT_EQ (deck.getSnapSizeIndex(), 3); // the snap grid: one beat

    // In order: each varied slice starts from the slice last cut (amount 0),
    // never from another variation. 4 beats at the grid's 120 BPM last
    // 2000 ms; starts snap to the nearest beat.
    struct Step
    {
        const char* what;
        double position;
        bool reversed;
        int amount, mode;
        int result;
        double start, length;
        int semitones;
    };
    const Step steps[] = {
        { "a new slice at the position", 1000.0, false, 0, 0, 1, 1000.0, 2000.0, 0 },
        { "snapped to the nearest beat", 1180.0, false, 0, 0, 1, 1000.0, 2000.0, 0 },
        { "backwards it ends at the position", 2500.0, true, 0, 0, 1, 500.0, 2000.0, 0 },
        { "shifted by one slice", 500.0, false, 1, 1, 1, 2500.0, 2000.0, 0 },
        { "shifted by two slices, from the cut", 500.0, false, 2, 1, 1, 4500.0, 2000.0, 0 },
        { "half as long", 500.0, false, -1, 2, 1, 500.0, 1000.0, 0 },
        { "four times as long", 500.0, false, 2, 2, 1, 500.0, 8000.0, 0 },
        { "two major degrees up", 500.0, false, 2, 3, 1, 500.0, 2000.0, 4 },
        { "three minor degrees down", 500.0, false, -3, 4, 1, 500.0, 2000.0, -5 },
        { "seven major degrees down", 500.0, false, -7, 3, 1, 500.0, 2000.0, -12 },
        { "five semitones", 500.0, false, 5, 5, 1, 500.0, 2000.0, 5 },
        { "another mode changes nothing", 500.0, false, 3, 9, 1, 500.0, 2000.0, 5 },
        { "shifted past the track's end", 500.0, false, 5, 1, -1, 10500.0, 2000.0, 5 },
        { "shifted back before its start", 500.0, false, -7, 1, -1, -13500.0, 2000.0, 5 },
        { "backwards near the start it begins before the track", 400.0, true, 0, 0, 1, -1500.0, 2000.0, 0 },
        { "a new slice near the end", 9500.0, false, 0, 0, 1, 9500.0, 2000.0, 0 },
    };
    for (const auto& s : steps)
    {
        if (s.amount == 0)
            placeDeck (0, s.position, s.reversed);
        int result = 99;
        core::TimeRange range;
        auto* memory = deck.cutSlice (result, range, s.amount, s.mode);
        EXPECT_EQ (result, s.result) << s.what;
        EXPECT_NEAR (range.start, s.start, 1.0) << s.what;
        EXPECT_NEAR (range.length, s.length, 0.001) << s.what;
        EXPECT_EQ (deck.getLastSliceSemitones(), s.semitones) << s.what;
        EXPECT_EQ (memory != nullptr, s.result == 1) << s.what;
        if (memory != nullptr)
        {
            EXPECT_EQ (memory->lengthInSamples, std::llround (s.length * 44.1)) << s.what;
            EXPECT_EQ (memory->getMemory().getSemitones(), s.semitones) << s.what;
            MediaFormatManager::getInstance()->releaseReader (memory);
        }
    }
    EXPECT_TRUE (shownErrors.isEmpty()) << shownErrors.joinIntoString ("|");
}

TEST_F (CaptureFixture, NoSliceWithoutAProcessorOrASource)
{
    int result = 99;
    core::TimeRange range;
    EXPECT_EQ (decks[0]->cutSlice (result, range, 0, 0), nullptr); // nothing loaded
    EXPECT_EQ (result, 0);
    core::Ref<Player> bare (new Player (1, &settings.manager));
    result = 99;
    EXPECT_EQ (bare->cutSlice (result, range, 0, 0), nullptr);
    EXPECT_EQ (result, 0);
}

TEST_F (CaptureFixture, ThePadCapturesOnlyAnAnalysedTrackOfItsSamplersDeck)
{
    struct Case
    {
        const char* what;
        bool loadA, analysedA, loadB;
        int pad;
        int status;
        const char* name;
    };
    const Case cases[] = {
        { "an empty deck", false, false, false, 0, 0, "" },
        { "an unanalysed track", true, false, false, 0, 0, "" },
        { "sampler 2 takes deck B, which is empty", true, true, false, 1, 0, "" },
        { "an analysed track on deck A", true, true, false, 0, 1, "Hot_SongA" },
        { "sampler 2 takes deck B", true, true, true, 1, 1, "Hot_SongB" },
    };
    for (const auto& c : cases)
    {
        for (int i = 0; i < 2; ++i)
        {
            decks[(size_t) i]->unloadTrack ({ .silent = true, .announce = false });
            pads[(size_t) i]->unloadSample (nullptr, true, false);
        }
        if (c.loadA)
        {
            auto track = add ("SongA", 440.0, c.analysedA);
            ASSERT_TRUE (loadDeck (0, track)) << c.what;
            if (! c.analysedA)
                markUnanalysed (track);
        }
        if (c.loadB)
        {
            ASSERT_TRUE (loadDeck (1, add ("SongB", 880.0, true))) << c.what;
        }
        placeDeck (0, 2000.0, false);
        const int cachedBefore = numCached();
        auto& pad = *pads[(size_t) c.pad];
        EXPECT_EQ (pad.captureFromDeck (0, 0), c.status) << c.what;
        EXPECT_EQ (pad.getMediaSource() != nullptr, c.status == 1) << c.what;
        if (c.status != 1)
        {
            EXPECT_EQ (numCached(), cachedBefore) << c.what;
            continue;
        }
        auto* memoryTrack = dynamic_cast<MemoryTrack*> (pad.getTrack().get());
        ASSERT_NE (memoryTrack, nullptr) << c.what;
        EXPECT_EQ (memoryTrack->getValue (lube::Id (prop::name)).serialize(), c.name) << c.what;
        EXPECT_EQ (memoryTrack->getFilePath(), juce::String()) << c.what;
        EXPECT_FALSE (memoryTrack->isSaved());
        EXPECT_NEAR (memoryTrack->getValue (lube::Id (prop::duration)).getNumeric(), 2.0, 1.0e-9) << c.what;
        EXPECT_EQ (memoryTrack->getValue (lube::Id (prop::bitrate)).getNumeric(), 1411.0);
        EXPECT_EQ (memoryTrack->getValue (lube::Id (prop::sampleRate)).getNumeric(), 44100.0);
        EXPECT_EQ (memoryTrack->getValue (lube::Id (prop::bitdepth)).getNumeric(), 16.0);
        EXPECT_EQ (memoryTrack->getValue (lube::Id (prop::fileType)).getNumeric(), 1.0);
        EXPECT_NE (dynamic_cast<ExtendedSampleMemoryReadWriter*> (pad.getMediaSource()->getReader()), nullptr);
        EXPECT_NEAR (pad.getTrackLengthMs(), 2000.0, 1.0);
        // The analysis is the track's, cut to the range; the deck's own stays whole.
        auto own = memoryTrack->getAnalysisResult();
        EXPECT_NEAR (own->getLengthSeconds(), 2.0, 1.0e-9);
        EXPECT_TRUE (own->hasPeaks());
        auto* source = dynamic_cast<tracks_db::CollectionTrack*> (memoryTrack->getSourceTrack());
        ASSERT_NE (source, nullptr);
        EXPECT_NEAR (source->getAnalysisResult()->getLengthSeconds(), 10.0, 1.0e-9);
    }
    EXPECT_TRUE (shownErrors.isEmpty()) << shownErrors.joinIntoString ("|");
}

TEST_F (CaptureFixture, ThePadKeepsItsSampleWhenTheDeckLoadsTheNextTrack)
{
    ASSERT_TRUE (loadDeck (0, add ("First", 440.0, true)));
    placeDeck (0, 3000.0, false);
    ASSERT_EQ (pads[0]->captureFromDeck (0, 0), 1);
    auto* memory = dynamic_cast<ExtendedSampleMemoryReadWriter*> (pads[0]->getMediaSource()->getReader());
    ASSERT_NE (memory, nullptr);
    // The deck goes on at once, before the copy completes.
    ASSERT_TRUE (loadDeck (0, add ("Second", 880.0, true)));
    pads[0]->triggerPad();
    padPeak = 0.0f;
    for (int i = 0; i < 40; ++i)
        render();
    EXPECT_GT (padPeak, 0.2f);
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    while (memory->getMemory().holdsSource() && juce::Time::getMillisecondCounter() < end)
        tandro::test::runPendingMessages (1, 20);
    EXPECT_FALSE (memory->getMemory().holdsSource());
    padPeak = 0.0f;
    for (int i = 0; i < 40; ++i)
        render();
    EXPECT_GT (padPeak, 0.2f);
}

TEST_F (CaptureFixture, WithoutANodeCommandProviderNothingIsCapturedAndTheMemoryGoesBack)
{
    ASSERT_TRUE (loadDeck (0, add ("Song", 440.0, true)));
    placeDeck (0, 1000.0, false);
    stuff::NodeCommandProvider::setInstance (nullptr);
    const int before = numCached();
    EXPECT_EQ (pads[0]->captureFromDeck (0, 0), 0);
    EXPECT_EQ (pads[0]->getMediaSource(), nullptr);
    EXPECT_EQ (numCached(), before);
}

TEST_F (CaptureFixture, ACaptureThatDoesNotFitTheAudioCacheWarnsAndLeavesThePadEmpty)
{
    ASSERT_TRUE (loadDeck (0, add ("Song", 440.0, true)));
    placeDeck (0, 1000.0, false);
    druvo::test::CacheLimit none (0);
    EXPECT_EQ (pads[0]->captureFromDeck (0, 0), 0);
    EXPECT_EQ (pads[0]->getMediaSource(), nullptr);
    EXPECT_EQ (shownErrors, juce::StringArray ({ "Not enough available memory" }));
}

TEST (MemoryTrack, DestructionGivesTheMemoryBackAndTheEmptyResultStandsIn)
{
    druvo::test::ScopedEngine engine;
    druvo::test::CacheLimit limit (50);
    auto& formats = engine->getMediaFormatManager();
    core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
    source->values[prop::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String ("Intro"));
    auto model = std::make_unique<tracks::TrackListTrackModel>();
    core::Ref<tracks::TrackListTrack> row (makeMemoryTrack (nullptr, source.get(), std::move (model)));
    auto* track = dynamic_cast<MemoryTrack*> (row.get());
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (track->getValue (lube::Id (prop::name)).serialize(), "Hot_Intro");
    EXPECT_EQ (track->getAnalysisResult().get(), MemoryTrack::emptyResult().get());
    EXPECT_EQ (track->getSampleMemory(), nullptr);

    auto* deck = new druvo::test::TestDeckReader (new druvo::test::ToneReader (0.0, 44100));
    formats.rekeyReader (deck, "/music/ones.wav");
    auto* memory = formats.createSampleMemory (deck, 0, 44100, 0.0, 0);
    ASSERT_NE (memory, nullptr);
    track->setSampleMemory (memory, core::TimeRange (0.0, 1500.0), 44100.0);
    formats.releaseReader (memory); // the capture's own use
    EXPECT_EQ (memory->getReferenceCount(), 1);
    EXPECT_NEAR (track->getValue (lube::Id (prop::duration)).getNumeric(), 1.5, 1.0e-9);
    auto* used = track->getSampleMemory();
    EXPECT_EQ (used, memory);
    formats.releaseReader (used);
    EXPECT_EQ (formats.getNumCachedReaders(), 2);
    row = nullptr; // mid-copy or not, the memory goes with the track
    EXPECT_EQ (formats.getNumCachedReaders(), 1);
    EXPECT_EQ (deck->getReferenceCount(), 1);
    formats.releaseReader (deck);
}

//==============================================================================
namespace
{
std::unique_ptr<juce::AudioFormatReader> openSaved (const juce::File& file)
{
    juce::AudioFormatManager known;
    known.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader> (known.createReaderFor (file));
}
} // namespace

TEST_F (CaptureFixture, SavingACaptureWritesItsFileAndTheCollectionTakesItAsASample)
{
    ASSERT_TRUE (loadDeck (0, add ("Intro", 440.0, true)));
    placeDeck (0, 3000.0, false);
    const auto samples = folder.getChildFile ("User Samples");
    const int tracksBefore = (int) rows->getSize().get();
    juce::StringArray names;
    for (int round = 0; round < 2; ++round)
    {
        pads[0]->unloadSample (nullptr, true, false);
        ASSERT_EQ (pads[0]->captureFromDeck (0, 0), 1);
        auto* capture = dynamic_cast<MemoryTrack*> (pads[0]->getTrack().get());
        ASSERT_NE (capture, nullptr);
        juce::String error;
        ASSERT_TRUE (saveNow (*capture, samples, error)) << error;
        EXPECT_TRUE (error.isEmpty());
        EXPECT_TRUE (capture->isSaved());
        const auto file = capture->getOutputFile();
        names.add (file.getFileName());
        // The folder holds the whole samples only: nothing hidden is left beside them.
        const auto held = samples.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
        EXPECT_EQ (held.size(), round + 1);
        for (const auto& f : held)
            EXPECT_TRUE (f.getFileName().endsWith (".wav") && ! f.getFileName().startsWith (".")) << f.getFullPathName();
        auto reader = openSaved (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_EQ (reader->lengthInSamples, 88200);

        EXPECT_EQ (capture->getFilePath(), juce::String());
        EXPECT_EQ (capture->getValue (lube::Id (prop::fullpath)).serialize(), file.getFullPathName());
        EXPECT_EQ (capture->getValue (lube::Id (prop::name)).serialize(), file.getFileNameWithoutExtension());
        EXPECT_EQ (capture->getValue (lube::Id (prop::size)).getNumeric(), (double) file.getSize());
        // Its collection row is a sample with the capture's cut analysis.
        auto* sample = dynamic_cast<tracks_db::CollectionTrack*> (capture->getSourceTrack());
        ASSERT_NE (sample, nullptr);
        EXPECT_EQ (sample->getFilePath(), file.getFullPathName());
        EXPECT_TRUE (sample->getValue (lube::Id (prop::isSample)).getLogic());
        EXPECT_NEAR (sample->getAnalysisResult()->getLengthSeconds(), 2.0, 1.0e-9);
        EXPECT_EQ (capture->getAnalysisResult().get(), MemoryTrack::emptyResult().get());
        // The save does not wait for the analysis file: it is written when
        // the track's document is dropped.
        const auto analysisFile = sample->getAnalysisFile();
        EXPECT_FALSE (analysisFile.existsAsFile());
        sample->trashAnalysisResultIfUnused();
        ASSERT_FALSE (sample->hasAnalysisDocument());
        EXPECT_TRUE (analysisFile.existsAsFile());
        EXPECT_NEAR (sample->getAnalysisResult()->getLengthSeconds(), 2.0, 1.0e-9) << "read again from its file";
        // A second save does nothing.
        EXPECT_FALSE (saveNow (*capture, samples, error));
    }
    EXPECT_EQ (names[0], "Hot_Intro.wav");
    EXPECT_NE (names[1], names[0]);
    EXPECT_EQ ((int) rows->getSize().get(), tracksBefore + 2);
    EXPECT_TRUE (shownErrors.isEmpty()) << shownErrors.joinIntoString ("|");
}

TEST_F (CaptureFixture, ACaptureThatCannotBeWrittenStaysUnsavedAndNamesTheFolder)
{
    auto track = add ("Slash", 440.0, true);
    track->setValue (lube::Id (prop::name), lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String ("A/B")));
    ASSERT_TRUE (loadDeck (0, track));
    placeDeck (0, 3000.0, false);
    ASSERT_EQ (pads[0]->captureFromDeck (0, 0), 1);
    auto* capture = dynamic_cast<MemoryTrack*> (pads[0]->getTrack().get());
    ASSERT_NE (capture, nullptr);
    const int tracksBefore = (int) rows->getSize().get();
    // A file where the folder should be.
    const auto blocked = folder.getChildFile ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    juce::String error;
    EXPECT_FALSE (saveNow (*capture, blocked, error));
    EXPECT_TRUE (error.contains (blocked.getFullPathName())) << error;
    EXPECT_FALSE (capture->isSaved());
    EXPECT_EQ ((int) rows->getSize().get(), tracksBefore);
    EXPECT_NE (capture->getAnalysisResult().get(), MemoryTrack::emptyResult().get());
    // The name's slash never makes a folder; the pad keeps its memory and saves later.
    const auto samples = folder.getChildFile ("Samples");
    ASSERT_TRUE (saveNow (*capture, samples, error)) << error;
    EXPECT_EQ (capture->getOutputFile().getParentDirectory(), samples);
    EXPECT_EQ (capture->getOutputFile().getFileName(), "Hot_AB.wav");
}

TEST_F (CaptureFixture, ABankSavedWithACaptureKeepsTheCaptureOrLeavesItsPadOutAndSaysWhy)
{
    struct Case
    {
        const char* what;
        bool folderWritable;
        bool endsAtOnce; // the save tells its end before it returns
    };
    ASSERT_TRUE (loadDeck (0, add ("Steps", 440.0, true)));
    placeDeck (0, 3000.0, false);
    const auto deckFile = decks[0]->getTrack()->getFilePath();
    QuorvelSettingsProvider::Options options;
    options.collectionFolder = [this] { return folder.getFile(); };
    QuorvelSettingsProvider programSettings (0, false, options);
    settings.manager.addProvider (programSettings);
    juce::StringArray alerts;
    behaviour->showSaveAlert = [&] (const juce::String& title, const juce::String& message) { alerts.add (title + ": " + message); };
    const auto blocked = folder.getChildFile ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    for (auto c : { Case { "a samples folder that takes the file", true, false }, Case { "a file where the folder should be", false, false },
                    Case { "a file where the folder should be, told at once", false, true } })
    {
        SCOPED_TRACE (c.what);
        alerts.clear();
        behaviour->capturesSaveHere = c.endsAtOnce;
        // Each bank box has its own selector: none hears another's last choice.
        maquillage::StylableImageButtonComponent selector;
        juce::TextButton save;
        const auto samples = c.folderWritable ? folder.getChildFile ("User Samples") : blocked;
        settings.manager.setValue (SettingIds::userSamplesDirectory, settings::PropertyValue (samples.getFullPathName()));
        BankBoxModel model (selector, &save, (juce::uint8) 1, nullptr, [this] (int p) { return p == 0 ? pads[0].get() : nullptr; });
        tandro::test::runPendingMessages();
        pads[0]->unloadSample (nullptr, true, false);
        ASSERT_EQ (pads[0]->captureFromDeck (0, 0), 1);
        core::Ref<tracks::Track> held = pads[0]->getTrack();
        auto* capture = dynamic_cast<MemoryTrack*> (held.get());
        ASSERT_NE (capture, nullptr);
        ASSERT_FALSE (capture->isSaved());

        auto banks = collection->getRootNode()->findChild ("SampleBanks");
        ASSERT_NE (banks, nullptr);
        banks->ensureChildrenLoaded();
        const int banksBefore = banks->getNumChildren();
        model.saveBank (BankBoxModel::newSampleBank);
        // The capture is written first, away from the message thread; the bank
        // follows: once, as a new bank.
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! capture->isSaving() && model.getCurrentBankId() != BankBoxModel::newSampleBank
                                                                     && model.findBankRows (model.getCurrentBankId()) != nullptr; }, 20000));
        tandro::test::runPendingMessages();
        EXPECT_EQ (banks->getNumChildren(), banksBefore + 1) << "one bank saved";
        auto* bank = model.findBankRows (model.getCurrentBankId());
        ASSERT_NE (bank, nullptr);
        auto* stored = bank->findByPadIndex (1);
        if (c.folderWritable)
        {
            EXPECT_TRUE (alerts.isEmpty()) << alerts.joinIntoString ("|");
            EXPECT_TRUE (capture->isSaved());
            EXPECT_EQ (capture->getOutputFile().getParentDirectory(), samples);
            ASSERT_NE (stored, nullptr);
            EXPECT_EQ (stored->getFilePath(), capture->getOutputFile().getFullPathName()) << "the capture's file, not the deck's track";
            EXPECT_NE (stored->getFilePath(), deckFile);
            EXPECT_EQ (pads[0]->getTrack().get(), stored);
            EXPECT_FALSE (model.isModified());
            // Loaded again, the pad holds the capture's file.
            const int id = model.getCurrentBankId();
            model.selectBank (BankBoxModel::newSampleBank);
            model.selectBank (id);
            ASSERT_NE (pads[0]->getTrack(), nullptr);
            EXPECT_EQ (pads[0]->getTrack()->getFilePath(), capture->getOutputFile().getFullPathName());
        }
        else
        {
            EXPECT_EQ (stored, nullptr) << "the deck's whole track is never stored for the capture";
            EXPECT_EQ ((int) bank->getSize().get(), 0);
            ASSERT_EQ (alerts.size(), 1);
            EXPECT_TRUE (alerts[0].startsWith ("Save Sample Bank: Pad 1 was left out of the bank. ")) << alerts[0];
            EXPECT_TRUE (alerts[0].contains (blocked.getFullPathName())) << alerts[0];
            EXPECT_FALSE (capture->isSaved());
            EXPECT_EQ (pads[0]->getTrack().get(), capture) << "the pad keeps its capture";
            EXPECT_TRUE (model.isModified()) << "the save button stays";
        }
        pads[0]->unloadSample (nullptr, true, false);
    }
    settings.manager.removeProvider (programSettings);
}

TEST_F (CaptureFixture, AHotBankFillsThePadsAroundThePressedOneUntilAPadCannotCapture)
{
    // The track is 10 s; the cut is 4 beats (2000 ms) at the position.
    struct Case
    {
        const char* what;
        int mode, pressed, withoutDeck;
        double position;
        const char* loaded;    // per pad: L loaded, - empty
        int semitonesStep;     // per pad after the pressed one
        double startStep;      // ms per pad after the pressed one
        bool stillArmed;
    };
    const Case cases[] = {
        { "slices both ways; past the end is skipped, a pad without a deck stops", 1, 2, 6, 4000.0, "LLLLL---", 0, 2000.0, false },
        { "chromatic from the first pad up to the last", 5, 0, -1, 3000.0, "LLLLLLLL", 1, 0.0, false },
        { "the pressed pad cannot capture: nothing, still armed", 5, 3, 3, 3000.0, "--------", 0, 0.0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (loadDeck (0, add ("Song", 440.0, true)));
        placeDeck (0, c.position, false);
        std::array<SamplePlayerAudioProcessor, 8> processors;
        std::vector<core::Ref<SamplePlayer>> players;
        std::vector<std::unique_ptr<SamplePlayerComponent>> controllers;
        std::vector<SamplePlayerComponent*> padList;
        for (int i = 0; i < 8; ++i)
        {
            players.push_back (core::Ref<SamplePlayer> (new SamplePlayer (samplerA, i + 1, &settings.manager)));
            processors[(size_t) i].prepareToPlay (44100.0, 256);
            morePads.push_back (&processors[(size_t) i]);
            players.back()->setAudioProcessor (&processors[(size_t) i]);
            if (i != c.withoutDeck)
                players.back()->setDeckLookup ([this] (int d) { return d >= 0 && d < 2 ? decks[(size_t) d].get() : nullptr; });
            controllers.push_back (std::make_unique<SamplePlayerComponent> (*players.back(), samplerA, i));
            padList.push_back (controllers.back().get());
        }
        {
            SamplerComponent sampler (padList, 0, nullptr);
            sampler.attach();
            sampler.setBankMode (c.mode);
            EXPECT_TRUE (sampler.isCaptureArmed());
            controllers[(size_t) c.pressed]->press();
            EXPECT_EQ (sampler.isCaptureArmed(), c.stillArmed);
            juce::String loaded;
            for (int i = 0; i < 8; ++i)
            {
                auto* source = players[(size_t) i]->getMediaSource();
                auto* memory = source != nullptr ? dynamic_cast<ExtendedSampleMemoryReadWriter*> (source->getReader()) : nullptr;
                loaded << (memory != nullptr ? "L" : "-");
                if (memory == nullptr)
                    continue;
                const int k = i - c.pressed;
                EXPECT_EQ (memory->getMemory().getSemitones(), k * c.semitonesStep) << i;
                EXPECT_EQ (memory->getMemory().getMemoryStart(), (int) std::llround ((c.position + k * c.startStep) * 44.1)) << i;
            }
            EXPECT_EQ (loaded, c.loaded);
            for (auto& player : players)
                player->unloadSample (nullptr, true, false);
        }
        controllers.clear();
        for (auto& player : players)
            player->setAudioProcessor (nullptr);
        players.clear();
        morePads.clear();
        decks[0]->unloadTrack ({ .silent = true, .announce = false });
    }
}
