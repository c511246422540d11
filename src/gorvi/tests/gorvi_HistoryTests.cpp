// The play history as the decks fill it, over a real collection file, and the
// menus of the history tree.

#include <gorvi/gorvi_HistoryPlayerListener.h>
#include <gorvi/gorvi_NodeCommandProvider.h>

#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_History.h>
#include <tracks_db/tracks_db_HistoryCommands.h>

#include <PlaylistWorld.h>
#include "CollectionHome.h"
#include "MenuText.h"
#include "TestDeck.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>

namespace
{
namespace hp = tracks::property;

/** A collection with three tracks, decks A and B followed by the recorder,
    and a clock the test moves. */
class HistoryWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<gorvi_test::CollectionHome>();
        collection = env->open();
        ASSERT_NE (collection, nullptr);
        auto* music = dynamic_cast<stuff::NodeRows*> (collection->getMusicRows().get());
        for (auto* name : { "one.wav", "two.wav", "three.wav" })
        {
            const auto file = env->getChildFile ("music").getChildFile (name);
            file.create();
            core::Ref<playlist_world::WorldTrack> source (new playlist_world::WorldTrack (1, nullptr, file.getFullPathName()));
            tracks.push_back (core::Ref<tracks::Track> (dynamic_cast<tracks::Track*> (music->getRowById (music->insertRow (source.get(), true).rowId).get())));
        }
        recorder = std::make_unique<gorvi::HistoryPlayerListener>();
        recorder->setClock ([this] { return now; });
        recorder->namingPatternInput.setValue (juce::String ("%Y-%m-%d %H-%M-%S"));
        deckPorts[0].setReference (deckA.get());
        deckPorts[1].setReference (deckB.get());
        rootPort.setReference (collection->getHistoryNode());
        recorder->deckAInput.connect (&deckPorts[0], true);
        recorder->deckBInput.connect (&deckPorts[1], true);
        recorder->historyRootInput.connect (&rootPort, true);
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([this] {
            return recorder->getPlayer (1) == deckA.get() && recorder->getPlayer (2) == deckB.get() && recorder->newListInput.isConnected();
        }));
    }

    void TearDown() override
    {
        recorder.reset();
        tracks.clear();
        env.reset();
    }

    void load (gorvi_test::TestDeck& deck, int track, const gorvi::PlayerController* requester = nullptr)
    {
        deck.loadTrack (requester, tracks[(size_t) track], false);
    }
    void play (gorvi_test::TestDeck& deck) { deck.notifyTrackUpdated (nullptr, deck.track, 0.0); }
    void unload (gorvi_test::TestDeck& deck)
    {
        auto held = deck.track;
        deck.track = nullptr;
        deck.notifyTrackUnloaded (nullptr, held);
    }
    void later (int seconds) { now = now + juce::RelativeTime::seconds (seconds); }

    juce::String text (const juce::String& sql) const
    {
        auto& db = collection->getCollectionRepository()->getDatabase();
        sqlite_wrapper::Statement s (db, "SELECT 0, (" + sql + ");");
        return db.prepare (s) && s.step() && s.hasRow() ? s.columnText() : "<failed: " + db.getLastError() + ">";
    }
    juce::String entries() const
    {
        return text ("SELECT group_concat (e, ';') FROM (SELECT t.trackID || '/' || ifnull (t.player, 'NULL') || '/' || ifnull (t.mixMode, 'NULL') "
                     "|| '/' || (t.stopTime - t.startTime) || '/' || t.playDuration || '/' || h.name AS e FROM HistoryTracks t "
                     "JOIN History h ON h.id = t.playlistID ORDER BY t.id)");
    }
    /** The answer once the record writer has stored it (the track rows write in the background). */
    juce::String stored (const juce::String& sql, const juce::String& expected) const
    {
        tandro::test::runMessageLoopUntil ([&] { return text (sql) == expected; }, 20000);
        return text (sql);
    }
    juce::String trackId (int track) const { return juce::String ((int) tracks[(size_t) track]->getId().get()); }

    std::unique_ptr<gorvi_test::CollectionHome> env;
    tracks_db::Collection* collection = nullptr;
    std::vector<core::Ref<tracks::Track>> tracks;
    core::Ref<gorvi_test::TestDeck> deckA { new gorvi_test::TestDeck (1) }, deckB { new gorvi_test::TestDeck (2) };
    gorvi::HistoryPlayerListener::PlayerPort deckPorts[2];
    gorvi::HistoryPlayerListener::NodePort rootPort;
    std::unique_ptr<gorvi::HistoryPlayerListener> recorder;
    juce::Time now { 2026, 11, 19, 21, 5, 7 };
};
} // namespace

