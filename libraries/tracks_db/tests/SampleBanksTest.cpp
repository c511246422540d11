#include <tracks_db/tracks_db_AutoPlaylistController.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionNodes.h>
#include <tracks_db/tracks_db_SampleBanks.h>
#include <tracks_db/tracks_db_TrackLists.h>
#include <tracks_db/tracks_db_TrackStatusIcons.h>

#include <lube/types/lube_StringType.h>
#include <stuff/stuff_NodeRows.h>
#include <tracks/tracks_TrackProperties.h>

#include <TestSupport.h>
#include "TracksDbTestSupport.h"

#include <gtest/gtest.h>

using namespace tracks_db;
namespace p = tracks::property;

namespace
{
struct SampleBanks : ::testing::Test
{
    SampleBanks()
    {
        tracks::registerTrackPropertyNames();
        tracks::registerSampleTrackPropertyNames();
        initialise();
        collection = Collection::create (folder.getChildFile ("main.tandrodb"));
        root = collection->getRootNode()->findChild ("SampleBanks");
        banks = tracks::trackListFolderModelOf (root.get());
        for (int i = 0; i < 10; ++i)
        {
            core::Ref<test::HeldTrack> source (new test::HeldTrack());
            source->values[p::fullpath] = lube::Value::of<lube::StringType> ("/music/s" + juce::String (i) + ".wav");
            auto& music = dynamic_cast<stuff::NodeRows&> (*collection->getMusicRows());
            tracks.push_back (music.getRowById (music.insertRow (source.get(), true).rowId));
        }
    }
    ~SampleBanks() override
    {
        made.clear();
        models.clear();
        tracks.clear();
        root = nullptr;
        collection->close();
    }

    SampleTracks& bank (const juce::String& name)
    {
        auto model = banks->createChild (name, false, {});
        EXPECT_NE (model, nullptr);
        models.push_back (model);
        auto rows = model != nullptr ? model->createRows (root.get()) : nullptr;
        made.push_back (rows);
        EXPECT_NE (dynamic_cast<SampleTracks*> (rows.get()), nullptr) << "no rows for " << name;
        return dynamic_cast<SampleTracks&> (*rows);
    }
    SampleTracks& reread (SampleTracks& rows)
    {
        auto again = rows.getModel().createRows (root.get());
        made.push_back (again);
        return dynamic_cast<SampleTracks&> (*again);
    }
    static juce::String pads (SampleTracks& rows)
    {
        juce::StringArray out;
        for (int64_t i = 0; i < rows.getSize().get(); ++i)
            out.add (juce::String (dynamic_cast<SampleTrack&> (*rows.getRow (lube::Index (i))).getSampleEntry().getPad()));
        return out.joinIntoString (",");
    }
    juce::String stored (const juce::String& sql) { return test::text (collection->getCollectionRepository()->getDatabase(), sql); }

    tandro::test::TempFolder folder;
    core::Ref<Collection> collection;
    core::Ref<stuff::Node> root;
    tracks::TrackListModel* banks = nullptr;
    std::vector<core::Ref<stuff::Row>> tracks;
    std::vector<tracks::TrackListModelRef> models;
    std::vector<core::Ref<stuff::Rows>> made;
};
} // namespace

