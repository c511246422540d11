#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_CollectionTrackTagger.h>
#include <tracks_db/tracks_db_TagWriteThread.h>
#include <tracks_db/tracks_db_TagWriteWarnings.h>

#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <tracks/tracks_BeatGrid.h>
#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_MediaTagger.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <TestSupport.h>
#include "TracksDbTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <AudioFiles.h>
#include <CaseTable.h>
#include <FailingDisk.h>
#include <SmallDisk.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/stat.h>

using namespace tracks_db;
namespace p = tracks::property;

namespace
{
// The collection's tests run their tag writes on their own thread, as they
// ran before writes had a thread of their own: they look at the files and
// the marks as soon as the write was asked for. The tag write thread's own
// tests below run them there.
struct TagWritesOnTheTestsThread : ::testing::Environment
{
    void SetUp() override { TagWriteThread::setRunOnCallingThread (true); }
};
[[maybe_unused]] const auto* const tagWritesOnTheTestsThread = ::testing::AddGlobalTestEnvironment (new TagWritesOnTheTestsThread());
}

namespace
{
lube::Value taggerText (const juce::String& t) { return lube::Value::of<lube::LimitedInsensitiveStringType> (t); }

juce::File writeTaggerFlac (const juce::File& file)
{
    juce::FlacAudioFormat flac;
    juce::AudioBuffer<float> buffer (1, 4410);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.3f * std::sin ((float) i * 0.06f));
    return tandro::test::writeAudioFile (flac, file, buffer, 44100.0, 16, 5) ? file : juce::File();
}

juce::String taggedArtist (const juce::File& file)
{
    TagLib::FileRef ref (file.getFullPathName().toRawUTF8());
    return ref.isNull() || ref.tag() == nullptr ? juce::String ("<unreadable>")
                                                : juce::String::fromUTF8 (ref.tag()->artist().toCString (true));
}

juce::String taggedTitle (const juce::File& file)
{
    TagLib::FileRef ref (file.getFullPathName().toRawUTF8());
    return ref.isNull() || ref.tag() == nullptr ? juce::String ("<unreadable>")
                                                : juce::String::fromUTF8 (ref.tag()->title().toCString (true));
}

juce::MemoryBlock taggerBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Records the format tagger's writes of FLAC files, in order.
struct OrderRecordingTagger : tracks::MediaTagger
{
    using MediaTagger::MediaTagger;
    bool readAll (bool) override { return true; }
    bool setTitle (const juce::String& v) override { writes.add ("title=" + v); return true; }
    bool setArtist (const juce::String& v) override { writes.add ("artist=" + v); return true; }
    bool setAlbum (const juce::String& v) override { writes.add ("album=" + v); return true; }
    bool setBpm (double v) override { writes.add ("bpm=" + juce::String (v)); return true; }
    bool setYear (int v) override { writes.add ("year=" + juce::String (v)); return true; }
    bool setGain (float v) override { writes.add ("gain=" + juce::String (v)); return true; }
    static inline juce::StringArray writes;
};

struct ScopedOrderRecordingTagger
{
    ScopedOrderRecordingTagger()
    {
        OrderRecordingTagger::writes.clear();
        tracks::setMediaTaggerFactory (8, [] (tracks::TrackFileInfo& info) { return std::make_unique<OrderRecordingTagger> (info); });
    }
    ~ScopedOrderRecordingTagger() { tracks::setMediaTaggerFactory (8, {}); }
};

// The writes run on the test's own thread: the cases set up state of that
// thread (a mount namespace, dropped capabilities, a step hook). The tag
// write thread's own tests run them there.
struct TaggerFixture : ::testing::Test
{
    TaggerFixture()
    {
        CollectionTrackTagger::setWriteTagsEnabled (true);
        TagWriteThread::setRunOnCallingThread (true);
    }
    ~TaggerFixture() override
    {
        CollectionTrackTagger::setWriteTagsEnabled (true);
        TagWriteThread::setRunOnCallingThread (false);
    }

    tandro::test::TempFolder folder;
    juce::File flac { writeTaggerFlac (folder.getChildFile ("song.flac")) };
};
}

TEST_F (TaggerFixture, EditsWithinASecondMakeOneWriteWithTheLastValue)
{
    ASSERT_TRUE (flac.existsAsFile());
    core::Ref<CollectionTrackTagger> tagger (new CollectionTrackTagger (flac.getFullPathName()));
    ASSERT_TRUE (tagger->canTag());
    for (const auto* artist : { "One", "Two", "Three" })
        EXPECT_TRUE (tagger->queueTagWrite (p::artist, taggerText (artist), true)) << artist;
    EXPECT_EQ (tagger->getNumPending(), 1);
    EXPECT_EQ (taggedArtist (flac), "") << "nothing before the delay";
    EXPECT_TRUE (tagger->isTimerRunning());
    EXPECT_EQ (tagger->getTimerInterval(), CollectionTrackTagger::delayMs);
    // The time between the edits is the input here.
    tandro::test::runMessageLoopFor (CollectionTrackTagger::delayMs / 3);
    EXPECT_EQ (tagger->getNumPending(), 1) << "still waiting";
    EXPECT_TRUE (tagger->queueTagWrite (p::artist, taggerText ("Four"), true)) << "a new edit restarts the delay";
    const auto lastEdit = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return tagger->getNumPending() == 0; }, 10000));
    // Timers fire late on a busy machine, and early by up to one sleep of the
    // framework's timer thread (100 ms); counted from the first edit, the
    // write would come a third of the delay sooner.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - lastEdit, CollectionTrackTagger::delayMs - 150.0)
        << "the delay counts from the last edit";
    EXPECT_EQ (taggedArtist (flac), "Four");
    EXPECT_TRUE (tagger->getFailures().isEmpty());
}

