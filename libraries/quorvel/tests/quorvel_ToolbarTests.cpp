// The toolbar's parts and the menu bar's menus: the limiter button follows
// its setting wherever it is changed, the menus list the main-window
// commands in their order with the recent collections, and the parts are
// placed by the built-in skin. The cases that build the editor run in a
// child process of their own (the skin engine ends with the editor).

#include <quorvel/quorvel_QuorvelMenuBar.h>
#include <quorvel/quorvel_Toolbar.h>

#include <control/control_ControlCenter.h>
#include <druvo/deck/druvo_CollectionPort.h>
#include <maquillage/maquillage_LayoutComponentFactory.h>
#include <settings/settings_RecentlyOpenedSessionsSettings.h>
#include <tracks_db/tracks_db_Collection.h>

#include "CaseTable.h"
#include "quorvel_EditionTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace quorvel::test;
namespace ids = quorvel::CommandIds;

namespace
{
constexpr int quitId = juce::StandardApplicationCommandIDs::quit;
constexpr int disabledFlag = juce::ApplicationCommandInfo::isDisabled;

/** The settings the toolbar reads: the limiter's and one other, with the recent list. */
struct ToolbarSettings
{
    ToolbarSettings()
    {
        for (const auto& [id, key] : { std::pair<int32_t, const char*> { quorvel::SettingIds::limiterEnabled, "limiterEnabled" },
                                       std::pair<int32_t, const char*> { quorvel::SettingIds::autoSelect, "autoSelect" } })
        {
            settings::Setting record (id);
            record.define (key, settings::PropertyValue (false));
            manager.watchSetting (record);
        }
        manager.createRecentSessionsSettings();
    }
    void set (int32_t id, bool on) { manager.setValue (id, settings::PropertyValue (on)); }

    settings::SettingsManager manager;
};

/** One line per menu item: "-" for a separator, ">name" for a sub-menu,
    else the id in hex and the text, with " (disabled)" when it is. */
std::vector<std::string> describe (const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.push_back ("-");
        else if (item.subMenu != nullptr)
            lines.push_back ((">" + item.text).toStdString());
        else
            lines.push_back (("0x" + juce::String::toHexString (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (disabled)")).toStdString());
    }
    return lines;
}

const juce::PopupMenu* findSubMenu (const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == name)
            return it.getItem().subMenu.get();
    return nullptr;
}

/** A control centre that reaches a target for its commands, with the
    framework's quit command, as the running program has. */
struct CommandCentre
{
    explicit CommandCentre (control::Controllable& target)
    {
        centre.registerCommandsOf (target);
        juce::ApplicationCommandInfo quit (quitId);
        quit.setInfo ("Quit", "Quits the application", "Application", 0);
        centre.getCommandManager().registerCommand (quit);
        centre.setRootTarget (&target);
    }
    ~CommandCentre() { centre.setRootTarget (nullptr); }

    control::ControlCenter centre;
};

/** The menu bar over the commands of an editor of the built-in skin (none
    when the editor could not be made). */
struct EditorMenuBar
{
    EditorMenuBar()
    {
        if (f.editor == nullptr)
            return;
        commands.emplace (*f.editor);
        model.emplace (&commands->centre, f.program.getSettings());
    }

    ProgramEditorFixture<> f;
    std::optional<CommandCentre> commands;
    std::optional<quorvel::QuorvelMenuBar> model;
};

/** Records the recent-collection commands it is asked to perform. */
struct RecentTarget final : control::Controlled
{
    void getAllCommands (juce::Array<juce::CommandID>& commands) override
    {
        for (int id = ids::openRecentCollection; id <= ids::openRecentCollectionLast; ++id)
            commands.add (id);
    }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo ("OpenRecentCollection", "Open recent " + juce::String (id - ids::openRecentCollection), "General", 8);
    }
    bool perform (const InvocationInfo& info) override
    {
        performed.add (info.commandID);
        return true;
    }
    using control::Controlled::perform;
    juce::Array<juce::CommandID> performed;
};
} // namespace