TEST_F (SampleBanks, NineTracksTakePadsOneToEightThenNone)
{
    auto* rootModel = dynamic_cast<SampleBanksRootModel*> (banks);
    ASSERT_NE (rootModel, nullptr);
    EXPECT_EQ (rootModel->getId(), -2147483647 - 1);
    EXPECT_EQ (rootModel->getName(), "SampleBanks");
    auto& rows = bank ("Pads");
    rows.beginInsert();
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE (rows.insertRow (tracks[(size_t) i].get(), false).accepted);
    rows.endInsert();
    ASSERT_EQ (rows.getSize().get(), 9);
    EXPECT_EQ (pads (rows), "1,2,3,4,5,6,7,8,0");
    const auto id = juce::String (rows.getModel().getId());
    EXPECT_EQ (stored ("SELECT group_concat(ifnull(padIndex, 'NULL') || '/' || warpMode || '/' || rollingFrequency || '/' || playbackMode) "
                       "FROM (SELECT * FROM SampleTracks WHERE sampleBankID = " + id + " ORDER BY id)"),
               "1/1/11/0,2/1/11/0,3/1/11/0,4/1/11/0,5/1/11/0,6/1/11/0,7/1/11/0,8/1/11/0,NULL/1/11/0");
    EXPECT_EQ (pads (reread (rows)), "1,2,3,4,5,6,7,8,0") << "read back";
    EXPECT_EQ (rows.findByPadIndex (0), rows.getRow (lube::Index (8)).get());
    EXPECT_EQ (rows.findByPadIndex (3), rows.getRow (lube::Index (2)).get());
    EXPECT_EQ (rows.padTable[2], rows.getRow (lube::Index (2))->getId().get());

    // Pad 5 taken by the ninth: the fifth moves off its pad; pad 9 is refused.
    auto ninth = rows.getRow (lube::Index (8));
    EXPECT_TRUE (ninth->setValue (lube::Id (p::padIndex), lube::Value::of<tracks::SamplePadIndexType> (5)));
    EXPECT_EQ (pads (rows), "1,2,3,4,0,6,7,8,5");
    EXPECT_EQ (pads (reread (rows)), "1,2,3,4,0,6,7,8,5");
    EXPECT_FALSE (ninth->setValue (lube::Id (p::padIndex), lube::Value::of<tracks::SamplePadIndexType> (9)));
    EXPECT_EQ (pads (rows), "1,2,3,4,0,6,7,8,5") << "a refused write keeps the value";
    EXPECT_TRUE (ninth->setValue (lube::Id (p::playbackMode), lube::Value::of<tracks::PlaybackModeType> (2)));
    EXPECT_EQ (ninth->getValue (lube::Id (p::playbackMode)).getPresentationText(), "Hold");
    EXPECT_EQ (stored ("SELECT playbackMode FROM SampleTracks WHERE id = " + juce::String (ninth->getId().get())), "2");
    EXPECT_TRUE (rows.removeRow (ninth.get(), true));
    EXPECT_EQ (rows.padTable[4], -1) << "a removed sample frees its pad";
}

TEST_F (SampleBanks, CopiesKeepTheirSettingsAndTakeTheirPadWhenFree)
{
    auto& from = bank ("From");
    for (int i = 0; i < 3; ++i)
        from.insertRow (tracks[(size_t) i].get(), false);
    auto third = from.getRow (lube::Index (2));
    third->setValue (lube::Id (p::warpMode), lube::Value::of<tracks::WarpModeType> (0));
    third->setValue (lube::Id (p::instrument), lube::Value::of<lube::StringType> ("Drums"));

    auto& to = bank ("To");
    to.insertRow (tracks[5].get(), false);
    to.insertRow (tracks[6].get(), false);
    EXPECT_TRUE (to.insertRow (third.get(), false).accepted);
    EXPECT_EQ (pads (to), "1,2,3") << "pad 3 free here: taken over";
    auto copy = to.getRow (lube::Index (2));
    EXPECT_EQ (copy->getValue (lube::Id (p::warpMode)).getPresentationText(), "Speed");
    EXPECT_EQ (copy->getValue (lube::Id (p::instrument)).serialize(), "Drums");
    EXPECT_TRUE (to.insertRow (third.get(), false).accepted);
    EXPECT_EQ (pads (to), "1,2,3,4") << "pad 3 taken: the first free one";

    // A bank loaded in a sampler gives new samples no pad.
    dynamic_cast<tracks::SampleBankModel&> (to.getModel()).setLoadedSamplers (1);
    to.insertRow (tracks[7].get(), false);
    EXPECT_EQ (pads (to), "1,2,3,4,0");

    // The same pad in two banks is fine; a track gone hides its entry, the row stays.
    EXPECT_EQ (stored ("SELECT count(*) FROM SampleTracks WHERE padIndex = 1"), "2");
    ASSERT_TRUE (collection->getCollectionRepository()->getDatabase().execute ("PRAGMA foreign_keys = OFF;"));
    ASSERT_TRUE (collection->getCollectionRepository()->getDatabase().execute (
        "UPDATE SampleTracks SET trackID = 9999, padIndex = 12, warpMode = 7 WHERE sampleBankID = " + juce::String (from.getModel().getId())
        + " AND padIndex = 1;"));
    EXPECT_EQ (pads (reread (from)), "2,3");
    EXPECT_EQ (stored ("SELECT count(*) FROM SampleTracks WHERE trackID = 9999"), "1");
}

