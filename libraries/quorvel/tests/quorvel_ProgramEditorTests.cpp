// The main window editor and its commands. The skin engine is a process-wide
// object that the editor deletes with itself, so each case runs in a child
// process of its own.

#include <quorvel/quorvel_ProgramEditor.h>
#include <quorvel/quorvel_TandroDjKvProgram.h>

#include <control/control_Control.h>
#include <control/control_ControlCenter.h>
#include <control/control_ControlTable.h>
#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/mixer_panel/druvo_MixerComponent.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/recorder/druvo_Recorder.h>
#include <druvo/session_view/druvo_SessionComponent.h>
#include <gorvi/gorvi_CollectionComponent.h>
#include <maquillage/maquillage_LayoutComponent.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <program/program_ProgramSettings.h>
#include <settings/settings_SettingsFile.h>
#include <task/task_Task.h>
#include <task/task_TaskManager.h>
#include <task/task_ThreadPoolTaskJob.h>
#include <tracks_db/tracks_db_Collection.h>

#include "CaseTable.h"
#include "quorvel_EditionTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace quorvel::test;
namespace ids = quorvel::CommandIds;

namespace
{
// Counts the window-title refreshes of the program.
class TitledProgram final : public Deviceless<TandroDjKvReleaseProgram>
{
public:
    juce::String getWindowTitle() const override
    {
        ++titleRefreshes;
        return Deviceless<TandroDjKvReleaseProgram>::getWindowTitle();
    }
    mutable int titleRefreshes = 0;
};

using EditorFixture = ProgramEditorFixture<TitledProgram>;

// Ignores the pool's requests to stop until it is let go.
struct StubbornTask final : task::Task
{
    StubbornTask() : task::Task ("never pauses") {}
    bool run() override
    {
        entered = true;
        while (! release)
            juce::Thread::sleep (1);
        return true;
    }
    std::atomic<bool> entered { false }, release { false };
};
}

TEST (ProgramEditorChild, TheFortyCommandsInOrder)
{
    TANDRO_CHILD_ONLY();
    EditorFixture f;
    ASSERT_NE (f.editor, nullptr);
    juce::Array<juce::CommandID> commands;
    f.editor->getAllCommands (commands);
    juce::Array<juce::CommandID> expected { 0x20020, 0x20021, 0x20022, 0x20024, 0x20025 };
    for (int id = 0x20030; id <= 0x20037; ++id)
        expected.add (id);
    expected.addArray ({ 0x20010, 0x20011, 0x20012, 0x20013, 0x20040, 0x20041, 0x20042, 0x20050, 0x20051, 0x20052,
                         0x20056, 0x20057, 0x20054, 0x20053, 0x20055, 0x20060, 0x20099 });
    for (int id = 0x20100; id <= 0x20109; ++id)
        expected.add (id);
    EXPECT_EQ (commands.size(), 40);
    EXPECT_EQ (commands, expected);
    EXPECT_FALSE (commands.contains (0x20080));
    // Without kiosk mode the sensitive zone is not shown at start.
    EXPECT_LT (f.scripts().indexOf ("showSensitivZone();"), 0);

    const struct { juce::CommandID id; const char* name; const char* description; const char* category; int flags; } rows[] = {
        { 0x20010, "ImportFile", "Import File...", "General", 64 },
        { 0x20024, "OptimizeCollection", "Optimize collection", "General", 64 },
        { 0x20034, "OpenRecentCollection", "Open recent 4", "General", 64 + 8 },
        { 0x20042, "Close Preferences", "Close Preferences...", "General", 64 + 8 },
        { 0x20055, "FullScreen", "Full Screen", "View", 64 },
        // The release build's About window exists: enabled.
        { 0x20060, "About", "About...", "", 64 },
        { 0x20080, "ReloadLayoutAndStyle", "Reload Layout And Style", "", 64 + 8 },
        { 0x20105, "131333 reserved", "131333 reserved", "Video", 64 + 8 },
        { 0x30000, "", "", "", 8 },
    };
    for (const auto& r : rows)
    {
        TANDRO_TRACE_ROW (rows, r);
        const auto info = f.infoOf (r.id);
        EXPECT_EQ (info.shortName, r.name);
        EXPECT_EQ (info.description, r.description);
        EXPECT_EQ (info.categoryName, r.category);
        EXPECT_EQ (info.flags, r.flags);
    }
    // An unknown id is not performed.
    EXPECT_FALSE (f.invoke (0x30000));
    EXPECT_TRUE (f.invoke (0x20034));
}

