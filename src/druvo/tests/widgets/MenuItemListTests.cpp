// Menus written as lists of entries: the edits a plug-in makes (placing next
// to a command, gathering into a titled sub-menu, taking away) and the build
// that makes the popup menus through the control centre.

#include <druvo/widgets/druvo_MenuItemList.h>

#include <control/control_ControlCenter.h>
#include <control/control_Controlled.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using druvo::MenuItemEntry;
using druvo::MenuItemList;

namespace
{
/** Declares the commands 1 to 9, "One" to "Nine". */
struct NumberCommands final : control::Controlled
{
    static juce::String nameOf (int id)
    {
        return juce::StringArray { "", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine" }[id];
    }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override
    {
        for (int id = 1; id <= 9; ++id)
            commands.add (id);
    }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo (nameOf (id), nameOf (id), "Numbers", 0);
    }
    bool perform (const InvocationInfo&) override { return true; }
    using control::Controlled::perform;
};

struct MenuCentre
{
    MenuCentre()
    {
        centre.registerCommandsOf (target);
        centre.setRootTarget (&target);
    }
    ~MenuCentre() { centre.setRootTarget (nullptr); }

    NumberCommands target;
    control::ControlCenter centre;
};

/** "id text" per command, "-" per separator, "#title" per section header,
    ">title{...}" per sub-menu with its own entries inside, joined by " | ". */
std::string describeBuiltMenu (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            parts.add ("-");
        else if (item.isSectionHeader)
            parts.add ("#" + item.text);
        else if (item.subMenu != nullptr)
            parts.add (">" + item.text + "{" + juce::String (describeBuiltMenu (*item.subMenu)) + "}");
        else
            parts.add (juce::String (item.itemID) + " " + item.text);
    }
    return parts.joinIntoString (" | ").toStdString();
}

/** A top-level menu as the menu bar writes it: two commands, a separator,
    the ready sub-menu "Sub" (filled before its entry) and a last command. */
struct WrittenMenu
{
    WrittenMenu()
    {
        list.push_back (MenuItemEntry::command (&top, 1));
        list.push_back (MenuItemEntry::command (&top, 2, "Two"));
        list.push_back (MenuItemEntry::separator (&top));
        list.push_back (MenuItemEntry::command (&sub, 4));
        list.push_back (MenuItemEntry::command (&sub, 5));
        list.push_back (druvo::makeSubMenuEntry (&top, "Sub", &sub));
        list.push_back (MenuItemEntry::command (&top, 3));
    }

    juce::PopupMenu top, sub;
    MenuItemList list;
};

constexpr const char* writtenMenuOwnEntries = "1 One | 2 Two | - | >Sub{4 Four | 5 Five} | 3 Three";
} // namespace

