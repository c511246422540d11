#include <gorvi/gorvi_AutoPlaylistEditor.h>
#include <gorvi/gorvi_CollectionComponent.h>
#include <gorvi/gorvi_Module.h>
#include <gorvi/gorvi_TracksRack.h>

#include <control/control_ControlCenter.h>
#include <control/control_ControlCommand.h>
#include <control/control_Modifiers.h>
#include <druvo/deck/druvo_CollectionPort.h>
#include <lube/lube_Library.h>
#include <lube/objects/lube_Command.h>
#include <services/services_Services.h>
#include <settings/settings_SettingsFile.h>
#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <tracks/tracks_BrowserSettings.h>
#include <tracks/tracks_PlaylistCommands.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_TracksTable.h>

#include "CaseTable.h"
#include "GuiTestSupport.h"
#include "TestDeck.h"
#include "TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <AudioFiles.h>

#include <gtest/gtest.h>

namespace
{
namespace p = tracks::property;

class PanelBusyAutoPlay final : public gorvi::AutoPlayController
{
public:
    explicit PanelBusyAutoPlay (bool& flag) : busy (flag) {}
    bool isBusy() const override { return busy; }
    bool& busy;
};

class PanelLoadCommand final : public lube::Command
{
public:
    juce::String getName() const override { return "load"; }
    std::unique_ptr<lube::CommandResult> execute() override { return nullptr; }
};

// Hears the states the control centre broadcasts.
class PanelStateRecorder final : public control::StateChangeListener
{
public:
    void stateChanged (const control::ControlState& state) override { states.add (state.address.toString()); }
    juce::StringArray states;
};

// Makes a collection file holding generated tracks.
bool writeCollectionWithTracks (const juce::File& file, int count)
{
    tracks_db::CollectionDatabase db;
    bool isNew = false;
    if (! tracks_db::openCollectionDatabase (db, file, isNew) || ! db.beginTransaction (true))
        return false;
    for (int i = 0; i < count; ++i)
    {
        tracks_db::PlainMusicTrack t;
        t.setMusicValue (p::name, tracks_db::MusicValue::ofText ("Title " + juce::String (i)));
        t.setMusicValue (p::artist, tracks_db::MusicValue::ofText ("Artist " + juce::String (i % 7)));
        t.setMusicValue (p::album, tracks_db::MusicValue::ofText ("Album " + juce::String (i % 2)));
        t.setMusicValue (p::fullpath, tracks_db::MusicValue::ofText ("/music/" + juce::String (i) + ".mp3"));
        tracks_db::TracksRecord record (t);
        if (! db.getTracksTable().insert (record))
            return false;
    }
    return db.commit();
}

class CollectionPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv ("HOME"))
            oldHome = old;
        ::setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
        lube::initialise();
        tracks_db::initialise();
        stuff::registerColumnKinds();
        tracks::registerTrackPropertyNames();
        tracks::registerCollectionTrackPropertyNames();
        gorvi::initialise();
        settingsFile = std::make_unique<settings::SettingsFile> (options, home.getChildFile ("s.settings"));
        gorvi::registerSettingsProviders (*settingsFile);
        gorvi::GorviSettingsProvider own;
        settingsFile->addProvider (own);
        settingsFile->loadStage (false, false);
        settingsFile->loadStage (true, true);

        gorvi::getLoadInSamplerHook()->install ([this] (const stuff::Uri&, int sampler, int pad)
        {
            samplerLoads.add (juce::String (sampler) + "/" + juce::String (pad));
            return std::make_unique<PanelLoadCommand>();
        });

        ASSERT_TRUE (writeCollectionWithTracks (file, 5));
        panel = std::make_unique<gorvi::CollectionComponent> (decks, settingsFile.get());
        gorvi::AutoPlayController::setInstance (new PanelBusyAutoPlay (busy));
        panel->setSize (1000, 500);
        window = std::make_unique<tandro::test::TestWindow> (*panel);
        panel->collectionInput.connect (&druvo::getCollectionPort(), false);
        druvo::getCollectionPort().setReference (tracks_db::Collection::create (file));
        settle();
    }
    void TearDown() override
    {
        window.reset();
        panel.reset();
        gorvi::shutdown();
        settingsFile.reset();
        tracks_db::shutdown();
        lube::shutdown();
        ::setenv ("HOME", oldHome.toRawUTF8(), 1);
    }
    void settle() { tandro::test::runPendingMessages (4); }

    /** A new panel over the same settings and collection, as at the next start. */
    void restartPanel()
    {
        window.reset();
        panel = std::make_unique<gorvi::CollectionComponent> (decks, settingsFile.get());
        panel->setSize (1000, 500);
        window = std::make_unique<tandro::test::TestWindow> (*panel);
        panel->collectionInput.connect (&druvo::getCollectionPort(), false);
        druvo::getCollectionPort().setReference (druvo::getCollectionPort().getReference());
        settle();
    }

    void perform (int id, const control::ControlAction& action)
    {
        const control::Modifiers none;
        panel->performHere (control::ControlCommand (control::ControlAddress (control::TrackerFamily, gorvi::trackerIndex, (juce::uint8) id), action), none);
    }

    void selectRows (std::initializer_list<int> rows)
    {
        auto& table = panel->getTrackListEditor().getTable();
        lube::IndexSelection chosen { lube::Index (table.getNumRows()) };
        for (int row : rows)
            chosen.add (lube::Index (row));
        table.setSelection (chosen);
        settle();
    }

    void showMusicAndSelectFirstRow()
    {
        auto* collection = panel->getCollection();
        ASSERT_NE (collection, nullptr);
        auto* browser = panel->getNodeDock().browserOutput.getPointer();
        ASSERT_NE (browser, nullptr);
        ASSERT_TRUE (browser->cd (collection->getMusicUri()));
        settle();
        ASSERT_EQ (panel->getRepositoryEditor().getContentEditor(), &panel->getTrackListEditor());
        auto& table = panel->getTrackListEditor().getTable();
        ASSERT_EQ (table.getNumRows(), 5);
        lube::IndexSelection one { lube::Index (5) };
        one.add (lube::Index (0));
        table.setSelection (one);
        settle();
    }

    tandro::test::TempFolder home;
    juce::String oldHome;
    juce::File file = home.getChildFile ("Music/Quorvel/collection.tandrodb");
    settings::CmdLineOptions options;
    std::unique_ptr<settings::SettingsFile> settingsFile;
    gorvi_test::TestDecks decks;
    juce::StringArray& loads = decks.loads;
    std::unique_ptr<gorvi::CollectionComponent> panel;
    std::unique_ptr<tandro::test::TestWindow> window;
    bool busy = false;
    juce::StringArray samplerLoads;
};
} // namespace

