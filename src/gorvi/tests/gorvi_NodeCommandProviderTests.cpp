#include <gorvi/gorvi_CollectionDocument.h>
#include <gorvi/gorvi_Module.h>
#include <gorvi/gorvi_NodeCommandProvider.h>
#include <gorvi/gorvi_TracksCommandProvider.h>

#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/deck/druvo_CommandFactories.h>
#include <lube/lube_Library.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_Query.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_PlaylistCommands.h>
#include <tracks/tracks_TrackTypeCommands.h>
#include <stuff/stuff_EmptyNode.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionNodes.h>
#include <tracks_db/tracks_db_ListCommands.h>

#include <PlaylistWorld.h>
#include "CaseTable.h"
#include "CollectionHome.h"
#include "MenuText.h"
#include "TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <AudioFiles.h>

#include <gtest/gtest.h>

#include <map>

#include <cmath>

namespace
{
/** A real collection in a private home folder, with the all-* nodes under
    "Music" and a few playlist folders and lists under "Playlists". */
class NodeProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<gorvi_test::CollectionHome>();
        collection = env->open();
        ASSERT_NE (collection, nullptr);

        auto* repository = collection->getCollectionRepository();
        auto music = node ("/Music");
        ASSERT_NE (music, nullptr);
        for (auto* name : { "AllSamples", "AllMusic", "AllVideos" })
        {
            auto* all = new tracks_db::NamedNode (repository, name, 100 + music->getNumChildren());
            all->setFolder (false);
            music->addChild (all, false);
        }
        // The playlists tree is stored in the collection file.
        ASSERT_NE (make ("/Playlists/", "Sets", true), nullptr);
        ASSERT_NE (make ("/Playlists/Sets", "Live", true), nullptr);
        ASSERT_NE (make ("/Playlists/", "Other", true), nullptr);
        ASSERT_NE (make ("/Playlists/", "List", false), nullptr);
        ASSERT_NE (make ("/Playlists/", "List2", false), nullptr);
        provider = gorvi::createNodeCommandProvider();
    }

    void TearDown() override
    {
        provider = nullptr;
        env.reset();
    }

    stuff::Uri db (const juce::String& path) const { return stuff::Uri (collection->getDatabaseKey(), stuff::Path (path)); }

    /** A list or folder created under the parent through "create-node". */
    core::Ref<stuff::Node> make (const juce::String& parent, const juce::String& name, bool folder) const
    {
        return gorvi_test::createNode (db (parent), name, folder);
    }

    juce::StringArray menuOf (const juce::String& path)
    {
        lube::CommandPopupMenu menu;
        auto n = node (path);
        EXPECT_NE (n, nullptr) << path;
        if (n != nullptr)
        {
            EXPECT_TRUE (provider->addMenuItems (*n, menu));
        }
        return gorvi_menu_text::linesOf (menu.getMenu());
    }

    /** Adds the files as collection tracks; their ids in order. */
    std::vector<lube::Id> addTracks (std::initializer_list<const char*> names)
    {
        std::vector<lube::Id> added;
        auto* music = dynamic_cast<stuff::NodeRows*> (collection->getMusicRows().get());
        for (auto* name : names)
        {
            const auto file = env->getChildFile ("music").getChildFile (name);
            file.create();
            core::Ref<playlist_world::WorldTrack> source (new playlist_world::WorldTrack (1, nullptr, file.getFullPathName()));
            added.push_back (music->insertRow (source.get(), true).rowId);
        }
        return added;
    }

    /** A number the collection file answers. */
    int number (const juce::String& sql) const
    {
        auto* database = tracks_db::getCollectionDatabase (node ("/").get());
        sqlite_wrapper::Statement s (*database, sql);
        return database->prepare (s) && s.step() && s.hasRow() ? s.firstColumnInt() : -1;
    }
    core::Ref<stuff::Node> node (const juce::String& path) const { return stuff::RepositoryRegistry::getNode (db (path)); }
    static stuff::Uri rowsOf (const stuff::Uri& uri) { return stuff::makeAllRowsUri (uri); }

    /** The name of the command a drop of the Uri would run, "" for none. */
    juce::String drop (const stuff::Uri& source, stuff::Node* target, int mode)
    {
        const auto key = stuff::DragAndDropDataPool::instance().add (stuff::valueOfUri (source));
        auto command = provider->getDropCommand (target, key, mode, -1);
        EXPECT_EQ (provider->canProvide (target, key, mode), command != nullptr);
        return command != nullptr ? command->getName() : juce::String();
    }

    std::unique_ptr<gorvi_test::CollectionHome> env;
    tracks_db::Collection* collection = nullptr;
    core::Ref<gorvi::NodeCommandProvider> provider;
};
}

