#include <gorvi/gorvi_CollectionComponent.h>
#include <gorvi/gorvi_CollectionDocument.h>
#include <gorvi/gorvi_Module.h>
#include <gorvi/gorvi_TracksCommandProvider.h>

#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/deck/druvo_CommandFactories.h>
#include <lube/lube_Library.h>
#include <lube/types/lube_PrettyBoolType.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_TrackCommands.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionNodes.h>
#include <stuff/stuff_EmptyNode.h>

#include <PlaylistWorld.h>
#include "CaseTable.h"
#include "CollectionHome.h"
#include "MenuText.h"
#include "TestDeck.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** Names the command it stands for; the hooks' creators make it. */
class HookCommand : public lube::Command
{
public:
    explicit HookCommand (juce::String n) : name (std::move (n)) {}
    juce::String getName() const override { return name; }
    std::unique_ptr<lube::CommandResult> execute() override { return lube::Status::ok(); }

private:
    juce::String name;
};

/** Autoplay that is busy while the flag is set. */
class MenuAutoPlay final : public gorvi::AutoPlayController
{
public:
    explicit MenuAutoPlay (const bool& flag) : busy (flag) {}
    bool isBusy() const override { return busy; }
    const bool& busy;
};

/** A real collection with three tracks: two whose files exist, one missing;
    the five command hooks answer. */
class TrackMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<gorvi_test::CollectionHome>();
        collection = env->open();
        ASSERT_NE (collection, nullptr);
        gorvi::registerCommandProviders();

        auto* rows = dynamic_cast<stuff::NodeRows*> (collection->getMusicRows().get());
        ASSERT_NE (rows, nullptr);
        const juce::File files[] = { env->getChildFile ("music/a.mp3"), env->getChildFile ("music/b.mp3"), env->getChildFile ("gone/c.mp3") };
        files[0].create();
        files[1].create();
        for (auto& f : files)
        {
            core::Ref<playlist_world::WorldTrack> source (new playlist_world::WorldTrack (1, nullptr, f.getFullPathName()));
            const auto result = rows->insertRow (source.get(), true);
            ASSERT_TRUE (result.accepted);
            ids.push_back (result.rowId);
        }

        druvo::LoadInPlayerCommandFactory::getInstance().setCreator ([] (const stuff::Uri&, int deck, bool, bool, bool) -> std::unique_ptr<lube::Command> {
            return std::make_unique<HookCommand> ("load-" + juce::String (deck));
        });
        druvo::LoadInSamplerCommandFactory::getInstance().setCreator ([] (const stuff::Uri&, int, int) -> std::unique_ptr<lube::Command> {
            return std::make_unique<HookCommand> ("load-pad");
        });
        druvo::AnalyzeCommandFactory::getInstance().setCreator ([] (const stuff::Uri&, uint32_t mask) -> std::unique_ptr<lube::Command> {
            return std::make_unique<HookCommand> ("analyze-" + juce::String ((int) mask));
        });
        druvo::CancelAnalysisCommandFactory::getInstance().setCreator ([] (const stuff::Uri&) -> std::unique_ptr<lube::Command> {
            return std::make_unique<HookCommand> ("cancelAnalysis");
        });
        gorvi::AutoPlayController::setInstance (new MenuAutoPlay (busy));
    }

    void TearDown() override
    {
        for (auto* f : { &druvo::LoadInPlayerCommandFactory::getInstance() })
            f->setCreator (nullptr);
        druvo::LoadInSamplerCommandFactory::getInstance().setCreator (nullptr);
        druvo::AnalyzeCommandFactory::getInstance().setCreator (nullptr);
        druvo::CancelAnalysisCommandFactory::getInstance().setCreator (nullptr);
        gorvi::AutoPlayController::setInstance (nullptr);
        stuff::setQuestionFunction (nullptr);
        stuff::releaseCommandProviders();
        env.reset();
    }

    stuff::Uri musicNodeUri() const { return stuff::RepositoryRegistry::getNode (collection->getMusicUri())->getUri(); }

    stuff::Uri selection (std::initializer_list<int> which) const
    {
        lube::IdSelection chosen;
        for (int i : which)
            chosen.add (ids[(size_t) i]);
        return stuff::makeIdSelectionUri (musicNodeUri(), chosen);
    }

    juce::StringArray menuOf (const stuff::Uri& uri)
    {
        lube::CommandPopupMenu menu;
        stuff::RowsCommandProvider::getInstance()->addMenuCommands (menu, uri);
        return gorvi_menu_text::linesOf (menu.getMenu());
    }

    /** The first lines of the menu of one track: the two loads and the two
        samplers' pads, all enabled for a present track. */
    static juce::StringArray loadAndPadLines (bool load = true, bool pads = true)
    {
        const juce::String loadMark (load ? "" : "(x) "), padMark (pads ? "" : "(x) ");
        juce::StringArray lines { loadMark + "Load in Player A", loadMark + "Load in Player B" };
        for (auto* sampler : { "Load to Sampler C >", "Load to Sampler D >" })
        {
            lines.add (sampler);
            for (int pad = 1; pad <= 8; ++pad)
                lines.add ("  " + padMark + "Pad " + juce::String (pad));
        }
        return lines;
    }

    /** The "Analyze" sub-menu. */
    static juce::StringArray analyzeLines (bool enabled)
    {
        const juce::String mark (enabled ? "" : "(x) ");
        juce::StringArray lines { "Analyze >" };
        for (auto* entry : { "Analyze All", "Analyze Beatgrid/BPM only", "Analyze Gain only", "Analyze Peak only" })
            lines.add ("  " + mark + entry);
        return lines;
    }

    /** "on", "off" or "absent" for the entry (sub-menu entries included). */
    static juce::String stateOf (const juce::StringArray& lines, const juce::String& text)
    {
        for (auto line : lines)
        {
            line = line.trimStart();
            if (line.endsWith (" >"))
                line = line.dropLastCharacters (2);
            if (line == text)
                return "on";
            if (line == "(x) " + text)
                return "off";
        }
        return "absent";
    }

    stuff::Uri db (const juce::String& path) const { return stuff::Uri (collection->getDatabaseKey(), stuff::Path (path)); }

    /** A stored list or folder under the parent, through "create-node". */
    core::Ref<stuff::Node> make (const juce::String& parent, const juce::String& name, bool folder) const
    {
        return gorvi_test::createNode (db (parent), name, folder);
    }

    /** The collection tracks (by index) copied into the list. */
    void fill (const juce::String& list, std::initializer_list<int> which) const
    {
        EXPECT_TRUE (lube::succeeded (stuff::ExportRowsCommand (selection (which), db (list)).execute().get()));
    }

    /** The rows at the positions of the list, as a selection of its node. */
    stuff::Uri listSelection (const juce::String& list, std::initializer_list<int> positions) const
    {
        return listSelection (db (list), positions);
    }
    stuff::Uri listSelection (const stuff::Uri& list, std::initializer_list<int> positions) const
    {
        auto n = stuff::RepositoryRegistry::getNode (list);
        lube::IdSelection chosen;
        for (int i : positions)
            chosen.add (n->getRows()->getRow (lube::Index (i))->getId());
        return stuff::makeIdSelectionUri (n->getUri(), chosen);
    }

    /** The command behind the entry, null when it has none. */
    static lube::Command* entryCommand (lube::CommandPopupMenu& menu, const juce::String& text)
    {
        const int id = gorvi_menu_text::idOf (menu.getMenu(), text);
        for (int i = 0; i < menu.getNumCommands(); ++i)
            if (id != 0 && menu.getCommand (i)->getItemId() == id)
                return &menu.getCommand (i)->getWrappedCommand();
        return nullptr;
    }

    /** The name of the command behind the entry, "" when it has none. */
    static juce::String commandOf (lube::CommandPopupMenu& menu, const juce::String& text)
    {
        auto* command = entryCommand (menu, text);
        return command != nullptr ? command->getName() : juce::String();
    }

    int execute (const juce::String& sql) const
    {
        auto* database = tracks_db::getCollectionDatabase (stuff::RepositoryRegistry::getNode (db ("/")).get());
        return database != nullptr && database->execute (sql) ? 1 : 0;
    }

    std::unique_ptr<gorvi_test::CollectionHome> env;
    tracks_db::Collection* collection = nullptr;
    std::vector<lube::Id> ids;
    bool busy = false;
    gorvi_test::TestDecks decks;
    gorvi::TrackMenuContext context { decks };
};