TEST_F (CollectionPanelTest, TheCollectionTreeShowsWithoutItsRootAndTheMusicRowsInTheTable)
{
    ASSERT_NE (panel->getCollection(), nullptr);
    EXPECT_EQ (panel->getNodeDockView().getBounds().getWidth(), 52);
    EXPECT_GE (panel->getNodeDock().getNumEntries(), 3);
    auto& editor = panel->getRepositoryEditor();
    EXPECT_TRUE (editor.isTreeShown());
    EXPECT_FALSE (editor.getTree().isRootItemVisible());
    ASSERT_NE (editor.getTree().getRootNodeItem(), nullptr);
    EXPECT_NE (editor.getTree().getRootNodeItem()->findSubItem ("Music"), nullptr);
    EXPECT_NE (editor.getTree().getRootNodeItem()->findSubItem ("Playlists"), nullptr);

    showMusicAndSelectFirstRow();
    EXPECT_EQ (panel->getTrackListEditor().getProfile(), "Music");
    auto& header = panel->getTrackListEditor().getTable().getHeader();
    EXPECT_EQ (header.getNumColumns (true), 9);
    auto* title = dynamic_cast<gorvi::TracksHeaderComponent*> (editor.getHeader());
    ASSERT_NE (title, nullptr);
    EXPECT_TRUE (title->getTitle().endsWith ("(5 tracks)")) << title->getTitle();
    EXPECT_EQ (gorvi::TracksHeaderComponent::titleFor ("Ibiza", 1), "Ibiza (one track)");
}

TEST_F (CollectionPanelTest, ImportedTracksShowInTheOpenMusicListAndItsTitleCountsThem)
{
    showMusicAndSelectFirstRow();
    auto* collection = panel->getCollection();
    auto* title = dynamic_cast<gorvi::TracksHeaderComponent*> (panel->getRepositoryEditor().getHeader());
    ASSERT_NE (title, nullptr);
    ASSERT_TRUE (title->getTitle().endsWith ("(5 tracks)")) << title->getTitle();

    const auto track = home.getChildFile ("Imported Tone.wav");
    {
        juce::AudioBuffer<float> tone (1, 4410);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.2f * std::sin (0.05f * (float) i));
        ASSERT_TRUE (tandro::test::writeWav (track, tone, 44100.0));
    }
    stuff::ImportFilesRowsCommand import (collection->getMusicUri(), { track.getFullPathName() }, false);
    ASSERT_TRUE (lube::succeeded (import.execute().get()));

    // The node is not chosen again: the table and its title follow by themselves.
    auto& table = panel->getTrackListEditor().getTable();
    EXPECT_EQ (table.getNumRows(), 6);
    EXPECT_TRUE (title->getTitle().endsWith ("(6 tracks)")) << title->getTitle();
    EXPECT_EQ (panel->getRepositoryEditor().getContentEditor(), &panel->getTrackListEditor());
}