TEST_F (NodeProviderTest, TheRuleTableGivesTheFirstMatchingKind)
{
    const struct { const char* source; const char* target; int kind; } cases[] = {
        { "itunes-tracks:///Library", "database-tracks:///Playlists/A", 2 },
        { "itunes-tracks:///Library", "database-tracks:///Music/AllSamples", 7 },
        { "itunes-tracks:///Playlists/Mix", "database-tracks:///Music", 3 },
        { "itunes-tracks:///Playlists/Mix", "database-tracks:///Playlists/", 2 },
        { "itunes-tracks:///Library", "database-tracks:///History/2026", 1 },
        { "file-tracks:///home/u/Music", "prepare-tracks:///Prepare", 5 },
        { "file-tracks:///home/u/Music", "database-tracks:///Music/AllVideos", 8 },
        { "file-tracks:///home/u/Music", "database-tracks:///Music", 4 },
        { "prepare-tracks:///Prepare", "auto-tracks:///Autoplay", 1 },
        { "prepare-tracks:///Prepare", "memory-tracks:///Memory", -1 },
        { "auto-tracks:///Autoplay", "prepare-tracks:///Prepare", -1 },
        { "database-tracks:///Playlists/A", "database-tracks:///Playlists/B", 0 },
        { "database-tracks:///Playlists/A", "database-tracks:///Smartlists/B", 1 },
        { "database-tracks:///Smartlists/A", "database-tracks:///Smartlists/", 0 },
        { "database-tracks:///SampleBanks/A", "database-tracks:///Playlists/B", 1 },
        { "database-tracks:///History/2026/1", "auto-tracks:///Autoplay", 1 },
        { "database-tracks:///Music", "memory-tracks:///Memory", 1 },
        { "database-tracks:///Music", "database-tracks:///Music/AllSamples", 6 },
        { "database-tracks:///Music/AllVideos", "database-tracks:///Music/AllVideos", 6 },
        { "database-tracks:///Music", "database-tracks:///Music", 1 },
        { "memory-tracks:///Memory", "database-tracks:///Music", 1 },
        { "memory-tracks:///Memory", "prepare-tracks:///Prepare", -1 },
        { "prepare-tracks:///Prepare", "itunes-tracks:///Library", -1 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (provider->findDropKind (stuff::Uri (c.source), stuff::Uri (c.target)), c.kind);
    }
    EXPECT_EQ (provider->getDropRules().size(), 48u);
}

TEST_F (NodeProviderTest, DropsOntoCollectionNodesBuildTheRulesCommands)
{
    auto prepare = collection->getPrepareNode();
    auto autoplay = stuff::RepositoryRegistry::getNode (collection->getAutoPlayListUri());
    ASSERT_NE (prepare, nullptr);
    ASSERT_NE (autoplay, nullptr);
    const auto music = db ("/Music");
    const struct { stuff::Uri source; stuff::Node* target; int mode; const char* command; } cases[] = {
        // rows of the collection
        { rowsOf (music), node ("/Music").get(), 16, "" },
        { rowsOf (music), node ("/Music").get(), 128, "transfer" },
        { rowsOf (music), node ("/").get(), 128, "transfer" },
        { rowsOf (music), node ("/").get(), 16, "" },
        { rowsOf (music), node ("/Music").get(), 32, "" },
        { rowsOf (music), node ("/Music").get(), 64, "" },
        { rowsOf (music), node ("/Music/AllSamples").get(), 16, "set-tracks-type" },
        { rowsOf (music), node ("/Music/AllMusic").get(), 16, "set-tracks-type" },
        { rowsOf (music), prepare.get(), 16, "transfer" },
        { rowsOf (music), node ("/Playlists/").get(), 16, "" },
        { rowsOf (music), node ("/Playlists/Sets").get(), 16, "" },
        { rowsOf (music), node ("/Playlists/List").get(), 16, "transfer" },
        // rows of lists
        { rowsOf (db ("/Playlists/List")), node ("/Playlists/List2").get(), 16, "transfer" },
        { rowsOf (db ("/Playlists/List")), node ("/Playlists/List").get(), 16, "" },
        { rowsOf (collection->getPrepareListUri()), autoplay.get(), 16, "transfer" },
        { rowsOf (collection->getAutoPlayListUri()), prepare.get(), 64, "" },
        { rowsOf (collection->getAutoPlayListUri()), prepare.get(), 16, "" },
        // nodes of the playlists tree
        { db ("/Playlists/Sets"), node ("/Playlists/Sets/Live").get(), 16, "" },
        { db ("/Playlists/Sets"), node ("/Playlists/Sets").get(), 16, "" },
        { db ("/Playlists/Sets"), node ("/Playlists/Other").get(), 16, "move-node" },
        { db ("/Playlists/List"), node ("/Playlists/Sets").get(), 16, "move-node" },
        { db ("/Playlists/List"), node ("/Playlists/List2").get(), 16, "" },
        { db ("/Playlists/List"), node ("/Playlists/Other").get(), 32, "" },
        // other libraries
        { rowsOf (stuff::Uri ("itunes-tracks:///Library")), prepare.get(), 16, "routed-transfer" },
        { rowsOf (stuff::Uri ("itunes-tracks:///Library")), node ("/Music/AllSamples").get(), 16, "import-and-set-tracks-type" },
        { rowsOf (stuff::Uri ("itunes-tracks:///Library")), node ("/Music").get(), 128, "transfer" },
        { stuff::Uri ("itunes-tracks:///Playlists/Mix"), node ("/Music").get(), 16, "routed-export-node" },
        { stuff::Uri ("itunes-tracks:///Playlists/Mix"), node ("/Playlists/Sets").get(), 16, "routed-export-node" },
        { stuff::Uri ("itunes-tracks:///Playlists/Mix"), node ("/Playlists/List").get(), 16, "routed-transfer" },
        { stuff::Uri ("file-tracks:///home/u/Music"), node ("/Music").get(), 16, "import" },
        { stuff::Uri ("file-tracks:///home/u/Music"), node ("/Playlists/List").get(), 16, "routed-import" },
        { stuff::Uri ("file-tracks:///home/u/Music"), node ("/Music/AllVideos").get(), 16, "import-files-and-set-tracks-type" },
        // every kind's other branch: a node copied into a folder or as rows
        // into a list, rows of a library copied, a node onto the type nodes
        { db ("/SampleBanks/Kicks"), node ("/Playlists/Sets").get(), 16, "export-node" },
        { db ("/SampleBanks/Kicks"), node ("/Playlists/List").get(), 16, "transfer" },
        { stuff::Uri ("itunes-tracks:///Library"), node ("/Playlists/Sets").get(), 16, "routed-export-node" },
        { stuff::Uri ("itunes-tracks:///Library"), node ("/Playlists/List").get(), 16, "routed-transfer" },
        { rowsOf (stuff::Uri ("itunes-tracks:///Playlists/Mix")), node ("/Music").get(), 16, "transfer" },
        { rowsOf (stuff::Uri ("file-tracks:///home/u/Music")), node ("/Music").get(), 16, "transfer" },
        { rowsOf (stuff::Uri ("file-tracks:///home/u/Music")), prepare.get(), 16, "routed-transfer" },
        { rowsOf (stuff::Uri ("file-tracks:///home/u/Music")), node ("/Music/AllSamples").get(), 16, "import-and-set-tracks-type" },
        { db ("/Music"), node ("/Music/AllSamples").get(), 16, "" },
        { stuff::Uri ("itunes-tracks:///Library"), node ("/Music/AllMusic").get(), 16, "import-and-set-tracks-type" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        ASSERT_NE (c.target, nullptr);
        EXPECT_EQ (drop (c.source, c.target, c.mode), juce::String (c.command));
    }
}

TEST_F (NodeProviderTest, TheTrackTypeDropsMarkSamplesOnlyOnTheAllSamplesNode)
{
    const struct { const char* target; bool sample; } cases[] = {
        { "/Music/AllSamples", true }, { "/Music/AllMusic", false }, { "/Music/AllVideos", false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto key = stuff::DragAndDropDataPool::instance().add (stuff::valueOfUri (rowsOf (db ("/Music"))));
        auto command = provider->getDropCommand (node (c.target).get(), key, 16, -1);
        auto* set = dynamic_cast<tracks::SetTrackTypeCommand*> (command.get());
        ASSERT_NE (set, nullptr);
        EXPECT_EQ (set->isSample(), c.sample);
    }
}

TEST_F (NodeProviderTest, APayloadThatIsNoPoolKeyHoldingAUriGivesNoCommand)
{
    auto& pool = stuff::DragAndDropDataPool::instance();
    const juce::String keys[] = {
        "no-such-key",
        pool.add (lube::Value (juce::String ("database-tracks:///Music?all"))),
        pool.add (stuff::valueOfUri (stuff::Uri())),
        pool.add (lube::Value (3)),
    };
    for (auto& key : keys)
    {
        SCOPED_TRACE (key);
        EXPECT_EQ (provider->getDropCommand (node ("/Music").get(), key, 128, -1), nullptr);
    }
    EXPECT_EQ (provider->getDropCommand (nullptr, keys[1], 16, -1), nullptr);
}

TEST_F (NodeProviderTest, DropsOntoRealPlaylistsStoreTheirRowsAndMoves)
{
    ASSERT_EQ (addTracks ({ "a.mp3", "b.mp3", "c.mp3" }).size(), 3u);
    auto music = collection->getMusicRows();
    const auto listId = juce::String ((int) node ("/Playlists/List")->getId().get());
    const auto list2Id = juce::String ((int) node ("/Playlists/List2")->getId().get());
    const auto key = [] (const stuff::Uri& uri) { return stuff::DragAndDropDataPool::instance().add (stuff::valueOfUri (uri)); };

    // Collection rows onto a playlist: one link per track, positions 1 to 3.
    auto drop = provider->getDropCommand (node ("/Playlists/List").get(), key (rowsOf (db ("/Music"))), 16, -1);
    ASSERT_NE (drop, nullptr);
    EXPECT_EQ (drop->getName(), "transfer");
    EXPECT_TRUE (lube::succeeded (drop->execute().get()));
    EXPECT_EQ (number ("SELECT count(*) FROM PlaylistsTracks WHERE playlistID = " + listId), 3);
    EXPECT_EQ (number ("SELECT sum(trackNo) FROM PlaylistsTracks WHERE playlistID = " + listId), 6);
    EXPECT_EQ (node ("/Playlists/List")->getRows()->getSize().get(), 3);

    // A playlist's rows onto another playlist.
    drop = provider->getDropCommand (node ("/Playlists/List2").get(), key (rowsOf (db ("/Playlists/List"))), 16, -1);
    ASSERT_NE (drop, nullptr);
    EXPECT_TRUE (lube::succeeded (drop->execute().get()));
    EXPECT_EQ (number ("SELECT count(*) FROM PlaylistsTracks WHERE playlistID = " + list2Id), 3);

    // A playlist onto a folder: moved there in the file.
    const auto setsId = (int) node ("/Playlists/Sets")->getId().get();
    drop = provider->getDropCommand (node ("/Playlists/Sets").get(), key (db ("/Playlists/List")), 16, -1);
    ASSERT_NE (drop, nullptr);
    EXPECT_EQ (drop->getName(), "move-node");
    EXPECT_TRUE (lube::succeeded (drop->execute().get()));
    EXPECT_EQ (number ("SELECT parentID FROM Playlists WHERE id = " + listId), setsId);
    ASSERT_NE (node ("/Playlists/Sets/List"), nullptr);

    // Delete in a playlist takes the rows out of the list only; the rest
    // close up.
    gorvi::TracksCommandProvider rowsProvider;
    auto rows = node ("/Playlists/Sets/List")->getRows();
    lube::IdSelection first;
    first.add (rows->getRow (lube::Index (0))->getId());
    auto remove = rowsProvider.createRemoveCommand (stuff::makeIdSelectionUri (db ("/Playlists/Sets/List"), first), juce::ModifierKeys());
    ASSERT_NE (remove, nullptr);
    EXPECT_EQ (remove->getName(), "remove");
    EXPECT_TRUE (lube::succeeded (remove->execute().get()));
    EXPECT_EQ (number ("SELECT count(*) FROM PlaylistsTracks WHERE playlistID = " + listId), 2);
    EXPECT_EQ (number ("SELECT sum(trackNo) FROM PlaylistsTracks WHERE playlistID = " + listId), 3);
    EXPECT_EQ (music->getSize().get(), 3);

    // Deleting the playlist deletes its row and its links.
    stuff::setQuestionFunction ([] (auto&, auto&, auto&) { return 0; });
    auto deleteList = provider->getDefaultCommand (*node ("/Playlists/Sets/List"));
    ASSERT_NE (deleteList, nullptr);
    EXPECT_TRUE (lube::succeeded (deleteList->execute().get()));
    stuff::setQuestionFunction (nullptr);
    EXPECT_EQ (number ("SELECT count(*) FROM Playlists WHERE id = " + listId), 0);
    EXPECT_EQ (number ("SELECT count(*) FROM PlaylistsTracks WHERE playlistID = " + listId), 0);
}

TEST_F (NodeProviderTest, TheMenusOfTheCollectionsStoredListsAndTheirEntries)
{
    EXPECT_EQ (menuOf ("/Playlists/"),
               juce::StringArray ({ "Create New Playlist", "Create New Folder", "-", "Import Playlist", "-", "Delete All" }));
    EXPECT_EQ (menuOf ("/Playlists/Sets"),
               juce::StringArray ({ "Create New Playlist", "Create New Folder", "-", "Import Playlist", "-", "Delete Folder" }));
    EXPECT_EQ (menuOf ("/Playlists/List"),
               juce::StringArray ({ "Export as...", "-", "Resolve Missing Tracks...", "-", "Delete Playlist" }));
    EXPECT_EQ (menuOf ("/Smartlists/"), juce::StringArray ({ "Create New Smartlist", "Create New Folder" }));
    EXPECT_EQ (menuOf ("/SampleBanks/"), juce::StringArray ({ "Create New Sample Bank" }));

    ASSERT_NE (make ("/Smartlists/", "Hot", false), nullptr);
    EXPECT_EQ (menuOf ("/Smartlists/Hot"),
               juce::StringArray ({ "Edit", "-", "Export as...", "-", "Resolve Missing Tracks...", "-", "Delete Smartlist" }));
    // Banks are one flat list: no folder is made among them.
    EXPECT_EQ (make ("/SampleBanks/", "Drums", true), nullptr);
    ASSERT_NE (make ("/SampleBanks/", "Kicks", false), nullptr);
    EXPECT_EQ (menuOf ("/SampleBanks/Kicks"),
               juce::StringArray ({ "Copy Sample Bank", "(x) Load to Sampler C", "(x) Load to Sampler D", "-",
                                    "Resolve Missing Tracks...", "-", "Delete Sample Bank" }));

    // "Create New Playlist" makes a stored playlist with the default name.
    tracks::setRenameRequest ([] (stuff::Node&) {});
    lube::CommandPopupMenu menu;
    ASSERT_TRUE (provider->addMenuItems (*node ("/Playlists/"), menu));
    EXPECT_TRUE (menu.executeItem (gorvi_menu_text::idOf (menu.getMenu(), "Create New Playlist")));
    EXPECT_EQ (number ("SELECT count(*) FROM Playlists WHERE name = 'Untitled Playlist' AND folder = 0 AND parentID = 1342177280"), 1);

    // "Copy Sample Bank": "Kicks-copy" with the rows in their order.
    const auto ids = addTracks ({ "k3.wav", "k1.wav", "k2.wav" });
    stuff::ExportRowsCommand fill (stuff::makeIdSelectionUri (db ("/Music"), [&] {
        lube::IdSelection all;
        for (auto& id : ids)
            all.add (id);
        return all;
    }()), db ("/SampleBanks/Kicks"));
    EXPECT_TRUE (lube::succeeded (fill.execute().get()));
    lube::CommandPopupMenu bankMenu;
    ASSERT_TRUE (provider->addMenuItems (*node ("/SampleBanks/Kicks"), bankMenu));
    EXPECT_TRUE (bankMenu.executeItem (gorvi_menu_text::idOf (bankMenu.getMenu(), "Copy Sample Bank")));
    tracks::setRenameRequest (nullptr);
    auto copied = node ("/SampleBanks/Kicks-copy");
    ASSERT_NE (copied, nullptr);
    juce::StringArray names;
    for (int64_t i = 0; i < copied->getRows()->getSize().get(); ++i)
        names.add (juce::File (static_cast<tracks::Track*> (copied->getRows()->getRow (i).get())->getFilePath()).getFileName());
    EXPECT_EQ (names, juce::StringArray ({ "k3.wav", "k1.wav", "k2.wav" }));
    const auto copyId = juce::String ((int) copied->getId().get());
    EXPECT_EQ (number ("SELECT count(*) FROM SampleTracks WHERE sampleBankID = " + copyId), 3);

    // A deleted bank takes its pads with it (no key ties them to the bank).
    EXPECT_TRUE (lube::succeeded (stuff::DeleteNodeCommand (copied->getUri(), false, {}).execute().get()));
    EXPECT_EQ (number ("SELECT count(*) FROM SampleBanks WHERE id = " + copyId), 0);
    EXPECT_EQ (number ("SELECT count(*) FROM SampleTracks WHERE sampleBankID = " + copyId), 0);

    // Renaming a smart playlist keeps its rules.
    const auto hotId = juce::String ((int) node ("/Smartlists/Hot")->getId().get());
    auto* hot = dynamic_cast<tracks::SmartPlaylistModel*> (tracks::trackListModelOf (node ("/Smartlists/Hot").get()));
    ASSERT_NE (hot, nullptr);
    hot->setLimit (true, 7, 1);
    EXPECT_TRUE (lube::succeeded (stuff::SetNodeNameCommand (db ("/Smartlists/Hot"), "Hotter").execute().get()));
    EXPECT_EQ (number ("SELECT count(*) FROM SmartPlaylists WHERE name = 'Hotter' AND CAST (rules AS TEXT) = "
                       "'ALL;ON;OFF;titleAsc;ON;7;LTR;' AND id = " + hotId),
               1);
}

TEST_F (NodeProviderTest, NewPlaylistsAndSampleBanksFromASelection)
{
    const auto ids = addTracks ({ "n1.wav", "n2.wav", "n3.wav", "n4.wav", "n5.wav", "n6.wav", "n7.wav", "n8.wav", "n9.wav" });
    const auto selectionOf = [&] (std::initializer_list<int> picks)
    {
        lube::IdSelection chosen;
        for (auto i : picks)
            chosen.add (ids[(size_t) i]);
        return stuff::makeIdSelectionUri (collection->getMusicUri(), chosen);
    };
    // The program's provider drops the selection onto the new list.
    stuff::NodeCommandProvider::setInstance (provider.get());
    juce::StringArray asked;
    juce::StringArray answers;
    tracks_db::setListNameAsker ([&] (const juce::String& title, const juce::String& prompt, juce::String& name)
    {
        asked.add (title + "|" + prompt + "|" + name);
        if (answers.isEmpty() || answers[0] == "<cancel>")
        {
            answers.remove (0);
            return false;
        }
        name = answers[0];
        answers.remove (0);
        return true;
    });

    // Cancel makes nothing.
    answers = { "<cancel>" };
    EXPECT_TRUE (lube::succeeded (tracks_db::AddToNewPlaylistCommand (selectionOf ({ 0 }), db ("/Playlists/"), {}).execute().get()));
    EXPECT_EQ (asked, juce::StringArray ("Create New Playlist|Please enter a name for the new playlist|Untitled Playlist"));
    EXPECT_EQ (number ("SELECT count(*) FROM Playlists WHERE name LIKE 'Untitled%'"), 0);

    // "Warm-up" with the first three rows, in their order.
    asked.clear();
    answers = { "Warm-up" };
    tracks_db::AddToNewPlaylistCommand warmUp (selectionOf ({ 0, 1, 2 }), db ("/Playlists/"), {});
    EXPECT_TRUE (lube::succeeded (warmUp.execute().get()));
    const auto listId = juce::String (number ("SELECT id FROM Playlists WHERE name = 'Warm-up' AND parentID = 1342177280 AND folder = 0"));
    EXPECT_EQ (number ("SELECT count(*) FROM PlaylistsTracks WHERE playlistID = " + listId), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (number ("SELECT trackID FROM PlaylistsTracks WHERE playlistID = " + listId + " AND trackNo = " + juce::String (i + 1)),
                   (int) ids[(size_t) i].get());

    // The name again: the second prompt, with the first free form proposed.
    asked.clear();
    answers = { "Warm-up", "<cancel>" };
    EXPECT_TRUE (lube::succeeded (tracks_db::AddToNewPlaylistCommand (selectionOf ({ 0 }), db ("/Playlists/"), "Warm-up").execute().get()));
    ASSERT_EQ (asked.size(), 2);
    EXPECT_TRUE (asked[0].startsWith ("Create New Playlist|Please enter a name for the new playlist|Warm-up")) << asked[0];
    EXPECT_TRUE (asked[0] != "Create New Playlist|Please enter a name for the new playlist|Warm-up") << "made unique";
    EXPECT_TRUE (asked[1].startsWith ("Create New Playlist|There is already a playlist with the given name. Please enter a different name.|"))
        << asked[1];
    EXPECT_EQ (number ("SELECT count(*) FROM Playlists WHERE name LIKE 'Warm-up%'"), 1);

    // All nine into a new sample bank: pads 1 to 8, then none.
    answers = { "Pads" };
    EXPECT_TRUE (lube::succeeded (tracks_db::AddToNewSampleBankCommand (selectionOf ({ 0, 1, 2, 3, 4, 5, 6, 7, 8 }), db ("/SampleBanks/"), {})
                                      .execute().get()));
    const auto bankId = juce::String (number ("SELECT id FROM SampleBanks WHERE name = 'Pads'"));
    EXPECT_EQ (number ("SELECT count(*) FROM SampleTracks WHERE sampleBankID = " + bankId + " AND warpMode = 1 AND rollingFrequency = 11 AND playbackMode = 0"), 9);
    EXPECT_EQ (number ("SELECT count(DISTINCT padIndex) FROM SampleTracks WHERE sampleBankID = " + bankId + " AND padIndex BETWEEN 1 AND 8"), 8);
    EXPECT_EQ (number ("SELECT count(*) FROM SampleTracks WHERE sampleBankID = " + bankId + " AND padIndex IS NULL"), 1);

    // A parent that is gone: code 3 naming it.
    auto missing = tracks_db::AddToNewPlaylistCommand (selectionOf ({ 0 }), db ("/Playlists/Nowhere"), {}).execute();
    ASSERT_NE (missing, nullptr);
    EXPECT_EQ (missing->getCode(), 3);
    tracks_db::setListNameAsker (nullptr);
    stuff::NodeCommandProvider::setInstance (nullptr);
}

TEST_F (NodeProviderTest, FileDropsTakeFoldersAndTrackFilesOnly)
{
    tandro::test::TempFolder files;
    const auto audio = files.getChildFile ("a.mp3");
    audio.create();
    const auto text = files.getChildFile ("notes.txt");
    text.create();
    const auto album = files.getChildFile ("album");
    album.createDirectory();
    files.getChildFile ("album/b.flac").create();
    const auto path = [] (const juce::File& f) { return f.getFullPathName(); };

    const struct { juce::StringArray files; stuff::Uri target; const char* command; } cases[] = {
        { { path (text) }, db ("/Playlists/List"), "" },
        { { path (album) }, db ("/Playlists/List"), "routed-import" },
        { { path (text), path (audio) }, db ("/Music"), "import" },
        { { path (audio) }, db ("/"), "import" },
        { { path (audio) }, db ("/Playlists/"), "" },
        { { path (audio) }, db ("/Playlists/Sets"), "" },
        { { path (audio) }, collection->getPrepareListUri(), "routed-import" },
        { { "http://radio:8000/stream.mp3" }, db ("/Music"), "" },
        { { path (audio) }, stuff::Uri ("itunes-tracks:///Library"), "" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        auto command = provider->getFilesDropCommand (c.target, c.files);
        EXPECT_EQ (provider->canDrop (c.target, c.files), command != nullptr);
        EXPECT_EQ (command != nullptr ? command->getName() : juce::String(), juce::String (c.command));
    }
}

TEST_F (NodeProviderTest, AnImportedPlaylistFileBringsInTheEntriesThatExistInItsOrder)
{
    // Short tones: files the collection's import takes.
    juce::StringArray tones;
    for (auto* name : { "c.wav", "a.wav", "b.wav" })
    {
        const auto tone = env->getChildFile (juce::String ("music/") + name);
        tone.getParentDirectory().createDirectory();
        juce::AudioBuffer<float> buffer (1, 4410);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.3f * (float) std::sin (0.05 * i));
        ASSERT_TRUE (tandro::test::writeWav (tone, buffer, 44100.0));
        tones.add (tone.getFullPathName());
    }
    const auto missing = env->getChildFile ("music/missing.mp3").getFullPathName();
    const struct { const char* file; juce::String text; int code; juce::StringArray rows; const char* said; } cases[] = {
        { "lists/Bare.m3u", "#EXTM3U\n" + tones.joinIntoString ("\n") + "\n", 0, tones, nullptr },
        // Tracks the collection knows by now, in another order: the list's.
        { "lists/Bare.pls", "[playlist]\r\nNumberOfEntries=3\r\nFile1=../music/a.wav\r\nFile2=../music/b.wav\r\nTitle2=B\r\nFile3=../music/c.wav\r\n",
          0, juce::StringArray (tones[1], tones[2], tones[0]), nullptr },
        { "lists/Mixed.m3u", "#EXTM3U\n#EXTINF:1,kept\n" + tones[1] + "\n#EXTINF:broken\nhttp://radio:8000/stream\n" + missing + "\n\n", 0,
          juce::StringArray (tones[1]), "1 file does not exist: " },
        { "lists/Gone.m3u8", "#EXTM3U\n" + missing + "\n", 2, {}, "1 file does not exist: " },
        // A playlist holds a track twice: the file's repeats stay, without a word.
        { "lists/Repeats.m3u", tones[0] + "\n" + tones[1] + "\n" + tones[0] + "\n" + tones[0] + "\n", 0,
          juce::StringArray (tones[0], tones[1], tones[0], tones[0]), nullptr },
        // PLS entries by their numbers, whatever the case of their keys.
        { "lists/Numbered.pls", "[playlist]\r\nFile3=../music/b.wav\r\nfile1=../music/c.wav\r\nFILE2=../music/a.wav\r\nNumberOfEntries=3\r\n",
          0, tones, nullptr },
    };
    stuff::NodeCommandProvider::setInstance (provider.get());
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = env->getChildFile (c.file);
        ASSERT_TRUE (file.create().wasOk());
        ASSERT_TRUE (file.replaceWithText (c.text));
        tracks::setPlaylistFileChooser ([&] (bool, auto&, auto&, auto&) { return file; });
        auto status = tracks::ImportPlaylistCommand (db ("/Playlists/")).execute();
        tracks::setPlaylistFileChooser (nullptr);
        ASSERT_NE (status, nullptr);
        const auto message = dynamic_cast<lube::Status*> (status.get())->getMessage();
        EXPECT_EQ (status->getCode(), c.code) << message;
        if (c.said != nullptr)
        {
            EXPECT_TRUE (message.contains (c.said + missing)) << message;
        }
        auto list = node ("/Playlists/" + file.getFileNameWithoutExtension());
        if (c.rows.isEmpty())
        {
            EXPECT_EQ (list, nullptr);
            continue;
        }
        ASSERT_NE (list, nullptr);
        // The rows in the list's order ("trackNo"), and as a view without a sort shows them.
        std::map<int, juce::String> byNumber;
        juce::StringArray shown;
        for (int i = 0; i < list->getRows()->getSize().get(); ++i)
        {
            auto* track = static_cast<tracks::Track*> (list->getRows()->getRow (lube::Index (i)).get());
            byNumber[track->getValue (lube::Id (tracks::property::trackNo)).serialize().getIntValue()] = track->getFilePath();
            shown.add (track->getFilePath());
        }
        juce::StringArray rows;
        for (auto& [number, path] : byNumber)
            rows.add (path);
        EXPECT_EQ (rows, c.rows);
        EXPECT_EQ (shown, c.rows);
        ASSERT_TRUE (lube::succeeded (stuff::DeleteNodeCommand (list->getUri(), false, {}).execute().get()));
    }
    stuff::NodeCommandProvider::setInstance (nullptr);
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 3);
}

TEST_F (NodeProviderTest, KindNamesFollowThePrefixTable)
{
    const struct { stuff::Uri uri; const char* kind; } cases[] = {
        { stuff::Uri ("itunes-tracks:///Playlists/Mix"), "ITunesPlaylist" },
        { stuff::Uri ("itunes-tracks:///Library"), "ITunesCollection" },
        { stuff::Uri ("file-tracks:///home"), "Files" },
        { db ("/Playlists/List"), "Playlist" },
        { db ("/Smartlists/Hot"), "Playlist" },
        { db ("/SampleBanks/Kicks"), "SampleBanks" },
        { db ("/History/2026"), "History" },
        { db ("/Music"), "Music" },
        { collection->getMusicUri(), "Music" },
        { collection->getPrepareListUri(), "Prepare" },
        { collection->getMemoryListUri(), "Memory" },
        { collection->getAutoPlayListUri(), "Autoplay" },
        { stuff::Uri ("other-scheme:///x"), "" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (provider->getSettingsProfile (c.uri), juce::String (c.kind));
    }
}

TEST (NodeProviderOrder, NamesCompareNaturally)
{
    const struct { const char* a; const char* b; int sign; } cases[] = {
        { "Track 2", "Track 10", -1 }, { "Track 10", "Track 2", 1 }, { "b", "C", -1 }, { "a", "A", 0 },
        { "", "x", -1 }, { "x", "", 1 }, { "abc", "abcd", -1 }, { "x010", "x10", 1 }, { "Set 3b", "Set 3a", 1 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const int r = gorvi::compareNaturally (c.a, c.b);
        EXPECT_EQ ((r > 0) - (r < 0), c.sign);
    }
}

namespace
{
struct ListTree : ::testing::Test
{
    ListTree() { provider = gorvi::createNodeCommandProvider(); }
    ~ListTree() override { stuff::setQuestionFunction (nullptr); }

    core::Ref<stuff::Node> make (const char* parent, const char* name, bool folder)
    {
        auto* model = tracks::trackListModelOf (world.node (parent).get());
        auto n = world.node (parent);
        n->ensureChildrenLoaded();
        core::Ref<stuff::Node> description (new stuff::EmptyReferenceNode());
        description->setRenamable (true);
        description->rename (name);
        description->setFolder (folder);
        auto child = n->createChild (description.get());
        n->addChild (child.get(), false);
        juce::ignoreUnused (model);
        return child;
    }

    juce::StringArray menuOf (stuff::Node& n)
    {
        lube::CommandPopupMenu menu;
        EXPECT_TRUE (provider->addMenuItems (n, menu));
        return gorvi_menu_text::linesOf (menu.getMenu());
    }

    playlist_world::World world;
    core::Ref<gorvi::NodeCommandProvider> provider;
};
}

TEST_F (ListTree, FoldersComeFirstInNaturalOrderAndHistoryNewestFirst)
{
    for (auto* name : { "Track 10", "Track 2", "b" })
        make ("/Playlists/", name, false);
    make ("/Playlists/", "Z folder", true);
    make ("/Playlists/", "C", false);
    auto root = world.node ("/Playlists/");
    auto less = provider->getChildComparator (root.get());
    ASSERT_TRUE (less);
    std::vector<stuff::Node*> children;
    for (int i = 0; i < root->getNumChildren(); ++i)
        children.push_back (root->getChild (i).get());
    std::sort (children.begin(), children.end(), less);
    juce::StringArray names;
    for (auto* c : children)
        names.add (c->getName());
    EXPECT_EQ (names, juce::StringArray ({ "Z folder", "b", "C", "Track 2", "Track 10" }));

    // History lists: the newer first.
    core::Ref<playlist_world::WorldModel<tracks::HistoryModel>> history (new playlist_world::WorldModel<tracks::HistoryModel> ("History", lube::Id (5)));
    tracks::TrackListRootNode historyNode (nullptr, history.get());
    auto older = history->createChild ("Older", false, historyNode);
    auto newer = history->createChild ("Newer", false, historyNode);
    static_cast<tracks::HistoryModel*> (older.get())->setCreationTime (juce::Time (1000));
    static_cast<tracks::HistoryModel*> (newer.get())->setCreationTime (juce::Time (2000));
    auto byTime = provider->getChildComparator (&historyNode);
    ASSERT_TRUE (byTime);
    tracks::TrackListNode a (nullptr, older.get()), b (nullptr, newer.get());
    EXPECT_TRUE (byTime (&b, &a));
    EXPECT_FALSE (byTime (&a, &b));
}

TEST_F (ListTree, RootFolderAndListMenusByKind)
{
    const juce::StringArray emptyRoot { "Create New Playlist", "Create New Folder", "-", "Import Playlist" };
    EXPECT_EQ (menuOf (*world.node ("/Playlists/")), emptyRoot);
    EXPECT_EQ (menuOf (*world.node ("/Smartlists/")), juce::StringArray ({ "Create New Smartlist", "Create New Folder" }));
    EXPECT_EQ (menuOf (*world.node ("/SampleBanks/")), juce::StringArray ({ "Create New Sample Bank" }));

    make ("/Playlists/", "Sets", true);
    make ("/Playlists/Sets", "Friday", false);
    make ("/Smartlists/", "Hot", false);
    make ("/SampleBanks/", "Kicks", false);
    make ("/SampleBanks/", "Drums", true);

    EXPECT_EQ (menuOf (*world.node ("/Playlists/")),
               juce::StringArray ({ "Create New Playlist", "Create New Folder", "-", "Import Playlist", "-", "Delete All" }));
    EXPECT_EQ (menuOf (*world.node ("/Playlists/Sets")),
               juce::StringArray ({ "Create New Playlist", "Create New Folder", "-", "Import Playlist", "-", "Delete Folder" }));
    EXPECT_EQ (menuOf (*world.node ("/SampleBanks/Drums")),
               juce::StringArray ({ "Create New Sample Bank", "Create New Folder", "-", "Delete Folder" }));
    EXPECT_EQ (menuOf (*world.node ("/Playlists/Sets/Friday")),
               juce::StringArray ({ "Export as...", "-", "Resolve Missing Tracks...", "-", "Delete Playlist" }));
    EXPECT_EQ (menuOf (*world.node ("/Smartlists/Hot")),
               juce::StringArray ({ "Edit", "-", "Export as...", "-", "Resolve Missing Tracks...", "-", "Delete Smartlist" }));

    // The sampler entries come through their hook.
    EXPECT_EQ (menuOf (*world.node ("/SampleBanks/Kicks")),
               juce::StringArray ({ "Copy Sample Bank", "(x) Load to Sampler C", "(x) Load to Sampler D", "-",
                                    "Resolve Missing Tracks...", "-", "Delete Sample Bank" }));
    std::vector<int> samplers;
    druvo::LoadSampleBankCommandFactory::getInstance().setCreator ([&] (const stuff::Uri&, int sampler) -> std::unique_ptr<lube::Command> {
        samplers.push_back (sampler);
        return std::make_unique<stuff::DuplicateRowsCommand> (stuff::Uri());
    });
    EXPECT_EQ (menuOf (*world.node ("/SampleBanks/Kicks"))[1], "Load to Sampler C");
    EXPECT_EQ (samplers, (std::vector<int> { 0, 1 }));
    druvo::LoadSampleBankCommandFactory::getInstance().setCreator (nullptr);

    // A node no sub-provider handles.
    lube::CommandPopupMenu none;
    EXPECT_FALSE (provider->addMenuItems (world.root(), none));
    EXPECT_EQ (provider->getDefaultCommand (world.root()), nullptr);
}

TEST_F (ListTree, TheDeleteKeyAsksWithTheMessageOfTheKind)
{
    make ("/Playlists/", "Sets", true);
    auto list = make ("/Playlists/", "Friday", false);
    auto bank = make ("/SampleBanks/", "Kicks", false);
    auto* bankModel = static_cast<tracks::SampleBankModel*> (tracks::trackListModelOf (bank.get()));

    const struct { const char* path; int loaded; const char* label; } cases[] = {
        { "/Playlists/", 0, "Are you sure you want to delete all the lists?" },
        { "/SampleBanks/", 0, "Are you sure you want to delete all the banks?" },
        { "/Playlists/Sets", 0, "Are you sure you want to delete this folder?" },
        { "/Playlists/Friday", 0, "Are you sure you want to delete this list?" },
        { "/SampleBanks/Kicks", 0, "Are you sure you want to delete this bank?" },
        { "/SampleBanks/Kicks", 1, "Are you sure you want to delete this bank?\n (It is loaded in sampler C.)" },
        { "/SampleBanks/Kicks", 2, "Are you sure you want to delete this bank?\n (It is loaded in sampler D.)" },
        { "/SampleBanks/Kicks", 3, "Are you sure you want to delete this bank?\n (It is loaded in both sampler.)" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        bankModel->setLoadedSamplers (c.loaded);
        auto command = provider->getDefaultCommand (*world.node (c.path));
        ASSERT_NE (command, nullptr);
        EXPECT_EQ (command->getName(), "delete-node");
        juce::String label;
        if (auto* one = dynamic_cast<stuff::DeleteNodeCommand*> (command.get()))
            label = one->getLabel();
        if (auto* all = dynamic_cast<stuff::DeleteChildrenCommand*> (command.get()))
            label = all->getLabel();
        EXPECT_EQ (label, juce::String (c.label));
    }

    // Refused, then accepted: the list goes only the second time.
    juce::StringArray asked;
    int answer = 1;
    stuff::setQuestionFunction ([&] (auto&, const juce::String& text, auto&) { asked.add (text); return answer; });
    auto first = provider->getDefaultCommand (*list);
    auto status = first->execute();
    EXPECT_EQ (static_cast<lube::Status*> (status.get())->getMessage(), "Aborted");
    EXPECT_NE (world.node ("/Playlists/Friday"), nullptr);
    answer = 0;
    provider->getDefaultCommand (*list)->execute();
    EXPECT_EQ (world.node ("/Playlists/Friday"), nullptr);
    EXPECT_EQ (asked.size(), 2);
    EXPECT_EQ (asked[1], "Are you sure you want to delete this list?\n\n\t'Friday'");
}

TEST_F (ListTree, MenuEntriesRunTheirCommands)
{
    juce::StringArray renamed;
    tracks::setRenameRequest ([&] (stuff::Node& n) { renamed.add (n.getName()); });
    lube::CommandPopupMenu menu;
    ASSERT_TRUE (provider->addMenuItems (*world.node ("/Playlists/"), menu));
    EXPECT_TRUE (menu.executeItem (gorvi_menu_text::idOf (menu.getMenu(), "Create New Playlist")));
    EXPECT_TRUE (world.node ("/Playlists/")->hasChildNamed ("Untitled Playlist"));
    EXPECT_EQ (renamed, juce::StringArray ({ "Untitled Playlist" }));
    tracks::setRenameRequest (nullptr);
}

TEST_F (NodeProviderTest, TheITunesPlaylistMenuExportsIntoThePlaylistsAndTheirFolders)
{
    // The iTunes repository has an empty root until its library is read: the
    // test hangs the playlists tree into it as that reader would.
    auto itunes = stuff::RepositoryRegistry::getRepository (stuff::RepositoryRoot ("itunes-tracks", {}), true);
    ASSERT_NE (itunes, nullptr);
    auto root = itunes->getRootNode();
    ASSERT_NE (root, nullptr);
    auto* playlists = new tracks_db::NamedNode (itunes.get(), "Playlists", 3);
    playlists->setFolder (true);
    root->addChild (playlists, false);
    // Nodes start as folders: the playlist is made a list.
    auto* party = new tracks_db::NamedNode (itunes.get(), "Party", 40);
    party->setFolder (false);
    playlists->addChild (party, false);
    auto* folder = new tracks_db::NamedNode (itunes.get(), "Friday", 41);
    folder->setFolder (true);
    playlists->addChild (folder, false);

    const juce::StringArray expected ({ "Export to Playlists", "Export to Playlists Folder >", "  Sets >", "    Live", "  Other" });
    for (auto* n : { static_cast<stuff::Node*> (party), static_cast<stuff::Node*> (folder) })
    {
        SCOPED_TRACE (n->getName());
        lube::CommandPopupMenu menu;
        ASSERT_TRUE (provider->addMenuItems (*n, menu));
        EXPECT_EQ (gorvi_menu_text::linesOf (menu.getMenu()), expected);
    }

    // The library's root and its "Playlists" node are no playlists.
    for (auto* n : { root.get(), static_cast<stuff::Node*> (playlists) })
    {
        lube::CommandPopupMenu menu;
        EXPECT_FALSE (provider->addMenuItems (*n, menu)) << n->getName();
    }

    // The entries export the playlist: into the playlists, and into a folder
    // chosen from the tree (a folder with sub-folders is itself a choice).
    for (auto [entry, parent] : { std::pair { "Export to Playlists", "/Playlists/" }, std::pair { "Live", "/Playlists/Sets/Live" },
                                  std::pair { "Sets", "/Playlists/Sets" } })
    {
        SCOPED_TRACE (entry);
        lube::CommandPopupMenu menu;
        ASSERT_TRUE (provider->addMenuItems (*party, menu));
        EXPECT_TRUE (menu.executeItem (gorvi_menu_text::idOf (menu.getMenu(), entry)));
        auto target = node (parent);
        ASSERT_NE (target, nullptr);
        EXPECT_TRUE (target->hasChildNamed ("Party"));
    }
    EXPECT_EQ (number ("SELECT count(*) FROM Playlists WHERE name = 'Party' AND folder = 0"), 3);
    root->clearChildren (false);
}
