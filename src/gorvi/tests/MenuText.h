#pragma once

// Reads a built command menu as lines of text for the tests: "-" for a
// separator, "(x) " before a disabled entry, sub-menu entries indented under
// their title (which ends with " >").

#include <juce_gui_basics/juce_gui_basics.h>

namespace gorvi_menu_text
{
inline void appendLines (const juce::PopupMenu& menu, juce::StringArray& lines, const juce::String& indent)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            lines.add (indent + "-");
            continue;
        }
        lines.add (indent + (item.isEnabled ? "" : "(x) ") + item.text + (item.subMenu != nullptr ? " >" : ""));
        if (item.subMenu != nullptr)
            appendLines (*item.subMenu, lines, indent + "  ");
    }
}

inline juce::StringArray linesOf (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    appendLines (menu, lines, {});
    return lines;
}

/** The item id of the entry with the text, searching sub-menus; 0 if none. */
inline int idOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text && it.getItem().itemID > 0)
            return it.getItem().itemID;
    return 0;
}
}