TEST_F (HistoryWorld, APlayedTrackGetsItsEntryWithDeckMixModeAndPlayTime)
{
    const gorvi::PlayerController autoplay ("Auto");
    load (*deckA, 0, &autoplay);
    EXPECT_EQ (text ("SELECT group_concat (name, '|') FROM (SELECT name FROM History ORDER BY id)"), "2026|December|2026-12-19 21-05-07");
    EXPECT_EQ (text ("SELECT folder FROM History WHERE name = '2026-12-19 21-05-07'"), "0");
    EXPECT_EQ (text ("SELECT creationTime FROM History WHERE name = 'December'"), juce::String (now.toMilliseconds()));
    later (1);
    play (*deckA);
    later (3);
    play (*deckA); // later reports change nothing
    unload (*deckA);
    EXPECT_EQ (entries(), trackId (0) + "/A/Auto/3/3.0/2026-12-19 21-05-07");
    EXPECT_EQ (stored ("SELECT counter || '/' || (lastPlayedDate > 0) FROM Music WHERE id = " + trackId (0), "1/1"), "1/1");
    EXPECT_EQ (recorder->getNumOpenEntries(), 0);
}

namespace
{
/** The writing statements a connection runs, from any thread, in order. */
struct WritingStatements
{
    static int keep (unsigned, void* context, void* statement, void*)
    {
        const juce::String sql (sqlite3_sql (static_cast<sqlite3_stmt*> (statement)));
        auto& self = *static_cast<WritingStatements*> (context);
        const std::lock_guard<std::mutex> held (self.lock);
        if (! sql.startsWithIgnoreCase ("SELECT"))
            self.seen.add (juce::StringArray::fromTokens (sql, false).joinIntoString (" ", 0, 4));
        return 0;
    }
    juce::String text()
    {
        const std::lock_guard<std::mutex> held (lock);
        return seen.joinIntoString (" / ");
    }
    std::mutex lock;
    juce::StringArray seen;
};
} // namespace

// The entry is written in one transaction; the record writer stores the play
// count after it, so that the load never waits for a second commit.
TEST_F (HistoryWorld, ALoadWritesItsEntryInOneTransactionAndThePlayCountAfterIt)
{
    const gorvi::PlayerController autoplay ("Auto");
    load (*deckA, 0, &autoplay);
    ASSERT_EQ (stored ("SELECT counter FROM Music WHERE id = " + trackId (0), "1"), "1");
    auto* connection = collection->getCollectionRepository()->getDatabase().getConnection();
    ASSERT_NE (connection, nullptr);
    WritingStatements statements;
    sqlite3_trace_v2 (connection, SQLITE_TRACE_STMT, WritingStatements::keep, &statements);
    load (*deckB, 1, &autoplay);
    const auto counted = stored ("SELECT counter FROM Music WHERE id = " + trackId (1), "1");
    sqlite3_trace_v2 (connection, 0, nullptr, nullptr);
    EXPECT_EQ (counted, "1");
    // The first load's counter write may still end its transaction once the
    // trace is on: what the second load runs starts at its own BEGIN. The
    // play count's tag write is marked as waiting before the count is stored.
    const auto ran = statements.text();
    EXPECT_EQ (ran.fromFirstOccurrenceOf ("BEGIN EXCLUSIVE;", true, false), "BEGIN EXCLUSIVE; / INSERT OR IGNORE INTO / INSERT INTO HistoryTracks VALUES / UPDATE HistoryTracks SET player=? / "
                                  "UPDATE HistoryTracks SET mixMode=? / COMMIT; / BEGIN; / UPDATE Music SET counter=?, / COMMIT;")
        << ran;
    const auto before = ran.upToFirstOccurrenceOf ("BEGIN EXCLUSIVE;", false, false);
    EXPECT_TRUE (before.isEmpty() || before == "COMMIT; / ") << "before the load's own transaction only the earlier one's end: " << ran;
    EXPECT_EQ (text ("SELECT player || '/' || mixMode FROM HistoryTracks WHERE trackID = " + trackId (1)), "B/Auto");
}

