// The play history's tables, records, rows and models over a real collection file.

#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_History.h>

#include <lube/types/lube_StringType.h>
#include <lube/types/lube_TimeSecsType.h>
#include <lube/types/lube_TimeType.h>
#include <stuff/stuff_EmptyNode.h>
#include <stuff/stuff_NodeRows.h>
#include <tracks/tracks_TrackProperties.h>

#include <TestSupport.h>
#include "TracksDbTestSupport.h"

#include <gtest/gtest.h>

using namespace tracks_db;
namespace p = tracks::property;

namespace
{
/** A template node with a creation time, as the recorder gives one. */
class TimedTemplate : public stuff::EmptyReferenceNode
{
public:
    TimedTemplate (const juce::String& n, bool folder, int64_t ms) : when (ms)
    {
        setRenamable (true);
        rename (n);
        setFolder (folder);
    }
    bool getProperty (const juce::String& key, lube::Value& out) const override
    {
        if (key != HistoryModel::createTimeProperty)
            return EmptyReferenceNode::getProperty (key, out);
        out = lube::Value::of<lube::TimeType> (when);
        return true;
    }
    int64_t when;
};

struct History : ::testing::Test
{
    History()
    {
        tracks::registerTrackPropertyNames();
        tracks::registerHistoryTrackPropertyNames();
        initialise();
        collection = Collection::create (folder.getChildFile ("main.tandrodb"));
        root = collection->getHistoryNode();
        rootNode = dynamic_cast<HistoryFolderNode*> (root.get());
        for (int i = 0; i < 5; ++i)
        {
            core::Ref<test::HeldTrack> source (new test::HeldTrack());
            source->values[p::fullpath] = lube::Value::of<lube::StringType> ("/music/t" + juce::String (i) + ".mp3");
            auto& music = dynamic_cast<stuff::NodeRows&> (*collection->getMusicRows());
            tracks.push_back (music.getRowById (music.insertRow (source.get(), true).rowId));
        }
    }
    ~History() override
    {
        made.clear();
        tracks.clear();
        root = nullptr;
        collection->close();
    }

    core::Ref<stuff::Node> add (stuff::Node& parent, const juce::String& name, bool asFolder, int64_t ms = 0)
    {
        auto* holder = dynamic_cast<HistoryFolderNode*> (&parent);
        EXPECT_NE (holder, nullptr);
        return holder != nullptr ? holder->addHistoryChild (TimedTemplate (name, asFolder, ms)) : nullptr;
    }
    /** A fresh read of the session's rows from the file. */
    HistoryTracks& rowsOf (stuff::Node& session)
    {
        auto rows = tracks::trackListModelOf (&session)->createRows (&session);
        made.push_back (rows);
        EXPECT_NE (dynamic_cast<HistoryTracks*> (rows.get()), nullptr);
        return dynamic_cast<HistoryTracks&> (*rows);
    }
    HistoryTrack& insert (HistoryTracks& rows, int track)
    {
        rows.beginInsert();
        const auto result = rows.insertRow (tracks[(size_t) track].get(), true);
        rows.endInsert();
        EXPECT_TRUE (result.added);
        return dynamic_cast<HistoryTrack&> (*rows.getRowById (result.rowId));
    }
    static juce::String positions (HistoryTracks& rows)
    {
        juce::StringArray out;
        for (int64_t i = 0; i < rows.getSize().get(); ++i)
            out.add (rows.getRow (lube::Index (i))->getValue (lube::Id (p::trackNo)).serialize());
        return out.joinIntoString (",");
    }
    juce::String stored (const juce::String& sql) { return test::text (collection->getCollectionRepository()->getDatabase(), sql); }
    bool run (const juce::String& sql) { return collection->getCollectionRepository()->getDatabase().execute (sql); }

    tandro::test::TempFolder folder;
    core::Ref<Collection> collection;
    core::Ref<stuff::Node> root;
    HistoryFolderNode* rootNode = nullptr;
    std::vector<core::Ref<stuff::Row>> tracks;
    std::vector<core::Ref<stuff::Rows>> made;
};
} // namespace

