#include <tracks_db/tracks_db_ArtworkRetrieval.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <stuff/stuff_NodeRows.h>
#include <task/task_TaskManager.h>
#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_MediaTagger.h>
#include <tracks/tracks_TrackFileInfo.h>
#include <tracks/tracks_TrackProperties.h>

#include <TestSupport.h>
#include "TracksDbTestSupport.h"

#include <gtest/gtest.h>

using namespace tracks_db;
namespace p = tracks::property;

namespace
{
lube::Value artworkText (const juce::String& t) { return lube::Value::of<lube::LimitedInsensitiveStringType> (t); }

// Embedded pictures of ".flac" files, of a chosen size; counts the reads.
struct PictureTagger : tracks::MediaTagger
{
    using MediaTagger::MediaTagger;
    bool readAll (bool) override { return true; }
    juce::Image readArtwork (const juce::String&) override
    {
        ++reads;
        if (width <= 0)
            return {};
        juce::Image image (juce::Image::RGB, width, height, true);
        image.clear (image.getBounds(), juce::Colours::red);
        return image;
    }
    static inline int width = 0, height = 0, reads = 0;
};

struct ArtworkFixture : ::testing::Test
{
    ArtworkFixture()
    {
        initialise();
        PictureTagger::width = PictureTagger::height = PictureTagger::reads = 0;
        tracks::setMediaTaggerFactory (8, [] (tracks::TrackFileInfo& info) { return std::make_unique<PictureTagger> (info); });
        collection = Collection::create (file);
        rows = collection != nullptr ? dynamic_cast<CollectionTracks*> (collection->getMusicRows().get()) : nullptr;
    }
    ~ArtworkFixture() override
    {
        TrackArtworkRetriever::getInstance().setTaskManager (nullptr);
        AlbumArtworkRetriever::getInstance().setTaskManager (nullptr);
        AlbumArtworkCacher::shutdown();
        tracks::setMediaTaggerFactory (8, {});
        if (collection != nullptr)
            collection->close();
        TrackArtworkCacher::shutdown();
    }

    CollectionTrack* insert (const juce::String& name, const juce::String& album = "Album", const juce::String& artist = "Artist")
    {
        return insertAt (folder.getChildFile (name).getFullPathName(), name, album, artist);
    }
    /** A track whose location is stored as another program wrote it. */
    CollectionTrack* insertAt (const juce::String& location, const juce::String& name, const juce::String& album = "Album",
                               const juce::String& artist = "Artist")
    {
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        source->values[p::fullpath] = lube::Value::of<lube::StringType> (location);
        source->values[p::name] = artworkText (name);
        source->values[p::album] = artworkText (album);
        source->values[p::artist] = artworkText (artist);
        const auto result = rows->insertRow (source.get(), true);
        EXPECT_TRUE (result.accepted);
        return dynamic_cast<CollectionTrack*> (rows->getRowById (result.rowId).get());
    }

    CollectionDatabase& db() { return rows->getDatabase(); }

    // The first value of "SELECT <what>", "NULL" for null.
    juce::String single (const juce::String& what)
    {
        sqlite_wrapper::Statement s (db(), "SELECT 0, " + what);
        if (! db().prepare (s) || ! s.step() || ! s.hasRow())
            return "<none>";
        return s.peekColumnType() == 5 ? juce::String ("NULL") : s.columnText();
    }

    juce::Image storedPicture (const juce::String& sql)
    {
        sqlite_wrapper::Statement s (db(), sql);
        if (! db().prepare (s) || ! s.step() || ! s.hasRow())
            return {};
        int size = 0;
        const void* bytes = s.columnBlob (size);
        return bytes != nullptr ? juce::ImageFileFormat::loadFrom (bytes, (size_t) size) : juce::Image();
    }

    tandro::test::TempFolder folder;
    juce::File file { folder.getChildFile ("main.tandrodb") };
    core::Ref<Collection> collection;
    CollectionTracks* rows = nullptr;
};
}