TEST_F (HistoryWorld, ATrackUnloadedUnplayedLeavesNoEntryButCountsAPlay)
{
    load (*deckA, 0);
    play (*deckA);
    load (*deckB, 1);
    later (5);
    unload (*deckB);
    unload (*deckA);
    EXPECT_EQ (text ("SELECT count(*) FROM HistoryTracks WHERE trackID = " + trackId (1)), "0");
    EXPECT_EQ (stored ("SELECT group_concat (counter) FROM (SELECT counter FROM Music ORDER BY id)", "1,1,0"), "1,1,0");
    EXPECT_EQ (entries(), trackId (0) + "/A/NULL/5/5.0/2026-12-19 21-05-07") << "no requester: no mix mode";

    // Not a collection track: nothing recorded.
    core::Ref<playlist_world::WorldTrack> outside (new playlist_world::WorldTrack (77, nullptr, "/elsewhere/x.wav"));
    deckA->loadTrack (nullptr, core::Ref<tracks::Track> (outside.get()), false);
    EXPECT_EQ (recorder->getNumOpenEntries(), 0);
}

TEST_F (HistoryWorld, TheSameTrackOnBothDecksClosesTheEntryOfTheDeckThatUnloads)
{
    load (*deckB, 2);
    play (*deckB);
    later (2);
    load (*deckA, 2);
    play (*deckA);
    later (4);
    unload (*deckA);
    EXPECT_EQ (text ("SELECT group_concat (ifnull (stopTime - startTime, 'open'), ',') FROM "
                     "(SELECT * FROM HistoryTracks WHERE stopTime > 0 ORDER BY id)"),
               "4");
    EXPECT_EQ (text ("SELECT player FROM HistoryTracks WHERE stopTime > 0"), "A");
    EXPECT_EQ (recorder->getNumOpenEntries(), 1) << "deck B's entry stays open";
}

TEST_F (HistoryWorld, ANewSessionFromTheRootsCommandClosesThePlayingEntryAndReusesTheFolders)
{
    load (*deckA, 0);
    play (*deckA);
    load (*deckB, 1); // never played: goes when the session closes
    auto* first = recorder->getCurrentList();
    ASSERT_NE (first, nullptr);
    later (6);
    auto* root = dynamic_cast<tracks_db::HistoryRootModel*> (tracks::trackListModelOf (collection->getHistoryNode().get()));
    ASSERT_NE (root, nullptr);
    tracks_db::NewHistoryCommand command (*root);
    EXPECT_EQ (command.execute()->getCode(), 0);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return recorder->getCurrentList() != nullptr && recorder->getCurrentList() != first; }));
    EXPECT_EQ (entries(), trackId (0) + "/A/NULL/6/6.0/2026-12-19 21-05-07");
    load (*deckA, 2);
    EXPECT_EQ (text ("SELECT count(*) FROM History WHERE folder = 1"), "2") << "year and month reused";
    EXPECT_EQ (text ("SELECT h.name FROM HistoryTracks t JOIN History h ON h.id = t.playlistID WHERE t.trackID = " + trackId (2)),
               "2026-12-19 21-05-13");

    // The end-session trigger closes the session; the next load opens another.
    root->endSessionTrigger.fire();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return recorder->getCurrentList() == nullptr; }));
    EXPECT_EQ (text ("SELECT count(*) FROM HistoryTracks WHERE trackID = " + trackId (2)), "0") << "never played: removed";
    load (*deckA, 0);
    EXPECT_EQ (text ("SELECT count(*) FROM History WHERE folder = 0"), "3");
}

TEST_F (HistoryWorld, DeletingTheCurrentSessionClosesItAndAnUnknownCodeIsAPercentSign)
{
    recorder->namingPatternInput.setValue (juce::String ("Set %q %H"));
    load (*deckA, 0);
    play (*deckA);
    ASSERT_NE (recorder->getCurrentList(), nullptr);
    EXPECT_EQ (recorder->getCurrentList()->getName(), "Set % 21") << "an unknown code shows as a percent sign";
    stuff::DeleteNodeCommand remove (recorder->getCurrentList()->getUri(), false, {});
    EXPECT_EQ (remove.execute()->getCode(), 0);
    EXPECT_EQ (recorder->getCurrentList(), nullptr);
    EXPECT_EQ (recorder->getNumOpenEntries(), 0);
    EXPECT_EQ (text ("SELECT count(*) FROM HistoryTracks"), "0");

    recorder->namingPatternInput.setValue (juce::String());
    unload (*deckA);
    load (*deckB, 1);
    ASSERT_NE (recorder->getCurrentList(), nullptr);
    EXPECT_EQ (recorder->getCurrentList()->getName(), now.formatted ("%c"));

    // Pending entries forgotten write nothing.
    play (*deckB);
    recorder->clearPending();
    unload (*deckB);
    EXPECT_EQ (text ("SELECT stopTime FROM HistoryTracks"), "0");

    // The whole history deleted: the session closes with it.
    stuff::DeleteChildrenCommand everything (collection->getHistoryNode()->getUri(), false, {});
    EXPECT_EQ (everything.execute()->getCode(), 0);
    EXPECT_EQ (recorder->getCurrentList(), nullptr);
    EXPECT_EQ (text ("SELECT count(*) FROM History") + "/" + text ("SELECT count(*) FROM HistoryTracks"), "0/0");
}