TEST (ProgramEditorChild, TicksAndDisablingFollowTheLayoutWord)
{
    TANDRO_CHILD_ONLY();
    EditorFixture f;
    const int ticked = juce::ApplicationCommandInfo::isTicked, disabled = juce::ApplicationCommandInfo::isDisabled;
    const struct { int word; juce::CommandID id; int flags; } cases[] = {
        { 0, ids::showBeatmatcher, ticked }, { 128, ids::showBeatmatcher, 0 },
        { 0, ids::showFXs, ticked }, { 32, ids::showFXs, 0 },
        { 0, ids::showSyncZone, ticked }, { 8, ids::showSyncZone, 0 },
        { 0, ids::showSamplers, ticked }, { 16, ids::showSamplers, 0 },
        { 0, ids::showLocators, 0 }, { 1, ids::showLocators, ticked },
        { 0, ids::showCovers, 0 }, { 2, ids::showCovers, ticked },
        { 0, ids::expandCollapseCollection, 0 },
        // The collection view expanded: ticked, and four entries disabled.
        { 64, ids::expandCollapseCollection, ticked },
        { 64, ids::showSyncZone, ticked | disabled }, { 64, ids::showSamplers, ticked | disabled },
        { 64 + 1, ids::showLocators, ticked | disabled }, { 64, ids::showCovers, disabled },
        { 64, ids::showFXs, ticked }, { 64, ids::showBeatmatcher, ticked },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        f.program.getSettings()->setValue (quorvel::SettingIds::maquillageLayout, settings::PropertyValue ((int32_t) c.word));
        EXPECT_EQ (f.infoOf (c.id).flags & (ticked | disabled), c.flags);
    }
}

TEST (ProgramEditorChild, ViewCommandsRunTheirScriptAndStoreTheWord)
{
    TANDRO_CHILD_ONLY();
    EditorFixture f;
    ASSERT_NE (f.editor->getMainLayoutComponent(), nullptr);
    auto* fxLine = maquillage::LayoutManager::getInstance()->findComponentById ("fxLine");
    ASSERT_NE (fxLine, nullptr);

    // Reached the way a controller or key reaches it: the trigger control "ShowFXs".
    control::ControlEntry* entry = nullptr;
    auto& table = f.editor->getControlTable();
    for (int i = 0; i < table.size(); ++i)
        if (table.at (i).info.name == "ShowFXs")
            entry = &table.at (i);
    ASSERT_NE (entry, nullptr);
    auto* trigger = dynamic_cast<control::TriggerInputControl*> (entry->control.get());
    ASSERT_NE (trigger, nullptr);

    const auto shown = [fxLine] { return fxLine->getDescribedStyle().visible.get(); };
    const bool wasShown = shown();
    trigger->trigger();
    EXPECT_EQ (f.scripts().strings.getLast(), "toggleFxLine();");
    EXPECT_NE (shown(), wasShown);
    EXPECT_EQ ((f.layoutWord() & 32) != 0, ! shown());
    EXPECT_EQ ((f.infoOf (ids::showFXs).flags & juce::ApplicationCommandInfo::isTicked) != 0, shown());

    const struct { juce::CommandID id; const char* script; } commands[] = {
        { ids::showBeatmatcher, "toggleComponent('hud');" },
        { ids::showSyncZone, "toggleComponent('syncZone');" },
        { ids::expandCollapseCollection, "browseCollection();" },
        { ids::showSamplers, "toggleSamplers();" },
        { ids::showLocators, "toggleLocators();" },
        { ids::showCovers, "toggleCovers();" },
    };
    for (const auto& c : commands)
    {
        TANDRO_TRACE_ROW (commands, c);
        EXPECT_TRUE (f.invoke (c.id));
        EXPECT_EQ (f.scripts().strings.getLast(), c.script);
    }
    // "browseCollection();" hid the session: the collection view is expanded.
    EXPECT_EQ (f.layoutWord() & 64, 64);
}

