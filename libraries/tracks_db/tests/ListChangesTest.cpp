#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_ListCommands.h>
#include <tracks_db/tracks_db_TrackLists.h>

#include <stuff/stuff_EmptyNode.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_NodeRows.h>
#include <tracks/tracks_PlaylistCommands.h>
#include <tracks/tracks_TrackListModel.h>
#include <tracks/tracks_TrackProperties.h>

#include <SmallDisk.h>
#include <TestSupport.h>
#include "TracksDbTestSupport.h"

#include <gtest/gtest.h>

// Changes of the collection's lists through the tree's commands: "Delete
// All" on a root, a folder or list deleted, renamed, moved, rows added; on a
// disk that refuses them, the tree and the list stay as the file holds them
// and the user is told once why.

using namespace tracks_db;
namespace p = tracks::property;

namespace
{
struct ListChanges : ::testing::Test
{
    explicit ListChanges (juce::int64 diskBytes = 0)
    {
        tracks::registerTrackPropertyNames();
        initialise();
        if (diskBytes > 0)
        {
            disk = std::make_unique<tandro::test::SmallDisk> (folder.getChildFile ("disk"), diskBytes);
            if (! disk->isMounted())
                return;
        }
        collection = Collection::create ((disk != nullptr ? folder.getChildFile ("disk") : folder.getFile()).getChildFile ("main.tandrodb"));
        playlists = collection->getRootNode()->findChild ("Playlists");
        auto& music = dynamic_cast<stuff::NodeRows&> (*collection->getMusicRows());
        for (int i = 0; i < 10; ++i)
        {
            core::Ref<test::HeldTrack> source (new test::HeldTrack());
            source->values[p::fullpath] = lube::Value::of<lube::StringType> ("/music/t" + juce::String (i) + ".wav");
            tracks.push_back (music.getRowById (music.insertRow (source.get(), true).rowId));
        }
        stuff::setQuestionFunction ([this] (const juce::String& title, const juce::String& text, const juce::StringArray& buttons) {
            (buttons.size() == 1 ? told : asked).add (title + "|" + text);
            return 0;
        });
    }
    ~ListChanges() override
    {
        stuff::setQuestionFunction (nullptr);
        tracks.clear();
        playlists = nullptr;
        if (collection != nullptr)
            collection->close();
    }

    /** A list (or folder) made under the parent node through its model. */
    core::Ref<stuff::Node> make (stuff::Node& parent, const juce::String& name, bool isFolder, int entries = 0)
    {
        core::Ref<stuff::Node> placeholder (new stuff::EmptyReferenceNode());
        placeholder->setFolder (isFolder);
        placeholder->rename (name);
        stuff::CreateNodeCommand create (placeholder, parent.getUri());
        EXPECT_TRUE (lube::succeeded (create.execute().get())) << name;
        auto node = create.getCreatedNode();
        if (entries > 0 && node != nullptr)
            if (auto* rows = dynamic_cast<stuff::NodeRows*> (node->getRows().get()))
            {
                rows->beginInsert();
                for (int i = 0; i < entries; ++i)
                    rows->insertRow (tracks[(size_t) i % tracks.size()].get(), false);
                rows->endInsert();
            }
        return node;
    }
    juce::String stored (const juce::String& sql) { return test::text (database(), sql); }
    CollectionDatabase& database() { return collection->getCollectionRepository()->getDatabase(); }
    juce::String names (stuff::Node& node)
    {
        juce::StringArray out;
        for (int i = 0; i < node.getNumChildren(); ++i)
            out.add (node.getChild (i)->getName());
        return out.joinIntoString (",");
    }

    tandro::test::TempFolder folder;
    std::unique_ptr<tandro::test::SmallDisk> disk;
    core::Ref<Collection> collection;
    core::Ref<stuff::Node> playlists;
    std::vector<core::Ref<stuff::Row>> tracks;
    juce::StringArray asked, told;
};

/** The collection on a small disk of 4 MB of its own. */
struct ListChangesOnASmallDisk : ListChanges
{
    ListChangesOnASmallDisk() : ListChanges (4 * 1024 * 1024) {}
};
} // namespace