//==============================================================================
namespace
{
class HistoryMenus : public HistoryWorld
{
protected:
    stuff::Uri db (const juce::String& path) const { return stuff::Uri (collection->getDatabaseKey(), stuff::Path (path)); }
    core::Ref<stuff::Node> node (const juce::String& path) const { return stuff::RepositoryRegistry::getNode (db (path)); }
    juce::StringArray menuOf (stuff::Node& n, lube::CommandPopupMenu& menu)
    {
        EXPECT_TRUE (provider->addMenuItems (n, menu)) << n.getName();
        return gorvi_menu_text::linesOf (menu.getMenu());
    }
    juce::String question (stuff::Node& n)
    {
        auto command = provider->getDefaultCommand (n);
        auto* removal = dynamic_cast<stuff::DeleteNodeCommand*> (command.get());
        auto* all = dynamic_cast<stuff::DeleteChildrenCommand*> (command.get());
        return removal != nullptr ? removal->getLabel() : all != nullptr ? all->getLabel() : juce::String ("none");
    }
    core::Ref<gorvi::NodeCommandProvider> provider { gorvi::createNodeCommandProvider() };
};
} // namespace

TEST_F (HistoryMenus, TheRootFolderAndSessionMenusAndTheirQuestions)
{
    auto root = collection->getHistoryNode();
    lube::CommandPopupMenu empty;
    EXPECT_EQ (menuOf (*root, empty), juce::StringArray ({ "New Session" }));

    load (*deckA, 0);
    auto session = node ("/History/2026/December/2026-12-19 21-05-07");
    ASSERT_NE (session, nullptr);
    lube::CommandPopupMenu full;
    EXPECT_EQ (menuOf (*root, full), juce::StringArray ({ "New Session", "-", "Delete Entire History" }));
    lube::CommandPopupMenu year;
    EXPECT_EQ (menuOf (*node ("/History/2026"), year), juce::StringArray ({ "Delete Folder" }));
    lube::CommandPopupMenu plain;
    EXPECT_EQ (menuOf (*session, plain), juce::StringArray ({ "Export to Playlists", "-", "Delete History" }))
        << "no playlist folder: no folder targets";

    EXPECT_EQ (question (*root), "Are you sure you want to delete all the histories?");
    EXPECT_EQ (question (*node ("/History/2026/December")), "Are you sure you want to delete this folder?");
    EXPECT_EQ (question (*session), "Are you sure you want to delete this history?");
}

TEST_F (HistoryMenus, EveryPlaylistFolderAtAnyDepthIsAnExportTarget)
{
    load (*deckA, 0);
    play (*deckA);
    unload (*deckA);
    ASSERT_NE (gorvi_test::createNode (db ("/Playlists/"), "A", true), nullptr);
    ASSERT_NE (gorvi_test::createNode (db ("/Playlists/A"), "B", true), nullptr);
    ASSERT_NE (gorvi_test::createNode (db ("/Playlists/"), "C", true), nullptr);
    ASSERT_NE (gorvi_test::createNode (db ("/Playlists/"), "List", false), nullptr);
    auto session = node ("/History/2026/December/2026-12-19 21-05-07");
    ASSERT_NE (session, nullptr);
    lube::CommandPopupMenu menu;
    EXPECT_EQ (menuOf (*session, menu),
               juce::StringArray ({ "Export to Playlists", "Export to Playlists Folder >", "  A >", "    B", "  C", "-", "Delete History" }));

    // Each entry exports the session: "A" itself into A, the top entry into the playlists.
    juce::StringArray targets;
    for (int i = 0; i < menu.getNumCommands(); ++i)
        if (auto* exporting = dynamic_cast<stuff::ExportNodeCommand*> (&menu.getCommand (i)->getWrappedCommand()))
            targets.add (menu.getCommand (i)->getText() + " -> " + exporting->getDestination().getPath().toString());
    targets.sort (false);
    EXPECT_EQ (targets, juce::StringArray ({ "A -> /Playlists/A", "B -> /Playlists/A/B", "C -> /Playlists/C", "Export to Playlists -> /Playlists" }));
}
