#include "gorvi_CommandMenu.h"

namespace gorvi
{
void MenuFiller::flushSeparator()
{
    if (pendingSeparator && ! isEmpty())
        target.getMenu().addSeparator();
    pendingSeparator = false;
}

void MenuFiller::add (const juce::String& text, std::unique_ptr<lube::Command> command, bool enabled)
{
    flushSeparator();
    if (command == nullptr)
    {
        command = std::make_unique<UnavailableCommand> ("unavailable", "\"" + text + "\" is not available");
        enabled = false;
    }
    target.addCommandFor (text, std::move (command), &top, enabled);
}

void MenuFiller::addSubMenu (const juce::String& title, lube::CommandPopupMenu& sub, bool enabled, std::unique_ptr<lube::Command> own)
{
    flushSeparator();
    const bool hasItems = sub.getMenu().getNumItems() > 0;
    juce::PopupMenu::Item item (title);
    item.subMenu = std::make_unique<juce::PopupMenu> (sub.getMenu());
    item.isEnabled = enabled && hasItems;
    if (own != nullptr)
    {
        const int id = top.nextItemId();
        item.itemID = id;
        // The top menu keeps the command; the scratch menu's plain entry goes.
        lube::CommandPopupMenu scratch;
        scratch.addItem (std::make_unique<lube::PopupMenuCommand> (title, id, std::move (own)), &top, enabled);
        item.isEnabled = enabled;
    }
    target.getMenu().addItem (std::move (item));
}
} // namespace gorvi
