#pragma once

// Menus written first as an ordered list of entries and then made into the
// framework's popup menus. Each entry names the popup menu it goes into (a
// top-level menu or a ready sub-menu that a sub-menu entry attaches); a
// command entry without a menu is deferred: it waits in the list for the
// next sub-menu entry that has no ready menu, which gathers it. The edits
// below let a plug-in place its own entries next to a command of the list,
// gather commands into a titled sub-menu and take entries away.
//
// Neither an entry nor the list owns the popup menus it points to: they
// belong to the caller and live until the list has been built. Message
// thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

namespace control { class ControlCenter; }

namespace druvo
{
struct MenuItemEntry
{
    enum Kind : int32_t
    {
        Command = 0,
        Separator = 1,
        SubMenu = 2,
        SectionHeader = 3
    };

    Kind kind = Command;
    /** The menu the entry is built into; none for a deferred command. */
    juce::PopupMenu* targetMenu = nullptr;
    /** A command's display name (empty: the command's own name), a sub-menu's
        or section header's title; empty for a separator. */
    juce::String text;
    /** SubMenu only: the menu to attach, or none to gather the deferred
        commands before the entry. */
    juce::PopupMenu* readySubMenu = nullptr;
    /** The application command of a Command entry; 0 for the other kinds. */
    int32_t commandId = 0;

    /** A command going into that menu (none: deferred). */
    static MenuItemEntry command (juce::PopupMenu* target, int32_t commandId, const juce::String& displayName = {});
    /** A separator of that menu, or without one (it takes its anchor's). */
    static MenuItemEntry separator (juce::PopupMenu* target = nullptr);
    /** A section header without menu (it takes its anchor's). */
    static MenuItemEntry sectionHeader (const juce::String& title);
};

/** One top-level menu's entries, in the order they are added to their menus.
    An insertion in the middle moves the later entries up, a removal down. */
using MenuItemList = std::vector<MenuItemEntry>;

/** A sub-menu entry in that menu with its title and its ready menu (or
    none, so the build gathers the deferred commands before it). */
MenuItemEntry makeSubMenuEntry (juce::PopupMenu* target, const juce::String& title, juce::PopupMenu* readySubMenu = nullptr);

/** Puts the entry right after (or before) the anchor, the first entry whose
    command id is anchorCommandId whatever its kind (so 0 finds the first
    entry that is not a command), in the anchor's menu. Without an anchor, or
    when the anchor has no menu, the entry is dropped and the list stays. */
void insertMenuEntry (MenuItemList& list, MenuItemEntry entry, int32_t anchorCommandId, bool after);

/** A command placed next to the anchor as insertMenuEntry does. */
void insertCommandEntry (MenuItemList& list, int32_t commandId, const juce::String& displayName,
                         int32_t anchorCommandId, bool after);

/** A deferred command put just before the first sub-menu entry titled
    exactly sectionTitle, so that the sub-menu made for it gathers the
    command (a ready sub-menu does not: the command then waits for a later
    sub-menu entry). No such entry: nothing changes. */
void insertCommandIntoSection (MenuItemList& list, const juce::String& sectionTitle, int32_t commandId,
                               const juce::String& displayName);

/** Takes away the first entry whose command id is commandId, whatever its
    kind (0: the first entry that is not a command); nothing when none has
    it. When that leaves the entry's menu with no entry other than sub-menu
    entries, the sub-menu entry that attaches the menu goes as well, so no
    empty sub-menu is offered. */
void removeCommandEntry (MenuItemList& list, int32_t commandId);

/** Adds every entry to its menu, in list order: commands through the
    control centre (so each shows the key that is mapped to it now; without
    a centre commands are left out), separators, section headers, ready
    sub-menus (enabled, no icon, not ticked) and, for a sub-menu entry
    without one, a sub-menu made of the deferred commands waiting before it.
    Deferred commands that no sub-menu gathers appear nowhere. Returns the
    menu of the first entry that has one (the top-level menu the list was
    written for), or none when no entry has one, an empty list included. */
juce::PopupMenu* buildPopupMenu (control::ControlCenter* centre, const MenuItemList& list);
} // namespace druvo