TEST_F (ListChanges, DeleteAllTakesTheRootsListsAndFoldersTogetherAndKeepsTheTracks)
{
    auto sets = make (*playlists, "Sets", true);
    ASSERT_NE (sets, nullptr);
    make (*sets, "Inner", false, 3);
    make (*playlists, "One", false, 4);
    make (*playlists, "Two", false, 2);
    ASSERT_EQ (stored ("SELECT count(*) FROM PlaylistsTracks"), "9");

    stuff::DeleteChildrenCommand all (playlists->getUri(), true, "Are you sure you want to delete all the lists?");
    EXPECT_TRUE (lube::succeeded (all.execute().get()));
    EXPECT_EQ (asked.joinIntoString ("/"), "Delete|Are you sure you want to delete all the lists?");
    EXPECT_EQ (playlists->getNumChildren(), 0);
    EXPECT_EQ (stored ("SELECT count(*) FROM Playlists"), "0");
    EXPECT_EQ (stored ("SELECT count(*) FROM PlaylistsTracks"), "0");
    EXPECT_EQ (stored ("SELECT count(*) FROM Music"), "10");
    EXPECT_EQ (stored ("SELECT integrity_check FROM pragma_integrity_check"), "ok");

    // Pressed again: nothing left to delete, nothing asked.
    EXPECT_TRUE (lube::succeeded (all.execute().get()));
    EXPECT_EQ (asked.size(), 1);
    EXPECT_TRUE (told.isEmpty()) << told.joinIntoString ("\n");
}

TEST_F (ListChanges, ADeletionTheCollectionRefusesLeavesTheTreeAndTheFileAsTheyWereAndSaysSoOnce)
{
    auto sets = make (*playlists, "Sets", true);
    ASSERT_NE (sets, nullptr);
    make (*sets, "Inner", false, 3);
    make (*playlists, "Last", false, 2);
    // The last list refuses to go, as a disk that fills half-way.
    ASSERT_TRUE (database().execute ("CREATE TEMP TRIGGER refuse BEFORE DELETE ON Playlists WHEN old.name = 'Last' BEGIN SELECT RAISE (ABORT, 'refused'); END;"));

    const auto code = [] (std::unique_ptr<lube::CommandResult> r) { return r->getCode(); };
    EXPECT_EQ (code (stuff::DeleteChildrenCommand (playlists->getUri(), true, "All?").execute()), stuff::storeRefusedCode);
    EXPECT_EQ (names (*playlists), "Sets,Last");
    EXPECT_EQ (stored ("SELECT count(*) FROM Playlists"), "3");
    EXPECT_EQ (stored ("SELECT count(*) FROM PlaylistsTracks"), "5");
    EXPECT_EQ (told.joinIntoString ("/"), "Change Not Saved|The disk of the collection cannot be written: the lists were not deleted.");

    told.clear();
    auto last = playlists->findChild ("Last");
    EXPECT_EQ (code (stuff::DeleteNodeCommand (last->getUri(), true, "This one?").execute()), stuff::storeRefusedCode);
    EXPECT_EQ (playlists->findChild ("Last"), last);
    EXPECT_EQ (told.joinIntoString ("/"), "Change Not Saved|The disk of the collection cannot be written: the list was not deleted.");
    EXPECT_EQ (database().getBracketDepth(), 0);

    // The program's own deletion (an import replacing a list) is answered
    // in the same words, for the caller to tell in its own.
    told.clear();
    const auto quiet = stuff::DeleteNodeCommand (last->getUri(), false, {}).execute();
    EXPECT_EQ (quiet->getCode(), stuff::storeRefusedCode);
    EXPECT_EQ (dynamic_cast<lube::Status&> (*quiet).getMessage(), "The disk of the collection cannot be written: the list was not deleted.");
    EXPECT_TRUE (told.isEmpty());

    // Without the refusal the same command goes through.
    told.clear();
    ASSERT_TRUE (database().execute ("DROP TRIGGER refuse;"));
    EXPECT_TRUE (lube::succeeded (stuff::DeleteChildrenCommand (playlists->getUri(), false, {}).execute().get()));
    EXPECT_EQ (stored ("SELECT count(*) FROM Playlists"), "0");
    EXPECT_TRUE (told.isEmpty());
}