TEST_F (TaggerFixture, PendingPropertiesAreWrittenLastQueuedFirst)
{
    ScopedOrderRecordingTagger recording;
    core::Ref<CollectionTrackTagger> tagger (new CollectionTrackTagger (flac.getFullPathName()));
    EXPECT_TRUE (tagger->queueTagWrite (p::name, taggerText ("Title"), true));
    EXPECT_TRUE (tagger->queueTagWrite (p::album, taggerText ("Album"), true));
    EXPECT_TRUE (tagger->queueTagWrite (p::name, taggerText ("Title 2"), true));
    tagger->flush();
    EXPECT_EQ (OrderRecordingTagger::writes.joinIntoString (","), "album=Album,title=Title 2");

    OrderRecordingTagger::writes.clear();
    std::map<uint64_t, lube::Value> values { { p::bpm, lube::Value::of<tracks::TempoType> (127.6) },
                                             { p::gainDb, lube::Value::of<tracks::GainType> (-3.5) },
                                             { p::year, lube::Value::of<tracks::YearType> (1999) } };
    EXPECT_TRUE (tagger->writeAllTags (values));
    const auto writes = OrderRecordingTagger::writes;
    EXPECT_TRUE (writes.contains ("bpm=128")) << writes.joinIntoString (",") << ": the tempo rounded";
    EXPECT_EQ (writes.indexOf ("year=1999") < writes.indexOf ("bpm=128"), true);
    EXPECT_EQ (writes[writes.size() - 1], "gain=-3.5") << "the gain last";
    OrderRecordingTagger::writes.clear();
    EXPECT_TRUE (tagger->writeProperty (p::bpm, lube::Value::of<tracks::TempoType> (127.6)));
    EXPECT_EQ (OrderRecordingTagger::writes.joinIntoString (","), "bpm=127.6") << "one write keeps the fraction";
}

TEST_F (TaggerFixture, RefusedWritesAndTheSwitch)
{
    core::Ref<CollectionTrackTagger> tagger (new CollectionTrackTagger (flac.getFullPathName()));
    EXPECT_FALSE (tagger->writeProperty (p::fullpath, taggerText ("/elsewhere.flac"))) << "not a tag";
    EXPECT_FALSE (tagger->writeProperty ((uint64_t) 1 << 40 | p::artist, taggerText ("x"))) << "beyond 32 bits";
    EXPECT_FALSE (tagger->writeProperty (p::rating, lube::Value::of<lube::Int32Type> (300))) << "beyond a byte";

    CollectionTrackTagger::setWriteTagsEnabled (false);
    const auto before = taggerBytes (flac);
    EXPECT_FALSE (tagger->queueTagWrite (p::artist, taggerText ("Nobody"), true));
    EXPECT_EQ (tagger->getNumPending(), 0);
    EXPECT_EQ (taggerBytes (flac), before);

    core::Ref<CollectionTrackTagger> missing (new CollectionTrackTagger (folder.getChildFile ("gone.flac").getFullPathName()));
    CollectionTrackTagger::setWriteTagsEnabled (true);
    EXPECT_TRUE (missing->canTag()) << "made without a look at the file";
    EXPECT_FALSE (missing->writeProperty (p::artist, taggerText ("x")));
    EXPECT_EQ (missing->getLastOutcome(), tracks::TagWriteOutcome::refused) << "missing from the first: nothing to tell";
    EXPECT_FALSE (missing->canTag()) << "found missing at its first write";
    EXPECT_FALSE (missing->queueTagWrite (p::artist, taggerText ("x"), true));
    EXPECT_FALSE (missing->writeAllTags ({}));
    EXPECT_FALSE (folder.getChildFile ("gone.flac").exists());
}

namespace
{
juce::File writeTaggerAudio (juce::AudioFormat& format, const juce::File& file)
{
    juce::AudioBuffer<float> buffer (2, 44100);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.3f * std::sin ((float) i * 0.06f));
    const int bits = format.getPossibleBitDepths().contains (16) ? 16 : format.getPossibleBitDepths().getFirst();
    return tandro::test::writeAudioFile (format, file, buffer, 44100.0, bits, 0) ? file : juce::File();
}
}