TEST_F (SampleBanks, TheCollectionsChildrenInOrderWithTheirIcons)
{
    auto* icons = druvo::TrackStatusIcons::getInstance();
    ASSERT_NE (icons, nullptr);
    auto collectionNode = collection->getRootNode();
    EXPECT_EQ (collectionNode->getIcon (0), icons->getCollectionIcon().get());
    const struct { const char* name; int64_t id; pipes::RefCountedDrawable* icon; } expected[] = {
        { "Music", 2, icons->getMusicIcon().get() },
        { "Playlists", 1342177280, icons->getPlaylistsIcon().get() },
        { "Smartlists", 1879048192, icons->getSmartlistsIcon().get() },
        { "SampleBanks", -2147483647 - 1, icons->getSampleBanksIcon().get() },
        { "History", 1610612736, icons->getHistoryIcon().get() },
        { "Albums", 287, nullptr },
    };
    ASSERT_EQ (collectionNode->getNumChildren(), 6);
    for (int i = 0; i < 6; ++i)
    {
        auto child = collectionNode->getChild (i);
        EXPECT_EQ (child->getName(), expected[i].name);
        EXPECT_EQ ((int64_t) child->getId().get(), expected[i].id) << expected[i].name;
        if (expected[i].icon != nullptr)
        {
            EXPECT_EQ (child->getIcon (0), expected[i].icon) << expected[i].name;
        }
    }
    EXPECT_EQ (icons->getSampleBankItemIcon().get(), icons->getSampleBankItemIcon().get()) << "one drawing per icon";
    EXPECT_NE (icons->getPlaylistsIcon().get(), icons->getListModelIcon().get());
    EXPECT_EQ (icons->getListIcon().get(), icons->getIcon (druvo::TrackStatusIcons::prepareList).get());
}

TEST_F (SampleBanks, TheRootNodeMakesBankNodesUnderUniqueNames)
{
    auto* rootNode = dynamic_cast<SampleBankRootNode*> (root.get());
    ASSERT_NE (rootNode, nullptr);
    EXPECT_EQ (rootNode->getDisplayName(), "Sample Banks");
    EXPECT_EQ (rootNode->getTypeFlags(), 1024u);
    auto* icons = druvo::TrackStatusIcons::getInstance();
    EXPECT_EQ (rootNode->getModel()->getIcon (0), icons->getListModelIcon().get());

    core::Ref<stuff::Node> prototype (new NamedNode (nullptr, "Pads", 0));
    prototype->setFolder (false);
    for (int i = 0; i < 2; ++i)
    {
        auto child = rootNode->createChild (prototype.get());
        ASSERT_NE (child, nullptr);
        rootNode->addChild (child.get(), true);
    }
    ASSERT_EQ (rootNode->getNumChildren(), 2);
    EXPECT_EQ (rootNode->getChild (1)->getName(), "Pads (1)");
    auto* bankNode = dynamic_cast<SampleBankNode*> (rootNode->getChild (0).get());
    ASSERT_NE (bankNode, nullptr);
    EXPECT_EQ (bankNode->getIcon (0), icons->getSampleBankItemIcon().get());
    EXPECT_TRUE (bankNode->isRenamable());
    EXPECT_EQ (bankNode->getLoadedSamplers(), 0);
    bankNode->setLoadedSamplers (2);
    EXPECT_EQ (dynamic_cast<tracks::SampleBankModel&> (*bankNode->getModel()).getLoadedSamplers(), 2) << "the rows ask the model";

    // A tree built again from the store lists the banks in their order.
    core::Ref<SampleBankRootNode> again (new SampleBankRootNode (nullptr, dynamic_cast<SampleBanksRootModel*> (banks)));
    again->ensureChildrenLoaded();
    ASSERT_EQ (again->getNumChildren(), 2);
    EXPECT_EQ (again->getChild (0)->getName(), "Pads");
    EXPECT_EQ (again->getChild (1)->getName(), "Pads (1)");
    EXPECT_NE (dynamic_cast<SampleBankNode*> (again->getChild (1).get()), nullptr);
}