TEST (ProgramEditorChild, KioskModeOn)
{
    TANDRO_CHILD_ONLY();
    EditorFixture f (true);
    int runs = 0;
    for (const auto& s : f.scripts())
        runs += s == "showSensitivZone();" ? 1 : 0;
    EXPECT_EQ (runs, 1);
}

TEST (ProgramEditorChild, TheTitleNamesTheCollectionAndIsRefreshedOncePerLoopTurn)
{
    TANDRO_CHILD_ONLY();
    EditorFixture f;
    EXPECT_EQ (f.editor->getEditorText(), "collection");
    EXPECT_EQ (f.program.getWindowTitle(), "collection - Tandro DJ Kv 2.3.0");
    ASSERT_TRUE (tandro::test::runPendingMessages());

    f.program.titleRefreshes = 0;
    auto collection = druvo::getCollectionPort().getReference();
    for (int i = 0; i < 5; ++i)
        druvo::getCollectionPort().setReference (collection);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (f.program.titleRefreshes, 1);

    // With no collection open the editor's text is empty.
    druvo::getCollectionPort().clear();
    EXPECT_EQ (f.editor->getEditorText(), "");
}

TEST (ProgramEditorChild, TheLanguageSettingSwitchesTheLocalisation)
{
    TANDRO_CHILD_ONLY();
    EditorFixture f;
    f.program.getSettings()->setValue (quorvel::SettingIds::language, settings::PropertyValue ((int32_t) 2));
    EXPECT_NE (juce::translate ("Cancel"), "Cancel");
    f.program.getSettings()->setValue (quorvel::SettingIds::language, settings::PropertyValue ((int32_t) 0));
    EXPECT_EQ (juce::translate ("Cancel"), "Cancel");
}

TEST (ProgramEditorChild, TheSessionRunsFromConstructionToTheEndOfTheEditor)
{
    TANDRO_CHILD_ONLY();
    druvo::MixerComponent* mixer = nullptr;
    {
        EditorFixture f;
        auto* session = druvo::SessionComponent::getInstance();
        ASSERT_NE (session, nullptr);
        EXPECT_EQ (f.editor->getSession(), session);

        // The chain: collection panel -> autoplay proxy -> tool dock -> tracks rack -> session
        // -> device mapper -> editor.
        control::Controllable* rack = f.editor->getCollectionPanel();
        EXPECT_EQ (rack->getNextControllable(), &f.editor->getCollectionPanel()->getAutoPlayProxy());
        for (int i = 0; i < 3 && rack != nullptr; ++i)
            rack = rack->getNextControllable();
        ASSERT_NE (rack, nullptr);
        EXPECT_EQ (rack->getNextControllable(), session);
        EXPECT_EQ (session->getNextControllable(), &session->getDeviceMapper());
        EXPECT_EQ (session->getDeviceMapper().getNextControllable(), f.editor);

        // Started: both decks play through the session graph.
        ASSERT_NE (druvo::SessionComponent::getSessionAudioProcessor(), nullptr);
        for (int k = 0; k < druvo::SessionComponent::getNumPlayers(); ++k)
        {
            SCOPED_TRACE (k);
            auto* deck = druvo::SessionComponent::getPlayer (k);
            ASSERT_NE (deck, nullptr);
            EXPECT_NE (deck->getAudioProcessor(), nullptr);
        }
        // Started up: a deck unit holds the focus.
        EXPECT_NE (session->getFocusedUnit(), nullptr);

        // The mixer panel hears the autoplay controller: running autoplay holds the crossfader.
        mixer = druvo::SessionComponent::getMixerComponent();
        ASSERT_NE (mixer, nullptr);
        auto& autoplay = gorvi::AutoPlayController::listeners();
        EXPECT_TRUE (autoplay.hasListener (mixer));
        ASSERT_NE (mixer->getCrossfaderSlider(), nullptr);
        autoplay.sendStateChanged (true);
        EXPECT_FALSE (mixer->getCrossfaderSlider()->isEnabled());
        autoplay.sendStateChanged (false);
        EXPECT_TRUE (mixer->getCrossfaderSlider()->isEnabled());

        // The session reads the engine's recorder. The layout was restored
        // after the load, and again after a reload: the recorder target
        // listens once.
        auto* recorder = dynamic_cast<druvo::Recorder*> (&session->getRecorderTarget().getRecorder());
        ASSERT_NE (recorder, nullptr);
        EXPECT_EQ (recorder, druvo::Recorder::getInstance());
        const int listening = recorder->getNumListeners();
        EXPECT_GE (listening, 1);
        EXPECT_TRUE (f.invoke (ids::reloadLayoutAndStyle));
        EXPECT_EQ (druvo::SessionComponent::getInstance(), session);
        EXPECT_EQ (recorder->getNumListeners(), listening);
    }
    EXPECT_EQ (druvo::SessionComponent::getInstance(), nullptr);
    EXPECT_FALSE (gorvi::AutoPlayController::listeners().hasListener (mixer));
}

