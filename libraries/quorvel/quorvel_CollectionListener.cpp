#include "quorvel_CollectionListener.h"

#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <stuff/stuff_NodeRows.h>
#include <task/task_TaskManager.h>
#include <tracks_db/tracks_db_ArtworkRetrieval.h>
#include <tracks_db/tracks_db_Collection.h>

namespace quorvel
{
namespace
{
stuff::NodeRows* asNodeRows (stuff::Rows* rows) { return dynamic_cast<stuff::NodeRows*> (rows); }
}

CollectionListener::CollectionListener (task::TaskManager* t) : tasks (t)
{
    addPort (&collectionInput);
}

CollectionListener::~CollectionListener()
{
    removePort (&collectionInput);
    stopWatchingMusic();
    collection = nullptr;
}

void CollectionListener::stopWatchingMusic()
{
    if (auto* rows = asNodeRows (music.get()))
        rows->removeListener (this);
    music = nullptr;
}

void CollectionListener::portsChanged()
{
    if (! hasChanged (&collectionInput))
        return;
    auto next = collectionInput.getReference();
    if (next.get() == collection.get())
        return;
    ++collectionChanges;

    // No job of the previous collection runs past this point.
    if (tasks != nullptr)
        tasks->removeAllJobs();
    tracks_db::TrackArtworkRetriever::getInstance().getRequests().cancelAll();
    tracks_db::AlbumArtworkRetriever::getInstance().getRequests().cancelAll();
    auto* analysis = druvo::AnalysisTaskOwner::getInstance();
    if (analysis != nullptr)
        analysis->cancelTasksOnly();

    stopWatchingMusic();
    collection = next;
    if (collection == nullptr)
        return;
    music = collection->getMusicRows();
    if (auto* rows = asNodeRows (music.get()))
        rows->addListener (this);
    // The artwork tasks take the database of their track's own collection;
    // the analysis queue is pointed at the new one.
    if (music != nullptr && analysis != nullptr)
        analysis->setCollection (collection->getMusicUri());
}

void CollectionListener::rowsRemoved (stuff::Rows*, const lube::IdSelection& ids)
{
    if (auto* analysis = druvo::AnalysisTaskOwner::getInstance())
        for (auto* track : analysis->getKeys())
            if (track != nullptr && ids.contains (track->getId()))
                analysis->removeTask (track);
    tracks_db::TrackArtworkRetriever::getInstance().getRequests().cancelFor (ids);
    tracks_db::AlbumArtworkRetriever::getInstance().getRequests().cancelFor (ids);
}
} // namespace quorvel
