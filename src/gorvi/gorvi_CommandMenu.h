#pragma once

// Filling a command popup menu: separators that wait for the next item (so
// that they never double up, lead or trail), sub-menus whose items take their
// ids from the top-level menu, and entries whose command is not available.

#include <lube/table/lube_CommandPopupMenu.h>

namespace gorvi
{
/** A command that says it cannot be run here; disabled entries carry it. */
class UnavailableCommand : public lube::Command
{
public:
    UnavailableCommand (const juce::String& nameToUse, const juce::String& whyToUse) : name (nameToUse), why (whyToUse) {}
    juce::String getName() const override { return name; }
    std::unique_ptr<lube::CommandResult> execute() override { return lube::Status::failure (17, why); }

private:
    juce::String name, why;
};

class MenuFiller
{
public:
    /** Fills the top-level menu. */
    explicit MenuFiller (lube::CommandPopupMenu& topMenu) : top (topMenu), target (topMenu) {}
    /** Fills a sub-menu whose commands the top-level menu owns. */
    MenuFiller (lube::CommandPopupMenu& topMenu, lube::CommandPopupMenu& sub) : top (topMenu), target (sub) {}

    /** Adds the entry; a missing command makes a disabled entry. */
    void add (const juce::String& text, std::unique_ptr<lube::Command> command, bool enabled = true);
    /** Remembered and emitted before the next item only. */
    void separator() { pendingSeparator = ! isEmpty(); }
    /** Adds the filled sub-menu (disabled when it holds nothing); with a
        command, the sub-menu's own entry is selectable too. */
    void addSubMenu (const juce::String& title, lube::CommandPopupMenu& sub, bool enabled = true,
                     std::unique_ptr<lube::Command> own = nullptr);

    bool isEmpty() const { return target.getMenu().getNumItems() == 0; }
    lube::CommandPopupMenu& getTop() noexcept { return top; }
    /** Emits the waiting separator: before an entry that another part adds
        to the menu directly. */
    void flushSeparator();

private:
    lube::CommandPopupMenu& top;
    lube::CommandPopupMenu& target;
    bool pendingSeparator = false;
};
} // namespace gorvi
