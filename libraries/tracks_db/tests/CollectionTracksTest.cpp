#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_CollectionTrackTagger.h>
#include <tracks_db/tracks_db_TracksDbSettingsProvider.h>

#include <settings/settings_SettingsManager.h>

#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_PrettyBoolType.h>
#include <task/task_AsyncThreadedTask.h>
#include <task/task_TaskManager.h>
#include <tracks/tracks_BeatGrid.h>
#include <tracks/tracks_TrackListTrack.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <CaseTable.h>
#include <SmallDisk.h>
#include <TestSupport.h>
#include "TracksDbTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <sqlite3.h>

#include <map>
#include <thread>
#include <vector>

using namespace tracks_db;
namespace p = tracks::property;

namespace
{
using SourceTrack = tracks_db::test::HeldTrack;

lube::Value text (const juce::String& t) { return lube::Value::of<lube::LimitedInsensitiveStringType> (t); }

struct CollectionTracksFixture : ::testing::Test
{
    CollectionTracksFixture()
    {
        initialise();
        RecordUpdateThread::setTeller ([this] (const juce::String& title, const juce::String& message)
                                       { toldEdits.add (title + ": " + message); });
    }
    ~CollectionTracksFixture() override
    {
        tandro::test::runPendingMessages();
        RecordUpdateThread::setTeller ({});
    }

    core::Ref<Collection> open()
    {
        auto collection = Collection::create (file);
        EXPECT_NE (collection, nullptr);
        return collection;
    }

    static CollectionTracks* rowsOf (Collection& collection)
    {
        return dynamic_cast<CollectionTracks*> (collection.getMusicRows().get());
    }

    CollectionTrack* insert (CollectionTracks& rows, const juce::String& path, const juce::String& artist = "Artist",
                             const juce::String& albumArtist = {})
    {
        core::Ref<SourceTrack> source (new SourceTrack());
        source->values[p::fullpath] = lube::Value::of<lube::StringType> (path);
        source->values[p::name] = text ("Song");
        source->values[p::artist] = text (artist);
        if (albumArtist.isNotEmpty())
            source->values[p::albumArtist] = text (albumArtist);
        source->values[p::bitrate] = lube::Value::of<tracks::BitRateType> (320);
        const auto result = rows.insertRow (source.get(), true);
        EXPECT_TRUE (result.accepted);
        return dynamic_cast<CollectionTrack*> (rows.getRowById (result.rowId).get());
    }

    juce::StringArray query (const char* sql) const { return tracks_db::test::query (file, sql); }

    /** Offers a track of that path; what the rows answered (a full file may refuse it). */
    static stuff::RowsInsertResult offer (CollectionTracks& rows, const juce::String& path)
    {
        core::Ref<SourceTrack> source (new SourceTrack());
        source->values[p::fullpath] = lube::Value::of<lube::StringType> (path);
        return rows.insertRow (source.get(), false);
    }

    /** The file held to the pages it has now. */
    static void fillTheDisk (CollectionDatabase& db)
    {
        const auto pages = column (db, "SELECT 0, page_count FROM pragma_page_count()");
        ASSERT_TRUE (db.execute ("PRAGMA max_page_count = " + pages + ";"));
    }

    static juce::String column (CollectionDatabase& db, const juce::String& sql)
    {
        sqlite_wrapper::Statement s (db, sql);
        if (! db.prepare (s) || ! s.step() || ! s.hasRow())
            return "<none>";
        s.firstColumnInt();
        return s.columnText();
    }

    tandro::test::TempFolder folder;
    juce::File file { folder.getChildFile ("main.tandrodb") };
    juce::StringArray toldEdits;
};
}

TEST_F (CollectionTracksFixture, TagWritesFollowTheSettingAsItIsBeforeEachWrite)
{
    // The settings file is read after the rows are made, and its reading
    // tells no listener: the rows ask before each write.
    tandro::test::TempFolder appData;
    settings::SettingsManager manager;
    TracksDbSettingsProvider provider ([&] { return appData.getFile(); });
    manager.addProvider (provider);
    CollectionTracks::setSettingsManager (&manager);
    {
        auto collection = open();
        auto* rows = rowsOf (*collection);
        ASSERT_NE (rows, nullptr);
        for (const char* stored : { "0", "1", "0" })
        {
            SCOPED_TRACE (stored);
            juce::PropertySet settingsFile;
            settingsFile.setValue ("Write in files tags", stored);
            manager.loadFrom (settingsFile);
            rows->followWriteTagsSetting();
            EXPECT_EQ (CollectionTrackTagger::isWriteTagsEnabled(), juce::String (stored) == "1");
        }
    }
    CollectionTracks::setSettingsManager (nullptr);
    CollectionTrackTagger::setWriteTagsEnabled (true);
    manager.removeProvider (provider);
}

TEST_F (CollectionTracksFixture, InsertingCopiesTheRowAndAKnownPathGivesItsId)
{
    auto collection = open();
    auto* rows = rowsOf (*collection);
    ASSERT_NE (rows, nullptr);
    const auto before = juce::Time::currentTimeMillis();
    auto* track = insert (*rows, "/music/a.mp3");
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (track->getValue (lube::Id (p::albumArtist)).serialize(), "Artist") << "the artist by default";
    EXPECT_GE (track->getValue (lube::Id (p::dateAdded)).getDate().toMilliseconds(), before);
    EXPECT_EQ (track->getAnalysisStatusKind(), AnalysisStatus::missing);
    EXPECT_EQ (track->getValue (lube::Id (p::quality)).serialize(), "PE");
    EXPECT_EQ (rows->getRecordUpdateThread().getNumPending(), 0) << "nothing of the insertion is queued";

    auto* other = insert (*rows, "/music/b.mp3", "Artist", "Various");
    EXPECT_EQ (other->getValue (lube::Id (p::albumArtist)).serialize(), "Various");

    core::Ref<SourceTrack> again (new SourceTrack());
    again->values[p::fullpath] = lube::Value::of<lube::StringType> (juce::String ("/music/a.mp3"));
    const auto result = rows->insertRow (again.get(), true);
    EXPECT_TRUE (result.accepted);
    EXPECT_FALSE (result.added);
    EXPECT_EQ (result.rowId, track->getId());
    EXPECT_EQ (rows->getSize().get(), 2);
    EXPECT_TRUE (rows->containsFile ("/music/b.mp3"));
    EXPECT_FALSE (rows->containsFile ("/music/c.mp3"));

    // The insertion's moment is the date added.
    core::Ref<SourceTrack> stamped (new SourceTrack());
    stamped->values[p::fullpath] = lube::Value::of<lube::StringType> (juce::String ("/music/c.mp3"));
    const auto added = rows->insertRow (stuff::RowsNotification (stamped.get(), juce::Time (int64_t (1700000000123))), false);
    ASSERT_TRUE (added.added);
    EXPECT_EQ (rows->getRowById (added.rowId)->getValue (lube::Id (p::dateAdded)).getDate().toMilliseconds(), 1700000000123);
}

