#pragma once

// Keeps the background workers in step with the open collection: when
// another collection is opened it stops every job of the previous one and
// points the analysis queue at the new collection's database; when tracks
// leave the collection's music their pending analysis and artwork jobs are
// withdrawn.

#include <pipes/pipes_Input.h>
#include <pipes/pipes_PortHolder.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <stuff/stuff_Rows.h>

namespace task { class TaskManager; }
namespace tracks_db { class Collection; }

namespace quorvel
{
class CollectionListener : public pipes::PortHolder, public stuff::RowsListener
{
public:
    /** The pool whose jobs a change of collection removes; not owned, may be null. */
    explicit CollectionListener (task::TaskManager* tasks);
    ~CollectionListener() override;

    /** Connected to the program's collection port by the editor. */
    pipes::Input<pipes::RefConnectionPort<tracks_db::Collection>> collectionInput;

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "CollectionListener"; }

    void rowsChanged (stuff::Rows*) override {}
    /** The analysis queue and both artwork retrievers drop these rows' tasks. */
    void rowsRemoved (stuff::Rows* rows, const lube::IdSelection& ids) override;

    tracks_db::Collection* getCollection() const noexcept { return collection.get(); }
    /** How many times a change of collection stopped the jobs (tests). */
    int getNumCollectionChanges() const noexcept { return collectionChanges; }

private:
    void stopWatchingMusic();

    task::TaskManager* tasks;
    core::Ref<tracks_db::Collection> collection;
    core::Ref<stuff::Rows> music;
    int collectionChanges = 0;
};
} // namespace quorvel