/** A list of the iTunes library whose tracks are kept in memory. */
class ITunesListNode : public tracks_db::NamedNode
{
public:
    using NamedNode::NamedNode;
    core::Ref<stuff::Rows> createRows() override { return core::Ref<stuff::Rows> (new playlist_world::WorldRows (this)); }
};

/** The collection of TrackMenuTest with a playlist "List" and a sample bank
    "Bank", and an iTunes library list "Library" of three tracks: two whose
    files exist, one missing. The list hangs in the iTunes repository's root
    as the library's reader would put it there. */
class ITunesTrackMenuTest : public TrackMenuTest
{
protected:
    void SetUp() override
    {
        TrackMenuTest::SetUp();
        if (HasFatalFailure())
            return;
        // "Add to collection samples" sets the track property by its name.
        tracks::registerTrackPropertyNames();
        ASSERT_NE (make ("/Playlists/", "List", false), nullptr);
        ASSERT_NE (make ("/SampleBanks/", "Bank", false), nullptr);

        itunes = stuff::RepositoryRegistry::getRepository (stuff::RepositoryRoot ("itunes-tracks", {}), true);
        ASSERT_NE (itunes, nullptr);
        itunesRoot = itunes->getRootNode();
        ASSERT_NE (itunesRoot, nullptr);
        auto* library = new ITunesListNode (itunes.get(), "Library", 5);
        library->setFolder (false);
        itunesRoot->addChild (library, false);
        libraryUri = library->getUri();
        auto* rows = dynamic_cast<playlist_world::WorldRows*> (library->getRows().get());
        ASSERT_NE (rows, nullptr);
        for (auto* path : { "itunes/x.mp3", "itunes/y.mp3", "itunes/gone/z.mp3" })
            itunesIds.push_back (rows->add (env->getChildFile (path).getFullPathName())->getId());
        env->getChildFile ("itunes/x.mp3").create();
        env->getChildFile ("itunes/y.mp3").create();
    }

    void TearDown() override
    {
        if (itunesRoot != nullptr)
            itunesRoot->clearChildren (false);
        itunesRoot = nullptr;
        itunes = nullptr;
        TrackMenuTest::TearDown();
    }

    stuff::Uri itunesSelection (std::initializer_list<int> which) const
    {
        lube::IdSelection chosen;
        for (int i : which)
            chosen.add (itunesIds[(size_t) i]);
        return stuff::makeIdSelectionUri (libraryUri, chosen);
    }

    core::Ref<stuff::Repository> itunes;
    core::Ref<stuff::Node> itunesRoot;
    stuff::Uri libraryUri;
    std::vector<lube::Id> itunesIds;
};
}