TEST_F (CollectionTracksFixture, ALargeInsertIsCommittedInBatchesSoAStopKeepsTheBatchesBefore)
{
    auto collection = open();
    ASSERT_NE (collection, nullptr);
    auto* rows = rowsOf (*collection);
    ASSERT_NE (rows, nullptr);
    auto& db = collection->getCollectionRepository()->getDatabase();

    rows->beginInsert();
    for (int i = 0; i < CollectionTracks::insertBatchSize + 50; ++i)
        insert (*rows, "/music/batch" + juce::String (i) + ".mp3");
    // The program stops here: the batch in flight is lost, the first stays.
    ASSERT_TRUE (db.rollback());
    rows->endInsert();
    EXPECT_EQ (column (db, "SELECT 0, count(*) FROM Music"), juce::String (CollectionTracks::insertBatchSize));

    rows->beginInsert();
    for (int i = 0; i < 30; ++i)
        insert (*rows, "/music/small" + juce::String (i) + ".mp3");
    rows->endInsert();
    EXPECT_EQ (column (db, "SELECT 0, count(*) FROM Music"), juce::String (CollectionTracks::insertBatchSize + 30));
}

namespace
{
// The collection opened with its tracks' rows.
struct OpenedTracksFixture : CollectionTracksFixture
{
    void SetUp() override
    {
        collection = open();
        ASSERT_NE (collection, nullptr);
        rows = rowsOf (*collection);
        ASSERT_NE (rows, nullptr);
    }
    CollectionDatabase& database() { return collection->getCollectionRepository()->getDatabase(); }

    core::Ref<Collection> collection;
    CollectionTracks* rows = nullptr;
};
} // namespace

// A full disk (the file held to the pages it has) refuses a drop's batch:
// the batches committed before stay, the refused one leaves the list as it
// left the file, the rest of the drop is refused, and the rows say why. The
// next drop, with room again, goes in.
TEST_F (OpenedTracksFixture, AFullDiskKeepsTheCommittedBatchesAndTakesBackTheRefusedOne)
{
    auto& db = database();

    rows->beginInsert();
    for (int i = 0; i < CollectionTracks::insertBatchSize; ++i)
        insert (*rows, "/music/kept" + juce::String (i) + ".wav");
    EXPECT_TRUE (rows->getWriteFailure().isEmpty());
    fillTheDisk (db);
    int refused = 0;
    for (int i = 0; i < CollectionTracks::insertBatchSize * 2; ++i)
        if (! offer (*rows, "/music/a rather long folder name for the disk/lost" + juce::String (i) + ".wav").accepted)
            ++refused;
    rows->endInsert();
    EXPECT_GT (refused, 0);
    EXPECT_EQ (rows->getWriteFailure(), "The disk is full");
    EXPECT_EQ (column (db, "SELECT 0, count(*) FROM Music"), juce::String (CollectionTracks::insertBatchSize));
    EXPECT_EQ (rows->getSize().get(), CollectionTracks::insertBatchSize) << "the list holds what the file holds";
    EXPECT_FALSE (rows->containsFile ("/music/a rather long folder name for the disk/lost0.wav"));

    ASSERT_TRUE (db.execute ("PRAGMA max_page_count = 1073741823;"));
    rows->beginInsert();
    insert (*rows, "/music/later.wav");
    rows->endInsert();
    EXPECT_TRUE (rows->getWriteFailure().isEmpty());
    EXPECT_EQ (column (db, "SELECT 0, count(*) FROM Music"), juce::String (CollectionTracks::insertBatchSize + 1));
    EXPECT_EQ (rows->getSize().get(), CollectionTracks::insertBatchSize + 1);
}

// A change of the tracks and of what shares their file goes in whole or
// not at all; a refused write inside it takes all of it back.
TEST_F (OpenedTracksFixture, AnAtomicChangeIsKeptWholeOrTakenBackWhole)
{
    auto& db = database();

    ASSERT_TRUE (rows->beginAtomicChange());
    insert (*rows, "/music/one.wav");
    rows->beginInsert(); // an insertion inside nests in it
    insert (*rows, "/music/two.wav");
    rows->endInsert();
    EXPECT_FALSE (rows->endAtomicChange (false)) << "taken back";
    EXPECT_EQ (column (db, "SELECT 0, count(*) FROM Music"), "0");
    EXPECT_EQ (rows->getSize().get(), 0);

    ASSERT_TRUE (rows->beginAtomicChange());
    insert (*rows, "/music/one.wav");
    EXPECT_TRUE (rows->endAtomicChange (true));
    EXPECT_EQ (column (db, "SELECT 0, count(*) FROM Music"), "1");

    fillTheDisk (db);
    ASSERT_TRUE (rows->beginAtomicChange());
    for (int i = 0; i < 200 && rows->getWriteFailure().isEmpty(); ++i)
        offer (*rows, "/music/full/" + juce::String (i) + ".wav");
    EXPECT_EQ (rows->getWriteFailure(), "The disk is full");
    EXPECT_FALSE (rows->endAtomicChange (true));
    EXPECT_EQ (column (db, "SELECT 0, count(*) FROM Music"), "1");
    EXPECT_EQ (rows->getSize().get(), 1);
    EXPECT_EQ (db.getBracketDepth(), 0);
}

// An import opens an update of the music and inserts its rows in it: they
// go into the file in one transaction at the update's end (not in the
// drop's batches), and the grids saved meanwhile are on the disk before it.
TEST_F (CollectionTracksFixture, RowsInsertedInAnUpdateAreCommittedTogetherAtItsEnd)
{
    auto collection = open();
    ASSERT_NE (collection, nullptr);
    auto* rows = rowsOf (*collection);
    ASSERT_NE (rows, nullptr);
    auto& db = collection->getCollectionRepository()->getDatabase();

    // Changing values only takes no transaction: others may still begin one.
    rows->beginUpdate();
    ASSERT_TRUE (db.beginTransaction (false));
    ASSERT_TRUE (db.commit());
    rows->endUpdate();

    rows->beginUpdate();
    rows->beginUpdate(); // nested: only the outer end commits
    CollectionTrack* gridded = nullptr;
    for (int i = 0; i < CollectionTracks::insertBatchSize + 50; ++i)
    {
        auto* track = insert (*rows, "/music/update" + juce::String (i) + ".mp3");
        ASSERT_NE (track, nullptr);
        if (i == 7)
        {
            gridded = track;
            track->setBeatGrid (tracks::StraightBeatGrid (126.0, 100.0, 300000.0, 0.0));
        }
    }
    EXPECT_EQ (db.getBracketDepth(), 1) << "the update's transaction is open";
    // Another thread's update neither takes nor ends this one.
    std::thread other ([&] { rows->beginUpdate(); rows->endUpdate(); });
    other.join();
    EXPECT_EQ (db.getBracketDepth(), 1) << "still open after the other thread's update";
    rows->endUpdate();
    EXPECT_EQ (db.getBracketDepth(), 1) << "still open inside the outer update";
    rows->endUpdate();

    EXPECT_EQ (column (db, "SELECT 0, count(*) FROM Music"), juce::String (CollectionTracks::insertBatchSize + 50));
    ASSERT_TRUE (db.beginTransaction (false)) << "the update's transaction is committed";
    ASSERT_TRUE (db.commit());

    ASSERT_NE (gridded, nullptr);
    AnalysisResult saved;
    ASSERT_EQ (analysisDocument::load (gridded->getAnalysisFile(), saved), juce::String());
    EXPECT_DOUBLE_EQ (saved.getTempo(), 126.0);

    // After the update a grid is saved, and synced, at once again.
    gridded->setBeatGrid (tracks::StraightBeatGrid (128.0, 100.0, 300000.0, 0.0));
    ASSERT_EQ (analysisDocument::load (gridded->getAnalysisFile(), saved), juce::String());
    EXPECT_DOUBLE_EQ (saved.getTempo(), 128.0);
}