TEST_F (SampleBanks, ColumnsAddedToAnOlderTableReadTheirDefaults)
{
    auto& rows = bank ("Older");
    rows.insertRow (tracks[0].get(), false);
    rows.insertRow (tracks[1].get(), false);
    {
        auto& db = collection->getCollectionRepository()->getDatabase();
        ASSERT_TRUE (db.execute ("ALTER TABLE SampleTracks DROP COLUMN rollingFrequency;"));
        ASSERT_TRUE (db.execute ("ALTER TABLE SampleTracks DROP COLUMN playbackMode;"));
    }
    made.clear();
    models.clear();
    tracks.clear();
    root = nullptr;
    collection->close();

    collection = Collection::create (folder.getChildFile ("main.tandrodb"));
    ASSERT_NE (collection, nullptr);
    root = collection->getRootNode()->findChild ("SampleBanks");
    root->ensureChildrenLoaded();
    ASSERT_EQ (root->getNumChildren(), 1);
    auto again = root->getChild (0)->getRows();
    auto& upgraded = dynamic_cast<SampleTracks&> (*again);
    ASSERT_EQ (upgraded.getSize().get(), 2);
    EXPECT_EQ (pads (upgraded), "1,2");
    for (int64_t i = 0; i < 2; ++i)
    {
        auto row = upgraded.getRow (lube::Index (i));
        EXPECT_EQ (row->getValue (lube::Id (p::rollingFrequency)).getPresentationText(), "Full");
        EXPECT_EQ (row->getValue (lube::Id (p::playbackMode)).getPresentationText(), "Loop");
        EXPECT_EQ (row->getValue (lube::Id (p::warpMode)).getPresentationText(), "Master Tempo");
    }
    EXPECT_EQ (stored ("SELECT group_concat(rollingFrequency || '/' || playbackMode) FROM SampleTracks"), "11/0,11/0");
}

TEST_F (SampleBanks, AWriteTheDatabaseRefusesKeepsTheValueAndThePads)
{
    auto& rows = bank ("Refusing");
    rows.insertRow (tracks[0].get(), false);
    rows.insertRow (tracks[1].get(), false);
    ASSERT_TRUE (collection->getCollectionRepository()->getDatabase().execute (
        "CREATE TRIGGER refuseSampleChanges BEFORE UPDATE ON SampleTracks BEGIN SELECT RAISE (ABORT, 'refused'); END;"));
    auto first = rows.getRow (lube::Index (0));
    EXPECT_FALSE (first->setValue (lube::Id (p::playbackMode), lube::Value::of<tracks::PlaybackModeType> (2)));
    EXPECT_EQ (first->getValue (lube::Id (p::playbackMode)).getPresentationText(), "Loop");
    EXPECT_FALSE (first->setValue (lube::Id (p::padIndex), lube::Value::of<tracks::SamplePadIndexType> (6)));
    EXPECT_EQ (pads (rows), "1,2");
    EXPECT_EQ (rows.padTable[0], first->getId().get());
    EXPECT_EQ (rows.padTable[5], -1);
    EXPECT_EQ (stored ("SELECT group_concat(padIndex || '/' || playbackMode) FROM SampleTracks"), "1/0,2/0");
}

namespace
{
/** The same collection of ten tracks, for the playlists beside the banks. */
struct Playlists : SampleBanks
{
    /** A new top-level playlist, or null. */
    tracks::TrackListModelRef newPlaylist (const juce::String& name)
    {
        auto* rootModel = dynamic_cast<PlaylistRootModel*> (tracks::trackListFolderModelOf (playlistsNode.get()));
        return rootModel != nullptr ? rootModel->createChild (name, false, {}) : nullptr;
    }
    core::Ref<stuff::Node> playlistsNode = collection->getRootNode()->findChild ("Playlists");
    juce::String trackNumbers (const juce::String& listId)
    {
        return stored ("SELECT group_concat(trackNo) FROM (SELECT trackNo FROM PlaylistsTracks WHERE playlistID = " + listId
                       + " ORDER BY trackNo)");
    }
};
} // namespace