TEST_F (ListChanges, ARefusedRenameOrMoveKeepsTheStoredNameAndPlace)
{
    auto sets = make (*playlists, "Sets", true);
    auto list = make (*playlists, "Warm-up", false, 1);
    ASSERT_TRUE (sets != nullptr && list != nullptr);
    ASSERT_TRUE (database().execute ("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON Playlists BEGIN SELECT RAISE (ABORT, 'refused'); END;"));

    EXPECT_EQ (stuff::SetNodeNameCommand (list->getUri(), "Peak").execute()->getCode(), stuff::storeRefusedCode);
    EXPECT_EQ (list->getName(), "Warm-up");
    EXPECT_EQ (stored ("SELECT name FROM Playlists WHERE folder = 0"), "Warm-up");
    EXPECT_EQ (stuff::MoveNodeCommand (sets->getUri(), list->getUri(), -1).execute()->getCode(), stuff::storeRefusedCode);
    EXPECT_EQ (list->getParentPointer(), playlists.get());
    EXPECT_EQ (sets->getNumChildren(), 0);
    EXPECT_EQ (stored ("SELECT parentID FROM Playlists WHERE folder = 0"), "1342177280");
    EXPECT_EQ (told.joinIntoString ("/"), "Change Not Saved|The disk of the collection cannot be written: the list was not renamed."
                                          "/Change Not Saved|The disk of the collection cannot be written: the list was not moved.");
}

TEST_F (ListChangesOnASmallDisk, AFullDiskRefusesAFolderDeletionWhoseFileStaysByteForByteAndSaysSoInItsWords)
{
    if (disk == nullptr || ! disk->isMounted())
        GTEST_SKIP() << disk->whyNot();
    ASSERT_NE (collection, nullptr);
    auto big = make (*playlists, "Big", true);
    ASSERT_NE (big, nullptr);
    {
        // 2,000 lists of 5 entries: their deletion's journal needs far more
        // room than is left.
        auto& db = database();
        ASSERT_TRUE (db.beginTransaction (true));
        for (int i = 0; i < 2000; ++i)
            ASSERT_TRUE (db.execute ("INSERT INTO Playlists (folder, parentID, name) VALUES (0, " + juce::String (big->getId().get())
                                     + ", 'List " + juce::String (i) + "');"));
        ASSERT_TRUE (db.execute ("INSERT INTO PlaylistsTracks (trackID, playlistID, trackNo) SELECT m.id, p.id, m.id FROM Playlists p, "
                                 "(SELECT id FROM Music LIMIT 5) m WHERE p.folder = 0;"));
        ASSERT_TRUE (db.commit());
    }
    big->refresh();
    auto kept = make (*playlists, "Kept", false, 2);
    ASSERT_NE (kept, nullptr);
    ASSERT_TRUE (disk->fillLeaving (0));
    const auto file = collection->getFile();
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    EXPECT_EQ (stuff::DeleteNodeCommand (big->getUri(), true, "Big?").execute()->getCode(), stuff::storeRefusedCode);
    EXPECT_EQ (names (*playlists), "Big,Kept");
    EXPECT_EQ (told.joinIntoString ("/"), "Change Not Saved|The disk is full: the folder was not deleted.");
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_TRUE (before == after) << "the refused deletion changed the collection file";

    // Rows added to a list: when refused, taken back whole, the list read
    // again from the file, and said.
    told.clear();
    auto* rows = dynamic_cast<stuff::NodeRows*> (kept->getRows().get());
    ASSERT_NE (rows, nullptr);
    ASSERT_EQ (rows->getSize().get(), 2);
    const auto selection = stuff::makeIdSelectionUri (collection->getMusicUri(), lube::IdSelection ({ tracks[3]->getId(), tracks[4]->getId() }));
    stuff::ExportRowsCommand add (selection, kept->getUri());
    auto added = add.execute();
    if (added->getCode() == stuff::storeRefusedCode)
    {
        EXPECT_EQ (rows->getSize().get(), 2);
        EXPECT_EQ (stored ("SELECT count(*) FROM PlaylistsTracks WHERE playlistID = " + juce::String (kept->getId().get())), "2");
        EXPECT_EQ (told.joinIntoString ("/"), "Change Not Saved|The disk is full: the tracks were not added to the list.");
    }
    else
    {
        // The file had room in its own pages for two rows: they are in it.
        EXPECT_EQ (rows->getSize().get(), 4);
        EXPECT_EQ (stored ("SELECT count(*) FROM PlaylistsTracks WHERE playlistID = " + juce::String (kept->getId().get())), "4");
        EXPECT_TRUE (told.isEmpty());
    }

    // A new list: refused, said in the collection's words, and not in the
    // tree.
    told.clear();
    tracks::CreatePlaylistCommand create (playlists->getUri(), "Fresh");
    const auto made = create.execute()->getCode();
    if (made == stuff::storeRefusedCode)
    {
        EXPECT_EQ (names (*playlists), "Big,Kept");
        EXPECT_EQ (told.joinIntoString ("/"), "Change Not Saved|The disk is full: the list was not made.");
    }
    else
    {
        // A row that fits the file's own free pages goes in.
        EXPECT_EQ (names (*playlists), "Big,Kept,Fresh");
        EXPECT_TRUE (told.isEmpty());
    }

    // With room, the folder goes.
    told.clear();
    disk->empty();
    EXPECT_TRUE (lube::succeeded (stuff::DeleteNodeCommand (big->getUri(), false, {}).execute().get()));
    EXPECT_FALSE (names (*playlists).contains ("Big"));
    EXPECT_EQ (stored ("SELECT count(*) FROM Playlists WHERE name = 'Big' OR name LIKE 'List %'"), "0");
    EXPECT_EQ (stored ("SELECT integrity_check FROM pragma_integrity_check"), "ok");
    EXPECT_TRUE (told.isEmpty());
}