TEST_F (CollectionTracksFixture, AnImportThreadsUpdateRunsBesideTheMessageThreadsOwnUpdates)
{
    // The collection import inserts its rows on its worker inside one update
    // while the message thread goes on opening and closing updates of its
    // own: they meet only at the update's lock and the connection's. (The
    // rows' index itself is not shared between threads: nothing here reads
    // it before the worker has ended.)
    auto collection = open();
    ASSERT_NE (collection, nullptr);
    auto* rows = rowsOf (*collection);
    ASSERT_NE (rows, nullptr);
    constexpr int imported = 300;
    std::atomic<bool> done { false };
    std::atomic<int> accepted { 0 };
    std::thread importer ([&]
    {
        rows->beginUpdate();
        for (int i = 0; i < imported; ++i)
        {
            core::Ref<SourceTrack> source (new SourceTrack());
            source->values[p::fullpath] = lube::Value::of<lube::StringType> ("/music/imported" + juce::String (i) + ".mp3");
            source->values[p::name] = text ("Imported " + juce::String (i));
            if (rows->insertRow (source.get(), false).accepted)
                ++accepted;
        }
        rows->endUpdate();
        done = true;
    });
    int rounds = 0;
    while (! done || rounds < 10)
    {
        rows->beginUpdate();
        rows->endUpdate();
        ++rounds;
    }
    importer.join();
    EXPECT_EQ (accepted.load(), imported);
    auto& db = collection->getCollectionRepository()->getDatabase();
    EXPECT_EQ (column (db, "SELECT 0, count(*) FROM Music"), juce::String (imported));
    ASSERT_TRUE (db.beginTransaction (false)) << "the import's update left its transaction open";
    ASSERT_TRUE (db.commit());
}

TEST_F (CollectionTracksFixture, TwoEditsOfOneTrackMakeOneUpdate)
{
    auto collection = open();
    auto* rows = rowsOf (*collection);
    auto* track = insert (*rows, "/music/a.mp3");
    auto& db = collection->getCollectionRepository()->getDatabase();
    auto& thread = rows->getRecordUpdateThread();
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return thread.getNumPending() == 0; }));
    const int before = thread.getNumStatements();
    {
        // The writer waits at the connection while both edits are made.
        const auto held = db.lockConnection();
        track->setValue (lube::Id (p::bpm), lube::Value::of<tracks::TempoType> (128.5));
        track->setValue (lube::Id (p::key), lube::Value::of<tracks::KeyType> (juce::String ("8A")));
        EXPECT_EQ (thread.getNumPending(), 1);
    }
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return thread.getNumPending() == 0 && thread.getNumStatements() > before; }));
    EXPECT_EQ (thread.getNumStatements(), before + 1);
    const auto id = juce::String ((juce::int64) track->getRowId());
    EXPECT_EQ (column (db, "SELECT id, bpm FROM Music WHERE id = " + id + ";"), "128.5");
    EXPECT_EQ (column (db, "SELECT id, key FROM Music WHERE id = " + id + ";"), "8A");
}

TEST_F (CollectionTracksFixture, TheRecordThreadLetsGoOfATrackOnTheMessageThread)
{
    auto collection = open();
    auto* rows = rowsOf (*collection);
    auto* track = insert (*rows, "/music/a.mp3");
    auto& db = collection->getCollectionRepository()->getDatabase();
    auto& thread = rows->getRecordUpdateThread();
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return thread.getNumPending() == 0; }));
    ASSERT_TRUE (tandro::test::runPendingMessages());
    const int before = thread.getNumStatements();
    const auto references = track->getReferenceCount();
    {
        const auto held = db.lockConnection();
        track->setValue (lube::Id (p::bpm), lube::Value::of<tracks::TempoType> (126.0));
        EXPECT_EQ (track->getReferenceCount(), references + 1) << "the pending edit holds the track";
    }
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return thread.getNumPending() == 0 && thread.getNumStatements() > before; }));
    // Written on the record thread; its reference is still on its way to the
    // message thread, which alone may drop the last one.
    EXPECT_EQ (track->getReferenceCount(), references + 1);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (track->getReferenceCount(), references);
}

TEST_F (CollectionTracksFixture, LetterCaseCountsAndPendingEditsAreWrittenAtClose)
{
    {
        auto collection = open();
        auto* rows = rowsOf (*collection);
        auto* track = insert (*rows, "/music/a.mp3");
        auto& thread = rows->getRecordUpdateThread();
        ASSERT_TRUE (tandro::test::waitUntil ([&] { return thread.getNumPending() == 0; }));
        const int before = thread.getNumStatements();
        track->setValue (lube::Id (p::name), text ("Song")); // the same text: no edit
        EXPECT_EQ (thread.getNumPending() + thread.getNumStatements() - before, 0);

        auto& db = collection->getCollectionRepository()->getDatabase();
        auto held = db.lockConnection();
        track->setValue (lube::Id (p::name), text ("first"));
        track->setValue (lube::Id (p::name), text ("SONG"));
        EXPECT_EQ (thread.getNumPending(), 1);
        held.unlock();
        collection->close(); // at once: the close writes what is pending
    }
    EXPECT_EQ (query ("SELECT name FROM Music;").joinIntoString (","), "SONG");
}

TEST_F (CollectionTracksFixture, HotCuesAndStatusesSurviveReopening)
{
    tracks::CueLoops expected;
    {
        auto collection = open();
        auto* rows = rowsOf (*collection);
        auto* track = insert (*rows, "/music/a.mp3");
        track->setCuePointPosition (true, 1500.0);
        track->editCueLoop (2, true, 4000.0, 8000.0, "drop");
        track->editCueLoopAndNotify (2, true, 4000.0, 8000.0, "break");
        expected = *track->getCueLoops();
        track->setAnalysisStatusKind (AnalysisStatus::existing);
    }
    auto collection = open();
    auto* rows = rowsOf (*collection);
    ASSERT_EQ (rows->getSize().get(), 1);
    auto* track = dynamic_cast<CollectionTrack*> (rows->getRow (lube::Index (0)).get());
    ASSERT_NE (track, nullptr);
    ASSERT_NE (track->getCueLoops(), nullptr);
    EXPECT_TRUE (*track->getCueLoops() == expected);
    EXPECT_EQ (track->getAnalysisStatusKind(), AnalysisStatus::existing);
    EXPECT_EQ (rows->getRecordUpdateThread().getNumPending(), 0) << "reading queues nothing";
    EXPECT_EQ (rows->getRecordUpdateThread().getNumStatements(), 0);
}