// Each analysis writes tempo, key and gain: a format with no field for them
// is not touched and records no failure; the fields it has are still written.
TEST_F (TaggerFixture, FieldsAFormatHasNoPlaceForAreNotTriedAndNoFailure)
{
    // The format taggers as a collection installs them: alone in its
    // process the test has no collection that did.
    tracks::registerFormatTaggers();
    juce::FlacAudioFormat flacFormat;
    juce::OggVorbisAudioFormat oggFormat;
    juce::WavAudioFormat wavFormat;
    juce::AiffAudioFormat aiffFormat;
    const struct
    {
        juce::AudioFormat* format;
        const char* name;
        bool writesArtist;
    } cases[] = { { &flacFormat, "a.flac", true }, { &oggFormat, "a.ogg", true }, { &wavFormat, "a.wav", false }, { &aiffFormat, "a.aiff", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeTaggerAudio (*c.format, folder.getChildFile (c.name));
        ASSERT_TRUE (file.existsAsFile());
        const auto before = taggerBytes (file);
        core::Ref<CollectionTrackTagger> tagger (new CollectionTrackTagger (file.getFullPathName()));

        EXPECT_FALSE (tagger->writeProperty (p::bpm, lube::Value::of<tracks::TempoType> (128.25)));
        EXPECT_FALSE (tagger->writeProperty (p::key, lube::Value::of<tracks::KeyType> ("8A")));
        EXPECT_FALSE (tagger->writeProperty (p::gainDb, lube::Value::of<tracks::GainType> (-3.5f)));
        EXPECT_TRUE (tagger->queueTagWrite (p::counter, lube::Value::of<lube::Int32Type> (4), false));
        EXPECT_EQ (tagger->getFailures().size(), 0) << tagger->getFailures().joinIntoString ("; ");
        EXPECT_EQ (taggerBytes (file), before) << "a field with no place leaves the file as it was";

        if (c.writesArtist)
        {
            EXPECT_TRUE (tagger->writeProperty (p::artist, taggerText ("Still Written")));
            EXPECT_EQ (taggedArtist (file), "Still Written");
        }
        else
        {
            EXPECT_FALSE (tagger->writeProperty (p::artist, taggerText ("No Place")));
            EXPECT_EQ (taggerBytes (file), before) << "no tags are written into WAV or AIFF files";
        }
        std::map<uint64_t, lube::Value> values { { p::bpm, lube::Value::of<tracks::TempoType> (128.25) },
                                                 { p::key, lube::Value::of<tracks::KeyType> ("8A") } };
        EXPECT_TRUE (tagger->writeAllTags (values));
        EXPECT_EQ (tagger->getFailures().size(), 0) << tagger->getFailures().joinIntoString ("; ");
    }
}

TEST_F (TaggerFixture, ATaggerGoneWithPendingEditsWritesThemFirst)
{
    {
        core::Ref<CollectionTrackTagger> tagger (new CollectionTrackTagger (flac.getFullPathName()));
        EXPECT_TRUE (tagger->queueTagWrite (p::artist, taggerText ("Last Words"), true));
    }
    EXPECT_EQ (taggedArtist (flac), "Last Words");
}

TEST_F (TaggerFixture, FilesThatCannotBeTaggedFailClearlyAndStayAsTheyWere)
{
    const auto text = folder.getChildFile ("text.mp3");
    ASSERT_TRUE (text.replaceWithText ("just some text, no audio at all"));
    const auto cut = folder.getChildFile ("cut.flac");
    ASSERT_TRUE (cut.replaceWithData ("fLaC\0\0\0\x22", 8));
    const auto locked = writeTaggerFlac (folder.getChildFile ("locked.flac"));
    ASSERT_TRUE (locked.setReadOnly (true));
    const bool rootIgnoresModes = ::geteuid() == 0;

    for (const auto& file : { text, cut, locked })
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        if (file == locked && rootIgnoresModes)
            continue; // root writes read-only files
        const auto before = taggerBytes (file);
        core::Ref<CollectionTrackTagger> tagger (new CollectionTrackTagger (file.getFullPathName()));
        EXPECT_FALSE (tagger->writeProperty (p::artist, taggerText ("Artist")));
        ASSERT_EQ (tagger->getFailures().size(), 1);
        EXPECT_TRUE (tagger->getFailures()[0].contains (file.getFullPathName()));
        EXPECT_TRUE (tagger->queueTagWrite (p::name, taggerText ("Title"), false)) << "queued, then refused by the file";
        EXPECT_EQ (tagger->getNumPending(), 0);
        EXPECT_EQ (tagger->getFailures().size(), 2);
        EXPECT_EQ (taggerBytes (file), before);
    }
    locked.setReadOnly (false);
}

namespace
{
struct TaggedCollectionFixture : TaggerFixture
{
    TaggedCollectionFixture() { initialise(); }
    ~TaggedCollectionFixture() override { tracks::setBeatGridQuestionForTesting ({}); }

    CollectionTrack* insert (CollectionTracks& rows, const juce::String& path)
    {
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        source->values[p::fullpath] = lube::Value::of<lube::StringType> (path);
        source->values[p::name] = taggerText ("Song");
        const auto result = rows.insertRow (source.get(), true);
        EXPECT_TRUE (result.accepted);
        return dynamic_cast<CollectionTrack*> (rows.getRowById (result.rowId).get());
    }

    juce::File file { folder.getChildFile ("main.tandrodb") };
};
}

TEST_F (TaggedCollectionFixture, AnEditReachesTheDatabaseAndASecondLaterTheTags)
{
    auto collection = Collection::create (file);
    ASSERT_NE (collection, nullptr);
    auto* rows = dynamic_cast<CollectionTracks*> (collection->getMusicRows().get());
    auto* track = insert (*rows, flac.getFullPathName());
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (taggedTitle (flac), "") << "inserting writes no tag";

    track->setValue (lube::Id (p::artist), taggerText ("Tagged Artist"));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return taggedArtist (flac) == "Tagged Artist"; }, 10000));

    // Off for the track: the database only.
    track->tagWritingEnabled = false;
    track->setValue (lube::Id (p::artist), taggerText ("Database Only"));
    ASSERT_TRUE (tandro::test::runPendingMessages());
    // Nothing queued and no delay running: no write will come.
    EXPECT_EQ (track->getTagger()->getNumPending(), 0);
    EXPECT_FALSE (track->getTagger()->isTimerRunning());
    EXPECT_EQ (taggedArtist (flac), "Tagged Artist");
    track->tagWritingEnabled = true;

    // Everything at once.
    track->setValue (lube::Id (p::name), taggerText ("All Tags"));
    EXPECT_TRUE (track->writeAllTags());
    EXPECT_EQ (taggedTitle (flac), "All Tags");
    EXPECT_EQ (taggedArtist (flac), "Database Only");

    collection->close();
    EXPECT_EQ (tracks_db::test::query (file, "SELECT artist FROM Music;"), juce::StringArray ("Database Only"));
}