TEST_F (TrackMenuTest, TheCollectionMenuOfOnePresentTrack)
{
    const auto lines = menuOf (selection ({ 0 }));
    auto expected = loadAndPadLines();
    expected.addArray ({ "-", "Analyze >", "  Analyze All", "  Analyze Beatgrid/BPM only", "  Analyze Gain only", "  Analyze Peak only",
                         "Reload Tags", "-", "(x) Add to Playlist >", "(x) Add to Sample Bank >", "Add to New Sample Bank",
                         "Add to New Playlist", "Add to Prepare", "Add to Autoplay", "-", "Set as Sample", "-", "Show in Explorer",
                         "Relocate", "-", "Remove from Collection" });
    EXPECT_EQ (lines, expected);
}

TEST_F (TrackMenuTest, EntriesFollowTheSelectionTheFileAutoplayAndAnalysis)
{
    const struct { std::initializer_list<int> rows; bool busy; bool queued; const char* load; const char* pad; const char* analyze;
                   const char* cancel; const char* prepare; const char* explorer; const char* relocate; const char* resolve; } cases[] = {
        { { 0 }, false, false, "on", "on", "on", "absent", "on", "on", "on", "absent" },
        { { 2 }, false, false, "off", "off", "off", "absent", "off", "off", "on", "absent" },
        { { 0 }, true, false, "off", "on", "on", "absent", "on", "on", "on", "absent" },
        { { 0 }, false, true, "on", "on", "absent", "on", "on", "on", "on", "absent" },
        { { 0, 2 }, false, true, "absent", "absent", "on", "absent", "on", "absent", "absent", "on" },
        { { 0, 1, 2 }, true, false, "absent", "absent", "on", "absent", "on", "absent", "absent", "on" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        busy = c.busy;
        auto* first = collection->getMusicRows()->getRowById (ids[(size_t) *c.rows.begin()]).get();
        first->setValue (lube::Id (tracks::property::analysisStatus),
                         lube::Value::of<tracks_db::AnalysisStatusType> (tracks_db::AnalysisStatus::ofKind (c.queued ? 2 : 5)));
        const auto lines = menuOf (selection (c.rows));
        EXPECT_EQ (stateOf (lines, "Load in Player A"), juce::String (c.load));
        EXPECT_EQ (stateOf (lines, "Load in Player B"), juce::String (c.load));
        EXPECT_EQ (stateOf (lines, "Pad 1"), juce::String (c.pad));
        EXPECT_EQ (stateOf (lines, "Analyze All"), juce::String (c.analyze));
        EXPECT_EQ (stateOf (lines, "Cancel Analysis"), juce::String (c.cancel));
        EXPECT_EQ (stateOf (lines, "Add to Prepare"), juce::String (c.prepare));
        EXPECT_EQ (stateOf (lines, "Show in Explorer"), juce::String (c.explorer));
        EXPECT_EQ (stateOf (lines, "Relocate"), juce::String (c.relocate));
        EXPECT_EQ (stateOf (lines, "Resolve Missing Tracks..."), juce::String (c.resolve));
        EXPECT_EQ (stateOf (lines, "Remove from Collection"), "on");
        const bool single = c.rows.size() == 1;
        EXPECT_EQ (stateOf (lines, "Set as Sample"), single ? "on" : "absent");
        EXPECT_EQ (stateOf (lines, "Set as Samples"), single ? "absent" : "on");
        EXPECT_EQ (stateOf (lines, "Set as Tracks"), single ? "absent" : "on");
    }
}

TEST_F (TrackMenuTest, ItemIdsCountAcrossSubMenusAndTheChosenEntryRuns)
{
    lube::CommandPopupMenu menu;
    stuff::RowsCommandProvider::getInstance()->addMenuCommands (menu, selection ({ 0 }));
    std::set<int> seen;
    for (juce::PopupMenu::MenuItemIterator it (menu.getMenu(), true); it.next();)
        if (it.getItem().itemID > 0 && it.getItem().subMenu == nullptr)
        {
            EXPECT_TRUE (seen.insert (it.getItem().itemID).second) << it.getItem().text;
        }
    EXPECT_EQ ((int) seen.size(), menu.getNumCommands());
    EXPECT_EQ (*seen.begin(), 1);
    const int gain = gorvi_menu_text::idOf (menu.getMenu(), "Analyze Gain only");
    ASSERT_NE (gain, 0);
    for (int i = 0; i < menu.getNumCommands(); ++i)
        if (menu.getCommand (i)->getItemId() == gain)
        {
            EXPECT_EQ (menu.getCommand (i)->getName(), "analyze-8");
        }
    EXPECT_TRUE (menu.executeItem (gain));
}

TEST_F (TrackMenuTest, TheListTreesShowFoldersFirstAndHideEmptyFolders)
{
    ASSERT_NE (make ("/Playlists/", "Warm-up", false), nullptr);
    ASSERT_NE (make ("/Playlists/", "Sets", true), nullptr);
    ASSERT_NE (make ("/Playlists/Sets", "Only empty folders", true), nullptr);
    ASSERT_NE (make ("/Playlists/Sets/Only empty folders", "Inner", true), nullptr);
    ASSERT_NE (make ("/Playlists/Sets", "Friday", false), nullptr);
    ASSERT_NE (make ("/Playlists/", "Empty", true), nullptr);

    const auto lines = menuOf (selection ({ 0, 1 }));
    const int at = lines.indexOf ("Add to Playlist >");
    ASSERT_GE (at, 0);
    EXPECT_EQ (lines[at + 1], "  Sets >");
    EXPECT_EQ (lines[at + 2], "    Friday");
    EXPECT_EQ (lines[at + 3], "  Warm-up");
    EXPECT_EQ (lines[at + 4], "(x) Add to Sample Bank >");
}

TEST_F (TrackMenuTest, DeleteInTheCollectionAsksUnlessCtrlIsHeld)
{
    juce::StringArray asked;
    int answer = 1;
    stuff::setQuestionFunction ([&] (auto&, const juce::String& text, auto&) { asked.add (text); return answer; });
    auto provider = stuff::RowsCommandProvider::getInstance();

    auto command = provider->createRemoveCommand (selection ({ 0 }), juce::ModifierKeys());
    ASSERT_NE (command, nullptr);
    EXPECT_EQ (command->getName(), "remove-player-track");
    auto status = command->execute();
    EXPECT_EQ (static_cast<lube::Status*> (status.get())->getMessage(), "Aborted");
    EXPECT_EQ (asked.size(), 1);
    EXPECT_TRUE (asked[0].startsWith ("Are you sure you want to remove the selected tracks?"));
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 3);

    provider->createRemoveCommand (selection ({ 0 }), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier))->execute();
    EXPECT_EQ (asked.size(), 1);
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 2);

    // A track in a deck that cannot be emptied: the playback warning.
    decks.busy = true;
    answer = 0;
    provider->createRemoveCommand (selection ({ 1 }), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier))->execute();
    ASSERT_EQ (asked.size(), 2);
    EXPECT_TRUE (asked[1].contains ("Audio playback will be stopped"));
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 1);
}