TEST (ArtworkSizes, PicturesFitAHundredByAHundred)
{
    struct Case { int w, h, expectedW, expectedH; };
    const Case cases[] = { { 600, 600, 100, 100 }, { 1000, 500, 100, 50 }, { 500, 1000, 50, 100 },
                           { 301, 300, 100, 100 }, { 50, 50, 100, 100 }, { 40, 80, 50, 100 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        const auto size = storedArtworkSize (c.w, c.h);
        EXPECT_EQ (size.getWidth(), c.expectedW);
        EXPECT_EQ (size.getHeight(), c.expectedH);
    }
    EXPECT_TRUE (storedArtworkSize (0, 10).isEmpty());
}

TEST (ArtworkCaches, CapacitiesAndEvictionCounts)
{
    EXPECT_EQ (TrackArtworkCacher().getCapacity(), 100);
    EXPECT_EQ (TrackArtworkCacher().getEvictionCount(), 50);
    EXPECT_EQ (AlbumArtworkCacher().getCapacity(), 50);
    EXPECT_EQ (AlbumArtworkCacher().getEvictionCount(), 20);
    EXPECT_EQ (CollectionTrackTaggerCache().getCapacity(), 10);
    EXPECT_EQ (CollectionTrackTaggerCache().getEvictionCount(), 1);

    TrackArtworkCacher cache;
    for (int64_t id = 1; id <= 101; ++id)
        cache.put (id, lube::Value ((int32_t) id));
    EXPECT_EQ (cache.size(), 51) << "the 50 oldest go together";
    EXPECT_FALSE (cache.contains (50));
    EXPECT_TRUE (cache.contains (51));
}

TEST_F (ArtworkFixture, AFilesPictureIsStoredScaledAndGivenToItsAlbumOnce)
{
    ASSERT_NE (rows, nullptr);
    ASSERT_TRUE (db().execute ("INSERT INTO Albums (title, artist) VALUES ('ALBUM', 'artist');"));
    const auto albumId = single ("id FROM Albums;");
    auto* first = insert ("one.flac");
    auto* second = insert ("two.flac");
    ASSERT_TRUE (first != nullptr && second != nullptr);
    PictureTagger::width = 1000;
    PictureTagger::height = 500;

    core::Ref<TrackArtworkRetrievalTask> task (new TrackArtworkRetrievalTask (rows->getDatabasePointer(), first->getFilePath()));
    EXPECT_TRUE (task->run());
    juce::Image picture;
    ASSERT_TRUE (task->getPicture (picture));
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (100, 50));
    EXPECT_EQ (task->getProperty (ArtworkRetrievalTask::albumIdKey()).serialize(), albumId) << "letter case aside, its album";
    const auto id = juce::String ((juce::int64) first->getRowId());
    EXPECT_EQ (single ("artworkStatus FROM Music WHERE id = " + id + ";"), "1");
    EXPECT_EQ (storedPicture ("SELECT id, artwork FROM Music WHERE id = " + id + ";").getBounds(), juce::Rectangle<int> (100, 50));
    EXPECT_EQ (single ("artworkStatus FROM Albums;"), "1");
    EXPECT_EQ (storedPicture ("SELECT id, artwork FROM Albums;").getBounds(), juce::Rectangle<int> (100, 50));

    // Asked again: the stored picture, the file is not read.
    PictureTagger::reads = 0;
    core::Ref<TrackArtworkRetrievalTask> again (new TrackArtworkRetrievalTask (rows->getDatabasePointer(), first->getFilePath()));
    EXPECT_TRUE (again->run());
    ASSERT_TRUE (again->getPicture (picture));
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (100, 50));
    EXPECT_EQ (PictureTagger::reads, 0);

    // The album already has its cover.
    core::Ref<TrackArtworkRetrievalTask> other (new TrackArtworkRetrievalTask (rows->getDatabasePointer(), second->getFilePath()));
    EXPECT_TRUE (other->run());
    EXPECT_TRUE (other->getProperty (ArtworkRetrievalTask::albumIdKey()).isVoid());

    // The album's own task.
    core::Ref<AlbumArtworkRetrievalTask> album (new AlbumArtworkRetrievalTask (rows->getDatabasePointer(), albumId.getLargeIntValue()));
    EXPECT_TRUE (album->run());
    ASSERT_TRUE (album->getPicture (picture));
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (100, 50));
}

