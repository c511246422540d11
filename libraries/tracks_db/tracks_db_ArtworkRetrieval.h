#pragma once

// Track and album pictures of the collection: the process-wide caches of
// their artwork values, the background tasks that find a picture (stored in
// the collection, else embedded in the audio file, scaled to fit 100 x 100
// and stored as PNG) and the retriever that starts one task per track.

#include <tracks_db/tracks_db_CollectionDatabase.h>

#include <core/core_Cache.h>
#include <tracks/tracks_Albums.h>
#include <lube/types/lube_Value.h>
#include <task/task_Task.h>

#include <juce_graphics/juce_graphics.h>

#include <lube/selections/lube_IdSelection.h>

#include <map>
#include <memory>
#include <mutex>

namespace tracks_db
{
class CollectionTrack;

/** Holds the task (letting go of the one held before) and moves the
    listener over to it; nothing when it is the task already held. */
void holdAndListen (core::Ref<task::Task>& held, task::Task* handle, task::TaskListener& listener);

/** Artwork values by row id; made on first use, message thread. */
class ArtworkCacher : public core::Cache<int64_t, lube::Value>
{
public:
    using Cache::Cache;
};

/** The pictures of the tracks shown last: 100, the 50 oldest dropped together. */
class TrackArtworkCacher : public ArtworkCacher
{
public:
    TrackArtworkCacher() : ArtworkCacher (100, 50) {}
    static TrackArtworkCacher* getInstance();
    static void shutdown();
};

/** The covers of the albums shown last: 50, 20 dropped together. */
class AlbumArtworkCacher : public ArtworkCacher
{
public:
    AlbumArtworkCacher() : ArtworkCacher (50, 20) {}
    static AlbumArtworkCacher* getInstance();
    static void shutdown();
};

/** The size a picture is stored at: its aspect kept, fitting 100 x 100
    (a side of 100; small pictures are scaled up). */
juce::Rectangle<int> storedArtworkSize (int width, int height);

/** Publishes what it found: property 1 (picture) and 2 (album id) are set
    when found; the picture itself is taken with getPicture, so that no
    shared artwork object crosses threads. */
class ArtworkRetrievalTask : public task::Task
{
public:
    /** The picture a finished retrieval (itself or wrapped in its relaying
        task) published under the key; false when it published none. */
    static bool takePublishedPicture (task::Task* finished, task::PropertyId key, juce::Image& picture);

    ArtworkRetrievalTask (const juce::String& name, std::shared_ptr<CollectionDatabase> database);

    static task::PropertyId artworkKey() noexcept { return task::PropertyId (1); }
    static task::PropertyId albumIdKey() noexcept { return task::PropertyId (2); }

    /** The picture published (a track task's under property 1, an album
        task's under 2; a null image for "stored without a picture"); false
        when none was published. */
    bool getPicture (juce::Image& picture) const;

protected:
    void publishPicture (const juce::Image& picture, task::PropertyId key);
    std::shared_ptr<CollectionDatabase> database;

private:
    mutable std::mutex pictureLock;
    juce::Image picture;
    bool published = false;
};

class TrackArtworkRetrievalTask : public ArtworkRetrievalTask
{
public:
    TrackArtworkRetrievalTask (std::shared_ptr<CollectionDatabase> database, const juce::String& filePath);
    bool run() override;

private:
    juce::String path;
};

class AlbumArtworkRetrievalTask : public ArtworkRetrievalTask
{
public:
    AlbumArtworkRetrievalTask (std::shared_ptr<CollectionDatabase> database, int64_t albumId);
    bool run() override;

private:
    int64_t albumId;
};

/** The retrieval tasks of one retriever that have not ended, by the row id
    they were started for (the track's or the album's). A task leaves the
    table when it ends; cancelling takes it out at once. Message thread. */
class ArtworkRequests : private task::TaskListener
{
public:
    ArtworkRequests() = default;
    ~ArtworkRequests() override;

    /** Holds the handle under the id (an earlier one of the id is let go). */
    void add (int64_t rowId, task::Task* handle);
    /** Cancels and forgets the tasks of these ids; the others go on. */
    void cancelFor (const lube::IdSelection& ids);
    /** Cancels and forgets every task. */
    void cancelAll();

    bool has (int64_t rowId) const { return tasks.find (rowId) != tasks.end(); }
    int size() const noexcept { return (int) tasks.size(); }

private:
    void taskFinished (task::Task* t) override { forget (t); }
    void taskCancelled (task::Task* t) override { forget (t); }
    void forget (task::Task* t);
    static void cancel (const core::Ref<task::Task>& handle, task::TaskListener& listener);

    std::map<int64_t, core::Ref<task::Task>> tasks;
};

/** Starts one artwork task per track on the task pool. */
class TrackArtworkRetriever
{
public:
    static TrackArtworkRetriever& getInstance();

    /** Nothing while the track's retrieval is pending; else a new task,
        attached to the track and queued. */
    void fetch (CollectionTrack& track);
    /** What getValue answers while the picture is being fetched: void. */
    const lube::Value& getPlaceholder() const noexcept { return placeholder; }

    /** Where the tasks run; the program's task manager when not set. */
    void setTaskManager (task::TaskManager* manager) noexcept { taskManager = manager; }

    /** The tasks started and not ended, by track row id. */
    ArtworkRequests& getRequests() noexcept { return requests; }

private:
    lube::Value placeholder;
    task::TaskManager* taskManager = nullptr;
    ArtworkRequests requests;
};

/** The album side of the collection's albums: the cover comes from the
    album cover cache, else from one album artwork task at a time; the
    placeholder is shown until it arrives. Message thread. */
class AlbumModel : public tracks::AlbumModel, public task::TaskListener
{
public:
    explicit AlbumModel (std::shared_ptr<CollectionDatabase> database);
    ~AlbumModel() override;

    /** The cached cover; otherwise asks the retriever and answers its placeholder. */
    const lube::Value& getArtwork() override;
    /** Into the album cover cache under the album's id. */
    void setArtwork (const lube::Value& artwork) override;

    /** The retrieval task, listened to until it ends (a previous one is let go). */
    void setTask (task::Task* handle);
    void releaseTask();
    task::Task* getTask() const noexcept { return artworkTask.get(); }

    const std::shared_ptr<CollectionDatabase>& getDatabase() const noexcept { return database; }

    /** The current task's cover (when it found one) is cached and the album
        row hears of it; another task's end is ignored. */
    void taskFinished (task::Task* task) override;
    void taskCancelled (task::Task* task) override;

private:
    std::shared_ptr<CollectionDatabase> database;
    core::Ref<task::Task> artworkTask;
    lube::Value shown;
};

/** Starts one cover task per album on the task pool. */
class AlbumArtworkRetriever
{
public:
    static AlbumArtworkRetriever& getInstance();

    /** Nothing while switched off or while the album's task is pending;
        else a new task for the album's id, attached to the model and queued. */
    void request (AlbumModel& album);
    /** An artwork value holding an empty artwork object. */
    const lube::Value& getPlaceholder() const noexcept { return placeholder; }

    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    bool isEnabled() const noexcept { return enabled; }
    /** Where the tasks run; the program's task manager when not set. */
    void setTaskManager (task::TaskManager* manager) noexcept { taskManager = manager; }

    /** The tasks started and not ended, by album id. */
    ArtworkRequests& getRequests() noexcept { return requests; }

private:
    AlbumArtworkRetriever();
    lube::Value placeholder;
    task::TaskManager* taskManager = nullptr;
    ArtworkRequests requests;
    bool enabled = true;
};
}
