// The collection listener: a change of collection stops the jobs of the one
// before and points the analysis queue at the new one; removed tracks lose
// exactly their pending jobs. Each case opens collections through the
// process-wide repository registry, so it runs in a child process.

#include <quorvel/quorvel_CollectionListener.h>

#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/druvo_Engine.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <stuff/stuff_NodeRows.h>
#include <task/task_TaskManager.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_ArtworkRetrieval.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <TracksDbTestSupport.h>
#include "quorvel_EditionTestSupport.h"

#include <gtest/gtest.h>

using namespace quorvel::test;

namespace
{
/** A pending request that counts how often it is cancelled. */
struct CountedTask final : task::Task
{
    CountedTask() : task::Task ("artwork stand-in") {}
    bool run() override { return true; }
    void cancel() override { ++cancels; }
    int cancels = 0;
};

struct ListenerFixture
{
    ListenerFixture()
    {
        tracks_db::initialise();
        listener.collectionInput.connect (&port, false);
    }
    ~ListenerFixture()
    {
        tracks_db::TrackArtworkRetriever::getInstance().getRequests().cancelAll();
        tracks_db::AlbumArtworkRetriever::getInstance().getRequests().cancelAll();
        for (auto& c : collections)
            c->close();
    }

    tracks_db::Collection* open (const char* name)
    {
        collections.push_back (tracks_db::Collection::create (folder.getFile().getChildFile (name)));
        return collections.back().get();
    }
    /** Sets the port and lets the listener hear it. */
    void show (tracks_db::Collection* collection)
    {
        if (collection != nullptr)
            port.setReference (core::Ref<tracks_db::Collection> (collection));
        else
            port.clear();
        ASSERT_TRUE (tandro::test::runPendingMessages());
    }
    /** A pending track artwork request under the row id. */
    core::Ref<CountedTask> request (int64_t rowId)
    {
        core::Ref<CountedTask> t (new CountedTask());
        tracks_db::TrackArtworkRetriever::getInstance().getRequests().add (rowId, t.get());
        return t;
    }
    sqlite_wrapper::Database* analysisDatabase() const
    {
        auto* owner = druvo::AnalysisTaskOwner::getInstance();
        return owner != nullptr ? owner->getDatabase() : nullptr;
    }

    tandro::test::TempFolder folder;
    druvo::Engine engine;
    task::TaskManager tasks { 2 };
    pipes::RefConnectionPort<tracks_db::Collection> port;
    quorvel::CollectionListener listener { &tasks };
    std::vector<core::Ref<tracks_db::Collection>> collections;
};
} // namespace

TEST (CollectionListenerChild, OpeningTheOpenCollectionAgainCancelsNothing)
{
    TANDRO_CHILD_ONLY();
    ListenerFixture f;
    auto* party = f.open ("Party.tandrodb");
    ASSERT_NE (party, nullptr);
    f.show (party);
    EXPECT_EQ (f.listener.getCollection(), party);
    EXPECT_EQ (f.listener.getNumCollectionChanges(), 1);
    EXPECT_EQ (f.analysisDatabase(), &party->getCollectionRepository()->getDatabase());

    const auto pending = f.request (7);
    f.show (party);
    EXPECT_EQ (f.listener.getNumCollectionChanges(), 1);
    EXPECT_EQ (pending->cancels, 0);
    EXPECT_TRUE (tracks_db::TrackArtworkRetriever::getInstance().getRequests().has (7));
}

TEST (CollectionListenerChild, ClosingCancelsAndKeepsTheOldDatabaseUntilTheNextOpening)
{
    TANDRO_CHILD_ONLY();
    ListenerFixture f;
    auto* first = f.open ("first.tandrodb");
    auto* second = f.open ("second.tandrodb");
    ASSERT_NE (second, nullptr);
    f.show (first);
    const auto pending = f.request (3);

    f.show (nullptr);
    EXPECT_EQ (f.listener.getCollection(), nullptr);
    EXPECT_EQ (pending->cancels, 1);
    EXPECT_EQ (tracks_db::TrackArtworkRetriever::getInstance().getRequests().size(), 0);
    // Not repointed: still the first collection's database.
    EXPECT_EQ (f.analysisDatabase(), &first->getCollectionRepository()->getDatabase());

    f.show (second);
    EXPECT_EQ (f.listener.getNumCollectionChanges(), 3);
    EXPECT_EQ (f.analysisDatabase(), &second->getCollectionRepository()->getDatabase());
}

TEST (CollectionListenerChild, RemovingTracksDropsExactlyTheirRequests)
{
    TANDRO_CHILD_ONLY();
    ListenerFixture f;
    auto* collection = f.open ("c.tandrodb");
    ASSERT_NE (collection, nullptr);
    f.show (collection);
    auto* rows = dynamic_cast<stuff::NodeRows*> (collection->getMusicRows().get());
    ASSERT_NE (rows, nullptr);

    std::vector<core::Ref<tracks::Track>> tracks;
    std::vector<core::Ref<CountedTask>> pending;
    for (int i = 0; i < 5; ++i)
    {
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        const auto path = f.folder.getFile().getChildFile ("t" + juce::String (i) + ".wav").getFullPathName();
        source->values[tracks::property::fullpath] = lube::Value::of<lube::StringType> (path);
        source->values[tracks::property::name] = lube::Value::of<lube::LimitedInsensitiveStringType> ("t" + juce::String (i));
        const auto inserted = rows->insertRow (source.get(), true);
        ASSERT_TRUE (inserted.accepted);
        tracks.push_back (dynamic_cast<tracks::Track*> (rows->getRowById (inserted.rowId).get()));
        ASSERT_NE (tracks.back(), nullptr);
        pending.push_back (f.request ((int64_t) inserted.rowId.get()));
    }

    // Three tracks leave the collection's music.
    for (const int i : { 0, 2, 4 })
        ASSERT_TRUE (rows->removeRow (tracks[(size_t) i].get(), true));
    auto& requests = tracks_db::TrackArtworkRetriever::getInstance().getRequests();
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        const bool removed = i % 2 == 0;
        EXPECT_EQ (pending[(size_t) i]->cancels, removed ? 1 : 0);
        EXPECT_EQ (requests.has ((int64_t) tracks[(size_t) i]->getId().get()), ! removed);
    }
    EXPECT_EQ (f.listener.getNumCollectionChanges(), 1);
}

TEST (CollectionListener, EachCaseInAChildProcess)
{
    for (const char* name : { "OpeningTheOpenCollectionAgainCancelsNothing",
                              "ClosingCancelsAndKeepsTheOldDatabaseUntilTheNextOpening",
                              "RemovingTracksDropsExactlyTheirRequests" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (runTestInChildProcess (juce::String ("CollectionListenerChild.") + name), 0);
    }
}