TEST_F (Playlists, LinksAreNumberedFromOneAndTheirTracksShowThePlayedItem)
{
    auto* rootModel = dynamic_cast<PlaylistRootModel*> (tracks::trackListFolderModelOf (playlistsNode.get()));
    ASSERT_NE (rootModel, nullptr);
    EXPECT_EQ (rootModel->getId(), 1342177280);
    auto list = rootModel->createChild ("Set", false, {});
    ASSERT_NE (list, nullptr);
    const auto id = juce::String (list->getId());
    EXPECT_EQ (stored ("SELECT parentID FROM Playlists WHERE id = " + id), "1342177280");

    auto listRows = list->createRows (playlistsNode.get());
    auto* rows = dynamic_cast<PlaylistTracks*> (listRows.get());
    ASSERT_NE (rows, nullptr);
    rows->beginInsert();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (rows->insertRow (tracks[(size_t) i].get(), false).accepted);
    rows->endInsert();
    EXPECT_EQ (trackNumbers (id), "1,2,3");
    auto* first = dynamic_cast<PlaylistTrack*> (rows->getRow (lube::Index (0)).get());
    ASSERT_NE (first, nullptr);
    EXPECT_FALSE (first->isPlayed());
    if (! tracks::TrackStatusFactory::getInstance()->isRegistered (PlaylistTrack::playedKind))
        tracks::TrackStatusFactory::getInstance()->addItem (new test::KindItem (PlaylistTrack::playedKind));
    dynamic_cast<tracks::Track&> (*tracks[0]).addStatusItem (PlaylistTrack::playedKind);
    EXPECT_TRUE (first->isPlayed()) << "the collection track's status is merged in";

    // Stored positions with gaps read back as 1 to n, and are written so.
    rows->insertRow (tracks[3].get(), false);
    ASSERT_TRUE (collection->getCollectionRepository()->getDatabase().execute (
        "UPDATE PlaylistsTracks SET trackNo = CASE trackNo WHEN 3 THEN 5 WHEN 4 THEN 9 ELSE trackNo END WHERE playlistID = " + id + ";"));
    EXPECT_EQ (trackNumbers (id), "1,2,5,9");
    auto again = list->createRows (playlistsNode.get());
    ASSERT_NE (again, nullptr);
    ASSERT_EQ (again->getSize().get(), 4);
    EXPECT_EQ (trackNumbers (id), "1,2,3,4");

    tracks::TrackListTrackModel entry;
    EXPECT_EQ (TrackListTrackUpdatePositionRecord (entry).getColumnName(), "trackNo");
}

namespace
{
/** Keeps the writing statements the connection runs, in order. */
int keepWritingStatement (unsigned, void* context, void* statement, void*)
{
    const juce::String sql (sqlite3_sql (static_cast<sqlite3_stmt*> (statement)));
    for (const char* verb : { "BEGIN", "COMMIT", "END", "ROLLBACK", "INSERT", "UPDATE", "DELETE" })
        if (sql.startsWithIgnoreCase (verb))
            static_cast<juce::StringArray*> (context)->add (sql.trim());
    return 0;
}
} // namespace

TEST_F (Playlists, ThreeTracksAddedToFiveTakePositionsSixToEightInOneTransaction)
{
    auto list = newPlaylist ("Five");
    ASSERT_NE (list, nullptr);
    const auto id = juce::String (list->getId());
    auto listRows = list->createRows (playlistsNode.get());
    auto* rows = dynamic_cast<PlaylistTracks*> (listRows.get());
    ASSERT_NE (rows, nullptr);
    rows->beginInsert();
    for (int i = 0; i < 5; ++i)
        rows->insertRow (tracks[(size_t) i].get(), false);
    rows->endInsert();
    ASSERT_EQ (trackNumbers (id), "1,2,3,4,5");

    auto* connection = collection->getCollectionRepository()->getDatabase().getConnection();
    ASSERT_NE (connection, nullptr);
    juce::StringArray statements;
    sqlite3_trace_v2 (connection, SQLITE_TRACE_STMT, keepWritingStatement, &statements);
    rows->beginInsert();
    for (int i = 7; i < 10; ++i)
        EXPECT_TRUE (rows->insertRow (tracks[(size_t) i].get(), false).accepted);
    rows->endInsert();
    sqlite3_trace_v2 (connection, 0, nullptr, nullptr);

    const juce::String insert ("INSERT INTO PlaylistsTracks VALUES (NULL, ?, ?, ?);");
    EXPECT_EQ (statements.joinIntoString (" / "), "BEGIN EXCLUSIVE; / " + insert + " / " + insert + " / " + insert + " / COMMIT;");
    EXPECT_EQ (trackNumbers (id), "1,2,3,4,5,6,7,8");
    EXPECT_EQ (stored ("SELECT group_concat(trackID) FROM (SELECT trackID FROM PlaylistsTracks WHERE playlistID = " + id
                       + " AND trackNo > 5 ORDER BY trackNo)"),
               juce::String (tracks[7]->getId().get()) + "," + juce::String (tracks[8]->getId().get()) + ","
                   + juce::String (tracks[9]->getId().get()));
    ASSERT_EQ (rows->getSize().get(), 8);
    EXPECT_EQ (rows->getRow (lube::Index (7))->getValue (lube::Id (p::trackNo)).getNumeric(), 8.0);
}