TEST_F (TaggedCollectionFixture, BpmEditsAndTheBeatGridQuestion)
{
    auto collection = Collection::create (file);
    ASSERT_NE (collection, nullptr);
    auto* rows = dynamic_cast<CollectionTracks*> (collection->getMusicRows().get());

    struct Case
    {
        const char* name;
        int status;
        std::function<std::unique_ptr<tracks::BeatGridBase>()> grid;
        bool answer;
        bool asks;
        double tempoAfter; // 0: no grid
    };
    const Case cases[] = {
        { "missing analysis", AnalysisStatus::missing, [] { return std::make_unique<tracks::StraightBeatGrid> (120.0, 100.0, 60000.0, 0.0); }, true, false, 120.0 },
        { "straight at the new tempo", AnalysisStatus::existing, [] { return std::make_unique<tracks::StraightBeatGrid> (125.0, 100.0, 60000.0, 0.0); }, true, false, 125.0 },
        { "straight at another tempo", AnalysisStatus::existing, [] { return std::make_unique<tracks::StraightBeatGrid> (120.0, 100.0, 60000.0, 0.0); }, false, false, 125.0 },
        { "generic, cancelled", AnalysisStatus::existing, [] { return std::make_unique<tracks::GenericBeatGrid> (120.0, 60000.0, 0.0, 0); }, false, true, 120.0 },
        { "generic, confirmed", AnalysisStatus::existing, [] { return std::make_unique<tracks::GenericBeatGrid> (120.0, 60000.0, 0.0, 0); }, true, true, 125.0 },
        { "no grid", AnalysisStatus::existing, nullptr, true, false, 0.0 },
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* track = insert (*rows, "/music/bpm" + juce::String (index++) + ".mp3");
        ASSERT_NE (track, nullptr);
        if (c.grid)
        {
            auto grid = c.grid();
            if (grid->isStraight())
                grid->setMasterDownBeatAt (100.0);
            if (auto* generic = dynamic_cast<tracks::GenericBeatGrid*> (grid.get()))
                for (int beat = 0; beat < 16; ++beat)
                    generic->addBeat (100.0 + beat * 500.0 + (beat % 2) * 3.0, 0);
            track->setBeatGrid (*grid);
        }
        track->setAnalysisStatusKind (c.status);

        juce::StringArray asked;
        tracks::setBeatGridQuestionForTesting ([&] (const juce::String& title, const juce::String& message)
                                               {
                                                   asked.add (title + "|" + message);
                                                   return c.answer;
                                               });
        track->setValue (lube::Id (p::bpm), lube::Value::of<tracks::TempoType> (125.0));
        if (c.asks)
        {
            ASSERT_EQ (asked.size(), 1);
            EXPECT_EQ (asked[0], "Beatgrid edition|Do you wish to make the track's beatgrid straight and use the new BPM?");
        }
        else
            EXPECT_TRUE (asked.isEmpty()) << asked.joinIntoString (";");
        EXPECT_DOUBLE_EQ (track->getValue (lube::Id (p::bpm)).getNumeric(), 125.0) << "the edit stays";
        auto result = track->getAnalysisResult();
        if (c.tempoAfter == 0.0)
            EXPECT_FALSE (result->hasBeatGrid());
        else
        {
            std::unique_ptr<tracks::BeatGridBase> grid;
            result->cloneBeatGrid (grid);
            ASSERT_NE (grid, nullptr);
            EXPECT_FALSE (grid->isEmpty());
            EXPECT_NEAR (grid->getTempoAt (grid->getMasterDownBeatPosition()), c.tempoAfter, 1.0e-6);
        }
    }
}

// The collection knows which tracks wait for a tag write: marked before the
// value is stored, unmarked once the file has it. A program stopped in
// between (its collection file as it was, its file unwritten) has the write
// made at the next opening, and what the stopped write left beside the file
// goes first; while tag writing is off the mark waits.
TEST_F (TaggedCollectionFixture, ATagWriteAStoppedProgramDidNotMakeIsMadeAtTheNextOpening)
{
    const auto untagged = taggerBytes (flac);
    const auto stopped = folder.getChildFile ("stopped.tandrodb");
    {
        auto collection = Collection::create (file);
        ASSERT_NE (collection, nullptr);
        auto* rows = dynamic_cast<CollectionTracks*> (collection->getMusicRows().get());
        auto* track = insert (*rows, flac.getFullPathName());
        ASSERT_NE (track, nullptr);
        auto& db = collection->getCollectionRepository()->getDatabase();
        EXPECT_EQ (tracks_db::test::text (db, "SELECT count(*) FROM sqlite_master WHERE name = 'PendingTagWrites'"), "0")
            << "made with the first mark";

        track->setValue (lube::Id (p::artist), taggerText ("Waiting Artist"));
        EXPECT_EQ (tracks_db::test::text (db, "SELECT trackID || '/' || property FROM PendingTagWrites"),
                   juce::String ((juce::int64) track->getRowId()) + "/" + juce::String ((juce::int64) p::artist));
        // The value is stored; the file's write waits for its second.
        ASSERT_TRUE (tandro::test::waitUntil ([&] { return rows->getRecordUpdateThread().getNumPending() == 0; }, 10000));
        ASSERT_EQ (tracks_db::test::text (db, "SELECT artist FROM Music"), "Waiting Artist");
        EXPECT_EQ (taggedArtist (flac), "");
        // The program is stopped here: this is what its collection file holds.
        ASSERT_TRUE (file.copyFileTo (stopped));

        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return taggedArtist (flac) == "Waiting Artist"; }, 10000));
        EXPECT_EQ (tracks_db::test::text (db, "SELECT count(*) FROM PendingTagWrites"), "0") << "written: no longer waiting";
        collection->close();
    }
    // ... and its file was never written; the stopped write left a file
    // beside it, a moment ago.
    ASSERT_TRUE (flac.replaceWithData (untagged.getData(), untagged.getSize()));
    const auto left = flac.getSiblingFile ("." + flac.getFileName() + ".tagwrite-Ab12Cd");
    ASSERT_TRUE (left.replaceWithData (untagged.getData(), untagged.getSize() / 2));

    CollectionTrackTagger::setWriteTagsEnabled (false);
    {
        auto collection = Collection::create (stopped);
        ASSERT_NE (collection, nullptr);
        ASSERT_NE (collection->getMusicRows(), nullptr); // the tracks are read
        EXPECT_FALSE (left.exists()) << "what a stopped write left goes at the opening, tag writing on or off";
        EXPECT_EQ (taggerBytes (flac), untagged);
        EXPECT_EQ (taggedArtist (flac), "") << "tag writing is off";
        EXPECT_EQ (tracks_db::test::text (collection->getCollectionRepository()->getDatabase(), "SELECT count(*) FROM PendingTagWrites"), "1");
        collection->close();
    }
    CollectionTrackTagger::setWriteTagsEnabled (true);
    {
        auto collection = Collection::create (stopped);
        ASSERT_NE (collection, nullptr);
        ASSERT_NE (collection->getMusicRows(), nullptr);
        EXPECT_EQ (taggedArtist (flac), "Waiting Artist");
        EXPECT_EQ (tracks_db::test::text (collection->getCollectionRepository()->getDatabase(), "SELECT count(*) FROM PendingTagWrites"), "0");
        collection->close();
    }
}