TEST (ProgramEditorChild, TheCollectionBlockShowsTheBrowserOfTheOpenCollection)
{
    TANDRO_CHILD_ONLY();
    EditorFixture f;
    ASSERT_TRUE (tandro::test::runPendingMessages());
    auto* panel = f.editor->getCollectionPanel();
    ASSERT_NE (panel, nullptr);
    auto* block = maquillage::LayoutManager::getInstance()->findComponentById ("collection");
    ASSERT_NE (block, nullptr);
    EXPECT_EQ (block->getContentComponent(), panel);

    // The browser follows the collection port and heads the control chain.
    ASSERT_NE (druvo::getCollectionPort().getPointer(), nullptr);
    EXPECT_EQ (panel->getCollection(), druvo::getCollectionPort().getPointer());
    if (auto* centre = f.program.getControlCenter())
    {
        EXPECT_EQ (centre->getNextControllable(), panel);
    }
    ASSERT_NE (panel->getNextControllable(), nullptr);

    druvo::getCollectionPort().clear();
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (panel->getCollection(), nullptr);
}

TEST (ProgramEditorChild, AJobThatNeverPausesIsLoggedAndTheEditorIsBuiltBesideIt)
{
    TANDRO_CHILD_ONLY();
    core::Ref<StubbornTask> stubborn (new StubbornTask());
    task::ThreadPoolTaskJob job (stubborn.get(), stubborn.get(), 0.5f, 0);
    tandro::test::ScopedLogCapture log;
    EditorFixture f (false, [&] (quorvel::QuorvelProgram& program)
    {
        auto* tasks = program.getTaskManager();
        tasks->setSuspendWaitMs (40);
        tasks->addJob (&job);
        ASSERT_TRUE (tandro::test::waitUntil ([&] { return stubborn->entered.load(); }));
    });
    ASSERT_NE (f.editor, nullptr);
    EXPECT_TRUE (log.contains ("\"never pauses\" did not pause within 40 ms (start-up)"));
    // The last construction step resumed the pool.
    EXPECT_FALSE (f.program.getTaskManager()->getPool().isSuspended());
    stubborn->release = true;
    EXPECT_TRUE (tandro::test::waitUntil ([&] { return job.getPool() == nullptr; }));
}

TEST (ProgramEditor, EachCaseInAChildProcess)
{
    for (const char* name : { "TheFortyCommandsInOrder", "TicksAndDisablingFollowTheLayoutWord",
                              "ViewCommandsRunTheirScriptAndStoreTheWord", "KioskModeOn",
                              "TheTitleNamesTheCollectionAndIsRefreshedOncePerLoopTurn",
                              "TheLanguageSettingSwitchesTheLocalisation",
                              "TheSessionRunsFromConstructionToTheEndOfTheEditor",
                              "TheCollectionBlockShowsTheBrowserOfTheOpenCollection",
                              "AJobThatNeverPausesIsLoggedAndTheEditorIsBuiltBesideIt" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (runTestInChildProcess (juce::String ("ProgramEditorChild.") + name), 0);
    }
}
