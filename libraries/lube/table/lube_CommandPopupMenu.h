#pragma once

// Commands as items of the framework's popup menus; the chosen one runs.

#include <lube/objects/lube_Command.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace lube
{
/** A command wrapped with the text and id of its menu item. */
class PopupMenuCommand : public Command
{
public:
    PopupMenuCommand (const juce::String& text, int32_t itemId, std::unique_ptr<Command> command);
    ~PopupMenuCommand() override;

    juce::String getName() const override { return command->getName(); }
    std::unique_ptr<CommandResult> execute() override { return command->execute(); }
    juce::String getUsage() const override { return command->getUsage(); }

    juce::String getText() const { return text; }
    int32_t getItemId() const noexcept { return itemId; }
    /** The command the entry runs. */
    Command& getWrappedCommand() const noexcept { return *command; }

private:
    juce::String text;
    int32_t itemId;
    std::unique_ptr<Command> command;
};

/** A popup menu that owns its commands; item ids count from 1 in the order
    the commands were added. */
class CommandPopupMenu
{
public:
    CommandPopupMenu();
    ~CommandPopupMenu();

    /** Adds an item for the command, numbered after the last command. */
    void addCommand (const juce::String& text, std::unique_ptr<Command> command, bool enabled = true,
                     std::unique_ptr<juce::Drawable> image = nullptr);
    /** Adds an existing wrapped command, kept by the owning menu (this one
        when none is given). */
    void addItem (std::unique_ptr<PopupMenuCommand> command, CommandPopupMenu* owningMenu = nullptr, bool enabled = true);
    /** A sub-menu item that is also a command: choosing the item itself runs
        the command. The command is numbered after the owning menu's last one
        and kept by it (this menu when none is given). */
    void addSubMenuCommand (const juce::String& text, const juce::PopupMenu& subMenu, std::unique_ptr<Command> command,
                            CommandPopupMenu* owningMenu = nullptr, bool enabled = true,
                            std::unique_ptr<juce::Drawable> image = nullptr);
    /** A new wrapped command numbered after the owning menu's last one. */
    void addCommandFor (const juce::String& text, std::unique_ptr<Command> command, CommandPopupMenu* owningMenu, bool enabled = true);

    juce::PopupMenu& getMenu() noexcept { return menu; }
    int getNumCommands() const noexcept { return (int) commands.size(); }
    PopupMenuCommand* getCommand (int index) const { return commands[(size_t) index].get(); }

    /** The id the next command of the menu receives. */
    int32_t nextItemId() const;

    /** Runs the first kept command with the item id; false when none has it. */
    bool executeItem (int itemId);
    /** Shows the menu modally and runs the chosen command. */
    void showAndExecute();

private:
    juce::PopupMenu menu;
    std::vector<std::unique_ptr<PopupMenuCommand>> commands;

    JUCE_DECLARE_NON_COPYABLE (CommandPopupMenu)
};
}