TEST_F (CollectionPanelTest, ThePrepareListShowsNoTree)
{
    auto& dock = panel->getNodeDock();
    int prepare = -1;
    for (int i = 0; i < dock.getEntries().size(); ++i)
        if (dock.getEntries()[i].uri.getScheme() == "prepare-tracks")
            prepare = i;
    ASSERT_GE (prepare, 0);
    dock.activateEntry (prepare);
    settle();
    EXPECT_FALSE (panel->getRepositoryEditor().isTreeShown());
    dock.activateEntry (0);
    settle();
    EXPECT_TRUE (panel->getRepositoryEditor().isTreeShown());
}

TEST_F (CollectionPanelTest, LoadingTheSelectionGoesToTheDecksUnlessAutoplayIsBusy)
{
    showMusicAndSelectFirstRow();
    const auto selection = panel->getTrackListEditor().getTable().getSelectionUri().toString();
    const control::Modifiers none;
    const auto perform = [&] (int id, control::ControlAction action)
    {
        panel->performHere (control::ControlCommand (control::ControlAddress (control::TrackerFamily, gorvi::trackerIndex, (juce::uint8) id), action), none);
    };
    perform (11, control::ControlAction (control::ControlAction::Trigger));
    EXPECT_EQ (loads, juce::StringArray ("0 " + selection));

    busy = true;
    perform (11, control::ControlAction (control::ControlAction::Trigger));
    EXPECT_EQ (loads.size(), 1);
    perform (13, control::ControlAction (control::ControlAction::Trigger));
    ASSERT_EQ (loads.size(), 2);
    EXPECT_EQ (loads[1], "0 forced " + selection);

    perform (24, control::ControlAction (control::ControlAction::SetInteger, control::ControlValue::integer (1)));
    EXPECT_EQ (samplerLoads, juce::StringArray ("0/0"));
}