TEST_F (TrackMenuTest, ASelectionWithoutRowsGetsNoMenuAndNoRemoveCommand)
{
    auto provider = stuff::RowsCommandProvider::getInstance();
    const stuff::Uri empties[] = {
        stuff::makeIdSelectionUri (musicNodeUri(), lube::IdSelection()),
        stuff::Uri ("itunes-tracks:///Library?all"),
        stuff::Uri ("unknown-scheme:///x?all"),
    };
    for (auto& uri : empties)
    {
        SCOPED_TRACE (uri.toString());
        EXPECT_TRUE (menuOf (uri).isEmpty());
        EXPECT_EQ (provider->createRemoveCommand (uri, juce::ModifierKeys()), nullptr);
    }
}

TEST_F (TrackMenuTest, OtherListsRemoveTheirRowsAndSmartPlaylistsTheReferencedTracks)
{
    auto provider = stuff::RowsCommandProvider::getInstance();
    const struct { const char* uri; const char* command; } cases[] = {
        { "database-tracks:///Playlists/List?all", "remove" },
        { "database-tracks:///SampleBanks/Bank?all", "remove" },
        { "prepare-tracks:///Prepare?all", "remove" },
        { "database-tracks:///Smartlists/Hot?all", "remove-references" },
        { "database-tracks:///Music/AllMusic?all", "remove-player-track" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        // The sub-providers' own answers, before the fallback.
        std::unique_ptr<lube::Command> command;
        for (auto kind : { gorvi::TrackListKind::playlist, gorvi::TrackListKind::sampleBank, gorvi::TrackListKind::smartPlaylist,
                           gorvi::TrackListKind::collection, gorvi::TrackListKind::prepare })
            if (command == nullptr)
                command = gorvi::TracksKindCommandProvider (kind).createRemoveCommand (stuff::Uri (c.uri), juce::ModifierKeys());
        EXPECT_EQ (command != nullptr ? command->getName() : juce::String ("remove"), juce::String (c.command));
    }
}


TEST_F (TrackMenuTest, EveryProvidersMenuFollowsTheSelectionTheFileAutoplayAndAnalysis)
{
    ASSERT_NE (make ("/Playlists/", "List", false), nullptr);
    ASSERT_NE (make ("/SampleBanks/", "Bank", false), nullptr);
    auto hot = make ("/Smartlists/", "Hot", false);
    ASSERT_NE (hot, nullptr);
    // The rules' view of the smart playlist: every collection track.
    ASSERT_EQ (execute ("CREATE TEMP VIEW SmartPlaylistView_" + juce::String ((int) hot->getId().get()) + " AS SELECT id FROM Music ORDER BY id;"), 1);
    fill ("/Playlists/List", { 0, 1, 2 });
    fill ("/SampleBanks/Bank", { 0, 1, 2 });
    ASSERT_EQ (stuff::RepositoryRegistry::getNode (db ("/Smartlists/Hot"))->getRows()->getSize().get(), 3);

    struct Row
    {
        const char* list; std::initializer_list<int> rows; bool busy; bool queued;
        const char* load; const char* pad; const char* analyze; const char* cancel; const char* prepare; const char* explorer;
        const char* relocate; const char* resolve; const char* removeFromList; const char* type;
    };
    const Row cases[] = {
        { "/Music", { 0 }, false, false, "on", "on", "on", "absent", "on", "on", "on", "absent", "absent", "Set as Sample" },
        { "/Music", { 2 }, false, false, "off", "off", "off", "absent", "off", "off", "on", "absent", "absent", "Set as Sample" },
        { "/Music", { 0, 2 }, true, true, "absent", "absent", "on", "absent", "on", "absent", "absent", "on", "absent", "Set as Samples" },
        { "/Playlists/List", { 0 }, false, false, "on", "on", "on", "absent", "on", "on", "on", "absent", "on", "Set as Sample" },
        { "/Playlists/List", { 0 }, true, true, "off", "on", "absent", "on", "on", "on", "on", "absent", "on", "Set as Sample" },
        { "/Playlists/List", { 2 }, false, false, "off", "off", "off", "absent", "off", "off", "on", "absent", "on", "Set as Sample" },
        { "/Playlists/List", { 0, 1, 2 }, false, false, "absent", "absent", "on", "absent", "on", "absent", "absent", "on", "on", "Set as Samples" },
        { "/Smartlists/Hot", { 0 }, true, false, "off", "on", "on", "absent", "on", "on", "on", "absent", "absent", "Set as Sample" },
        { "/Smartlists/Hot", { 2 }, false, true, "off", "off", "absent", "off", "off", "off", "on", "absent", "absent", "Set as Sample" },
        { "/Smartlists/Hot", { 1, 2 }, false, false, "absent", "absent", "on", "absent", "on", "absent", "absent", "on", "absent", "Set as Samples" },
        { "/SampleBanks/Bank", { 0 }, true, true, "off", "on", "absent", "absent", "on", "on", "on", "absent", "on", "Set as Sample" },
        { "/SampleBanks/Bank", { 2 }, false, false, "off", "off", "absent", "absent", "off", "off", "on", "absent", "on", "Set as Sample" },
        { "/SampleBanks/Bank", { 0, 1 }, false, false, "absent", "absent", "absent", "absent", "on", "absent", "absent", "on", "on", "Set as Samples" },
    };
    const std::map<juce::String, juce::String> removeEntry {
        { "/Music", "" }, { "/Playlists/List", "Remove from Playlist" }, { "/Smartlists/Hot", "" }, { "/SampleBanks/Bank", "Remove from Sample Bank" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        busy = c.busy;
        const bool single = c.rows.size() == 1;
        for (int i = 0; i < 3; ++i)
            collection->getMusicRows()->getRowById (ids[(size_t) i])->setValue (
                lube::Id (tracks::property::analysisStatus),
                lube::Value::of<tracks_db::AnalysisStatusType> (tracks_db::AnalysisStatus::ofKind (c.queued ? 2 : 5)));
        const juce::String list (c.list);
        const auto uri = list == "/Music" ? selection (c.rows) : listSelection (list, c.rows);
        const auto lines = menuOf (uri);
        ASSERT_FALSE (lines.isEmpty());
        EXPECT_EQ (stateOf (lines, "Load in Player A"), juce::String (c.load));
        EXPECT_EQ (stateOf (lines, "Load in Player B"), juce::String (c.load));
        EXPECT_EQ (stateOf (lines, "Pad 8"), juce::String (c.pad));
        EXPECT_EQ (stateOf (lines, "Analyze All"), juce::String (c.analyze));
        EXPECT_EQ (stateOf (lines, "Cancel Analysis"), juce::String (c.cancel));
        EXPECT_EQ (stateOf (lines, "Add to Prepare"), juce::String (c.prepare));
        EXPECT_EQ (stateOf (lines, "Add to Autoplay"), juce::String (c.prepare));
        EXPECT_EQ (stateOf (lines, "Show in Explorer"), juce::String (c.explorer));
        EXPECT_EQ (stateOf (lines, "Relocate"), juce::String (c.relocate));
        const bool bank = list == "/SampleBanks/Bank";
        EXPECT_EQ (stateOf (lines, bank ? "Resolve Missing Samples..." : "Resolve Missing Tracks..."), juce::String (c.resolve));
        // The tags are read again from files that are there.
        EXPECT_EQ (stateOf (lines, "Reload Tags"), bank ? juce::String ("absent") : juce::String (c.prepare));
        EXPECT_EQ (stateOf (lines, "Remove from Collection"), "on");
        for (auto* entry : { "Remove from Playlist", "Remove from Sample Bank" })
            EXPECT_EQ (stateOf (lines, entry), removeEntry.at (list) == entry ? juce::String (c.removeFromList) : juce::String ("absent"));
        EXPECT_EQ (stateOf (lines, c.type), "on");
        EXPECT_EQ (stateOf (lines, "Set as Tracks"), single ? "absent" : "on");
        // The lists of the collection are offered to every provider.
        EXPECT_EQ (stateOf (lines, "List"), "on");
        EXPECT_EQ (stateOf (lines, "Bank"), "on");
    }
}

TEST_F (TrackMenuTest, ThePrepareAndAutoplayMenusWholeBySelectionFileAndAutoplay)
{
    const auto prepare = collection->getPrepareListUri(), autoplay = collection->getAutoPlayListUri();
    // Tracks a (present) and c (missing) in both lists, in that order.
    for (auto& list : { prepare, autoplay })
    {
        ASSERT_TRUE (lube::succeeded (stuff::ExportRowsCommand (selection ({ 0, 2 }), list).execute().get()));
        ASSERT_EQ (stuff::RepositoryRegistry::getNode (list)->getRows()->getSize().get(), 2);
    }
    const auto lines = [] (std::initializer_list<juce::StringArray> parts) {
        juce::StringArray all;
        for (auto& part : parts)
            all.addArray (part);
        return all;
    };
    const juce::StringArray lists { "(x) Add to Playlist >", "(x) Add to Sample Bank >", "Add to New Sample Bank", "Add to New Playlist" };

    const struct { const char* name; stuff::Uri list; std::initializer_list<int> rows; bool busy; bool sample; juce::StringArray expected; } cases[] = {
        { "prepare, one present track", prepare, { 0 }, false, false,
          lines ({ loadAndPadLines(), { "-" }, analyzeLines (true), { "Reload Tags", "-" }, lists, { "Add to Autoplay", "-", "Set as Sample", "-",
                   "Show in Explorer", "Relocate", "-", "Remove from Prepare", "Remove from Collection", "-", "Reset Played State" } }) },
        { "prepare, one sample", prepare, { 0 }, true, true,
          lines ({ loadAndPadLines (false), { "-" }, analyzeLines (true), { "Reload Tags", "-" }, lists, { "Add to Autoplay", "-", "Set as Track", "-",
                   "Show in Explorer", "Relocate", "-", "Remove from Prepare", "Remove from Collection", "-", "Reset Played State" } }) },
        { "prepare, one missing track", prepare, { 1 }, false, false,
          lines ({ loadAndPadLines (false, false), { "-" }, analyzeLines (false), { "(x) Reload Tags", "-" }, lists,
                   { "(x) Add to Autoplay", "-", "Set as Sample", "-", "(x) Show in Explorer", "Relocate", "-", "Remove from Prepare",
                     "Remove from Collection", "-", "Reset Played State" } }) },
        { "prepare, two tracks", prepare, { 0, 1 }, true, false,
          lines ({ analyzeLines (true), { "Reload Tags", "-" }, lists, { "Add to Autoplay", "-", "Set as Samples", "Set as Tracks", "-",
                   "Resolve Missing Tracks...", "-", "Remove from Prepare", "Remove from Collection", "-", "Reset Played State" } }) },
        { "autoplay, one present track", autoplay, { 0 }, false, false,
          lines ({ loadAndPadLines(), { "-" }, analyzeLines (true), { "Reload Tags", "-", "Show in Explorer", "-" }, lists,
                   { "-", "Remove from Autoplay", "Remove from Collection", "-", "Set as Sample", "-", "Reset Played State", "Duplicate", "-",
                     "Autoplay in Player A", "Autoplay in Player B" } }) },
        { "autoplay busy, one present track", autoplay, { 0 }, true, false,
          lines ({ loadAndPadLines (false), { "-" }, analyzeLines (true), { "Reload Tags", "-", "Show in Explorer", "-" }, lists,
                   { "-", "Remove from Autoplay", "Remove from Collection", "-", "Set as Sample", "-", "Reset Played State", "Duplicate", "-",
                     "(x) Autoplay" } }) },
        { "autoplay, one missing track", autoplay, { 1 }, false, false,
          lines ({ loadAndPadLines (false, false), { "-" }, analyzeLines (false), { "(x) Reload Tags", "-", "(x) Show in Explorer", "-" }, lists,
                   { "-", "Remove from Autoplay", "Remove from Collection", "-", "Set as Sample", "-", "Reset Played State", "(x) Duplicate", "-",
                     "(x) Autoplay in Player A", "(x) Autoplay in Player B" } }) },
        // No explorer entry for two tracks: its separators collapse into one.
        { "autoplay, two tracks", autoplay, { 0, 1 }, false, false,
          lines ({ analyzeLines (true), { "Reload Tags", "-" }, lists,
                   { "-", "Remove from Autoplay", "Remove from Collection", "-", "Set as Samples", "Set as Tracks", "-", "Reset Played State",
                     "Duplicate", "-", "Autoplay in Player A", "Autoplay in Player B" } }) },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.name);
        busy = c.busy;
        collection->getMusicRows()->getRowById (ids[0])->setValue (lube::Id (tracks::property::isSample), lube::Value::of<lube::PrettyBoolType> (c.sample));
        EXPECT_EQ (menuOf (listSelection (c.list, c.rows)), c.expected);
    }
}

TEST_F (TrackMenuTest, OnlyTheCollectionsRemoveEntryCarriesTheRightButton)
{
    ASSERT_NE (make ("/Playlists/", "List", false), nullptr);
    fill ("/Playlists/List", { 0, 1 });
    const auto prepare = collection->getPrepareListUri();
    ASSERT_TRUE (lube::succeeded (stuff::ExportRowsCommand (selection ({ 0, 1 }), prepare).execute().get()));

    const struct { const char* name; stuff::Uri uri; const char* command; int modifiers; } cases[] = {
        // The removal asks unless Ctrl is held when the entry is chosen.
        { "collection", selection ({ 0 }), "remove-player-track", juce::ModifierKeys::rightButtonModifier },
        { "playlist", listSelection ("/Playlists/List", { 0, 1 }), "remove-references", 0 },
        { "prepare", listSelection (prepare, { 1 }), "remove-references", 0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.name);
        lube::CommandPopupMenu menu;
        stuff::RowsCommandProvider::getInstance()->addMenuCommands (menu, c.uri);
        auto* command = entryCommand (menu, "Remove from Collection");
        ASSERT_NE (command, nullptr);
        EXPECT_EQ (command->getName(), juce::String (c.command));
        juce::ModifierKeys modifiers;
        if (auto* tracksRemoval = dynamic_cast<gorvi::RemoveTracksCommand*> (command))
            modifiers = tracksRemoval->getModifiers();
        if (auto* references = dynamic_cast<tracks::RemoveReferenceTracksCommand*> (command))
            modifiers = references->getModifiers();
        EXPECT_EQ (modifiers.getRawFlags(), c.modifiers);
    }
}

TEST_F (TrackMenuTest, DeleteInASmartPlaylistRemovesTheListedTracksFromTheCollectionAfterItsQuestion)
{
    auto hot = make ("/Smartlists/", "Hot", false);
    ASSERT_NE (hot, nullptr);
    ASSERT_EQ (execute ("CREATE TEMP VIEW SmartPlaylistView_" + juce::String ((int) hot->getId().get()) + " AS SELECT id FROM Music ORDER BY id;"), 1);
    juce::StringArray asked;
    int answer = 1;
    stuff::setQuestionFunction ([&] (auto&, const juce::String& text, auto&) { asked.add (text); return answer; });
    auto provider = stuff::RowsCommandProvider::getInstance();

    // Refused: nothing leaves the collection.
    auto command = provider->createRemoveCommand (listSelection ("/Smartlists/Hot", { 1 }), juce::ModifierKeys());
    ASSERT_NE (command, nullptr);
    EXPECT_EQ (command->getName(), "remove-references");
    EXPECT_EQ (static_cast<lube::Status*> (command->execute().get())->getMessage(), "Aborted");
    ASSERT_EQ (asked.size(), 1);
    EXPECT_TRUE (asked[0].startsWith ("Are you sure you want to remove the selected tracks?"));
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 3);

    // Accepted: the collection track of the row goes.
    answer = 0;
    EXPECT_TRUE (lube::succeeded (provider->createRemoveCommand (listSelection ("/Smartlists/Hot", { 1 }), juce::ModifierKeys())->execute().get()));
    EXPECT_EQ (asked.size(), 2);
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 2);
    EXPECT_EQ (collection->getMusicRows()->getRowById (ids[1]), nullptr);

    // Ctrl with Delete: at once.
    provider->createRemoveCommand (listSelection ("/Smartlists/Hot", { 0 }), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier))->execute();
    EXPECT_EQ (asked.size(), 2);
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 1);
    EXPECT_EQ (collection->getMusicRows()->getRowById (ids[0]), nullptr);
}