namespace
{
juce::String frameOf (const juce::File& file, const char* id)
{
    TagLib::MPEG::File mpeg (file.getFullPathName().toRawUTF8(), false);
    auto* tag = mpeg.isValid() ? mpeg.ID3v2Tag (false) : nullptr;
    if (tag == nullptr || tag->frameList (id).isEmpty())
        return "<none>";
    return juce::String::fromUTF8 (tag->frameList (id).front()->toString().toCString (true));
}

/** What the DJ is told about tag writes, for the test's lifetime. */
struct ToldWarnings
{
    ToldWarnings()
    {
        TagWriteWarnings::reset();
        TagWriteWarnings::setTeller ([this] (const juce::String& title, const juce::String& message) { told.add (title + ": " + message); });
    }
    ~ToldWarnings()
    {
        TagWriteWarnings::setTeller ({});
        TagWriteWarnings::reset();
    }
    juce::StringArray told;
};
}

// A tag write the file refuses, for each way it can: the DJ is told of every
// write not made (one box for the burst, each reason with its files); the
// marks of those a later try may make stay (room, the folder, the file made
// writable again, no other program's edit under way), and the next opening
// writes them; a removed file's mark goes. Files whose tag keeps its length are written in place, full disk or
// not.
TEST_F (TaggedCollectionFixture, AWriteTheFileRefusesIsToldOnceAndWaitsWhenItCanBeMadeLater)
{
    ToldWarnings warnings;
    tandro::test::SmallDisk disk (folder.getChildFile ("Small"), 2 << 20);
    enum class Setting { plain, readOnly, removed, fullDisk, folderClosed, editedMeanwhile };
    const struct Case
    {
        const char* name;
        Setting setting;
        int padding;
        bool written, marked;
    } cases[] = {
        { "grows, room", Setting::plain, 0, true, false },
        { "read-only", Setting::readOnly, 0, false, true },
        { "removed meanwhile", Setting::removed, 0, false, false },
        { "full disk, grows", Setting::fullDisk, 0, false, true },
        { "full disk, fits its padding", Setting::fullDisk, 2048, true, false },
        { "folder allows no new file, grows", Setting::folderClosed, 0, false, true },
        { "folder allows no new file, fits", Setting::folderClosed, 2048, true, false },
        { "another program's edit at every try", Setting::editedMeanwhile, 0, false, true },
    };
    const auto placeOf = [&] (const Case& c) -> juce::File
    {
        if (c.setting == Setting::fullDisk)
            return disk.getFolder();
        return folder.getChildFile (c.setting == Setting::folderClosed ? "Closed" : "Music");
    };
    const auto fileOf = [&] (const Case& c)
    { return placeOf (c).getChildFile ("track" + juce::String ((int) tandro::test::rowOf (cases, c)) + ".mp3"); };

    const auto stopped = folder.getChildFile ("stopped.tandrodb");
    {
        auto collection = Collection::create (file);
        ASSERT_NE (collection, nullptr);
        auto* rows = dynamic_cast<CollectionTracks*> (collection->getMusicRows().get());
        auto& db = collection->getCollectionRepository()->getDatabase();
        std::vector<CollectionTrack*> tracks;
        std::vector<juce::MemoryBlock> before;
        for (const auto& c : cases)
        {
            if (c.setting == Setting::fullDisk && ! disk.isMounted())
            {
                tracks.push_back (nullptr);
                before.emplace_back();
                continue;
            }
            const auto mp3 = fileOf (c);
            // 250 KB: TagLib keeps padding up to 1 % of the file.
            ASSERT_TRUE (tandro::test::writeMp3 (mp3, 600, "Track", c.padding, c.padding > 0));
            tracks.push_back (insert (*rows, mp3.getFullPathName()));
            ASSERT_NE (tracks.back(), nullptr);
            ASSERT_TRUE (tracks.back()->getTagger()->canTag());
            // The tagger meets the file once (a rating no file takes, so
            // nothing is written): a file gone after that is told.
            EXPECT_FALSE (tracks.back()->getTagger()->writeProperty (p::rating, lube::Value::of<lube::Int32Type> (300)));
            before.push_back (taggerBytes (mp3));
        }
        if (! disk.isMounted())
            std::cout << "the full disk cases are left out: " << disk.whyNot() << std::endl;
        for (const auto& c : cases)
        {
            const auto mp3 = fileOf (c);
            if (c.setting == Setting::readOnly)
            {
                ASSERT_EQ (::chmod (mp3.getFullPathName().toRawUTF8(), 0444), 0);
            }
            if (c.setting == Setting::removed)
            {
                ASSERT_TRUE (mp3.deleteFile());
            }
        }
        ASSERT_EQ (::chmod (folder.getChildFile ("Closed").getFullPathName().toRawUTF8(), 0555), 0);
        if (disk.isMounted())
        {
            ASSERT_TRUE (disk.fillLeaving (4096));
        }

        // Another program (a tag editor) retitles the last case's file
        // whenever a write has read a file.
        int edits = 0;
        const auto edited = fileOf (cases[7]);
        tracks::setTagWriteStepHook ([&] (tracks::TagWriteStep step)
        {
            if (step != tracks::TagWriteStep::read)
                return;
            TagLib::MPEG::File mpeg (edited.getFullPathName().toRawUTF8(), false);
            mpeg.ID3v2Tag (true)->setTitle (("Edited elsewhere " + juce::String (++edits)).toRawUTF8());
            mpeg.save();
        });
        {
            tandro::test::WithoutOverride plainUser; // root too meets the closed folder
            for (size_t i = 0; i < tracks.size(); ++i)
                if (tracks[i] != nullptr)
                    tracks[i]->setValue (lube::Id (p::key), lube::Value::of<tracks::KeyType> ("8A"));
            const auto allTried = [&]
            {
                for (auto* track : tracks)
                    if (track != nullptr && (track->getTagger()->getNumPending() > 0 || track->getTagger()->isTimerRunning()))
                        return false;
                return true;
            };
            ASSERT_TRUE (tandro::test::runMessageLoopUntil (allTried, 20000));
        }
        tracks::setTagWriteStepHook ({});
        ASSERT_TRUE (tandro::test::waitUntil ([&] { return rows->getRecordUpdateThread().getNumPending() == 0; }, 10000));
        EXPECT_TRUE (warnings.told.isEmpty()) << "told once the writes are quiet, not at each";

        for (size_t i = 0; i < tracks.size(); ++i)
        {
            const auto& c = cases[i];
            TANDRO_TRACE_ROW (cases, c);
            SCOPED_TRACE (c.name);
            if (tracks[i] == nullptr)
                continue;
            const auto mp3 = fileOf (c);
            const auto marks = tracks_db::test::text (db, "SELECT count(*) FROM PendingTagWrites WHERE trackID = "
                                                              + juce::String ((juce::int64) tracks[i]->getRowId()));
            EXPECT_EQ (marks, c.marked ? "1" : "0");
            if (c.setting != Setting::removed)
            {
                EXPECT_EQ (frameOf (mp3, "TKEY"), c.written ? "8A" : "<none>");
            }
            if (c.setting == Setting::editedMeanwhile)
            {
                TagLib::MPEG::File mpeg (mp3.getFullPathName().toRawUTF8(), false);
                EXPECT_EQ (juce::String (mpeg.ID3v2Tag (true)->title().toCString (true)), "Edited elsewhere " + juce::String (edits))
                    << "the other program's last edit is kept";
            }
            else if (! c.written && c.setting != Setting::removed)
            {
                EXPECT_EQ (taggerBytes (mp3), before[i]) << "the file is as it was";
            }
            EXPECT_EQ (tracks_db::test::text (db, "SELECT key FROM Music WHERE id = " + juce::String ((juce::int64) tracks[i]->getRowId())), "8A")
                << "the collection holds the value";
        }

        // The burst's one box, once the writes are quiet.
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! warnings.told.isEmpty(); }, TagWriteWarnings::burstQuietMs + 10000));
        ASSERT_EQ (warnings.told.size(), 1) << warnings.told.joinIntoString ("\n---\n");
        juce::String expected = "Tags not written: ";
        expected << "The file is missing: 1 file's tags were not written.\n" << fileOf (cases[2]).getFullPathName() << "\n\n";
        expected << "The file is read-only: 1 file's tags were not written.\n" << fileOf (cases[1]).getFullPathName() << "\n\n";
        if (disk.isMounted())
            expected << "The disk is full: 1 file's tags were not written.\n" << fileOf (cases[3]).getFullPathName() << "\n\n";
        expected << "The folder does not allow new files: 1 file's tags were not written.\n" << fileOf (cases[5]).getFullPathName() << "\n\n";
        expected << "Another program changed the file meanwhile: 1 file's tags were not written.\n" << fileOf (cases[7]).getFullPathName();
        EXPECT_EQ (warnings.told[0], expected);

        // The same files refused again in this run are not told again.
        for (auto* track : tracks)
            if (track != nullptr)
                track->getTagger()->writeProperty (p::key, lube::Value::of<tracks::KeyType> ("8A"));
        {
            tandro::test::WithoutOverride plainUser;
            tracks[5]->setValue (lube::Id (p::key), lube::Value::of<tracks::KeyType> ("9A"));
            ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return tracks[5]->getTagger()->getNumPending() == 0; }, 10000));
        }
        TagWriteWarnings::tellNow();
        EXPECT_EQ (warnings.told.size(), 1);
        ASSERT_TRUE (tandro::test::waitUntil ([&] { return rows->getRecordUpdateThread().getNumPending() == 0; }, 10000));
        ASSERT_TRUE (file.copyFileTo (stopped));
        collection->close();
    }

    // Room again, the folder open, the file writable: the next opening
    // writes what waited.
    disk.empty();
    ASSERT_EQ (::chmod (fileOf (cases[1]).getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (::chmod (folder.getChildFile ("Closed").getFullPathName().toRawUTF8(), 0755), 0);
    {
        auto collection = Collection::create (stopped);
        ASSERT_NE (collection, nullptr);
        ASSERT_NE (collection->getMusicRows(), nullptr);
        EXPECT_EQ (tracks_db::test::text (collection->getCollectionRepository()->getDatabase(), "SELECT count(*) FROM PendingTagWrites"), "0");
        if (disk.isMounted())
        {
            EXPECT_EQ (frameOf (fileOf (cases[3]), "TKEY"), "8A");
        }
        EXPECT_EQ (frameOf (fileOf (cases[5]), "TKEY"), "9A");
        EXPECT_EQ (frameOf (fileOf (cases[1]), "TKEY"), "8A");
        EXPECT_EQ (frameOf (fileOf (cases[7]), "TKEY"), "8A");
        collection->close();
    }
    EXPECT_EQ (warnings.told.size(), 1) << "nothing more to tell";
}

// A mark made while an earlier write of the same property was under way stays
// when that write's end clears its own mark: the later value still waits.
TEST_F (TaggedCollectionFixture, AClearingOfAnEarlierMarkLeavesTheLaterOne)
{
    auto collection = Collection::create (file);
    ASSERT_NE (collection, nullptr);
    auto& db = collection->getCollectionRepository()->getDatabase();
    const auto count = [&] { return tracks_db::test::text (db, "SELECT count(*) FROM PendingTagWrites WHERE trackID = 7 AND property = "
                                                                   + juce::String ((juce::int64) p::bpm)); };
    uint64_t first = 0, second = 0;
    ASSERT_TRUE (db.markTagWritePending (7, p::bpm, &first));
    ASSERT_TRUE (db.markTagWritePending (7, p::bpm, &second));
    EXPECT_GT (second, first);
    EXPECT_EQ (count(), "1");
    EXPECT_TRUE (db.clearTagWritePending (7, p::bpm, first));
    EXPECT_EQ (count(), "1") << "the later mark waits";
    EXPECT_TRUE (db.clearTagWritePending (7, p::bpm, second));
    EXPECT_EQ (count(), "0");
    // A mark taken back with its transaction is made again by the next mark.
    ASSERT_TRUE (db.beginTransaction (false));
    ASSERT_TRUE (db.markTagWritePending (7, p::bpm));
    ASSERT_TRUE (db.rollback());
    EXPECT_EQ (count(), "0");
    ASSERT_TRUE (db.markTagWritePending (7, p::bpm));
    EXPECT_EQ (count(), "1");
    collection->close();
}

//==============================================================================
namespace
{
/** A gate a write waits at, on the tag write thread, until it opens. */
struct WriteGate
{
    std::mutex lock;
    std::condition_variable changed;
    bool open = false, reached = false;
    std::thread::id writer;

    void wait()
    {
        std::unique_lock<std::mutex> held (lock);
        reached = true;
        writer = std::this_thread::get_id();
        changed.notify_all();
        changed.wait (held, [&] { return open; });
    }
    void release()
    {
        const std::lock_guard<std::mutex> held (lock);
        open = true;
        changed.notify_all();
    }
    bool wasReached()
    {
        const std::lock_guard<std::mutex> held (lock);
        return reached;
    }
};

/** Sets the step hook of the tag write thread's writes. */
void hookTagWriteThread (std::function<void (tracks::TagWriteStep)> hook)
{
    TagWriteThread::run ([hook] { tracks::setTagWriteStepHook (hook); });
    ASSERT_TRUE (TagWriteThread::waitUntilIdle (10000));
}

struct TagWriteThreadFixture : ::testing::Test
{
    TagWriteThreadFixture()
    {
        CollectionTrackTagger::setWriteTagsEnabled (true);
        tracks::registerFormatTaggers();
        TagWriteThread::setRunOnCallingThread (false);
    }
    ~TagWriteThreadFixture() override
    {
        TagWriteThread::restart();
        hookTagWriteThread ({});
        TagWriteThread::setRunOnCallingThread (true);
    }

    ToldWarnings warnings;
    tandro::test::TempFolder folder;
};
}

// An edit's write runs on the tag write thread: the message thread hands it
// over and goes on while the write waits (a disk that takes its time), and
// the file has the edit once the write ends.
TEST_F (TagWriteThreadFixture, AWriteRunsOffTheMessageThreadWhichGoesOnMeanwhile)
{
    const auto mp3 = folder.getChildFile ("slow.mp3");
    ASSERT_TRUE (tandro::test::writeMp3 (mp3, 600, "Slow", 0));
    WriteGate gate;
    hookTagWriteThread ([&] (tracks::TagWriteStep step)
    {
        if (step == tracks::TagWriteStep::read)
            gate.wait();
    });
    core::Ref<CollectionTrackTagger> tagger (new CollectionTrackTagger (mp3.getFullPathName()));
    ASSERT_TRUE (tagger->queueTagWrite (p::name, taggerText ("Written Later"), false));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return gate.wasReached(); }, 10000)) << "the write began";
    // The message thread answers while the write is held.
    bool answered = false;
    juce::MessageManager::callAsync ([&] { answered = true; });
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return answered; }, 5000));
    EXPECT_NE (gate.writer, std::this_thread::get_id());
    EXPECT_EQ (taggedTitle (mp3), "Slow") << "held";
    gate.release();
    ASSERT_TRUE (TagWriteThread::waitUntilIdle (10000));
    EXPECT_EQ (taggedTitle (mp3), "Written Later");
}