TEST_F (CollectionPanelTest, EachLoadControlNamesItsDeckAndWhatGoes)
{
    showMusicAndSelectFirstRow();
    const auto selection = panel->getTrackListEditor().getTable().getSelectionUri().toString();
    const struct { int id; const char* load; } cases[] = {
        { 11, "0 @" }, { 12, "1 @" }, { 13, "0 forced @" }, { 14, "1 forced @" },
        { 15, "0 @ audio only" }, { 16, "1 @ audio only" }, { 17, "0 @ video only" }, { 18, "1 @ video only" },
        { 23, "2 @" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        loads.clear();
        perform (c.id, control::ControlAction (control::ControlAction::Trigger));
        EXPECT_EQ (loads, juce::StringArray (juce::String (c.load).replace ("@", selection)));
    }
}

TEST_F (CollectionPanelTest, DragHashInputsLoadOnlyPoolKeysHoldingAUri)
{
    showMusicAndSelectFirstRow();
    const auto selection = panel->getTrackListEditor().getTable().getSelectionUri();
    panel->loadDragPayloadInPlayer (1, "/music/0.mp3", true);
    EXPECT_TRUE (loads.isEmpty());
    const auto key = stuff::DragAndDropDataPool::instance().add (stuff::valueOfUri (selection));
    panel->loadDragPayloadInPlayer (1, key, true);
    EXPECT_EQ (loads, juce::StringArray ("1 " + selection.toString()));
}

TEST_F (CollectionPanelTest, TheSameCollectionAgainRewiresNothingAndTheResizerIgnoresOutOfRangeValues)
{
    EXPECT_EQ (panel->getNumWirings(), 1);
    druvo::getCollectionPort().setReference (panel->getCollection());
    settle();
    EXPECT_EQ (panel->getNumWirings(), 1);

    control::ControlValue value;
    EXPECT_TRUE (panel->getControlValue (control::ControlAddress (control::TrackerFamily, gorvi::trackerIndex, 4), value));
    EXPECT_EQ (value.getInteger(), 0);

    auto& bar = panel->getRepositoryEditor().getResizerBar();
    const int before = bar.getX();
    for (int v : { 0, panel->getRepositoryEditor().getWidth(), panel->getRepositoryEditor().getWidth() + 50 })
    {
        settingsFile->setValue (gorvi::resizerBarPositionSetting, settings::PropertyValue ((int32_t) v));
        settle();
        EXPECT_EQ (bar.getX(), before) << v;
    }
    settingsFile->setValue (gorvi::resizerBarPositionSetting, settings::PropertyValue ((int32_t) 400));
    settle();
    EXPECT_EQ (bar.getX(), 2 + 400) << "the layout starts 2 px in";
}

TEST_F (CollectionPanelTest, ASelectionChangeSetsThePortAndIsBroadcast)
{
    control::ControlCenter centre;
    PanelStateRecorder recorder;
    centre.addListener (&recorder);
    program::setControlCenter (&centre);
    const auto selectionChanged = control::ControlAddress (control::TrackerFamily, gorvi::trackerIndex, 42).toString();

    showMusicAndSelectFirstRow();
    recorder.states.clear();
    selectRows ({ 0, 2 });
    EXPECT_TRUE (recorder.states.contains (selectionChanged)) << recorder.states.joinIntoString (" ");
    const auto selection = panel->getRepositoryEditor().selectionUriInput.getValue();
    EXPECT_EQ (selection, panel->getSelectionUri());
    EXPECT_FALSE (selection.isNull());

    // The same selection again sends nothing.
    recorder.states.clear();
    selectRows ({ 0, 2 });
    EXPECT_FALSE (recorder.states.contains (selectionChanged));

    // Nothing selected: the null Uri, told once.
    recorder.states.clear();
    selectRows ({});
    EXPECT_TRUE (recorder.states.contains (selectionChanged));
    EXPECT_TRUE (panel->getRepositoryEditor().selectionUriInput.getValue().isNull());

    program::setControlCenter (nullptr);
    centre.removeListener (&recorder);
}

TEST_F (CollectionPanelTest, TheTreeWidthIsReadOnceThenWritten)
{
    auto& editor = panel->getRepositoryEditor();
    ASSERT_TRUE (editor.isTreeShown());
    const int32_t treeViewSize = stuff::AtomicRepositoryEditor::treeViewSizeSetting;
    EXPECT_EQ (editor.getLayout().getItemCurrentPosition (1), 220) << "the stored default";

    // Later layouts never read it again: they write the tree's width.
    settingsFile->setValue (treeViewSize, settings::PropertyValue ((int32_t) 300));
    editor.resized();
    EXPECT_EQ (editor.getLayout().getItemCurrentPosition (1), 220);
    EXPECT_EQ (settingsFile->getValue (treeViewSize).getInt(), 220);

    editor.getLayout().setItemPosition (1, 350);
    editor.resized();
    EXPECT_EQ (settingsFile->getValue (treeViewSize).getInt(), 350);
}

TEST_F (CollectionPanelTest, AnUnreadableStoredDockListGivesTheDefaultEntries)
{
    const auto defaults = panel->getNodeDock().getNumEntries();
    ASSERT_GE (defaults, 3);
    const auto other = home.getChildFile ("Music/Quorvel/broken-docks.tandrodb");
    ASSERT_TRUE (writeCollectionWithTracks (other, 2));
    {
        tracks_db::CollectionDatabase db;
        bool isNew = false;
        ASSERT_TRUE (tracks_db::openCollectionDatabase (db, other, isNew));
        ASSERT_TRUE (db.execute ("INSERT INTO Docks VALUES (NULL, 'garbage', 0);"));
    }
    druvo::getCollectionPort().setReference (tracks_db::Collection::create (other));
    settle();
    ASSERT_NE (panel->getCollection(), nullptr);
    EXPECT_EQ (panel->getCollection()->getFile(), other);
    EXPECT_EQ (panel->getNumWirings(), 2);
    EXPECT_EQ (panel->getNodeDock().getNumEntries(), defaults);
    bool prepare = false;
    for (int i = 0; i < panel->getNodeDock().getEntries().size(); ++i)
        prepare = prepare || panel->getNodeDock().getEntries()[i].uri.getScheme() == "prepare-tracks";
    EXPECT_TRUE (prepare);
}

namespace
{
juce::String namesOfPlaylists (tracks_db::Collection& collection)
{
    auto& db = collection.getCollectionRepository()->getDatabase();
    juce::StringArray names;
    sqlite_wrapper::Statement s (db, "SELECT id, name FROM Playlists WHERE folder = 0 ORDER BY name;");
    if (! db.prepare (s))
        return "<no query>";
    for (s.step(); s.hasRow(); s.step())
        names.add (s.columnText());
    s.finalize();
    return names.joinIntoString (",");
}
} // namespace

TEST_F (CollectionPanelTest, APlaylistsRowsShowInTheTableAndItsTreeItemRenamesIt)
{
    auto* collection = panel->getCollection();
    ASSERT_NE (collection, nullptr);
    tracks::CreatePlaylistCommand create (collection->getPlaylistsUri(), "Set");
    ASSERT_TRUE (lube::succeeded (create.execute().get()));
    auto music = collection->getMusicRows();
    lube::IdSelection chosen;
    juce::StringArray expected;
    for (int row : { 1, 3 })
    {
        chosen.add (music->getRow (lube::Index (row))->getId());
        expected.add (music->getRow (lube::Index (row))->getValue (lube::Id (p::fullpath)).serialize());
    }
    ASSERT_TRUE (lube::succeeded (stuff::ExportRowsCommand (stuff::makeIdSelectionUri (collection->getMusicUri(), chosen),
                                                            create.getCreatedUri()).execute().get()));

    auto* browser = panel->getNodeDock().browserOutput.getPointer();
    ASSERT_NE (browser, nullptr);
    ASSERT_TRUE (browser->cd (create.getCreatedUri()));
    settle();
    auto& editor = panel->getRepositoryEditor();
    ASSERT_EQ (editor.getContentEditor(), &panel->getTrackListEditor());
    EXPECT_EQ (panel->getTrackListEditor().getProfile(), "Playlist");
    auto& table = panel->getTrackListEditor().getTable();
    ASSERT_EQ (table.getNumRows(), 2);
    auto* title = dynamic_cast<gorvi::TracksHeaderComponent*> (editor.getHeader());
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (title->getTitle(), "Set (2 tracks)");
    auto rows = stuff::RepositoryRegistry::getRows (create.getCreatedUri());
    ASSERT_NE (rows, nullptr);
    EXPECT_EQ (editor.rowsInput.getReference().get(), rows.get());
    juce::StringArray paths;
    for (int i = 0; i < 2; ++i)
        paths.add (rows->getRow (lube::Index (i))->getValue (lube::Id (p::fullpath)).serialize());
    EXPECT_EQ (paths.joinIntoString (","), expected.joinIntoString (",")) << "in the collection's order, as the transfer copies";

    // The tree follows to the list; its rename editor stores the new name.
    auto& tree = editor.getTree();
    EXPECT_EQ (tree.getSelectedNode()->getName(), "Set");
    auto* item = tree.getRootNodeItem()->findSubItem ("Playlists")->findSubItem ("Set");
    ASSERT_NE (item, nullptr);
    tree.showRenameEditor (*item);
    ASSERT_NE (tree.getRenameEditor(), nullptr);
    tree.getRenameEditor()->setText ("Late Set");
    tree.getRenameEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    settle();
    EXPECT_TRUE (stuff::RepositoryRegistry::getNode (create.getCreatedUri()) == nullptr) << "the old name is gone";
    EXPECT_EQ (namesOfPlaylists (*collection), "Late Set");
    EXPECT_NE (tree.getRootNodeItem()->findSubItem ("Playlists")->findSubItem ("Late Set"), nullptr);
}

// A folder the menu's command makes asks for its name in the tree; one made
// in a collection the browser does not show (a migration's target, closed
// and opened anew afterwards) leaves the browser where it is, so that it
// never holds a node whose repository goes.
TEST_F (CollectionPanelTest, AFolderMadeInAnotherCollectionLeavesTheBrowserWhereItIs)
{
    auto* browser = panel->getNodeDock().browserOutput.getPointer();
    ASSERT_NE (browser, nullptr);
    const auto before = browser->getCurrentNode();
    ASSERT_NE (before, nullptr);
    {
        auto other = tracks_db::Collection::create (home.getChildFile ("Music/Quorvel/other.tandrodb"));
        ASSERT_NE (other, nullptr);
        tracks::CreatePlaylistFolderCommand folder (other->getPlaylistsUri(), "Migrated");
        ASSERT_TRUE (lube::succeeded (folder.execute().get()));
        for (int i = 0; i < 10; ++i)
            settle();
        EXPECT_EQ (browser->getCurrentNode().get(), before.get()) << "the browser followed into the other collection";
        other->close();
    }
    settle();

    auto* collection = panel->getCollection();
    tracks::CreatePlaylistFolderCommand own (collection->getPlaylistsUri(), "Own");
    ASSERT_TRUE (lube::succeeded (own.execute().get()));
    auto& tree = panel->getRepositoryEditor().getTree();
    // The name editor opens a few message turns after the folder shows,
    // later on a busy machine.
    tandro::test::runMessageLoopUntil ([&] { return tree.getRenameEditor() != nullptr; }, 10000);
    ASSERT_NE (browser->getCurrentNode(), nullptr);
    EXPECT_EQ (browser->getCurrentNode()->getName(), "Own");
    EXPECT_NE (tree.getRenameEditor(), nullptr) << "a folder of the shown collection opens its name";
}

TEST_F (CollectionPanelTest, AddToPrepareAndAddToAutoplayPutTheSelectionIntoTheLists)
{
    showMusicAndSelectFirstRow();
    selectRows ({ 0, 2 });
    auto* collection = panel->getCollection();
    auto prepare = collection->getPrepareNode()->getRows();
    auto autoplay = collection->getAutoPlayRows();
    ASSERT_NE (prepare, nullptr);
    ASSERT_NE (autoplay, nullptr);
    ASSERT_EQ (prepare->getSize().get(), 0);

    const struct { const char* name; int control; int prepared, queued; } cases[] = {
        { "to prepare", 40, 2, 0 },
        { "to autoplay", 41, 2, 2 },
        { "to prepare again: a track is there once", 40, 2, 2 },
        { "to autoplay again: the list repeats", 41, 2, 4 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        perform (c.control, control::ControlAction (control::ControlAction::Trigger));
        settle();
        EXPECT_EQ (prepare->getSize().get(), c.prepared);
        EXPECT_EQ (autoplay->getSize().get(), c.queued);
    }
    auto* first = dynamic_cast<tracks::Track*> (prepare->getRow (lube::Index (0)).get());
    ASSERT_NE (first, nullptr);
    ASSERT_NE (first->getSourceTrack(), nullptr);
    EXPECT_EQ (first->getSourceTrack()->getValue (lube::Id (p::fullpath)).serialize(), "/music/0.mp3");
}

// While the Autoplay list shows, the load controls take its table's selection.
TEST_F (CollectionPanelTest, TheShownAutoplayListsSelectionIsWhatTheLoadControlsLoad)
{
    showMusicAndSelectFirstRow();
    selectRows ({ 1, 3 });
    perform (41, control::ControlAction (control::ControlAction::Trigger));
    settle();
    auto* browser = panel->getNodeDock().browserOutput.getPointer();
    ASSERT_TRUE (browser->cd (panel->getCollection()->getAutoPlayListUri()));
    settle();
    ASSERT_EQ (panel->getRepositoryEditor().getContentEditor(), &panel->getAutoPlaylistEditor());
    auto& table = panel->getAutoPlaylistEditor().getTracks().getTable();
    ASSERT_EQ (table.getNumRows(), 2);
    EXPECT_TRUE (panel->getSelectionUri().isNull()) << "nothing chosen in the list yet";
    lube::IndexSelection second { lube::Index (2) };
    second.add (lube::Index (1));
    table.setSelection (second);
    settle();
    const auto selection = table.getSelectionUri().toString();
    ASSERT_FALSE (selection.isEmpty());
    EXPECT_EQ (panel->getSelectionUri().toString(), selection);
    perform (11, control::ControlAction (control::ControlAction::Trigger));
    EXPECT_EQ (loads, juce::StringArray ("0 " + selection));
}

// A click on a header orders the rows; the header's sort and the columns
// shown are the profile's setting, which a new panel (the next start) shows.
TEST_F (CollectionPanelTest, TheHeadersSortOrdersTheRowsAndIsKeptForTheNextPanel)
{
    showMusicAndSelectFirstRow();
    auto titles = [this]
    {
        auto& table = panel->getTrackListEditor().getTable();
        juce::StringArray shown;
        for (int i = 0; i < table.getNumRows(); ++i)
            shown.add (table.getTable()->getValue (lube::Index (i), lube::Id (p::name)).getPresentationText());
        return shown.joinIntoString (",");
    };
    EXPECT_EQ (titles(), "Title 0,Title 1,Title 2,Title 3,Title 4");

    auto& header = panel->getTrackListEditor().getTable().getHeader();
    const int nameColumn = (int) (uint32_t) p::name;
    const int genreColumn = (int) (uint32_t) p::genre;
    ASSERT_TRUE (header.isColumnVisible (genreColumn));
    header.setSortColumnId (nameColumn, false);
    header.setColumnVisible (genreColumn, false);
    settle();
    EXPECT_EQ (titles(), "Title 4,Title 3,Title 2,Title 1,Title 0");
    const auto probe = panel->describeForTestProbe();
    EXPECT_TRUE (probe.contains ("trackSort:name:backwards ")) << probe;
    EXPECT_TRUE (probe.contains ("trackRow:0:Title_4 ")) << probe;
    EXPECT_FALSE (probe.contains ("trackColumn:genre ")) << probe;
    // Each cell in view says what it shows, within its column and its row.
    auto lineOf = [&probe] (const juce::String& id)
    {
        for (const auto& l : juce::StringArray::fromLines (probe))
            if (l.upToFirstOccurrenceOf (" ", false, false) == id)
                return juce::StringArray::fromTokens (l.fromFirstOccurrenceOf (" ", false, false), " ", "");
        return juce::StringArray();
    };
    const auto cell = lineOf ("trackCell:0:name:Title_4"), column = lineOf ("trackColumn:name"), row = lineOf ("trackRow:0:Title_4");
    ASSERT_EQ (cell.size(), 6) << probe;
    ASSERT_EQ (column.size(), 6) << probe;
    ASSERT_EQ (row.size(), 6) << probe;
    EXPECT_EQ (cell[0], column[0]) << probe;
    EXPECT_EQ (cell[2], column[2]) << probe;
    EXPECT_EQ (cell[1], row[1]) << probe;
    EXPECT_EQ (cell[3], row[3]) << probe;
    EXPECT_FALSE (probe.contains ("trackCell:0:genre:")) << probe;

    // The next start: a new panel over the same settings.
    restartPanel();
    showMusicAndSelectFirstRow();
    auto& again = panel->getTrackListEditor().getTable().getHeader();
    EXPECT_EQ (again.getSortColumnId(), nameColumn);
    EXPECT_FALSE (again.isSortedForwards());
    EXPECT_FALSE (again.isColumnVisible (genreColumn));
    EXPECT_EQ (titles(), "Title 4,Title 3,Title 2,Title 1,Title 0");
}

TEST_F (CollectionPanelTest, TheHeadersSearchNarrowsTheRowsAndItsTitleCountsThoseShown)
{
    showMusicAndSelectFirstRow();
    auto* header = dynamic_cast<gorvi::TracksHeaderComponent*> (panel->getRepositoryEditor().getHeader());
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->getSearchField().getWidth(), gorvi::TracksHeaderComponent::searchWidth);
    EXPECT_EQ (header->getSearchField().getY(), 3);
    EXPECT_EQ (header->getColumnToggle().getName(), "ColumnFilter");
    EXPECT_EQ (header->getColumnToggle().getTooltip(), "Column Browser");
    // The collection's lists may be browsed by album.
    EXPECT_TRUE (header->getAlbumToggle().isVisible());
    EXPECT_TRUE (header->getAlbumToggle().isEnabled());
    EXPECT_EQ (header->getAlbumToggle().getRight() + 5, header->getSearchField().getX());

    // The field's text reaches the search stage after its delay.
    header->getSearchField().getTextBox().setText ("artist 3", true);
    auto& table = panel->getTrackListEditor().getTable();
    EXPECT_EQ (table.getNumRows(), 5);
    for (int i = 0; i < 100 && table.getNumRows() != 1; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (table.getNumRows(), 1);
    EXPECT_EQ (table.getTable()->getValue (lube::Index (0), lube::Id (p::name)).getPresentationText(), "Title 3");
    EXPECT_TRUE (header->getTitle().endsWith ("(5 tracks, one displayed track)")) << header->getTitle();
    header->getSearchField().clear();
    settle();
    EXPECT_EQ (table.getNumRows(), 5);

    // A drag of one row names its media type after the pool key.
    EXPECT_EQ (table.getRowHeight(), 19);
    selectRows ({ 0 });
    EXPECT_TRUE (table.getDragDescription().contains (";mediaType=")) << table.getDragDescription();
    selectRows ({ 0, 1 });
    const auto key = table.getDragDescription();
    EXPECT_FALSE (key.contains (";")) << key;
    EXPECT_NE (stuff::uriOfValue (stuff::DragAndDropDataPool::instance().get (key)).toString(), "null://");

    struct Case { int64_t tracks, shown; const char* title; };
    for (const auto& c : { Case { 12, 3, "Intro (12 tracks, 3 displayed tracks)" }, Case { 12, 12, "Intro (12 tracks)" },
                           Case { 1, 1, "Intro (one track)" }, Case { 4, 0, "Intro (4 tracks, no displayed tracks)" },
                           Case { 4, 1, "Intro (4 tracks, one displayed track)" } })
        EXPECT_EQ (gorvi::TracksHeaderComponent::titleFor ("Intro", c.tracks, c.shown), c.title);
}

TEST_F (CollectionPanelTest, TheColumnBrowserToggleIsKeptPerProfileAndItsBarStartsAt130)
{
    int32_t openness = 0, position = 0;
    ASSERT_TRUE (tracks::ColumnBrowserSettingsProvider::getInstance()->findProfile ("Music", openness));
    ASSERT_TRUE (tracks::ColumnBrowserPositionSettingsProvider::getInstance()->findProfile ("Music", position));
    EXPECT_EQ (settingsFile->getValue (openness).getString(), "Closed");
    int32_t none = 0;
    EXPECT_FALSE (tracks::AlbumBrowserSettingsProvider::getInstance()->findProfile ("Files", none));
    EXPECT_EQ (tracks::ColumnBrowserSettingsProvider::getInstance()->getKey (openness), "ColumnBrowserOpenness-Music");

    showMusicAndSelectFirstRow();
    auto* header = dynamic_cast<gorvi::TracksHeaderComponent*> (panel->getRepositoryEditor().getHeader());
    ASSERT_NE (header, nullptr);
    auto& editor = panel->getTrackListEditor();
    EXPECT_FALSE (editor.getColumnBrowser().isVisible());
    header->getColumnToggle().triggerClick();
    settle();
    EXPECT_EQ (settingsFile->getValue (openness).getString(), "Opened");
    EXPECT_TRUE (editor.getColumnBrowser().isVisible());
    EXPECT_EQ (editor.getColumnBrowserPosition(), 130);
    EXPECT_EQ (editor.getColumnBrowser().getHeight(), 130);

    // The bar moved: the position is stored at once.
    editor.setColumnBrowserPosition (100);
    EXPECT_EQ (settingsFile->getValue (position).getString(), "100");

    // Shown again, the list opens with its browser where it was left.
    restartPanel();
    showMusicAndSelectFirstRow();
    EXPECT_TRUE (panel->getTrackListEditor().getColumnBrowser().isVisible());
    EXPECT_EQ (panel->getTrackListEditor().getColumnBrowserPosition(), 100);
    header = dynamic_cast<gorvi::TracksHeaderComponent*> (panel->getRepositoryEditor().getHeader());
    ASSERT_NE (header, nullptr);
    EXPECT_TRUE (header->getColumnToggle().getToggleState());
}

TEST_F (CollectionPanelTest, ATitleTypedIntoItsCellIsStoredWholeAndTheSortedRowsFollow)
{
    showMusicAndSelectFirstRow();
    auto& table = panel->getTrackListEditor().getTable();
    const int nameColumn = (int) (uint32_t) p::name;
    table.getHeader().setSortColumnId (nameColumn, true);
    settle();
    const lube::Id name (p::name);
    auto title = [&table, name] (int row) { return table.getTable()->getValue (lube::Index (row), name).getPresentationText(); };
    ASSERT_EQ (title (0), "Title 0");

    // A second click on the chosen row's title cell opens its editor.
    table.sendCellClick (lube::Index (0), name, {}, 1000);
    table.sendCellClick (lube::Index (0), name, {}, 1500);
    ASSERT_STREQ (table.getState().getName(), "cell edition");
    auto& text = table.getCellEditor().getTextEditor();
    for (const char* typed : { "Z", "Zu", "Zulu" })
        text.setText (typed, true);
    settle();
    // Nothing is stored, and nothing re-sorted, while the title is typed.
    EXPECT_STREQ (table.getState().getName(), "cell edition");
    EXPECT_EQ (title (0), "Title 0");
    text.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return title (4) == "Zulu"; })) << title (4);
    EXPECT_EQ (title (0), "Title 1");
    EXPECT_FALSE (table.getCellEditor().isVisible());
}