TEST_F (TrackMenuTest, ResettingThePlayedStateClearsThePlayedMarkOfTheSelectedRowsOnly)
{
    // The prepare list marks its rows played as their tracks load into a deck.
    constexpr int played = 9;
    const auto prepare = collection->getPrepareListUri();
    ASSERT_TRUE (lube::succeeded (stuff::ExportRowsCommand (selection ({ 0, 1 }), prepare).execute().get()));
    auto rows = stuff::RepositoryRegistry::getNode (prepare)->getRows();
    const auto rowTrack = [&] (int i) { return dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (i)).get()); };
    for (int i : { 0, 1 })
    {
        ASSERT_NE (rowTrack (i), nullptr);
        rowTrack (i)->addStatusItem (played);
    }

    EXPECT_EQ (gorvi::ResetPlayedStatusCommand (listSelection (prepare, { 0 })).execute()->getCode(), 0);
    EXPECT_FALSE (rowTrack (0)->getStatus().contains (played));
    EXPECT_TRUE (rowTrack (1)->getStatus().contains (played));

    // No rows: code 11.
    EXPECT_EQ (gorvi::ResetPlayedStatusCommand (stuff::makeIdSelectionUri (musicNodeUri(), lube::IdSelection())).execute()->getCode(), 11);
}