TEST_F (CollectionTracksFixture, EqualTextsReadFromTheFileShareTheirStorage)
{
    {
        auto collection = open();
        auto* rows = rowsOf (*collection);
        insert (*rows, "/music/a.mp3", "Artist");
        insert (*rows, "/music/b.mp3", "Artist");
        insert (*rows, "/music/c.mp3", "Other");
    }
    auto collection = open();
    auto* rows = rowsOf (*collection);
    ASSERT_EQ (rows->getSize().get(), 3);
    const auto storage = [&] (int row, uint64_t property) {
        const auto& v = rows->getRow (lube::Index (row))->getValue (lube::Id (property));
        return v.get<lube::LimitedInsensitiveStringType>().getCharPointer().getAddress();
    };
    std::map<juce::String, std::set<const char*>> byText;
    for (int i = 0; i < 3; ++i)
        byText[rows->getRow (lube::Index (i))->getValue (lube::Id (p::artist)).serialize()].insert (storage (i, p::artist));
    EXPECT_EQ (byText["Artist"].size(), 1u) << "one storage for the equal texts";
    EXPECT_EQ (byText["Other"].size(), 1u);
    EXPECT_NE (*byText["Artist"].begin(), *byText["Other"].begin());
    EXPECT_EQ (storage (0, p::name), storage (1, p::name)) << "the titles too";
}

TEST_F (CollectionTracksFixture, BulkStatusThroughOneStatement)
{
    auto collection = open();
    auto* rows = rowsOf (*collection);
    std::vector<stuff::Row*> chosen;
    CollectionTrack* behindListRow = nullptr;
    for (int i = 0; i < 20; ++i)
    {
        auto* track = insert (*rows, "/music/" + juce::String (i) + ".mp3");
        if (i % 2 == 0)
            chosen.push_back (track);
        if (i == 19)
            behindListRow = track;
    }
    // A playlist's row stands for the collection track behind it.
    core::Ref<tracks::TrackListTrack> listRow (new tracks::TrackListTrack (nullptr, behindListRow, nullptr));
    chosen.push_back (listRow.get());
    ASSERT_TRUE (rows->setAnalysisStatus (chosen, AnalysisStatus::queued));
    EXPECT_EQ (rows->getRecordUpdateThread().getNumPending(), 0) << "the database already holds it";
    auto& db = collection->getCollectionRepository()->getDatabase();
    EXPECT_EQ (column (db, "SELECT id, COUNT(*) FROM Music WHERE analysisStatus = 'QU';"), "11");
    EXPECT_EQ (dynamic_cast<CollectionTrack*> (chosen[3])->getAnalysisStatusKind(), AnalysisStatus::queued);
    EXPECT_EQ (behindListRow->getAnalysisStatusKind(), AnalysisStatus::queued);
    EXPECT_FALSE (db.execute ("SELECT * FROM AnalysisTrackIdsTable;")) << "dropped";
}

TEST_F (CollectionTracksFixture, ABulkStatusIsNotOverwrittenByAnOlderPendingEdit)
{
    auto collection = open();
    auto* rows = rowsOf (*collection);
    auto* track = insert (*rows, "/music/a.mp3");
    auto& db = collection->getCollectionRepository()->getDatabase();
    auto& thread = rows->getRecordUpdateThread();
    {
        // Holding the connection keeps the record thread's pass waiting, so
        // the edit is still pending when the bulk status is written.
        const auto held = db.lockConnection();
        track->setAnalysisStatusKind (AnalysisStatus::crashing);
        track->setValue (lube::Id (p::artist), lube::Value::of<lube::StringType> (juce::String ("Other")));
        ASSERT_EQ (thread.getNumPending(), 1);
        ASSERT_TRUE (rows->setAnalysisStatus ({ track }, AnalysisStatus::queued));
    }
    thread.runPass(); // whatever is left is written now, after any running pass
    EXPECT_EQ (column (db, "SELECT id, analysisStatus FROM Music;"), "QU");
    EXPECT_EQ (column (db, "SELECT id, artist FROM Music;"), "Other") << "the other columns of the edit stay";
    EXPECT_EQ (track->getAnalysisStatusKind(), AnalysisStatus::queued);
}

TEST_F (CollectionTracksFixture, AFailedUpdateStaysPending)
{
    auto collection = open();
    auto* rows = rowsOf (*collection);
    insert (*rows, "/music/a.mp3");
    auto* second = insert (*rows, "/music/b.mp3");
    auto& thread = rows->getRecordUpdateThread();
    // "fullpath" is unique: this UPDATE fails.
    second->setValue (lube::Id (p::fullpath), lube::Value::of<lube::StringType> (juce::String ("/music/a.mp3")));
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return thread.getNumStatements() >= 1; }));
    EXPECT_EQ (thread.getNumPending(), 1);
    ASSERT_TRUE (tandro::test::waitUntil ([&] { tandro::test::runPendingMessages(); return ! toldEdits.isEmpty(); }));
    EXPECT_EQ (toldEdits, juce::StringArray ({ "Track edits not written: The collection could not be written: 1 track edit waits to be written.\n"
                                               + second->getLabel() }));
    second->setValue (lube::Id (p::fullpath), lube::Value::of<lube::StringType> (juce::String ("/music/c.mp3")));
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return thread.getNumPending() == 0; }, 10000));
    auto& db = collection->getCollectionRepository()->getDatabase();
    EXPECT_EQ (column (db, "SELECT id, fullpath FROM Music WHERE id = " + juce::String ((juce::int64) second->getRowId()) + ";"),
               "/music/c.mp3");
}

TEST_F (CollectionTracksFixture, AnalysisFilesOfSameNamedAudioFilesDiffer)
{
    auto collection = open();
    auto* rows = rowsOf (*collection);
    rows->setPeakFilesDirectory (folder.getChildFile ("Peak"));
    auto* a = insert (*rows, "/one/x.mp3");
    auto* b = insert (*rows, "/two/x.mp3");

    tracks::StraightBeatGrid grid (120.0, 50.0, 60000.0, 0.0);
    a->setBeatGrid (grid);
    const auto fileA = a->getAnalysisFile();
    EXPECT_EQ (fileA, folder.getChildFile ("Peak/x.mp3.analysis"));
    EXPECT_TRUE (fileA.existsAsFile()) << "the grid is saved at once";

    const auto fileB = b->getAnalysisFile();
    EXPECT_NE (fileB, fileA);
    EXPECT_TRUE (fileB.getFileName().startsWith ("x.mp3.")) << fileB.getFileName();
    AnalysisResult result;
    result.setTempo (99.0);
    b->setAnalysisResult (result, false);
    result.deliverPendingChanges();
    EXPECT_EQ (a->getAnalysisResult()->getTempo(), 120.0) << "the tempo of its own grid, not the other's";
    EXPECT_TRUE (a->getAnalysisResult()->hasBeatGrid());
    EXPECT_EQ (b->getAnalysisResult()->getTempo(), 99.0);
    b->refreshAnalysisStatus();
    EXPECT_EQ (b->getAnalysisStatusKind(), AnalysisStatus::existing);

    // Unused, the trasher drops the document; a listener keeps it.
    struct Listener : AnalysisResultListener { void analysisResultChanged (AnalysisResult*, uint32_t) override {} } listener;
    a->addAnalysisResultListener (&listener);
    a->trashAnalysisResultIfUnused();
    EXPECT_TRUE (a->hasAnalysisDocument());
    a->removeAnalysisResultListener (&listener);
    a->trashAnalysisResultIfUnused();
    EXPECT_FALSE (a->hasAnalysisDocument());
    EXPECT_TRUE (a->getAnalysisResult()->hasBeatGrid()) << "loaded again from its file";
}

