#include <tracks_db/tracks_db_ArtworkRetrieval.h>

#include <tracks_db/tracks_db_CollectionTrack.h>

#include <lube/objects/lube_ImageLoading.h>
#include <program/program_Program.h>
#include <task/task_AsyncThreadedTask.h>
#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_TrackFileInfo.h>

namespace tracks_db
{
namespace
{
template <class Cacher>
struct CacherInstance
{
    std::mutex lock;
    std::unique_ptr<Cacher> instance;

    Cacher* get()
    {
        const std::lock_guard<std::mutex> held (lock);
        if (instance == nullptr)
            instance = std::make_unique<Cacher>();
        return instance.get();
    }

    void drop()
    {
        std::unique_ptr<Cacher> gone;
        {
            const std::lock_guard<std::mutex> held (lock);
            gone = std::move (instance);
        }
    }
};

CacherInstance<TrackArtworkCacher>& trackCacher()
{
    static CacherInstance<TrackArtworkCacher> one;
    return one;
}

CacherInstance<AlbumArtworkCacher>& albumCacher()
{
    static CacherInstance<AlbumArtworkCacher> one;
    return one;
}

void pause10ms() { juce::Thread::sleep (10); }

juce::Image decodeStored (const void* bytes, int size)
{
    if (bytes == nullptr || size <= 0)
        return {};
    return lube::loadImage (bytes, (size_t) size);
}
}

TrackArtworkCacher* TrackArtworkCacher::getInstance() { return trackCacher().get(); }
void TrackArtworkCacher::shutdown() { trackCacher().drop(); }
AlbumArtworkCacher* AlbumArtworkCacher::getInstance() { return albumCacher().get(); }
void AlbumArtworkCacher::shutdown() { albumCacher().drop(); }

juce::Rectangle<int> storedArtworkSize (int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const double ratio = (double) width / (double) height;
    const int a = (int) (ratio * 100.0);
    if (a <= 100)
        return { juce::jmax (1, a), 100 };
    return { 100, juce::jmax (1, (int) (100.0 / ratio)) };
}

//==============================================================================
ArtworkRetrievalTask::ArtworkRetrievalTask (const juce::String& nameToUse, std::shared_ptr<CollectionDatabase> db)
    : Task (nameToUse), database (std::move (db))
{
}

void holdAndListen (core::Ref<task::Task>& held, task::Task* handle, task::TaskListener& listener)
{
    if (held.get() == handle)
        return;
    if (held != nullptr)
        held->removeListener (&listener);
    held = handle;
    if (held != nullptr)
        held->addListener (&listener);
}

bool ArtworkRetrievalTask::takePublishedPicture (task::Task* finished, task::PropertyId key, juce::Image& picture)
{
    if (finished == nullptr || ! finished->getProperty (key).isDefined())
        return false;
    auto* inner = finished;
    if (auto* wrapper = dynamic_cast<task::AsyncThreadedTask*> (finished))
        inner = wrapper->getWrappedTask();
    auto* retrieval = dynamic_cast<ArtworkRetrievalTask*> (inner);
    return retrieval != nullptr && retrieval->getPicture (picture);
}

bool ArtworkRetrievalTask::getPicture (juce::Image& out) const
{
    const std::lock_guard<std::mutex> held (pictureLock);
    if (! published)
        return false;
    out = picture;
    return true;
}

void ArtworkRetrievalTask::publishPicture (const juce::Image& image, task::PropertyId key)
{
    {
        const std::lock_guard<std::mutex> held (pictureLock);
        picture = image;
        published = true;
    }
    // The property says that a picture is there; the picture is fetched with
    // getPicture on the thread that makes its artwork value.
    setProperty (key, lube::Value (1));
}

//==============================================================================
TrackArtworkRetrievalTask::TrackArtworkRetrievalTask (std::shared_ptr<CollectionDatabase> db, const juce::String& filePath)
    : ArtworkRetrievalTask ("Track Artwork Retrieval", std::move (db)), path (filePath)
{
}

bool TrackArtworkRetrievalTask::run()
{
    if (database == nullptr)
        return true;
    auto& db = *database;

    int64_t trackId = 0;
    juce::String albumArtist, album;
    bool stored = false;
    {
        sqlite_wrapper::Statement s (db, "SELECT id, albumArtist, album, artworkStatus FROM Music WHERE fullpath=? LIMIT 1");
        if (! db.prepare (s) || ! s.bindText (path) || ! s.step() || ! s.hasRow())
        {
            pause10ms();
            return true;
        }
        trackId = s.firstColumnInt64();
        albumArtist = s.columnText();
        album = s.columnText();
        stored = s.columnInt() == 1;
    }
    if (! shouldContinue())
        return false;

    const auto findAlbumWithoutArtwork = [&] (int64_t& albumId)
    {
        sqlite_wrapper::Statement s (db, "SELECT id FROM Albums WHERE title=? AND artist=? AND artworkStatus IS NULL LIMIT 1");
        if (! db.prepare (s) || ! s.bindText (album) || ! s.bindText (albumArtist) || ! s.step() || ! s.hasRow())
            return false;
        albumId = s.firstColumnInt64();
        return true;
    };

    if (stored)
    {
        juce::Image image;
        {
            sqlite_wrapper::Statement s (db, "SELECT id, artwork FROM Music WHERE fullpath=? LIMIT 1");
            if (! db.prepare (s) || ! s.bindText (path) || ! s.step() || ! s.hasRow())
                return true;
            int size = 0;
            const void* bytes = s.columnBlob (size);
            image = decodeStored (bytes, size);
        }
        publishPicture (image, artworkKey());
        int64_t albumId = 0;
        if (findAlbumWithoutArtwork (albumId))
        {
            pause10ms();
            sqlite_wrapper::Statement s (db, "UPDATE Albums SET artwork=(SELECT artwork FROM Music WHERE id IS ?),artworkStatus=? WHERE id IS ?;");
            if (db.prepare (s) && s.bindInt64 (trackId) && s.bindInt (1) && s.bindInt64 (albumId))
                s.step();
            setProperty (albumIdKey(), lube::Value ((int32_t) albumId));
        }
        return true;
    }

    // A location of another system (a Windows library's "C:/...") names no
    // file here: it reads as a missing file does, not as a file under the
    // working folder.
    juce::Image image = juce::File::isAbsolutePath (path) ? tracks::readArtworkFromFile (juce::File (path), {}) : juce::Image();
    if (image.isValid())
    {
        const auto size = storedArtworkSize (image.getWidth(), image.getHeight());
        image = image.rescaled (size.getWidth(), size.getHeight(), juce::Graphics::mediumResamplingQuality);
    }
    if (! shouldContinue())
        return false;

    juce::MemoryBlock png;
    if (image.isValid())
        tracks::ArtworkObject (image).writePng (png);
    if (! shouldContinue())
        return false;

    pause10ms();
    const auto storeInto = [&] (const char* sql, int64_t id)
    {
        sqlite_wrapper::Statement s (db, sql);
        if (! db.prepare (s))
            return;
        if (png.getSize() > 0)
            s.bindBlob (png.getData(), (int) png.getSize());
        else
            s.bindNull();
        if (s.bindInt (1) && s.bindInt64 (id))
            s.step();
    };
    storeInto ("UPDATE Music SET artwork=?, artworkStatus=? WHERE id IS ?;", trackId);
    if (image.isValid())
        publishPicture (image, artworkKey());
    // The album is looked for once the track's picture is stored: an album
    // row made in between copies the stored picture itself, one made before
    // is found here, so no album misses the cover.
    int64_t albumId = 0;
    if (image.isValid() && findAlbumWithoutArtwork (albumId))
    {
        storeInto ("UPDATE Albums SET artwork=?, artworkStatus=? WHERE id IS ?;", albumId);
        setProperty (albumIdKey(), lube::Value ((int32_t) albumId));
    }
    return true;
}

//==============================================================================
AlbumArtworkRetrievalTask::AlbumArtworkRetrievalTask (std::shared_ptr<CollectionDatabase> db, int64_t id)
    : ArtworkRetrievalTask ("Album Artwork Retrieval", std::move (db)), albumId (id)
{
}

bool AlbumArtworkRetrievalTask::run()
{
    if (database == nullptr)
        return true;
    auto& db = *database;
    juce::Image image;
    bool found = false;
    {
        sqlite_wrapper::Statement s (db, "SELECT id, artworkStatus, artwork FROM Albums WHERE id IS ? LIMIT 1;");
        if (db.prepare (s) && s.bindInt ((int32_t) albumId) && s.step() && s.hasRow() && s.columnInt() != 0)
        {
            int size = 0;
            const void* bytes = s.columnBlob (size);
            image = decodeStored (bytes, size);
            found = true;
        }
    }
    if (! shouldContinue())
        return false;
    if (found)
        publishPicture (image, albumIdKey());
    return true;
}

//==============================================================================
ArtworkRequests::~ArtworkRequests()
{
    for (auto& [id, handle] : tasks)
        handle->removeListener (this);
}

void ArtworkRequests::add (int64_t rowId, task::Task* handle)
{
    auto& held = tasks[rowId];
    if (held != nullptr)
        held->removeListener (this);
    held = handle;
    if (handle != nullptr)
        handle->addListener (this);
}

void ArtworkRequests::cancel (const core::Ref<task::Task>& handle, task::TaskListener& listener)
{
    handle->removeListener (&listener);
    handle->cancel();
}

void ArtworkRequests::cancelFor (const lube::IdSelection& ids)
{
    std::vector<core::Ref<task::Task>> taken;
    for (auto it = tasks.begin(); it != tasks.end();)
    {
        if (ids.contains (lube::Id ((uint64_t) it->first)))
        {
            taken.push_back (it->second);
            it = tasks.erase (it);
        }
        else
            ++it;
    }
    for (auto& handle : taken)
        cancel (handle, *this);
}

void ArtworkRequests::cancelAll()
{
    auto taken = std::move (tasks);
    tasks.clear();
    for (auto& [id, handle] : taken)
        cancel (handle, *this);
}

void ArtworkRequests::forget (task::Task* t)
{
    for (auto it = tasks.begin(); it != tasks.end(); ++it)
        if (it->second.get() == t)
        {
            // The handle goes after its notification.
            core::Ref<task::Task> held (it->second);
            held->removeListener (this);
            tasks.erase (it);
            juce::MessageManager::callAsync ([held] {});
            return;
        }
}

TrackArtworkRetriever& TrackArtworkRetriever::getInstance()
{
    static TrackArtworkRetriever retriever;
    return retriever;
}

void TrackArtworkRetriever::fetch (CollectionTrack& track)
{
    if (track.getArtworkTask() != nullptr)
        return; // pending
    auto* manager = taskManager;
    if (manager == nullptr)
        if (auto* program = program::Program::getInstance())
            manager = program->getTaskManager();
    if (manager == nullptr)
        return; // nowhere to run: asked again next time
    auto* work = new TrackArtworkRetrievalTask (track.getCollectionTracks().getDatabasePointer(), track.getFilePath());
    core::Ref<task::Task> handle (new task::AsyncThreadedTask (work, 0.2f));
    track.setArtworkTask (handle.get());
    requests.add ((int64_t) track.getId().get(), handle.get());
    handle->execute (manager);
}

//==============================================================================
namespace
{
task::TaskManager* managerOr (task::TaskManager* manager)
{
    if (manager == nullptr)
        if (auto* program = program::Program::getInstance())
            manager = program->getTaskManager();
    return manager;
}
}

AlbumModel::AlbumModel (std::shared_ptr<CollectionDatabase> db) : database (std::move (db)) {}

AlbumModel::~AlbumModel()
{
    releaseTask();
}

const lube::Value& AlbumModel::getArtwork()
{
    if (auto* cache = AlbumArtworkCacher::getInstance())
        if (const auto* cached = cache->get ((int64_t) id.get()))
        {
            shown = *cached;
            return shown;
        }
    auto& retriever = AlbumArtworkRetriever::getInstance();
    retriever.request (*this);
    return retriever.getPlaceholder();
}

void AlbumModel::setArtwork (const lube::Value& artwork)
{
    if (auto* cache = AlbumArtworkCacher::getInstance())
        cache->put ((int64_t) id.get(), artwork);
}

void AlbumModel::setTask (task::Task* handle)
{
    holdAndListen (artworkTask, handle, *this);
}

void AlbumModel::releaseTask() { setTask (nullptr); }

void AlbumModel::taskFinished (task::Task* t)
{
    if (t == nullptr || t != artworkTask.get())
        return;
    core::Ref<task::Task> held (artworkTask);
    juce::Image picture;
    if (ArtworkRetrievalTask::takePublishedPicture (t, ArtworkRetrievalTask::albumIdKey(), picture))
    {
        // The artwork object is made here, on the message thread.
        core::Ref<tracks::ArtworkObject> artwork (new tracks::ArtworkObject (picture));
        const lube::Value value (lube::TypeTag<tracks::ArtworkType>(), artwork);
        setArtwork (value);
        if (auto* albumRow = getRow())
            albumRow->artworkLoaded (value);
    }
    releaseTask();
}

void AlbumModel::taskCancelled (task::Task* t)
{
    if (t != nullptr && t == artworkTask.get())
        releaseTask();
}

AlbumArtworkRetriever::AlbumArtworkRetriever()
    : placeholder (lube::TypeTag<tracks::ArtworkType>(), core::Ref<tracks::ArtworkObject> (new tracks::ArtworkObject (juce::Image())))
{
}

AlbumArtworkRetriever& AlbumArtworkRetriever::getInstance()
{
    static AlbumArtworkRetriever retriever;
    return retriever;
}

void AlbumArtworkRetriever::request (AlbumModel& album)
{
    if (! enabled || album.getTask() != nullptr)
        return;
    auto* manager = managerOr (taskManager);
    if (manager == nullptr)
        return; // nowhere to run: asked again next time
    auto* work = new AlbumArtworkRetrievalTask (album.getDatabase(), (int64_t) album.id.get());
    core::Ref<task::Task> handle (new task::AsyncThreadedTask (work, 1.0f));
    album.setTask (handle.get());
    requests.add ((int64_t) album.id.get(), handle.get());
    handle->execute (manager);
}
}