TEST_F (TrackMenuTest, TheMissingTestKeepsTheTracksMissingStatusInStep)
{
    const auto statusOf = [&] (int i) {
        auto track = dynamic_cast<tracks::Track*> (collection->getMusicRows()->getRowById (ids[(size_t) i]).get());
        return track->getStatus().contains (tracks::Track::missingFileKind);
    };
    ASSERT_FALSE (statusOf (2));
    ASSERT_NE (make ("/Playlists/", "List", false), nullptr);
    fill ("/Playlists/List", { 2 });

    // The menu of a list row tests the collection track's file.
    EXPECT_EQ (stateOf (menuOf (listSelection ("/Playlists/List", { 0 })), "Load in Player A"), "off");
    EXPECT_TRUE (statusOf (2));

    // Back again: the status goes.
    env->getChildFile ("gone/c.mp3").create();
    EXPECT_EQ (stateOf (menuOf (selection ({ 2 })), "Load in Player A"), "on");
    EXPECT_FALSE (statusOf (2));

    // Several tracks are not tested.
    env->getChildFile ("gone/c.mp3").deleteFile();
    menuOf (selection ({ 1, 2 }));
    EXPECT_FALSE (statusOf (2));
}

TEST_F (TrackMenuTest, RemovingATrackOfTheHistoryAlwaysAsks)
{
    ASSERT_EQ (execute ("INSERT INTO History (id, folder, parentID, name) VALUES (7, 0, 1610612736, '2026');"), 1);
    ASSERT_EQ (execute ("INSERT INTO HistoryTracks (trackID, playlistID, trackNo) VALUES (" + juce::String ((int) ids[0].get()) + ", 7, 1);"), 1);
    EXPECT_TRUE (gorvi::belongsToHistory (selection ({ 0, 1 })));
    EXPECT_FALSE (gorvi::belongsToHistory (selection ({ 1, 2 })));

    juce::StringArray asked;
    stuff::setQuestionFunction ([&] (auto&, const juce::String& text, auto&) { asked.add (text); return 1; });
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    auto status = gorvi::RemoveTracksCommand (selection ({ 0, 1 }), ctrl).execute();
    EXPECT_EQ (static_cast<lube::Status*> (status.get())->getMessage(), "Aborted");
    ASSERT_EQ (asked.size(), 1);
    EXPECT_EQ (asked[0], "One or several tracks belong to the History.\nAre you sure you want to remove the selected tracks?");
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 3);

    // Ctrl still removes at once what the history does not hold.
    gorvi::RemoveTracksCommand (selection ({ 1 }), ctrl).execute();
    EXPECT_EQ (asked.size(), 1);
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 2);
}