TEST_F (ArtworkFixture, UnknownFilesPictureLessFilesAndAlbumsWithoutStatus)
{
    ASSERT_NE (rows, nullptr);
    core::Ref<TrackArtworkRetrievalTask> unknown (new TrackArtworkRetrievalTask (rows->getDatabasePointer(), "/nowhere/x.flac"));
    EXPECT_TRUE (unknown->run());
    juce::Image picture;
    EXPECT_FALSE (unknown->getPicture (picture));

    auto* bare = insert ("bare.flac");
    core::Ref<TrackArtworkRetrievalTask> none (new TrackArtworkRetrievalTask (rows->getDatabasePointer(), bare->getFilePath()));
    EXPECT_TRUE (none->run());
    EXPECT_FALSE (none->getPicture (picture)) << "no picture: no property";
    const auto id = juce::String ((juce::int64) bare->getRowId());
    EXPECT_EQ (single ("artworkStatus FROM Music WHERE id = " + id + ";"), "1");
    EXPECT_EQ (single ("artwork FROM Music WHERE id = " + id + ";"), "NULL");
    // Retrieved before without a picture: an empty picture is published.
    core::Ref<TrackArtworkRetrievalTask> stored (new TrackArtworkRetrievalTask (rows->getDatabasePointer(), bare->getFilePath()));
    EXPECT_TRUE (stored->run());
    ASSERT_TRUE (stored->getPicture (picture));
    EXPECT_FALSE (picture.isValid());

    ASSERT_TRUE (db().execute ("INSERT INTO Albums (title, artist) VALUES ('Other', 'Someone');"));
    core::Ref<AlbumArtworkRetrievalTask> album (new AlbumArtworkRetrievalTask (rows->getDatabasePointer(),
                                                                               single ("id FROM Albums;").getLargeIntValue()));
    EXPECT_TRUE (album->run());
    EXPECT_FALSE (album->getPicture (picture));
}

// A Windows library's tracks come in before their files are found here: a
// location of that system names no file under the working folder.
TEST_F (ArtworkFixture, ALocationOfAnotherSystemIsNoFileToReadAPictureFrom)
{
    ASSERT_NE (rows, nullptr);
    PictureTagger::width = PictureTagger::height = 300;
    for (auto* location : { "C:/Music/Set/x.flac", "C:\\Music\\Set\\y.flac", "Set\\z.flac", "Set/w.flac" })
    {
        SCOPED_TRACE (location);
        PictureTagger::reads = 0;
        auto* track = insertAt (location, juce::String (location).fromLastOccurrenceOf ("/", false, false));
        ASSERT_NE (track, nullptr);
        core::Ref<TrackArtworkRetrievalTask> task (new TrackArtworkRetrievalTask (rows->getDatabasePointer(), location));
        EXPECT_TRUE (task->run());
        juce::Image picture;
        EXPECT_FALSE (task->getPicture (picture));
        EXPECT_EQ (PictureTagger::reads, 0);
    }
}

TEST_F (ArtworkFixture, TracksCacheTheirPicturesAndFetchEachOnce)
{
    ASSERT_NE (rows, nullptr);
    auto* track = insert ("cover.flac");
    ASSERT_NE (track, nullptr);

    // Stored by the user: cached, status 1, written.
    core::Ref<tracks::ArtworkObject> art (new tracks::ArtworkObject (juce::Image (juce::Image::RGB, 30, 20, true)));
    const lube::Value artwork (lube::TypeTag<tracks::ArtworkType>(), art);
    track->setValue (lube::Id (p::artwork), artwork);
    EXPECT_EQ (track->getValue (lube::Id (p::artworkStatus)).getNumeric(), 1.0);
    EXPECT_TRUE (track->getValue (lube::Id (p::artwork)) == artwork);
    EXPECT_EQ (track->getArtworkTask(), nullptr) << "cached: nothing fetched";
    collection->getMusicRows();
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return rows->getRecordUpdateThread().getNumPending() == 0; }));
    const auto id = juce::String ((juce::int64) track->getRowId());
    EXPECT_EQ (storedPicture ("SELECT id, artwork FROM Music WHERE id = " + id + ";").getBounds(), juce::Rectangle<int> (30, 20));

    // Not cached: fetched once on the pool, then cached.
    auto* other = insert ("fetched.flac");
    PictureTagger::width = PictureTagger::height = 600;
    task::TaskManager manager (1);
    TrackArtworkRetriever::getInstance().setTaskManager (&manager);
    EXPECT_TRUE (other->getValue (lube::Id (p::artwork)).isVoid()) << "the placeholder meanwhile";
    auto* pending = other->getArtworkTask();
    ASSERT_NE (pending, nullptr);
    other->getValue (lube::Id (p::artwork));
    EXPECT_EQ (other->getArtworkTask(), pending) << "no second task";
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return other->getArtworkTask() == nullptr; }, 10000));
    const auto& fetched = other->getValue (lube::Id (p::artwork));
    auto* image = dynamic_cast<const tracks::ArtworkObject*> (fetched.getObject());
    ASSERT_NE (image, nullptr);
    EXPECT_EQ (image->getImage().getBounds(), juce::Rectangle<int> (100, 100));
    EXPECT_EQ (other->getArtworkTask(), nullptr);
    EXPECT_EQ (PictureTagger::reads, 1);
}