TEST (Toolbar, TheLimiterFollowsItsSettingWithoutAClick)
{
    ToolbarSettings s;
    quorvel::Toolbar toolbar (s.manager, nullptr, nullptr);
    auto& limiter = toolbar.getLimiterButton();
    EXPECT_EQ (limiter.getButtonText(), "LIM.");
    EXPECT_EQ (limiter.getNumStates(), 2);
    // Started in the setting's state.
    EXPECT_FALSE (limiter.isOn());
    EXPECT_EQ (limiter.getTooltip(), "Enable Output Limiter");

    struct Clicks final : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++count; }
        int count = 0;
    } clicks;
    limiter.addListener (&clicks);

    // A controller switches the limiter: the button turns on, no click.
    s.set (quorvel::SettingIds::limiterEnabled, true);
    EXPECT_TRUE (limiter.isOn());
    EXPECT_EQ (limiter.getTooltip(), "Disable Output Limiter");
    s.set (quorvel::SettingIds::limiterEnabled, false);
    EXPECT_FALSE (limiter.isOn());
    EXPECT_EQ (limiter.getTooltip(), "Enable Output Limiter");
    EXPECT_EQ (clicks.count, 0);

    // Another setting changes nothing.
    s.set (quorvel::SettingIds::limiterEnabled, true);
    s.set (quorvel::SettingIds::autoSelect, false);
    toolbar.settingChanged (s.manager, quorvel::SettingIds::autoSelect);
    EXPECT_TRUE (limiter.isOn());
    EXPECT_EQ (limiter.getTooltip(), "Disable Output Limiter");
    limiter.removeListener (&clicks);
}

TEST (Toolbar, AClickOnTheLimiterNegatesTheSetting)
{
    ToolbarSettings s;
    quorvel::Toolbar toolbar (s.manager, nullptr, nullptr);
    auto& limiter = toolbar.getLimiterButton();
    for (const bool expected : { true, false })
    {
        SCOPED_TRACE (expected);
        limiter.triggerClick();
        ASSERT_TRUE (tandro::test::runPendingMessages());
        EXPECT_EQ (s.manager.getValue (quorvel::SettingIds::limiterEnabled).getBool(), expected);
        EXPECT_EQ (limiter.isOn(), expected);
    }
}

TEST (Toolbar, TheLimiterPicturesFillTheirSlots)
{
    ToolbarSettings s;
    quorvel::Toolbar toolbar (s.manager, nullptr, nullptr);
    auto& limiter = toolbar.getLimiterButton();
    const struct { int slot; int width; } slots[] = {
        { 0, 7 }, { 10, 7 }, { 15, 7 }, { 1, 7 }, { 11, 7 }, { 16, 7 },
        { 21, 56 }, { 31, 56 }, { 36, 56 }, { 22, 56 }, { 32, 56 }, { 37, 56 },
    };
    for (const auto& c : slots)
    {
        TANDRO_TRACE_ROW (slots, c);
        const auto image = limiter.getImageAt (c.slot);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), 21);
    }
    // The lit and dark states differ; the other slots stay empty.
    EXPECT_NE (limiter.getImageAt (0).getPixelAt (3, 10), limiter.getImageAt (1).getPixelAt (3, 10));
    EXPECT_FALSE (limiter.getImageAt (5).isValid());
}

TEST (Toolbar, NoRecorderPanelWhenTheRecordingPageHasItsOption)
{
    settings::SettingsManager manager;
    EXPECT_FALSE (quorvel::Toolbar::wantsRecorderPanel (manager));
    // This edition's recording page carries option 1: no recorder panel.
    manager.enableRecordingPage (1);
    EXPECT_FALSE (quorvel::Toolbar::wantsRecorderPanel (manager));
    manager.enableRecordingPage (0);
    EXPECT_TRUE (quorvel::Toolbar::wantsRecorderPanel (manager));
}

