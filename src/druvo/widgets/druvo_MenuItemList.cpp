#include <druvo/widgets/druvo_MenuItemList.h>

#include <control/control_ControlCenter.h>

#include <algorithm>

namespace druvo
{
namespace
{
MenuItemList::iterator findMenuAnchor (MenuItemList& list, int32_t commandId)
{
    return std::find_if (list.begin(), list.end(), [commandId] (const MenuItemEntry& e) { return e.commandId == commandId; });
}

void addMenuCommand (control::ControlCenter* centre, juce::PopupMenu& menu, const MenuItemEntry& entry)
{
    if (centre != nullptr)
        centre->addCommandToMenu (menu, entry.commandId, entry.text);
}

void attachSubMenu (juce::PopupMenu& menu, const juce::String& title, const juce::PopupMenu& subMenu)
{
    // Enabled, with no icon and no tick.
    menu.addSubMenu (title, subMenu, true);
}
} // namespace

MenuItemEntry MenuItemEntry::command (juce::PopupMenu* target, int32_t id, const juce::String& displayName)
{
    MenuItemEntry e;
    e.kind = Command;
    e.targetMenu = target;
    e.text = displayName;
    e.commandId = id;
    return e;
}

MenuItemEntry MenuItemEntry::separator (juce::PopupMenu* target)
{
    MenuItemEntry e;
    e.kind = Separator;
    e.targetMenu = target;
    return e;
}

MenuItemEntry MenuItemEntry::sectionHeader (const juce::String& title)
{
    MenuItemEntry e;
    e.kind = SectionHeader;
    e.text = title;
    return e;
}

MenuItemEntry makeSubMenuEntry (juce::PopupMenu* target, const juce::String& title, juce::PopupMenu* readySubMenu)
{
    MenuItemEntry e;
    e.kind = MenuItemEntry::SubMenu;
    e.targetMenu = target;
    e.text = title;
    e.readySubMenu = readySubMenu;
    return e;
}

void insertMenuEntry (MenuItemList& list, MenuItemEntry entry, int32_t anchorCommandId, bool after)
{
    const auto anchor = findMenuAnchor (list, anchorCommandId);
    if (anchor == list.end() || anchor->targetMenu == nullptr)
        return;
    entry.targetMenu = anchor->targetMenu;
    list.insert (after ? std::next (anchor) : anchor, std::move (entry));
}

void insertCommandEntry (MenuItemList& list, int32_t commandId, const juce::String& displayName,
                         int32_t anchorCommandId, bool after)
{
    insertMenuEntry (list, MenuItemEntry::command (nullptr, commandId, displayName), anchorCommandId, after);
}

void insertCommandIntoSection (MenuItemList& list, const juce::String& sectionTitle, int32_t commandId,
                               const juce::String& displayName)
{
    const auto section = std::find_if (list.begin(), list.end(), [&sectionTitle] (const MenuItemEntry& e)
    {
        return e.kind == MenuItemEntry::SubMenu && e.text == sectionTitle;
    });
    if (section != list.end())
        list.insert (section, MenuItemEntry::command (nullptr, commandId, displayName));
}

void removeCommandEntry (MenuItemList& list, int32_t commandId)
{
    const auto found = findMenuAnchor (list, commandId);
    if (found == list.end())
        return;
    auto* menu = found->targetMenu;
    list.erase (found);
    if (menu == nullptr)
        return;

    const bool stillFilled = std::any_of (list.begin(), list.end(), [menu] (const MenuItemEntry& e)
    {
        return e.kind != MenuItemEntry::SubMenu && e.targetMenu == menu;
    });
    if (stillFilled)
        return;
    // The menu that lost its last entry is a ready sub-menu: the entry that
    // would attach it goes too (a top-level menu has no such entry).
    const auto attaching = std::find_if (list.begin(), list.end(), [menu] (const MenuItemEntry& e)
    {
        return e.kind == MenuItemEntry::SubMenu && e.readySubMenu == menu;
    });
    if (attaching != list.end())
        list.erase (attaching);
}

juce::PopupMenu* buildPopupMenu (control::ControlCenter* centre, const MenuItemList& list)
{
    MenuItemList pending;
    juce::PopupMenu* result = nullptr;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& entry = list[i];
        auto* menu = entry.targetMenu;
        switch (entry.kind)
        {
            case MenuItemEntry::Command:
                if (menu != nullptr)
                    addMenuCommand (centre, *menu, entry);
                else
                    pending.push_back (entry);
                break;
            case MenuItemEntry::Separator:
                if (menu != nullptr)
                    menu->addSeparator();
                break;
            case MenuItemEntry::SectionHeader:
                if (menu != nullptr)
                    menu->addSectionHeader (entry.text);
                break;
            case MenuItemEntry::SubMenu:
                if (entry.readySubMenu != nullptr)
                {
                    if (menu != nullptr)
                        attachSubMenu (*menu, entry.text, *entry.readySubMenu);
                }
                else
                {
                    juce::PopupMenu gathered;
                    for (const auto& command : pending)
                        addMenuCommand (centre, gathered, command);
                    pending.clear();
                    if (menu != nullptr)
                        attachSubMenu (*menu, entry.text, gathered);
                }
                break;
            default:
                break;
        }
        if (result == nullptr)
            result = menu;
    }
    return result;
}
} // namespace druvo