// A quit while a write waits on its disk ends within its bound; the write,
// once its disk answers, stops before it touches the file: nothing is left
// beside the track, the file is as it was, and its mark stays for the next
// start. Writes queued behind it are not made.
TEST_F (TagWriteThreadFixture, AQuitEndsWithinItsBoundAndLeavesNothingHalfWritten)
{
    const auto held = folder.getChildFile ("held.mp3"), behind = folder.getChildFile ("behind.mp3");
    ASSERT_TRUE (tandro::test::writeMp3 (held, 600, "Held", 0));
    ASSERT_TRUE (tandro::test::writeMp3 (behind, 600, "Behind", 0));
    const auto heldBefore = taggerBytes (held), behindBefore = taggerBytes (behind);
    WriteGate gate;
    hookTagWriteThread ([&] (tracks::TagWriteStep step)
    {
        if (step == tracks::TagWriteStep::read)
            gate.wait();
    });
    core::Ref<CollectionTrackTagger> first (new CollectionTrackTagger (held.getFullPathName()));
    core::Ref<CollectionTrackTagger> second (new CollectionTrackTagger (behind.getFullPathName()));
    std::vector<CollectionTrackTagger::Done> told;
    first->setWrittenCallback ([&] (const CollectionTrackTagger::Done& done) { told.push_back (done); });
    ASSERT_TRUE (first->queueTagWrite (p::bpm, lube::Value::of<tracks::TempoType> (127.0), false, 1));
    ASSERT_TRUE (second->queueTagWrite (p::bpm, lube::Value::of<tracks::TempoType> (128.0), false, 2));
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return gate.wasReached(); }, 10000));

    const auto quit = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (TagWriteThread::stop (300), 2) << "the held write and the one behind it";
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - quit, 5000.0) << "within the bound";
    gate.release();
    ASSERT_TRUE (TagWriteThread::waitUntilIdle (10000));
    ASSERT_EQ (told.size(), 1u);
    EXPECT_TRUE (told[0].empty()) << "the stopped write's mark stays";
    EXPECT_EQ (first->getLastOutcome(), tracks::TagWriteOutcome::stopped);
    EXPECT_EQ (taggerBytes (held), heldBefore);
    EXPECT_EQ (taggerBytes (behind), behindBefore);
    EXPECT_TRUE (held.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*tagwrite*").isEmpty()) << "nothing beside the tracks";
}