TEST (QuorvelMenuBar, TheRecentListGivesOneEntryPerExistingFileAndInvokesItsCommand)
{
    tandro::test::TempFolder folder;
    ToolbarSettings s;
    auto* recent = s.manager.getRecentSessions();
    ASSERT_NE (recent, nullptr);
    juce::Array<juce::File> files;
    for (const char* name : { "c.tandrodb", "b.tandrodb", "a.tandrodb" })
    {
        files.insert (0, folder.getFile().getChildFile (name));
        ASSERT_TRUE (files[0].replaceWithText ("x"));
        recent->add (files[0]);
    }
    RecentTarget target;
    CommandCentre commands (target);
    quorvel::QuorvelMenuBar model (&commands.centre, &s.manager);

    const auto file = model.getMenuForIndex (0, "File");
    const auto* sub = findSubMenu (file, "Recent collections");
    ASSERT_NE (sub, nullptr);
    const auto path = [&files] (const char* id, int i) { return (id + files[i].getFullPathName()).toStdString(); };
    EXPECT_EQ (describe (*sub), (std::vector<std::string> { path ("0x20030 ", 0), path ("0x20031 ", 1), path ("0x20032 ", 2) }));

    // Choosing the third invokes its command, once the message loop turns.
    model.menuItemSelected (0x20032, 0);
    EXPECT_TRUE (target.performed.isEmpty());
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (target.performed, juce::Array<juce::CommandID> (0x20032));

    // Other ids pass by; a file that went leaves its entry out, the others keep their ids.
    model.menuItemSelected (ids::showFXs, 1);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (target.performed.size(), 1);
    ASSERT_TRUE (files[1].deleteFile());
    EXPECT_EQ (describe (model.makeRecentCollectionsMenu()), (std::vector<std::string> { path ("0x20030 ", 0), path ("0x20032 ", 2) }));
}

TEST (QuorvelMenuBar, AtMostEightRecentEntries)
{
    tandro::test::TempFolder folder;
    ToolbarSettings s;
    for (int i = 0; i < 10; ++i)
    {
        const auto f = folder.getFile().getChildFile (juce::String (i) + ".tandrodb");
        ASSERT_TRUE (f.replaceWithText ("x"));
        s.manager.getRecentSessions()->add (f);
    }
    quorvel::QuorvelMenuBar model (nullptr, &s.manager);
    const auto lines = describe (model.makeRecentCollectionsMenu());
    ASSERT_EQ (lines.size(), 8u);
    EXPECT_EQ (lines[7].rfind ("0x20037 ", 0), 0u);
}

TEST (QuorvelMenuBar, TheNamesAreTranslated)
{
    ToolbarSettings s;
    quorvel::QuorvelMenuBar model (nullptr, &s.manager);
    EXPECT_EQ (model.getMenuBarNames(), juce::StringArray ("File", "View", "Help"));
}

TEST (ToolbarChild, TheMenusListTheCommandsInOrder)
{
    TANDRO_CHILD_ONLY();
    EditorMenuBar bar;
    ASSERT_TRUE (bar.model.has_value());
    auto& model = *bar.model;

    const std::vector<std::string> file {
        "0x20010 Import File...", "0x20011 Import Directory...", "0x20012 Import Playlist...",
        "0x20013 Import Third Party Database...", "-",
        "0x20020 Create collection...", "0x20021 Open collection...", "0x20025 Resolve all missing tracks...", "-",
        ">Recent collections", "-", "0x20040 Preferences...",
        // Two separators in a row show as one. The application that quits
        // is not running here: no target takes the command.
        "-", "0x1001 Quit (disabled)",
    };
    EXPECT_EQ (describe (model.getMenuForIndex (0, "File")), file);

    const std::vector<std::string> view {
        "0x20050 Beatmatcher", "0x20051 FXs", "0x20052 Sync Zone", ">Players", "0x20054 Samplers",
        "0x20053 Collection View Expanded", "-", "0x20055 Full Screen",
    };
    const auto viewMenu = model.getMenuForIndex (1, "View");
    EXPECT_EQ (describe (viewMenu), view);
    const auto* players = findSubMenu (viewMenu, "Players");
    ASSERT_NE (players, nullptr);
    EXPECT_EQ (describe (*players), (std::vector<std::string> { "0x20056 Locators", "0x20057 Covers / External Control" }));

    // The family's About window exists: the entry is enabled.
    EXPECT_EQ (describe (model.getMenuForIndex (2, "Help")), std::vector<std::string> { "0x20060 About..." });
    EXPECT_TRUE (describe (model.getMenuForIndex (3, "")).empty());
}