TEST_F (ITunesTrackMenuTest, TheMenuOfOnePresentTrackLoadsImportsAndOffersTheCollectionsLists)
{
    const auto lines = menuOf (itunesSelection ({ 0 }));
    auto expected = loadAndPadLines();
    expected.addArray ({ "-", "Add to collection tracks", "Add to collection samples", "Add to Playlist >", "  List",
                         "Add to Sample Bank >", "  Bank", "Add to New Sample Bank", "Add to New Playlist", "Add to Prepare",
                         "Add to Autoplay", "Show in Explorer" });
    EXPECT_EQ (lines, expected);
}

TEST_F (ITunesTrackMenuTest, EntriesFollowTheSelectionTheFileAndAutoplay)
{
    const struct { std::initializer_list<int> rows; bool busy; const char* load; const char* pad; const char* prepare; const char* explorer; } cases[] = {
        { { 0 }, false, "on", "on", "on", "on" },
        { { 2 }, false, "off", "off", "off", "off" },
        { { 0 }, true, "off", "on", "on", "on" },
        { { 0, 2 }, false, "absent", "absent", "on", "absent" },
        { { 0, 1, 2 }, true, "absent", "absent", "on", "absent" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        busy = c.busy;
        const auto lines = menuOf (itunesSelection (c.rows));
        ASSERT_FALSE (lines.isEmpty());
        EXPECT_EQ (stateOf (lines, "Load in Player A"), juce::String (c.load));
        EXPECT_EQ (stateOf (lines, "Load in Player B"), juce::String (c.load));
        EXPECT_EQ (stateOf (lines, "Pad 1"), juce::String (c.pad));
        EXPECT_EQ (stateOf (lines, "Pad 8"), juce::String (c.pad));
        EXPECT_EQ (stateOf (lines, "Add to Prepare"), juce::String (c.prepare));
        EXPECT_EQ (stateOf (lines, "Add to Autoplay"), juce::String (c.prepare));
        EXPECT_EQ (stateOf (lines, "Show in Explorer"), juce::String (c.explorer));
        // Importing and the lists do not depend on the file.
        for (auto* entry : { "Add to collection tracks", "Add to collection samples", "Add to Playlist", "List", "Add to Sample Bank", "Bank" })
            EXPECT_EQ (stateOf (lines, entry), "on") << entry;
        // Tracks outside the collection are neither analysed, typed, relocated nor removed.
        for (auto* entry : { "Analyze", "Cancel Analysis", "Reload Tags", "Set as Sample", "Set as Samples", "Set as Tracks", "Relocate",
                             "Resolve Missing Tracks...", "Remove from Collection" })
            EXPECT_EQ (stateOf (lines, entry), "absent") << entry;
    }
}

TEST_F (ITunesTrackMenuTest, TheListEntriesImportIntoTheCollectionOnTheWay)
{
    const struct { const char* entry; const char* command; } cases[] = {
        { "List", "routed-transfer" },
        { "Bank", "routed-transfer" },
        { "Add to Prepare", "routed-transfer" },
        { "Add to Autoplay", "routed-transfer" },
        { "Add to collection tracks", "import-and-set-tracks-type" },
        { "Add to collection samples", "import-and-set-tracks-type" },
    };
    lube::CommandPopupMenu menu;
    stuff::RowsCommandProvider::getInstance()->addMenuCommands (menu, itunesSelection ({ 0 }));
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (commandOf (menu, c.entry), juce::String (c.command));
    }

    // Into the playlist: the track is imported into the collection and the
    // list holds the collection's new track.
    ASSERT_TRUE (menu.executeItem (gorvi_menu_text::idOf (menu.getMenu(), "List")));
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), 4);
    auto list = stuff::RepositoryRegistry::getNode (db ("/Playlists/List"))->getRows();
    ASSERT_EQ (list->getSize().get(), 1);
    auto* listed = dynamic_cast<tracks::Track*> (list->getRow (lube::Index (0)).get());
    ASSERT_NE (listed, nullptr);
    EXPECT_EQ (listed->getFilePath(), env->getChildFile ("itunes/x.mp3").getFullPathName());
}