// What an analysis stores is merged into the document: a result that holds
// no grid or tempo (peaks only, as a deck load asks for) leaves the stored
// grid, an imported one say, and its tempo; a grid it holds replaces it. A
// copy takes everything, an empty grid too.
TEST_F (CollectionTracksFixture, AMergedResultKeepsTheGridAndTempoItDoesNotHold)
{
    auto collection = open();
    auto* rows = rowsOf (*collection);
    rows->setPeakFilesDirectory (folder.getChildFile ("Peak"));
    const uint8_t left[4] = { 1, 2, 3, 4 }, right[4] = { 4, 3, 2, 1 };
    AnalysisResult peaksOnly;
    peaksOnly.setPeaks (left, right, 4, 5.0);
    peaksOnly.setLengthSeconds (40.0);
    AnalysisResult withGrid;
    withGrid.setTempo (120.0);
    withGrid.setBeatGrid (tracks::StraightBeatGrid (120.0, 10.0, 40000.0, 0.0));

    struct Case { const char* what; const AnalysisResult* result; bool merge; double tempo, firstBeat; };
    const Case cases[] = { { "peaks merged", &peaksOnly, true, 125.0, 240.0 },
                           { "a grid merged", &withGrid, true, 120.0, 10.0 },
                           { "peaks copied", &peaksOnly, false, 0.0, -1.0 } };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* track = insert (*rows, "/music/kicks" + juce::String (++n) + ".wav");
        track->setBeatGrid (tracks::StraightBeatGrid (125.0, 240.0, 40000.0, 240.0));
        track->setAnalysisResult (*c.result, c.merge);
        AnalysisResult stored;
        ASSERT_EQ (analysisDocument::load (track->getAnalysisFile(), stored), "");
        for (auto* result : { &stored, track->getAnalysisResult().get() })
        {
            EXPECT_DOUBLE_EQ (result->getTempo(), c.tempo);
            EXPECT_EQ (result->hasBeatGrid(), c.firstBeat >= 0.0);
            if (result->hasBeatGrid())
            {
                EXPECT_DOUBLE_EQ (result->lockBeatGrid().getFirstBeatPosition (0.0), c.firstBeat);
                result->unlockBeatGrid();
            }
            EXPECT_EQ (result->hasPeaks(), c.result == &peaksOnly);
        }
    }
    peaksOnly.deliverPendingChanges();
    withGrid.deliverPendingChanges();
}

TEST_F (CollectionTracksFixture, AnUnsavedResultIsWrittenWhenItsDocumentIsDropped)
{
    auto collection = open();
    auto* rows = rowsOf (*collection);
    rows->setPeakFilesDirectory (folder.getChildFile ("Peak"));
    struct Case { const char* what; bool set; bool save; bool fileAtOnce; bool fileAfterDrop; };
    const Case cases[] = { { "saved", true, true, true, true },
                           { "unsaved", true, false, false, true },
                           { "only read", false, false, false, false } };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* track = insert (*rows, "/samples/Hot_" + juce::String (++n) + ".wav");
        AnalysisResult result;
        result.setTempo (99.0);
        if (c.set && c.save)
            track->setAnalysisResult (result, false);
        else if (c.set)
            track->setAnalysisResultUnsaved (result);
        const auto analysisFile = track->getAnalysisFile();
        EXPECT_EQ (track->getAnalysisResult()->getTempo(), c.set ? 99.0 : 0.0);
        EXPECT_EQ (analysisFile.existsAsFile(), c.fileAtOnce);
        track->trashAnalysisResultIfUnused();
        ASSERT_FALSE (track->hasAnalysisDocument());
        EXPECT_EQ (analysisFile.existsAsFile(), c.fileAfterDrop);
        EXPECT_EQ (track->getAnalysisResult()->getTempo(), c.set ? 99.0 : 0.0) << "read again from the file";
    }
}

TEST_F (CollectionTracksFixture, EditsFromTheMainThreadDuringPasses)
{
    auto collection = open();
    auto* rows = rowsOf (*collection);
    std::vector<CollectionTrack*> tracks;
    for (int i = 0; i < 50; ++i)
        tracks.push_back (insert (*rows, "/music/" + juce::String (i) + ".mp3"));
    for (int round = 0; round < 20; ++round)
        for (auto* track : tracks)
        {
            track->setValue (lube::Id (p::bpm), lube::Value::of<tracks::TempoType> (100.0 + round));
            track->setCuePointPosition (true, 1000.0 * (round + 1));
        }
    collection->close();
    EXPECT_EQ (query ("SELECT COUNT(*) FROM Music WHERE bpm = 119.0;").joinIntoString (""), "50");
}

TEST_F (CollectionTracksFixture, ACopyOfTheCollectionHoldsThePendingEdits)
{
    auto collection = open();
    auto* rows = rowsOf (*collection);
    auto* track = insert (*rows, "/music/a.mp3");
    auto& db = collection->getCollectionRepository()->getDatabase();
    const auto copy = file.getSiblingFile ("copy.tandrodb");
    {
        // The record thread waits on the connection: the edit is pending
        // when the copy is made.
        const auto held = db.lockConnection();
        track->setValue (lube::Id (p::artist), lube::Value::of<lube::StringType> (juce::String ("Copied")));
        ASSERT_EQ (rows->getRecordUpdateThread().getNumPending(), 1);
        ASSERT_TRUE (collection->saveCopyTo (copy));
    }
    EXPECT_FALSE (collection->saveCopyTo (file)) << "not onto itself";
    auto copied = Collection::create (copy);
    ASSERT_NE (copied, nullptr);
    EXPECT_EQ (column (copied->getCollectionRepository()->getDatabase(), "SELECT id, artist FROM Music;"), "Copied");
}