TEST (ToolbarChild, EachMenuIsWrittenAsAListThatAPluginMayEdit)
{
    TANDRO_CHILD_ONLY();
    EditorMenuBar bar;
    ASSERT_TRUE (bar.model.has_value());
    auto& model = *bar.model;
    std::vector<std::vector<std::string>> own;
    for (int index = 0; index < 3; ++index)
        own.push_back (describe (model.getMenuForIndex (index, "")));

    // The View menu's list: its own entries, the "Players" commands in their
    // ready sub-menu before the entry that attaches it.
    using Entry = druvo::MenuItemEntry;
    druvo::MenuItemList view;
    model.setMenuEditor ([&view] (druvo::MenuItemList& list, int index) { if (index == 1) view = list; });
    model.getMenuForIndex (1, "View");
    ASSERT_EQ (view.size(), 10u);
    const std::vector<int> kinds { Entry::Command, Entry::Command, Entry::Command, Entry::Command, Entry::Command,
                                   Entry::SubMenu, Entry::Command, Entry::Command, Entry::Separator, Entry::Command };
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ (view[i].kind, kinds[i]) << i;
    EXPECT_EQ (view[5].text, "Players");
    ASSERT_NE (view[5].readySubMenu, nullptr);
    EXPECT_EQ (view[3].targetMenu, view[5].readySubMenu);
    EXPECT_EQ (view[4].targetMenu, view[5].readySubMenu);
    EXPECT_EQ (view[0].targetMenu, view[5].targetMenu);
    EXPECT_EQ (view[3].commandId, ids::showLocators);

    // Edits that all miss leave every menu as it was.
    model.setMenuEditor ([] (druvo::MenuItemList& list, int)
    {
        druvo::insertCommandEntry (list, 0x20100, "Video", 0x7777, true);
        druvo::insertCommandIntoSection (list, "Effects", 0x20101, "Video FX");
        druvo::removeCommandEntry (list, 0x7777);
    });
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ (describe (model.getMenuForIndex (index, "")), own[(size_t) index]) << index;

    // A plug-in's command before the first import, and both "Players"
    // entries taken away: their sub-menu goes with them.
    model.setMenuEditor ([] (druvo::MenuItemList& list, int index)
    {
        if (index == 0)
            druvo::insertCommandEntry (list, ids::about, {}, ids::importFile, false);
        if (index == 1)
            for (const int id : { ids::showLocators, ids::showCovers })
                druvo::removeCommandEntry (list, id);
    });
    const auto file = describe (model.getMenuForIndex (0, "File"));
    ASSERT_FALSE (file.empty());
    EXPECT_EQ (file.front(), "0x20060 About...");
    EXPECT_EQ (std::vector<std::string> (file.begin() + 1, file.end()), own[0]);
    EXPECT_EQ (describe (model.getMenuForIndex (1, "View")),
               (std::vector<std::string> { "0x20050 Beatmatcher", "0x20051 FXs", "0x20052 Sync Zone", "0x20054 Samplers",
                                           "0x20053 Collection View Expanded", "-", "0x20055 Full Screen" }));
}