TEST (MenuItemList, EditsAndBuildsAsTheTableSays)
{
    const auto pluginSubMenuAfterThree = [] (MenuItemList& l) { druvo::insertMenuEntry (l, druvo::makeSubMenuEntry (nullptr, "Plug"), 3, true); };
    const struct
    {
        const char* what;
        std::function<void (MenuItemList&)> edit;
        const char* built;
    } cases[] = {
        { "no edit", [] (MenuItemList&) {}, writtenMenuOwnEntries },
        { "a command before the first entry becomes the first item",
          [] (MenuItemList& l) { druvo::insertCommandEntry (l, 7, "Seven", 1, false); },
          "7 Seven | 1 One | 2 Two | - | >Sub{4 Four | 5 Five} | 3 Three" },
        { "a command after an entry of the ready sub-menu goes into it",
          [] (MenuItemList& l) { druvo::insertCommandEntry (l, 7, "Seven", 4, true); },
          "1 One | 2 Two | - | >Sub{4 Four | 7 Seven | 5 Five} | 3 Three" },
        { "a section header and a separator take their anchor's menu",
          [] (MenuItemList& l)
          {
              druvo::insertMenuEntry (l, MenuItemEntry::sectionHeader ("Video"), 3, false);
              druvo::insertMenuEntry (l, MenuItemEntry::separator(), 3, true);
          },
          "1 One | 2 Two | - | >Sub{4 Four | 5 Five} | #Video | 3 Three | -" },
        { "an anchor no entry carries changes nothing",
          [] (MenuItemList& l)
          {
              druvo::insertCommandEntry (l, 7, "Seven", 99, true);
              druvo::insertMenuEntry (l, MenuItemEntry::separator(), 98, false);
          },
          writtenMenuOwnEntries },
        { "an anchor without a menu (a deferred command) takes nothing",
          [] (MenuItemList& l)
          {
              druvo::insertCommandIntoSection (l, "Sub", 7, "Seven");
              druvo::insertCommandEntry (l, 8, "Eight", 7, true);
          },
          writtenMenuOwnEntries },
        { "a deferred command behind a ready sub-menu is dropped at the end",
          [] (MenuItemList& l) { druvo::insertCommandIntoSection (l, "Sub", 7, "Seven"); }, writtenMenuOwnEntries },
        { "a deferred command behind a ready sub-menu waits for the next sub-menu to make",
          [=] (MenuItemList& l)
          {
              druvo::insertCommandIntoSection (l, "Sub", 7, "Seven");
              pluginSubMenuAfterThree (l);
          },
          "1 One | 2 Two | - | >Sub{4 Four | 5 Five} | 3 Three | >Plug{7 Seven}" },
        { "two deferred commands of one section keep their order",
          [=] (MenuItemList& l)
          {
              pluginSubMenuAfterThree (l);
              druvo::insertCommandIntoSection (l, "Plug", 7, "Seven");
              druvo::insertCommandIntoSection (l, "Plug", 8, "Eight");
          },
          "1 One | 2 Two | - | >Sub{4 Four | 5 Five} | 3 Three | >Plug{7 Seven | 8 Eight}" },
        { "a section title is compared exactly",
          [] (MenuItemList& l) { druvo::insertCommandIntoSection (l, "sub", 7, "Seven"); }, writtenMenuOwnEntries },
        { "removing the last commands of the ready sub-menu removes its entry",
          [] (MenuItemList& l)
          {
              druvo::removeCommandEntry (l, 4);
              druvo::removeCommandEntry (l, 5);
          },
          "1 One | 2 Two | - | 3 Three" },
        { "the sub-menu entry that goes is the one attaching the emptied menu, not a later one",
          [=] (MenuItemList& l)
          {
              pluginSubMenuAfterThree (l);
              druvo::insertCommandIntoSection (l, "Plug", 7, "Seven");
              druvo::removeCommandEntry (l, 4);
              druvo::removeCommandEntry (l, 5);
          },
          "1 One | 2 Two | - | 3 Three | >Plug{7 Seven}" },
        { "removing one command of a menu removes that entry only",
          [] (MenuItemList& l)
          {
              druvo::removeCommandEntry (l, 2);
              druvo::removeCommandEntry (l, 4);
          },
          "1 One | - | >Sub{5 Five} | 3 Three" },
        { "removing a command of a plug-in's sub-menu keeps the sub-menu entry",
          [=] (MenuItemList& l)
          {
              pluginSubMenuAfterThree (l);
              druvo::insertCommandIntoSection (l, "Plug", 7, "Seven");
              druvo::insertCommandIntoSection (l, "Plug", 8, "Eight");
              druvo::removeCommandEntry (l, 7);
          },
          "1 One | 2 Two | - | >Sub{4 Four | 5 Five} | 3 Three | >Plug{8 Eight}" },
        { "a removal with id 0 takes the first entry that is no command",
          [] (MenuItemList& l) { druvo::removeCommandEntry (l, 0); },
          "1 One | 2 Two | >Sub{4 Four | 5 Five} | 3 Three" },
        { "an id 0 anchor is the first entry that is no command",
          [] (MenuItemList& l) { druvo::insertCommandEntry (l, 7, "Seven", 0, true); },
          "1 One | 2 Two | - | 7 Seven | >Sub{4 Four | 5 Five} | 3 Three" },
        { "edits that all miss build the menu's own entries",
          [] (MenuItemList& l)
          {
              druvo::insertMenuEntry (l, MenuItemEntry::sectionHeader ("Video"), 99, true);
              druvo::insertCommandEntry (l, 7, "Seven", 98, false);
              druvo::insertCommandIntoSection (l, "Nowhere", 8, "Eight");
              druvo::removeCommandEntry (l, 97);
          },
          writtenMenuOwnEntries },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.what);
        MenuCentre commands;
        WrittenMenu written;
        c.edit (written.list);
        auto* built = druvo::buildPopupMenu (&commands.centre, written.list);
        ASSERT_EQ (built, &written.top);
        EXPECT_EQ (describeBuiltMenu (*built), c.built);
    }
}