namespace
{
// A task whose events the test makes by hand, on the message thread.
struct HandTask : task::Task
{
    HandTask() : Task ("hand") {}
    bool run() override { return true; }
};

// What the track's own task listeners hear.
struct RelayedEvents : task::TaskListener
{
    void taskStarted (task::Task*) override { events.add ("started"); }
    void taskCancelled (task::Task*) override { events.add ("cancelled"); }
    void taskFinished (task::Task*) override { events.add ("finished"); }
    void taskProgressChanged (task::Task*, float percent) override { events.add ("progress " + juce::String (percent)); }
    void taskPropertyChanged (task::Task*, task::PropertyId) override { events.add ("property"); }
    juce::StringArray events;
};

lube::Value resultValue (double tempo, float gain)
{
    core::Ref<AnalysisResult> result (new AnalysisResult());
    result->setTempo (tempo);
    result->setGainDb (gain);
    return lube::Value (lube::TypeTag<analysisTaskProperties::ResultType>(), result);
}
}

TEST_F (CollectionTracksFixture, AnalysisTaskEventsBecomeStatusAndReachTheTracksListeners)
{
    tracks_db::test::registerTaskAndDeckItems();
    analysisTaskProperties::allocate();
    auto collection = open();
    auto* rows = rowsOf (*collection);
    ASSERT_NE (rows, nullptr);

    enum Ending { withResult, withMissingFile, withNothing, cancelled };
    const struct { Ending ending; int kind; const char* last; } cases[] = {
        { withResult, AnalysisStatus::existing, "finished" },
        { withMissingFile, AnalysisStatus::missing, "finished" },
        { withNothing, AnalysisStatus::crashing, "finished" },
        { cancelled, AnalysisStatus::missing, "cancelled" },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.ending);
        auto* track = insert (*rows, "/music/relay" + juce::String (n++) + ".mp3");
        ASSERT_NE (track, nullptr);
        track->tagWritingEnabled = false;
        const auto bpmBefore = track->getValue (lube::Id (p::bpm));
        rows->getRecordUpdateThread().runPass();
        RelayedEvents heard;
        track->addTaskListener (&heard);
        core::Ref<HandTask> analysis (new HandTask());
        track->setTask (analysis.get());

        analysis->announceStarted();
        EXPECT_EQ (track->getAnalysisStatusKind(), AnalysisStatus::started);
        analysis->setProgress (42.0f);
        const auto running = track->getStatus().getItem (CollectionTrack::taskRunningKind);
        ASSERT_NE (running, nullptr);
        EXPECT_EQ (running->getParameter(), 42.0f) << "the progress in percent";

        if (c.ending == withResult)
            analysis->setProperty (analysisTaskProperties::result(), resultValue (128.0, -3.0f));
        if (c.ending == withMissingFile)
            analysis->setProperty (analysisTaskProperties::fileMissing(), lube::Value (true));
        if (c.ending == cancelled)
            analysis->setCancelled();
        else
            analysis->setFinished();

        EXPECT_EQ (track->getAnalysisStatusKind(), c.kind);
        EXPECT_FALSE (track->getStatus().contains (CollectionTrack::taskRunningKind));
        EXPECT_EQ (heard.events[0], "started");
        EXPECT_EQ (heard.events[1], "progress 42");
        EXPECT_EQ (heard.events[heard.events.size() - 1], c.last) << heard.events.joinIntoString (",");
        if (c.ending == withResult)
        {
            EXPECT_EQ (track->getValue (lube::Id (p::bpm)).getNumeric(), 128.0);
            EXPECT_FLOAT_EQ ((float) track->getValue (lube::Id (p::gainDb)).getNumeric(), -3.0f);
            EXPECT_TRUE (heard.events.contains ("property"));
        }
        else
        {
            EXPECT_TRUE (track->getValue (lube::Id (p::bpm)) == bpmBefore);
        }
        // Only the crash is the track's to write (checked below); the task wrote the others.
        if (c.ending != withNothing)
        {
            EXPECT_EQ (rows->getRecordUpdateThread().getNumPending(), 0);
        }

        if (c.ending == cancelled)
        {
            EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return track->getTask() == nullptr; }));
        }
        EXPECT_EQ (track->getTask(), nullptr);
        track->removeTaskListener (&heard);
        EXPECT_EQ (track->getNumTaskListeners(), 0);
    }
    rows->getRecordUpdateThread().runPass();
    EXPECT_EQ (column (rows->getDatabase(), "SELECT id, analysisStatus FROM Music WHERE fullpath = '/music/relay2.mp3';"), "CR");
}

TEST_F (CollectionTracksFixture, OtherTasksAndALaterTaskAreLeftAlone)
{
    analysisTaskProperties::allocate();
    auto collection = open();
    auto* rows = rowsOf (*collection);
    auto* track = insert (*rows, "/music/alone.mp3");
    RelayedEvents heard;
    track->addTaskListener (&heard);
    core::Ref<HandTask> first (new HandTask()), second (new HandTask());
    track->setTask (first.get());
    first->setCancelled();
    // A new analysis before the cancelled one is let go: the new one stays.
    track->setTask (second.get());
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (track->getTask(), second.get());

    // Events of a task the track does not hold reach no one.
    core::Ref<HandTask> stranger (new HandTask());
    stranger->addListener (track);
    stranger->announceStarted();
    stranger->setFinished();
    stranger->removeListener (track);
    EXPECT_EQ (heard.events.joinIntoString (","), "cancelled");
    EXPECT_EQ (track->getTask(), second.get());
    track->clearTask();
    track->removeTaskListener (&heard);
}

namespace
{
// Publishes one of the given results per round on its worker and keeps its
// own copy of the published value until the message thread has read the
// round. The results are made (and their changes told) on the message thread.
struct PublishingAnalysis : task::Task
{
    explicit PublishingAnalysis (std::vector<core::Ref<AnalysisResult>> toPublish)
        : Task ("publishing"), results (std::move (toPublish))
    {
    }

    bool run() override
    {
        for (int i = 0; i < (int) results.size(); ++i)
        {
            const lube::Value published (lube::TypeTag<analysisTaskProperties::ResultType>(), results[(size_t) i]);
            publishedObject = published.getObject();
            setProperty (analysisTaskProperties::result(), published);
            if (! tandro::test::waitUntil ([&] { return readRounds.load() > i || ! shouldContinue(); }, 30000)
                || ! shouldContinue())
                return false;
        }
        return true;
    }

    const std::vector<core::Ref<AnalysisResult>> results;
    std::atomic<const void*> publishedObject { nullptr };
    std::atomic<int> readRounds { 0 };
};

// Reads the result on the message thread, as the track's listeners do, and
// drops its copy only after letting the worker go on.
struct ResultReader : task::TaskListener
{
    explicit ResultReader (PublishingAnalysis& p) : publisher (p) {}

    void taskPropertyChanged (task::Task* t, task::PropertyId id) override
    {
        if (id != analysisTaskProperties::result())
            return;
        const auto seen = t->getProperty (id);
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        if (seen.getObject() != nullptr && seen.getObject() == publisher.publishedObject.load())
            ++sharedWithTheWorker;
        if (auto* result = seen.get<analysisTaskProperties::ResultType>())
            tempos.push_back (result->getTempo());
        ++publisher.readRounds;
    }

    void taskFinished (task::Task*) override { ended = true; }
    void taskCancelled (task::Task*) override { ended = true; }