TEST_F (ITunesTrackMenuTest, AddingToTheCollectionSamplesMarksExactlyTheImportedRows)
{
    const auto sampleOf = [] (const stuff::Row& row) { return row.getValue (lube::Id (tracks::property::isSample)).getLogic(); };
    lube::CommandPopupMenu menu;
    stuff::RowsCommandProvider::getInstance()->addMenuCommands (menu, itunesSelection ({ 0, 2 }));
    ASSERT_TRUE (menu.executeItem (gorvi_menu_text::idOf (menu.getMenu(), "Add to collection samples")));

    auto music = collection->getMusicRows();
    ASSERT_EQ (music->getSize().get(), 5);
    juce::StringArray samples, tracksOnly;
    for (int64_t i = 0; i < music->getSize().get(); ++i)
    {
        auto row = music->getRow (lube::Index (i));
        const auto name = juce::File (dynamic_cast<tracks::Track*> (row.get())->getFilePath()).getFileName();
        (sampleOf (*row) ? samples : tracksOnly).add (name);
    }
    samples.sort (false);
    tracksOnly.sort (false);
    EXPECT_EQ (samples, juce::StringArray ({ "x.mp3", "z.mp3" }));
    EXPECT_EQ (tracksOnly, juce::StringArray ({ "a.mp3", "b.mp3", "c.mp3" }));
}