TEST_F (ListChanges, ARefusedNewListIsSaidOnceAndTheTreeShowsNone)
{
    setListNameAsker ([] (const juce::String&, const juce::String&, juce::String& name) {
        name = "Fresh";
        return true;
    });
    ASSERT_TRUE (database().execute ("CREATE TEMP TRIGGER refuse BEFORE INSERT ON Playlists BEGIN SELECT RAISE (ABORT, 'refused'); END;"));
    const auto selection = stuff::makeIdSelectionUri (collection->getMusicUri(), lube::IdSelection ({ tracks[0]->getId(), tracks[1]->getId() }));
    AddToNewPlaylistCommand add (selection, playlists->getUri(), {});
    EXPECT_EQ (add.execute()->getCode(), stuff::storeRefusedCode);
    setListNameAsker (nullptr);
    EXPECT_EQ (told.joinIntoString ("/"), "Change Not Saved|The disk of the collection cannot be written: the list was not made.");
    EXPECT_EQ (playlists->getNumChildren(), 0);
    EXPECT_EQ (stored ("SELECT count(*) FROM Playlists"), "0");

    // "Create New Playlist" the same.
    told.clear();
    EXPECT_EQ (tracks::CreatePlaylistCommand (playlists->getUri(), "Made").execute()->getCode(), stuff::storeRefusedCode);
    EXPECT_EQ (told.joinIntoString ("/"), "Change Not Saved|The disk of the collection cannot be written: the list was not made.");

    // The program's own creation (a playlist file's import, which tells it
    // in its box beside the file's name) answers the words, untold.
    told.clear();
    tracks::CreatePlaylistCommand quiet (playlists->getUri(), "Set");
    quiet.setTellsRefusal (false);
    const auto made = quiet.execute();
    EXPECT_EQ (dynamic_cast<lube::Status&> (*made).getMessage(), "The disk of the collection cannot be written: the list was not made.");
    EXPECT_TRUE (told.isEmpty()) << told.joinIntoString ("\n");
}