    PublishingAnalysis& publisher;
    std::vector<double> tempos;
    int sharedWithTheWorker = 0;
    bool onMessageThread = true, ended = false;
};
}

TEST_F (CollectionTracksFixture, ResultsPublishedOnAWorkerReachTheTrackWithoutSharingAnObjectWithTheWorker)
{
    // Every copy of an object-holding value registers with the object it
    // holds; a copy read on the message thread must hold an object of its
    // own, or the worker's copies and the reader's change one listener list
    // from two threads (the thread sanitizer build reports it).
    analysisTaskProperties::allocate();
    auto collection = open();
    auto* rows = rowsOf (*collection);
    auto* track = insert (*rows, "/music/published.mp3");
    ASSERT_NE (track, nullptr);
    track->tagWritingEnabled = false;

    constexpr int rounds = 64;
    std::vector<core::Ref<AnalysisResult>> results;
    for (int i = 0; i < rounds; ++i)
    {
        results.emplace_back (new AnalysisResult());
        results.back()->setTempo (100.0 + i);
        results.back()->deliverPendingChanges();
    }
    task::TaskManager manager (1);
    auto* analysis = new PublishingAnalysis (results);
    core::Ref<task::AsyncThreadedTask> wrapper (new task::AsyncThreadedTask (analysis, 0.5f));
    ResultReader reader (*analysis);
    track->addTaskListener (&reader);
    track->setTask (wrapper.get());
    EXPECT_TRUE (wrapper->execute (&manager));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return reader.ended && track->getTask() == nullptr; }, 60000));

    std::vector<double> expected;
    for (int i = 0; i < rounds; ++i)
        expected.push_back (100.0 + i);
    EXPECT_EQ (reader.tempos, expected) << "each round read once, in order";
    EXPECT_TRUE (reader.onMessageThread);
    EXPECT_EQ (reader.sharedWithTheWorker, 0) << "rounds whose read copy held the worker's object";
    EXPECT_NE (wrapper->getProperty (analysisTaskProperties::result()).getObject(),
               analysis->getProperty (analysisTaskProperties::result()).getObject())
        << "the relayed value holds an object of its own";
    EXPECT_EQ (track->getValue (lube::Id (p::bpm)).getNumeric(), 100.0 + rounds - 1) << "the last result reached the track";
    track->removeTaskListener (&reader);
}

TEST_F (CollectionTracksFixture, TheDecksHoldingATrackShowInItsFlags)
{
    tracks_db::test::registerTaskAndDeckItems();
    auto collection = open();
    auto* rows = rowsOf (*collection);
    auto* track = insert (*rows, "/music/deck.mp3");
    EXPECT_EQ (track->getFlags() & 3u, 0u);
    const struct { float mask; uint32_t flags; } cases[] = { { 1.0f, 1 }, { 2.0f, 2 }, { 3.0f, 3 }, { 0.0f, 0 }, { 4.0f, 0 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        track->removeStatusItem (CollectionTrack::playingInDeckKind);
        track->addStatusItem (CollectionTrack::playingInDeckKind, c.mask);
        EXPECT_EQ (track->getFlags() & 3u, c.flags);
    }
    track->removeStatusItem (CollectionTrack::playingInDeckKind);
    EXPECT_EQ (track->getFlags() & 3u, 0u);
}

// The values read in bulk are the rows' own, each row once and in order,
// whatever the number of rows against the tracks fetched ahead.
TEST_F (CollectionTracksFixture, ValuesReadInBulkAreEachRowsOwnInRowOrder)
{
    auto collection = open();
    auto* rows = rowsOf (*collection);
    ASSERT_NE (rows, nullptr);
    int made = 0;
    for (const int size : { 0, 1, 7, 8, 9, 20 })
    {
        SCOPED_TRACE (size);
        while (made < size)
        {
            auto* track = insert (*rows, "/music/bulk" + juce::String (made) + ".mp3", made % 3 == 0 ? juce::String() : "Artist " + juce::String (made));
            if (made % 2 == 0)
                track->setValue (lube::Id (p::isSample), lube::Value::of<lube::PrettyBoolType> (true));
            ++made;
        }
        for (const auto column : { p::artist, p::isSample, p::status, p::trackNo })
        {
            std::vector<int64_t> order;
            std::vector<const lube::Value*> seen;
            rows->forEachValue (lube::Id (column), [&] (int64_t i, const lube::Value& value)
            {
                order.push_back (i);
                seen.push_back (&value);
            });
            ASSERT_EQ ((int) order.size(), size) << column;
            for (int i = 0; i < size; ++i)
            {
                EXPECT_EQ (order[(size_t) i], i);
                EXPECT_EQ (seen[(size_t) i], &rows->getRow (lube::Index (i))->getValue (lube::Id (column))) << column << " row " << i;
            }
        }
    }
}

//==============================================================================
namespace
{
/** A collection on a small disk of its own, its analysis files beside it, and
    what the record thread tells the DJ. */
struct FullCollectionDisk : ::testing::Test
{
    FullCollectionDisk()
    {
        initialise();
        RecordUpdateThread::setTeller ([this] (const juce::String& title, const juce::String& message)
                                       { told.add (title + ": " + message); });
    }
    ~FullCollectionDisk() override
    {
        tracks.clear();
        if (collection != nullptr)
            collection->close();
        tandro::test::runPendingMessages();
        RecordUpdateThread::setTeller ({});
    }

    /** False (the test skips) without the right to mount. */
    bool open()
    {
        if (! disk.isMounted())
            return false;
        collection = Collection::create (disk.getFolder().getChildFile ("main.tandrodb"));
        rows = dynamic_cast<CollectionTracks*> (collection->getMusicRows().get());
        rows->setPeakFilesDirectory (disk.getFolder().getChildFile ("Peak"));
        // Rows packed into their pages, as a collection's: a row that grows
        // in the middle needs a new page.
        rows->beginInsert();
        for (int n = 0; n < 300; ++n)
        {
            const juce::String name = n == 150 ? "Steps" : n == 151 ? "Kicks" : "Track " + juce::String (n);
            core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
            source->values[p::fullpath] = lube::Value::of<lube::StringType> ("/music/crate/" + name + ".wav");
            source->values[p::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (name);
            const auto result = rows->insertRow (source.get(), true);
            if (n == 150 || n == 151)
                tracks.push_back (core::Ref<CollectionTrack> (dynamic_cast<CollectionTrack*> (rows->getRowById (result.rowId).get())));
        }
        rows->endInsert();
        for (auto& track : tracks)
            track->setBeatGrid (tracks::StraightBeatGrid (120.0, 0.0, 60000.0, 0.0));
        return tandro::test::waitUntil ([this] { return thread().getNumPending() == 0; });
    }
    RecordUpdateThread& thread() { return rows->getRecordUpdateThread(); }
    CollectionDatabase& database() { return collection->getCollectionRepository()->getDatabase(); }
    /** The first beat the track's analysis file holds. */
    static double firstBeatInFile (CollectionTrack& track)
    {
        AnalysisResult result;
        analysisDocument::load (track.getAnalysisFile(), result);
        std::unique_ptr<tracks::BeatGridBase> grid;
        result.cloneBeatGrid (grid);
        return grid != nullptr ? grid->getFirstBeatPosition() : -1.0;
    }
    juce::String stored (const char* column, CollectionTrack& track)
    {
        return CollectionTracksFixture::column (database(), "SELECT id, " + juce::String (column) + " FROM Music WHERE id = "
                                                                + juce::String ((juce::int64) track.getRowId()) + ";");
    }
    /** Two edits of the first track's row, made in one go. */
    void editTitleAndComment (const juce::String& title, const juce::String& comment)
    {
        const auto held = database().lockConnection();
        tracks[0]->setValue (lube::Id (p::comments), text (comment));
        tracks[0]->setValue (lube::Id (p::name), text (title));
    }
    /** As long as a comment may be. */
    static juce::String longComment() { return juce::String::repeatedString ("a long comment ", 17).substring (0, 256); }
    bool toldOnce()
    {
        return tandro::test::waitUntil ([this] { tandro::test::runPendingMessages(); return told.size() >= 1; }, 10000);
    }

    tandro::test::TempFolder folder;
    tandro::test::SmallDisk disk { folder.getChildFile ("disk"), 2 << 20 };
    core::Ref<Collection> collection;
    CollectionTracks* rows = nullptr;
    std::vector<core::Ref<CollectionTrack>> tracks;
    juce::StringArray told;
};
} // namespace

// The collection's disk full: a comment and a title typed in the table and a
// moved beat grid are refused. They are told once, wait, and are written
// when room comes back; the grid stays in the window meanwhile.
TEST_F (FullCollectionDisk, RefusedEditsAreToldOnceWaitAndAreWrittenWithRoom)
{
    if (! open())
        GTEST_SKIP() << disk.whyNot();
    ASSERT_TRUE (disk.fillLeaving (0));
    // More than the file's free pages and its kept journal hold: the row needs new pages.
    const auto comment = longComment();
    editTitleAndComment ("Steps (edit)", comment);
    ASSERT_TRUE (toldOnce()) << "the refusal said nothing; " << stored ("name", *tracks[0]) << " stored";
    EXPECT_EQ (told[0], "Track edits not written: The disk is full: 2 track edits wait to be written.\n" + tracks[0]->getLabel());
    EXPECT_EQ (thread().getNumWaitingEdits(), 2);
    EXPECT_EQ (stored ("name", *tracks[0]), "Steps");

    tracks[1]->setBeatGrid (tracks::StraightBeatGrid (120.0, 250.0, 60000.0, 0.0));
    EXPECT_EQ (thread().getNumWaitingEdits(), 3) << "the grid waits with the edits";
    EXPECT_EQ (firstBeatInFile (*tracks[1]), 0.0) << "the file keeps its old grid";
    std::unique_ptr<tracks::BeatGridBase> shown;
    tracks[1]->getAnalysisResult()->cloneBeatGrid (shown);
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getFirstBeatPosition(), 250.0) << "the window shows the moved grid, said to wait";
    tracks[1]->trashAnalysisResultIfUnused();
    EXPECT_TRUE (tracks[1]->hasAnalysisDocument()) << "a waiting grid is not dropped";
    // A pass more while still full says nothing new.
    thread().notify();
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return thread().getNumStatements() >= 2; }));
    tandro::test::runPendingMessages();
    EXPECT_EQ (told.size(), 1) << told.joinIntoString ("|");

    disk.empty();
    thread().notify();
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return thread().getNumWaitingEdits() == 0; }, 20000)) << thread().getNumWaitingEdits();
    EXPECT_EQ (stored ("name", *tracks[0]), "Steps (edit)");
    EXPECT_EQ (stored ("comments", *tracks[0]), comment);
    EXPECT_EQ (firstBeatInFile (*tracks[1]), 250.0);
    tandro::test::runPendingMessages();
    EXPECT_EQ (told.size(), 1) << told.joinIntoString ("|");

    // Written, a later refusal is told again.
    ASSERT_TRUE (disk.fillLeaving (0));
    told.clear();
    tracks[1]->setBeatGrid (tracks::StraightBeatGrid (120.0, 500.0, 60000.0, 0.0));
    ASSERT_TRUE (toldOnce());
    EXPECT_EQ (told[0], "Track edits not written: The disk is full: 1 track edit waits to be written.\n" + tracks[1]->getLabel());
    disk.empty();
}