TEST (ToolbarChild, TheCommandsWhoseCapabilityComesLaterAreDisabled)
{
    TANDRO_CHILD_ONLY();
    ProgramEditorFixture<> f;
    const struct { juce::CommandID id; bool disabled; } cases[] = {
        { ids::importFile, false }, { ids::importDirectory, false }, { ids::importPlaylist, false },
        { ids::importXmlCollection, false }, { ids::newCollection, false }, { ids::openCollection, false },
        { ids::saveCollectionAs, false }, { ids::resolveAllMissingTracks, false }, { ids::openRecentCollection, false },
        { ids::openRecentCollectionLast, false }, { ids::preferences, false }, { ids::pluginPreferences, false },
        { ids::closePreferences, false }, { ids::about, false }, { ids::optimizeCollection, false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ ((f.infoOf (c.id).flags & disabledFlag) != 0, c.disabled);
    }
}

TEST (ToolbarChild, ImportFileImportsTheChosenFilesIntoTheCollection)
{
    TANDRO_CHILD_ONLY();
    ProgramEditorFixture<> f;
    auto* collection = druvo::getCollectionPort().getPointer();
    ASSERT_NE (collection, nullptr);
    const auto music = f.home.getFile().getChildFile ("Music");
    juce::Array<juce::File> tones;
    for (const char* name : { "one.wav", "two.wav" })
    {
        tones.add (music.getChildFile (name));
        ASSERT_TRUE (writeTone (tones.getLast(), 0.5));
    }

    juce::Array<bool> asked;
    const auto before = collection->getMusicRows()->getSize();
    f.editor->setImportChooser ([&] (bool folders, std::function<void (const juce::Array<juce::File>&)> chosen)
    {
        asked.add (folders);
        chosen (folders ? juce::Array<juce::File> {} : tones);
    });
    EXPECT_TRUE (f.invoke (ids::importFile));
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (collection->getMusicRows()->getSize(), before + 2);
    // A cancelled folder chooser imports nothing.
    EXPECT_TRUE (f.invoke (ids::importDirectory));
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (collection->getMusicRows()->getSize(), before + 2);
    EXPECT_EQ (asked, juce::Array<bool> (false, true));
}

TEST (ToolbarChild, AChangeOfLanguageRedoesTheMenuBar)
{
    TANDRO_CHILD_ONLY();
    ProgramEditorFixture<> f;
    auto* toolbar = f.editor->getToolbar();
    ASSERT_NE (toolbar, nullptr);
    struct Changes final : juce::MenuBarModel::Listener
    {
        void menuBarItemsChanged (juce::MenuBarModel*) override { ++count; }
        void menuCommandInvoked (juce::MenuBarModel*, const juce::ApplicationCommandTarget::InvocationInfo&) override {}
        int count = 0;
    } changes;
    auto& model = toolbar->getMenuBarModel();
    model.addListener (&changes);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    changes.count = 0;

    f.program.getSettings()->setValue (quorvel::SettingIds::language, settings::PropertyValue ((int32_t) 2));
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (model.getMenuBarNames(), juce::StringArray (juce::translate ("File"), juce::translate ("View"), juce::translate ("Help")));
    EXPECT_NE (juce::translate ("Cancel"), "Cancel");
    model.removeListener (&changes);
}

TEST (Toolbar, EachEditorCaseInAChildProcess)
{
    for (const char* name : { "TheMenusListTheCommandsInOrder", "EachMenuIsWrittenAsAListThatAPluginMayEdit",
                              "TheCommandsWhoseCapabilityComesLaterAreDisabled",
                              "ImportFileImportsTheChosenFilesIntoTheCollection", "AChangeOfLanguageRedoesTheMenuBar" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (runTestInChildProcess (juce::String ("ToolbarChild.") + name), 0);
    }
}