// A title typed on a track whose disk gives nothing (a pulled stick, a
// failing disk: EIO, ENXIO): the collection takes it, the DJ is told with
// the cause at every such write, the write stays marked, and it is made
// once the disk gives the file again, the last value.
TEST_F (TaggedCollectionFixture, AWriteTheDiskWillNotGiveIsToldEachTimeAndMadeWhenTheDiskIsBack)
{
    ToldWarnings warnings;
    tandro::test::FailingDisk disk (folder.getChildFile ("files"), folder.getChildFile ("stick"), tandro::test::failingDiskToolPath());
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();
    ASSERT_TRUE (tandro::test::writeMp3 (disk.getFilesFolder().getChildFile ("gone.mp3"), 600, "Before", 0));
    const auto mp3 = disk.getFolder().getChildFile ("gone.mp3");
    auto collection = Collection::create (file);
    ASSERT_NE (collection, nullptr);
    auto* rows = dynamic_cast<CollectionTracks*> (collection->getMusicRows().get());
    auto* track = insert (*rows, mp3.getFullPathName());
    ASSERT_NE (track, nullptr);
    auto& db = collection->getCollectionRepository()->getDatabase();
    const auto marks = [&] { return tracks_db::test::text (db, "SELECT count(*) FROM PendingTagWrites"); };
    const auto tried = [&] { return track->getTagger()->getNumPending() == 0 && ! track->getTagger()->isTimerRunning(); };
    const juce::String said = "Tags not written: The disk of the file fails: it cannot be read or written: 1 file's tags were not written.\n"
                              + mp3.getFullPathName();

    const struct { const char* mode; const char* title; } edits[] = { { "eio", "Typed" }, { "enxio", "Typed Again" } };
    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.mode);
        ASSERT_TRUE (disk.set (edit.mode));
        const auto toldBefore = warnings.told.size();
        track->setValue (lube::Id (p::name), taggerText (edit.title));
        ASSERT_TRUE (tandro::test::runMessageLoopUntil (tried, 10000));
        EXPECT_EQ (marks(), "1") << "the write waits";
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return warnings.told.size() > toldBefore; }, TagWriteWarnings::burstQuietMs + 10000));
        EXPECT_EQ (warnings.told[warnings.told.size() - 1], said) << "told at every write, with its cause";
    }
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return rows->getRecordUpdateThread().getNumPending() == 0; }, 10000));
    EXPECT_EQ (tracks_db::test::text (db, "SELECT name FROM Music"), "Typed Again") << "the collection holds it";

    // The disk gives the file again: the write is made, its mark goes.
    ASSERT_TRUE (disk.set ("ok"));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return taggedTitle (mp3) == "Typed Again" && marks() == "0"; },
                                                    CollectionTrackTagger::retryMs * 3 + 10000))
        << taggedTitle (mp3) << ", " << marks() << " marks";
    collection->close();
}