namespace
{
struct HeardAlbumRows : stuff::RowsListener
{
    void rowsChanged (stuff::Rows*) override {}
    void rowsRemoved (stuff::Rows*, const lube::IdSelection&) override {}
    void rowChanged (stuff::Rows*, stuff::Row* row, lube::Id column) override
    {
        changes.add (juce::String ((juce::int64) row->getId().get()) + ":" + juce::String ((juce::int64) column.get()));
    }
    juce::StringArray changes;
};

struct HeardAlbumRow : stuff::RowListener
{
    void rowChanged (stuff::Row*, lube::Id column, const lube::Value&) override { columns.push_back (column.get()); }
    std::vector<uint64_t> columns;
};

juce::Rectangle<int> pictureBounds (const lube::Value& artwork)
{
    auto* object = dynamic_cast<const tracks::ArtworkObject*> (artwork.getObject());
    return object != nullptr && object->getImage().isValid() ? object->getImage().getBounds() : juce::Rectangle<int>();
}
}

TEST_F (ArtworkFixture, AListenerReadingTheFetchedPictureWhenItHearsOfItGetsThePicture)
{
    // A deck's cover reads the artwork as soon as the track says it changed.
    ASSERT_NE (rows, nullptr);
    auto* track = insert ("heard.flac");
    ASSERT_NE (track, nullptr);
    PictureTagger::width = PictureTagger::height = 300;
    task::TaskManager manager (1);
    TrackArtworkRetriever::getInstance().setTaskManager (&manager);

    struct Reader : stuff::RowListener
    {
        void rowChanged (stuff::Row* row, lube::Id column, const lube::Value&) override
        {
            if (column.get() == p::artwork)
                read.push_back (pictureBounds (row->getValue (column)));
        }
        std::vector<juce::Rectangle<int>> read;
    } reader;
    track->addListener (&reader);
    EXPECT_TRUE (track->getValue (lube::Id (p::artwork)).isVoid());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return track->getArtworkTask() == nullptr; }, 10000));
    track->removeListener (&reader);
    ASSERT_EQ (reader.read.size(), 1u);
    EXPECT_EQ (reader.read[0], juce::Rectangle<int> (100, 100));
    EXPECT_EQ (PictureTagger::reads, 1) << "no second search started from the notification";
}

TEST_F (ArtworkFixture, AFetchedTrackCoverReachesItsAlbumRow)
{
    ASSERT_NE (rows, nullptr);
    ASSERT_TRUE (db().execute ("INSERT INTO Albums (title, artist) VALUES ('Album', 'Artist');"));
    const auto albumId = (uint64_t) single ("id FROM Albums;").getLargeIntValue();
    auto albums = collection->getAlbumsRows();
    ASSERT_NE (albums, nullptr);
    ASSERT_EQ (albums->getSize().get(), 1);
    auto* album = dynamic_cast<tracks::AlbumRow*> (albums->findRow (lube::Id (albumId)).get());
    ASSERT_NE (album, nullptr);
    EXPECT_EQ (album->getValue (lube::Id (p::album)).serialize(), "Album");
    auto* albumRows = dynamic_cast<stuff::NodeRows*> (albums.get());
    ASSERT_NE (albumRows, nullptr);
    HeardAlbumRows heard;
    albumRows->addListener (&heard);

    auto* track = insert ("cover.flac");
    PictureTagger::width = PictureTagger::height = 600;
    task::TaskManager manager (1);
    TrackArtworkRetriever::getInstance().setTaskManager (&manager);
    AlbumArtworkRetriever::getInstance().setTaskManager (&manager);
    track->getValue (lube::Id (p::artwork));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return track->getArtworkTask() == nullptr; }, 10000));
    albumRows->removeListener (&heard);

    EXPECT_TRUE (heard.changes.contains (juce::String ((juce::int64) albumId) + ":27")) << heard.changes.joinIntoString (",");
    EXPECT_EQ (album->getValue (lube::Id (p::artworkStatus)).getNumeric(), 1.0);
    EXPECT_EQ (pictureBounds (album->getValue (lube::Id (p::artwork))), juce::Rectangle<int> (100, 100)) << "from the cache";
    auto* model = dynamic_cast<tracks_db::AlbumModel*> (&album->getModel());
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (model->getTask(), nullptr) << "cached: nothing fetched";
}