TEST_F (CollectionPanelTest, TheAlbumStripNarrowsTheListToTheChosenAlbumsAndItsToggleIsKept)
{
    int32_t openness = 0;
    ASSERT_TRUE (tracks::AlbumBrowserSettingsProvider::getInstance()->findProfile ("Music", openness));
    showMusicAndSelectFirstRow();
    auto* header = dynamic_cast<gorvi::TracksHeaderComponent*> (panel->getRepositoryEditor().getHeader());
    ASSERT_NE (header, nullptr);
    auto& editor = panel->getTrackListEditor();
    auto& strip = editor.getAlbumBrowser();
    auto& table = editor.getTable();
    EXPECT_FALSE (strip.isVisible());
    EXPECT_EQ (table.getY(), 0);

    header->getAlbumToggle().triggerClick();
    settle();
    EXPECT_EQ (settingsFile->getValue (openness).getString(), "Opened");
    ASSERT_TRUE (strip.isVisible());
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, editor.getWidth(), tracks::AlbumBrowser::preferredHeight));
    EXPECT_EQ (table.getY(), tracks::AlbumBrowser::preferredHeight);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return strip.getHeader().getTitle() == "All Albums (2)"; }))
        << strip.getHeader().getTitle();
    ASSERT_NE (strip.getList(), nullptr);
    EXPECT_EQ (strip.getList()->getStrip().getNumRows(), 2);

    // Choosing the second album leaves its two tracks.
    strip.getList()->getStrip().selectRow (1);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return table.getNumRows() == 2; })) << table.getNumRows();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return strip.getHeader().getTitle() == "Album: Album 1"; }))
        << strip.getHeader().getTitle();
    EXPECT_TRUE (header->getTitle().endsWith ("(5 tracks, 2 displayed tracks)")) << header->getTitle();
    for (int i = 0; i < table.getNumRows(); ++i)
        EXPECT_EQ (table.getTable()->getValue (lube::Index (i), lube::Id (p::album)).getPresentationText(), "Album 1");

    // A click on the strip's title bar shows every album's tracks again.
    strip.getHeader().mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                 &strip.getHeader(), &strip.getHeader(), juce::Time::getCurrentTime(), {},
                                                 juce::Time::getCurrentTime(), 1, false));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return table.getNumRows() == 5; })) << table.getNumRows();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return strip.getHeader().getTitle() == "All Albums (2)"; }));

    // The next start opens the strip again.
    restartPanel();
    showMusicAndSelectFirstRow();
    EXPECT_TRUE (panel->getTrackListEditor().getAlbumBrowser().isVisible());

    struct Case { int albums; std::initializer_list<int> chosen; const char* title; };
    lube::Values two;
    two.add (lube::Value (juce::String ("x")));
    two.add (lube::Value (juce::String ("y")));
    for (const auto& c : { Case { 2, {}, "All Albums (2)" }, Case { 2, { 0, 1 }, "Multiple Albums (2)" }, Case { 2, { 0 }, "before" } })
    {
        juce::SparseSet<int> chosen;
        for (int i : c.chosen)
            chosen.addRange ({ i, i + 1 });
        EXPECT_EQ (tracks::AlbumBrowser::titleFor (two, chosen, "before"), c.title);
    }
}