TEST_F (History, TheRootIsTheHistoryModelWithItsIdAndMakesNoGenericChildren)
{
    ASSERT_NE (rootNode, nullptr);
    auto* model = dynamic_cast<HistoryRootModel*> (rootNode->getModel());
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (model->getId(), 1610612736);
    EXPECT_EQ (root->getName(), "History");
    EXPECT_EQ (model->getKindName(), "History");
    EXPECT_FALSE (root->canCreateChild (nullptr));
    root->ensureChildrenLoaded();
    EXPECT_EQ (root->getNumChildren(), 0) << "a folder without children appends nothing";
}

TEST_F (History, SessionsKeepTheirCreationTimeAndTwoInOneSecondAreBothKept)
{
    const int64_t past2038 = 4102444800123; // 2100-01-01, milliseconds
    auto year = add (*root, "2100", true, past2038);
    ASSERT_NE (year, nullptr);
    auto first = add (*year, "Set", false, past2038);
    auto second = add (*year, "Set", false, past2038);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getName(), "Set (1)");
    const auto id = juce::String ((int) first->getId().get());
    EXPECT_EQ (stored ("SELECT creationTime FROM History WHERE id = " + id), "4102444800123");
    EXPECT_EQ (stored ("SELECT folder || '/' || parentID FROM History WHERE id = " + id), "0/" + juce::String ((int) year->getId().get()));
    EXPECT_EQ (stored ("SELECT typeof (creationTime) FROM History WHERE id = " + id), "text");

    // Saving (a rename) writes the creation time back unchanged.
    EXPECT_TRUE (first->rename ("Renamed"));
    EXPECT_EQ (stored ("SELECT name || '/' || creationTime FROM History WHERE id = " + id), "Renamed/4102444800123");

    // Read back, and a creation time that is no number reads as 0.
    ASSERT_TRUE (run ("UPDATE History SET creationTime = 'yesterday' WHERE id = " + juce::String ((int) second->getId().get()) + ";"));
    std::vector<tracks::TrackListModelRef> children;
    tracks::trackListModelOf (year.get())->getChildren (children);
    ASSERT_EQ (children.size(), 2u);
    auto* read0 = dynamic_cast<HistoryModel*> (children[0].get());
    auto* read1 = dynamic_cast<HistoryModel*> (children[1].get());
    ASSERT_NE (read0, nullptr);
    ASSERT_NE (read1, nullptr);
    EXPECT_EQ (read0->getCreationTime().toMilliseconds(), past2038);
    EXPECT_FALSE (read0->isFolder());
    EXPECT_EQ (read1->getCreationTime().toMilliseconds(), 0);
}

TEST_F (History, EntriesKeepTheirPositionsThroughRemovalsAndTheirTracksDisappearance)
{
    auto session = add (*root, "S", false);
    auto& rows = rowsOf (*session);
    for (int t : { 0, 1, 2, 3 })
        insert (rows, t);
    EXPECT_EQ (positions (rows), "1,2,3,4");
    auto third = rows.getRow (lube::Index (2));
    rows.beginRemove();
    EXPECT_TRUE (rows.removeRow (third.get(), true));
    rows.endRemove();
    EXPECT_EQ (positions (rows), "1,2,4") << "nothing renumbers a session";
    EXPECT_EQ (positions (rowsOf (*session)), "1,2,4");

    // The next entry comes after the last place, never beside it.
    insert (rows, 4);
    EXPECT_EQ (positions (rowsOf (*session)), "1,2,4,5");

    // A track that leaves the collection takes its entries; the session loads.
    auto& music = dynamic_cast<stuff::NodeRows&> (*collection->getMusicRows());
    music.beginRemove();
    EXPECT_TRUE (music.removeRow (tracks[1].get(), true));
    music.endRemove();
    EXPECT_EQ (positions (rows), "1,4,5");
    EXPECT_EQ (positions (rowsOf (*session)), "1,4,5");
    EXPECT_EQ (stored ("SELECT count(*) FROM HistoryTracks"), "3");

    // A vanished track's row (written behind the collection's back) is skipped.
    ASSERT_TRUE (run ("PRAGMA foreign_keys = OFF;"));
    ASSERT_TRUE (run ("UPDATE HistoryTracks SET trackID = 9999 WHERE trackNo = 4;"));
    EXPECT_EQ (positions (rowsOf (*session)), "1,5");
}