TEST_F (ArtworkFixture, AnAlbumFetchesItsCoverOnceThenShowsItFromTheCache)
{
    ASSERT_NE (rows, nullptr);
    ASSERT_TRUE (db().execute ("INSERT INTO Albums (title, artist) VALUES ('Album', 'Artist');"));
    ASSERT_TRUE (db().execute ("INSERT INTO Albums (title, artist) VALUES ('Bare', 'Nobody');"));
    const auto coverId = (uint64_t) single ("id FROM Albums WHERE title = 'Album';").getLargeIntValue();
    const auto bareId = (uint64_t) single ("id FROM Albums WHERE title = 'Bare';").getLargeIntValue();
    // The track's task stores the album's cover, as a retrieval does; the
    // bare album has a track too, so that the albums keep it.
    auto* track = insert ("cover.flac");
    insert ("bare.flac", "Bare", "Nobody");
    PictureTagger::width = 1000;
    PictureTagger::height = 500;
    core::Ref<TrackArtworkRetrievalTask> store (new TrackArtworkRetrievalTask (rows->getDatabasePointer(), track->getFilePath()));
    ASSERT_TRUE (store->run());

    auto albums = collection->getAlbumsRows();
    ASSERT_NE (albums, nullptr);
    auto* album = dynamic_cast<tracks::AlbumRow*> (albums->findRow (lube::Id (coverId)).get());
    auto* bare = dynamic_cast<tracks::AlbumRow*> (albums->findRow (lube::Id (bareId)).get());
    ASSERT_TRUE (album != nullptr && bare != nullptr);
    auto& model = dynamic_cast<tracks_db::AlbumModel&> (album->getModel());
    auto& bareModel = dynamic_cast<tracks_db::AlbumModel&> (bare->getModel());
    HeardAlbumRow heard;
    album->addListener (&heard);

    task::TaskManager manager (1);
    manager.deferNewJobs(); // the task waits until the second draw
    AlbumArtworkRetriever::getInstance().setTaskManager (&manager);
    EXPECT_TRUE (pictureBounds (album->getValue (lube::Id (p::artwork))).isEmpty()) << "the placeholder meanwhile";
    auto* pending = model.getTask();
    ASSERT_NE (pending, nullptr);
    EXPECT_TRUE (pictureBounds (album->getValue (lube::Id (p::artwork))).isEmpty());
    EXPECT_EQ (model.getTask(), pending) << "one task per album";
    manager.releaseDeferredJobs();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return model.getTask() == nullptr; }, 10000));
    EXPECT_EQ (heard.columns, std::vector<uint64_t> { p::artwork });
    EXPECT_EQ (pictureBounds (album->getValue (lube::Id (p::artwork))), juce::Rectangle<int> (100, 50));
    EXPECT_EQ (model.getTask(), nullptr) << "cached: no new task";
    album->removeListener (&heard);

    // No stored cover: nothing cached, so each draw asks again, one at a time.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_TRUE (pictureBounds (bare->getValue (lube::Id (p::artwork))).isEmpty());
        ASSERT_NE (bareModel.getTask(), nullptr) << round;
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return bareModel.getTask() == nullptr; }, 10000));
    }
    EXPECT_FALSE (AlbumArtworkCacher::getInstance()->contains ((int64_t) bareId));

    // Switched off: no task at all.
    AlbumArtworkRetriever::getInstance().setEnabled (false);
    bare->getValue (lube::Id (p::artwork));
    EXPECT_EQ (bareModel.getTask(), nullptr);
    AlbumArtworkRetriever::getInstance().setEnabled (true);
}

TEST_F (ArtworkFixture, ACancelledRequestLeavesItsTrackAndTheOthersGoOn)
{
    ASSERT_NE (rows, nullptr);
    task::TaskManager tasks (1);
    ASSERT_TRUE (tasks.suspend (1000)); // the requests stay queued
    auto& retriever = TrackArtworkRetriever::getInstance();
    retriever.setTaskManager (&tasks);
    auto& requests = retriever.getRequests();
    requests.cancelAll();

    auto* first = insert ("first.flac");
    auto* second = insert ("second.flac");
    ASSERT_TRUE (first != nullptr && second != nullptr);
    retriever.fetch (*first);
    retriever.fetch (*second);
    ASSERT_EQ (requests.size(), 2);
    ASSERT_NE (first->getArtworkTask(), nullptr);

    lube::IdSelection gone;
    gone.add (first->getId());
    requests.cancelFor (gone);
    EXPECT_FALSE (requests.has (first->getRowId()));
    EXPECT_TRUE (requests.has (second->getRowId()));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([first] { return first->getArtworkTask() == nullptr; }));
    EXPECT_NE (second->getArtworkTask(), nullptr);

    // Let go, the track's picture is asked for again.
    retriever.fetch (*first);
    EXPECT_NE (first->getArtworkTask(), nullptr);
    EXPECT_TRUE (requests.has (first->getRowId()));
    requests.cancelAll();
    EXPECT_EQ (requests.size(), 0);
    tasks.resume();
    tasks.removeAllJobs();
}