// A quit while the disk is still full: the words before the window goes name
// the tracks whose edits were not saved, and the close after them only logs;
// a close without them (another collection opened) tells it itself.
TEST_F (FullCollectionDisk, EditsStillRefusedAtTheEndAreNamedNeverDroppedWithoutAWord)
{
    struct Case
    {
        const char* what;
        bool quit, toldBefore;
    };
    for (auto c : { Case { "a quit", true, true }, Case { "a close", false, true }, Case { "a close before any word", false, false } })
    {
        SCOPED_TRACE (c.what);
        told.clear();
        tracks.clear();
        if (collection != nullptr)
            collection->close();
        collection = nullptr;
        disk.empty();
        disk.getFolder().getChildFile ("main.tandrodb").deleteFile();
        if (! open())
            GTEST_SKIP() << disk.whyNot();
        ASSERT_TRUE (disk.fillLeaving (0));
        // Before any word: the thread stands, so the close's pass is the first to meet the refusal.
        if (! c.toldBefore)
            thread().stopAndFlush();
        editTitleAndComment ("Steps (edit)", longComment());
        tracks[1]->setBeatGrid (tracks::StraightBeatGrid (120.0, 250.0, 60000.0, 0.0));
        if (c.toldBefore)
        {
            ASSERT_TRUE (toldOnce());
        }
        tandro::test::runPendingMessages();
        told.clear();
        const auto labels = tracks[0]->getLabel() + "\n" + tracks[1]->getLabel();
        if (c.quit)
        {
            EXPECT_EQ (thread().wordsBeforeQuit (5000), "The disk is full: the edits of these tracks were not saved:\n" + labels);
            collection->close();
            tandro::test::runPendingMessages();
            EXPECT_TRUE (told.isEmpty()) << "said before the window went: " << told.joinIntoString ("|");
        }
        else
        {
            collection->close();
            tandro::test::runPendingMessages();
            EXPECT_EQ (told, juce::StringArray ({ "Track edits not saved: The disk is full: the edits of these tracks were not saved:\n" + labels }));
        }
        tracks.clear();
        collection = nullptr;
    }
    disk.empty();
}

TEST_F (FullCollectionDisk, NothingWaitingSaysNothingBeforeTheQuit)
{
    if (! open())
        GTEST_SKIP() << disk.whyNot();
    tracks[0]->setValue (lube::Id (p::name), text ("Steps (edit)"));
    EXPECT_EQ (thread().wordsBeforeQuit (5000), "");
    EXPECT_EQ (stored ("name", *tracks[0]), "Steps (edit)");
    tandro::test::runPendingMessages();
    EXPECT_TRUE (told.isEmpty()) << told.joinIntoString ("|");
}