TEST_F (History, PlayDataAreReadOnlyInTheBrowserAndWrittenThroughSetValue)
{
    auto session = add (*root, "S", false);
    auto& rows = rowsOf (*session);
    auto& entry = insert (rows, 0);
    const auto where = " FROM HistoryTracks WHERE id = " + juce::String ((int) entry.getId().get());
    EXPECT_EQ (stored ("SELECT startTime || '/' || stopTime || '/' || playDuration || '/' || ifnull (player, 'NULL') || '/' "
                       "|| ifnull (mixMode, 'NULL')" + where),
               "0/0/0.0/NULL/NULL");
    for (uint64_t id = p::startTime; id <= p::mixMode; ++id)
        EXPECT_FALSE (entry.isColumnEditable (lube::Id (id))) << id;
    EXPECT_FALSE (entry.isPlayed());

    // Start and stop past 2038 in whole seconds, 64 bits wide.
    const int64_t start = 4102444800000, stop = 4102444987000;
    EXPECT_TRUE (entry.setValue (lube::Id (p::startTime), lube::Value::of<lube::TimeSecsType> (start + 400)));
    EXPECT_TRUE (entry.setValue (lube::Id (p::stopTime), lube::Value::of<lube::TimeSecsType> (stop)));
    EXPECT_TRUE (entry.setValue (lube::Id (p::playDuration), lube::Value (187.5)));
    EXPECT_TRUE (entry.setValue (lube::Id (p::player), lube::Value (juce::String ("A"))));
    EXPECT_TRUE (entry.setValue (lube::Id (p::mixMode), lube::Value (juce::String ("Auto"))));
    EXPECT_EQ (stored ("SELECT startTime || '/' || stopTime || '/' || playDuration || '/' || player || '/' || mixMode" + where),
               "4102444800/4102444987/187.5/A/Auto");

    auto& again = dynamic_cast<HistoryTrack&> (*rowsOf (*session).getRow (lube::Index (0)));
    EXPECT_EQ ((int64_t) again.getValue (lube::Id (p::startTime)).get<lube::TimeSecsType>(), start);
    EXPECT_EQ ((int64_t) again.getValue (lube::Id (p::stopTime)).get<lube::TimeSecsType>(), stop);
    EXPECT_DOUBLE_EQ (again.getValue (lube::Id (p::playDuration)).getNumeric(), 187.5);
    EXPECT_EQ (again.getValue (lube::Id (p::player)).serialize(), "A");
    EXPECT_EQ (again.getValue (lube::Id (p::mixMode)).serialize(), "Auto");
    EXPECT_EQ (again.getValue (lube::Id (p::fullpath)).serialize(), "/music/t0.mp3") << "the rest is the track's";

    // A failed write is answered as such; the value stays in memory.
    ASSERT_TRUE (run ("DROP TABLE HistoryTracks;"));
    EXPECT_FALSE (entry.setValue (lube::Id (p::player), lube::Value (juce::String ("B"))));
    EXPECT_EQ (entry.getValue (lube::Id (p::player)).serialize(), "B");
}

TEST_F (History, DeletingAFolderDeletesItsSessionsAndTheirEntries)
{
    auto year = add (*root, "2026", true);
    auto month = add (*year, "December", true);
    auto session = add (*month, "S", false);
    auto& rows = rowsOf (*session);
    insert (rows, 0);
    insert (rows, 1);
    auto kept = add (*root, "Kept", false);
    insert (rowsOf (*kept), 2);
    EXPECT_EQ (stored ("SELECT count(*) FROM HistoryTracks"), "3");
    rootNode->storeDeleteChild (year.get());
    rootNode->removeChild (year.get(), true);
    EXPECT_EQ (stored ("SELECT group_concat (name) FROM History"), "Kept");
    EXPECT_EQ (stored ("SELECT count(*) FROM HistoryTracks"), "1");
}

TEST_F (History, NewSessionCommandFiresTheRootsTriggerAndAnswersOk)
{
    auto* model = dynamic_cast<HistoryRootModel*> (rootNode->getModel());
    ASSERT_NE (model, nullptr);
    NewHistoryCommand command (*model);
    EXPECT_EQ (command.getName(), "new-history-session");
    for (int round = 0; round < 2; ++round)
    {
        auto result = command.execute();
        auto* status = dynamic_cast<lube::Status*> (result.get());
        ASSERT_NE (status, nullptr);
        EXPECT_EQ (status->getCode(), 0);
        EXPECT_EQ (status->getMessage(), "OK");
    }
}
