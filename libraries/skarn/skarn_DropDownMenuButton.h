#pragma once

// Any button as a choice control: pressing it opens a menu of the items, the
// chosen one becomes the selection, and the listeners hear of it
// asynchronously (two selections before the loop runs: one notification).
// The owner sets the button's label.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace skarn
{
class DropDownMenuButton;

class DropDownMenuListener
{
public:
    virtual ~DropDownMenuListener() = default;
    virtual void dropDownMenuChanged (DropDownMenuButton* button) = 0;
};

class DropDownMenuButton : public juce::Component, private juce::Button::Listener, private juce::AsyncUpdater
{
public:
    struct Item
    {
        juce::String text;
        int id = 0;
        bool enabled = true;
    };

    /** Owns the button and listens to it. */
    explicit DropDownMenuButton (std::unique_ptr<juce::Button> button);
    ~DropDownMenuButton() override;

    /** Ignored for an empty text or id 0. */
    void addItem (const juce::String& text, int id);
    void clear (bool dontNotify = false);
    int getNumItems() const noexcept { return (int) items.size(); }
    const Item* getItem (int index) const;

    int getSelectedIndex() const noexcept { return selected; }
    int getSelectedId() const;
    /** An unknown id or the selected one changes nothing. */
    void setSelectedId (int id, bool dontNotify = false);
    void setMenuItemHeight (int height) noexcept { menuItemHeight = height; }
    /** The stored height, else the component's height within 12 .. 24. */
    int getMenuItemHeight() const;
    juce::Button& getButton() noexcept { return *button; }
    bool isMenuShowing() const noexcept { return menuShowing; }

    void addListener (DropDownMenuListener* listener);
    void removeListener (DropDownMenuListener* listener);

    /** The menu as shown: the items, or one disabled "(no choices)" entry. */
    juce::PopupMenu buildMenu() const;
    void showPopup();

    void resized() override;

private:
    void buttonClicked (juce::Button*) override { showPopup(); }
    void handleAsyncUpdate() override;

    std::unique_ptr<juce::Button> button;
    std::vector<Item> items;
    int selected = -1;
    bool menuShowing = false;
    std::vector<DropDownMenuListener*> listeners;
    juce::String noItemsText;
    int menuItemHeight = 0;
};
}