TEST (MenuItemList, AListWithoutAMenuBuildsNone)
{
    MenuCentre commands;
    EXPECT_EQ (druvo::buildPopupMenu (&commands.centre, {}), nullptr);
    // Deferred commands alone have no menu to go into.
    MenuItemList deferred { MenuItemEntry::command (nullptr, 1), MenuItemEntry::command (nullptr, 2) };
    EXPECT_EQ (druvo::buildPopupMenu (&commands.centre, deferred), nullptr);

    // The result is the menu of the first entry that has one.
    juce::PopupMenu menu;
    deferred.push_back (MenuItemEntry::separator (&menu));
    deferred.push_back (MenuItemEntry::command (&menu, 3));
    EXPECT_EQ (druvo::buildPopupMenu (&commands.centre, deferred), &menu);
    EXPECT_EQ (describeBuiltMenu (menu), "3 Three");

    // An entry of no known kind adds nothing; removing from an empty list does nothing.
    MenuItemEntry odd = MenuItemEntry::command (&menu, 4);
    odd.kind = static_cast<MenuItemEntry::Kind> (7);
    EXPECT_EQ (druvo::buildPopupMenu (&commands.centre, { odd }), &menu);
    EXPECT_EQ (describeBuiltMenu (menu), "3 Three");
    MenuItemList empty;
    druvo::removeCommandEntry (empty, 0);
    EXPECT_TRUE (empty.empty());
}

TEST (MenuItemList, CommandsCarryTheKeysMappedToThemNow)
{
    MenuCentre commands;
    auto& manager = commands.centre.getCommandManager();
    manager.getKeyMappings()->addKeyPress (1, juce::KeyPress ('1', juce::ModifierKeys::ctrlModifier, 0));
    juce::ApplicationCommandInfo quit (juce::StandardApplicationCommandIDs::quit);
    quit.setInfo ("Quit", "Quits the application", "Application", 0);
    manager.registerCommand (quit);

    WrittenMenu written;
    written.list.push_back (MenuItemEntry::command (&written.top, juce::StandardApplicationCommandIDs::quit, "Quit"));
    ASSERT_NE (druvo::buildPopupMenu (&commands.centre, written.list), nullptr);

    // The menu shows the keys of each command's manager when it opens; the
    // quit command has Alt+F4 in every build.
    int seen = 0;
    for (juce::PopupMenu::MenuItemIterator it (written.top, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID == 0)
            continue;
        ++seen;
        EXPECT_EQ (item.commandManager, &manager) << item.text;
    }
    EXPECT_EQ (seen, 6);
    const auto keysOf = [&manager] (int id) { return manager.getKeyMappings()->getKeyPressesAssignedToCommand (id); };
    ASSERT_EQ (keysOf (1).size(), 1);
    EXPECT_EQ (keysOf (1)[0].getTextDescription(), "ctrl + 1");
    EXPECT_TRUE (keysOf (juce::StandardApplicationCommandIDs::quit)
                     .contains (juce::KeyPress (juce::KeyPress::F4Key, juce::ModifierKeys::altModifier, 0)));

    // Without a control centre the commands are left out; the rest is built.
    WrittenMenu bare;
    ASSERT_EQ (druvo::buildPopupMenu (nullptr, bare.list), &bare.top);
    // (A menu drops a separator that would come first.)
    EXPECT_EQ (describeBuiltMenu (bare.top), ">Sub{}");
}

TEST (MenuItemList, SubMenusAreAttachedEnabledWithoutIconOrTick)
{
    MenuCentre commands;
    juce::PopupMenu top, ready;
    ready.addItem (40, "Ready item");
    MenuItemList list { MenuItemEntry::command (&top, 1), druvo::makeSubMenuEntry (&top, "Ready", &ready),
                        MenuItemEntry::command (nullptr, 2), druvo::makeSubMenuEntry (&top, "Made") };
    ASSERT_EQ (druvo::buildPopupMenu (&commands.centre, list), &top);
    EXPECT_EQ (describeBuiltMenu (top), "1 One | >Ready{40 Ready item} | >Made{2 Two}");
    int subMenus = 0;
    for (juce::PopupMenu::MenuItemIterator it (top); it.next();)
        if (const auto& item = it.getItem(); item.subMenu != nullptr)
        {
            ++subMenus;
            EXPECT_TRUE (item.isEnabled) << item.text;
            EXPECT_FALSE (item.isTicked) << item.text;
            EXPECT_EQ (item.image, nullptr) << item.text;
        }
    EXPECT_EQ (subMenus, 2);

    const auto entry = druvo::makeSubMenuEntry (&top, "Ready", &ready);
    EXPECT_EQ (entry.kind, MenuItemEntry::SubMenu);
    EXPECT_EQ (entry.commandId, 0);
    EXPECT_EQ (entry.readySubMenu, &ready);
}
