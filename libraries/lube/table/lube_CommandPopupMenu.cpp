#include <lube/table/lube_CommandPopupMenu.h>

namespace lube
{
PopupMenuCommand::PopupMenuCommand (const juce::String& itemText, int32_t id, std::unique_ptr<Command> wrapped)
    : text (itemText), itemId (id), command (std::move (wrapped))
{
    jassert (command != nullptr);
}

PopupMenuCommand::~PopupMenuCommand() = default;

CommandPopupMenu::CommandPopupMenu() = default;

CommandPopupMenu::~CommandPopupMenu()
{
    while (! commands.empty())
        commands.pop_back();
}

int32_t CommandPopupMenu::nextItemId() const
{
    return commands.empty() ? 1 : commands.back()->getItemId() + 1;
}

void CommandPopupMenu::addCommand (const juce::String& text, std::unique_ptr<Command> command, bool enabled,
                                   std::unique_ptr<juce::Drawable> image)
{
    auto wrapped = std::make_unique<PopupMenuCommand> (text, nextItemId(), std::move (command));
    if (! menu.containsCommandItem (wrapped->getItemId()))
        menu.addItem (wrapped->getItemId(), text, enabled, false, std::move (image));
    commands.push_back (std::move (wrapped));
}

void CommandPopupMenu::addItem (std::unique_ptr<PopupMenuCommand> command, CommandPopupMenu* owningMenu, bool enabled)
{
    if (! menu.containsCommandItem (command->getItemId()))
        menu.addItem (command->getItemId(), command->getText(), enabled, false);
    (owningMenu != nullptr ? owningMenu : this)->commands.push_back (std::move (command));
}

void CommandPopupMenu::addSubMenuCommand (const juce::String& text, const juce::PopupMenu& subMenu, std::unique_ptr<Command> command,
                                          CommandPopupMenu* owningMenu, bool enabled, std::unique_ptr<juce::Drawable> image)
{
    auto* owner = owningMenu != nullptr ? owningMenu : this;
    auto wrapped = std::make_unique<PopupMenuCommand> (text, owner->nextItemId(), std::move (command));
    if (! menu.containsCommandItem (wrapped->getItemId()))
    {
        // The framework ends the menu with the id of a sub-menu item that
        // carries one when the item itself is clicked.
        juce::PopupMenu::Item item (text);
        item.setID (wrapped->getItemId()).setEnabled (enabled).setImage (std::move (image));
        item.subMenu = std::make_unique<juce::PopupMenu> (subMenu);
        menu.addItem (std::move (item));
    }
    owner->commands.push_back (std::move (wrapped));
}

void CommandPopupMenu::addCommandFor (const juce::String& text, std::unique_ptr<Command> command, CommandPopupMenu* owningMenu, bool enabled)
{
    auto* owner = owningMenu != nullptr ? owningMenu : this;
    addItem (std::make_unique<PopupMenuCommand> (text, owner->nextItemId(), std::move (command)), owner, enabled);
}

bool CommandPopupMenu::executeItem (int itemId)
{
    for (auto& command : commands)
        if (command->getItemId() == itemId)
        {
            command->execute();
            return true;
        }

    return false;
}

void CommandPopupMenu::showAndExecute()
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    executeItem (menu.show());
   #endif
}
}