TEST_F (ListChanges, RowsAFullFileRefusesHalfWayAreTakenBackWholeTheListReadAgainAndSaidOnce)
{
    auto list = make (*playlists, "Kept", false, 2);
    ASSERT_NE (list, nullptr);
    auto* rows = dynamic_cast<stuff::NodeRows*> (list->getRows().get());
    ASSERT_NE (rows, nullptr);
    // Many more tracks than a page holds entries of, and a file that may
    // not grow.
    auto& music = dynamic_cast<stuff::NodeRows&> (*collection->getMusicRows());
    music.beginInsert();
    for (int i = 10; i < 1500; ++i)
    {
        core::Ref<test::HeldTrack> source (new test::HeldTrack());
        source->values[p::fullpath] = lube::Value::of<lube::StringType> ("/music/t" + juce::String (i) + ".wav");
        tracks.push_back (music.getRowById (music.insertRow (source.get(), true).rowId));
    }
    music.endInsert();
    ASSERT_EQ (stored ("SELECT freelist_count FROM pragma_freelist_count"), "0");
    const auto pages = stored ("SELECT page_count FROM pragma_page_count");
    ASSERT_TRUE (database().execute ("PRAGMA max_page_count = " + pages + ";"));

    lube::IdSelection all;
    for (auto& track : tracks)
        all.add (track->getId());
    stuff::ExportRowsCommand add (stuff::makeIdSelectionUri (collection->getMusicUri(), all), list->getUri());
    const auto result = add.execute();
    EXPECT_EQ (result->getCode(), stuff::storeRefusedCode);
    EXPECT_EQ (told.joinIntoString ("/"), "Change Not Saved|The disk is full: the tracks were not added to the list.");
    EXPECT_EQ (rows->getSize().get(), 2) << "the list shows rows the file does not hold";
    EXPECT_EQ (stored ("SELECT count(*) FROM PlaylistsTracks WHERE playlistID = " + juce::String (list->getId().get())), "2");
    EXPECT_EQ (database().getBracketDepth(), 0);

    // With room, the same rows go in.
    told.clear();
    ASSERT_TRUE (database().execute ("PRAGMA max_page_count = 1073741823;"));
    EXPECT_TRUE (lube::succeeded (stuff::ExportRowsCommand (stuff::makeIdSelectionUri (collection->getMusicUri(), all), list->getUri()).execute().get()));
    EXPECT_EQ (rows->getSize().get(), 1502);
    EXPECT_TRUE (told.isEmpty());
}

TEST_F (ListChanges, DeleteAllOfTheSampleBanksTakesEveryBankWithItsPads)
{
    auto banks = collection->getRootNode()->findChild ("SampleBanks");
    ASSERT_NE (banks, nullptr);
    make (*banks, "Pads A", false, 3);
    make (*banks, "Pads B", false, 2);
    ASSERT_EQ (stored ("SELECT count(*) FROM SampleTracks"), "5");
    ASSERT_TRUE (database().execute ("CREATE TEMP TRIGGER refuse BEFORE DELETE ON SampleBanks WHEN old.name = 'Pads B' BEGIN SELECT RAISE (ABORT, 'refused'); END;"));
    EXPECT_EQ (stuff::DeleteChildrenCommand (banks->getUri(), true, "All banks?").execute()->getCode(), stuff::storeRefusedCode);
    EXPECT_EQ (names (*banks), "Pads A,Pads B");
    EXPECT_EQ (stored ("SELECT count(*) FROM SampleTracks"), "5");
    ASSERT_TRUE (database().execute ("DROP TRIGGER refuse;"));
    EXPECT_TRUE (lube::succeeded (stuff::DeleteChildrenCommand (banks->getUri(), true, "All banks?").execute().get()));
    EXPECT_EQ (banks->getNumChildren(), 0);
    EXPECT_EQ (stored ("SELECT count(*) FROM SampleBanks"), "0");
    EXPECT_EQ (stored ("SELECT count(*) FROM SampleTracks"), "0");
    EXPECT_EQ (stored ("SELECT count(*) FROM Music"), "10");
}