namespace
{
/** The engine's half, keeping what it was asked. */
struct HeardController : AutoPlaylistController
{
    void play (tracks::Track*, int) override {}
    void stop() override {}
    void previous() override {}
    void next() override {}
    void fadeTimeChanged() override { ++fadeTimeChanges; }
    int fadeTimeChanges = 0;
};
} // namespace

TEST_F (Playlists, TheAutoplayControllerReadsTheListInOrderAndShufflesIt)
{
    auto list = newPlaylist ("Auto");
    ASSERT_NE (list, nullptr);
    auto node = playlistsNode->findChild ("Auto");
    ASSERT_NE (node, nullptr);
    auto* rows = dynamic_cast<PlaylistTracks*> (node->getRows().get());
    ASSERT_NE (rows, nullptr);
    rows->beginInsert();
    for (int i = 0; i < 6; ++i)
        rows->insertRow (tracks[(size_t) i].get(), false);
    rows->endInsert();
    // The stored positions run against the insertion order.
    ASSERT_TRUE (collection->getCollectionRepository()->getDatabase().execute (
        "UPDATE PlaylistsTracks SET trackNo = 7 - trackNo WHERE playlistID = " + juce::String (list->getId()) + ";"));
    auto reread = node->getRows();
    for (int64_t i = 0; i < reread->getSize().get(); ++i)
        reread->getRow (lube::Index (i))->setValue (lube::Id (p::trackNo), lube::Value ((int) (6 - i)));

    HeardController controller;
    EXPECT_FALSE (controller.ready.getValue());
    EXPECT_EQ (controller.getNumTracks(), 0);
    EXPECT_EQ (controller.getTrackAt (1), nullptr);
    controller.list.setReference (reread.get());
    ASSERT_EQ (controller.getNumTracks(), 6);
    EXPECT_EQ (controller.getTrackAt (0), nullptr);
    EXPECT_EQ (controller.getTrackAt (7), nullptr);
    const auto pathAt = [&controller] (int position)
    { return controller.getTrackAt (position)->getValue (lube::Id (p::fullpath)).getPresentationText(); };
    EXPECT_EQ (pathAt (1), "/music/s5.wav") << "position 1 is the lowest trackNo";
    EXPECT_EQ (pathAt (6), "/music/s0.wav");

    controller.shuffle();
    juce::StringArray positions;
    for (int i = 1; i <= 6; ++i)
        positions.add (controller.getTrackAt (i)->getValue (lube::Id (p::trackNo)).getPresentationText());
    EXPECT_EQ (positions.joinIntoString (","), "1,2,3,4,5,6") << "a permutation, read in its new order";
    EXPECT_EQ (trackNumbers (juce::String (list->getId())), "1,2,3,4,5,6");
}

TEST (AutoPlaylistController, TheFadeTimeIsClampedAndReportedInMilliseconds)
{
    HeardController controller;
    EXPECT_EQ (controller.getFadeTime(), 7.0);
    EXPECT_EQ (controller.getFadeTimeMs(), 7000);
    controller.setFadeTime (7.0);
    EXPECT_EQ (controller.fadeTimeChanges, 0) << "the same value changes nothing";
    const struct { double given, kept; int ms; } cases[] = {
        { 25.0, 20.0, 20000 }, { -3.0, 0.0, 0 }, { 0.0015, 0.0015, 2 }, { 0.0025, 0.0025, 2 }, { 12.0, 12.0, 12000 },
    };
    for (const auto& c : cases)
    {
        controller.setFadeTime (c.given);
        EXPECT_EQ (controller.getFadeTime(), c.kept) << c.given;
        EXPECT_EQ (controller.getFadeTimeMs(), c.ms) << c.given;
    }
    EXPECT_EQ (controller.fadeTimeChanges, 5);
    controller.setFadeTime (40.0);
    EXPECT_EQ (controller.fadeTimeChanges, 6);
    controller.setFadeTime (30.0);
    EXPECT_EQ (controller.fadeTimeChanges, 6) << "both clamp to the maximum";

    tracks_db::AutoPlaylistControllerListeners shared;
    controller.useListeners (&shared);
    EXPECT_EQ (&controller.getListeners(), &shared);
    controller.useListeners (nullptr);
    EXPECT_NE (&controller.getListeners(), &shared);
}
