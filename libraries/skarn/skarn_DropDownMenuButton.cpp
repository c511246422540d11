#include <skarn/skarn_DropDownMenuButton.h>

#include <algorithm>

namespace skarn
{
DropDownMenuButton::DropDownMenuButton (std::unique_ptr<juce::Button> b)
    : button (std::move (b)), noItemsText (TRANS ("(no choices)"))
{
    if (button != nullptr)
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }
}

DropDownMenuButton::~DropDownMenuButton()
{
    cancelPendingUpdate();
    if (button != nullptr)
        button->removeListener (this);
    if (menuShowing)
        juce::PopupMenu::dismissAllActiveMenus();
}

void DropDownMenuButton::addItem (const juce::String& text, int id)
{
    if (text.isEmpty() || id == 0)
        return;
    items.push_back ({ text, id, true });
}

void DropDownMenuButton::clear (bool dontNotify)
{
    items.clear();
    if (selected >= 0)
    {
        selected = -1;
        if (! dontNotify)
            triggerAsyncUpdate();
    }
}

const DropDownMenuButton::Item* DropDownMenuButton::getItem (int index) const
{
    return juce::isPositiveAndBelow (index, (int) items.size()) ? &items[(size_t) index] : nullptr;
}

int DropDownMenuButton::getSelectedId() const
{
    const auto* item = getItem (selected);
    return item != nullptr ? item->id : 0;
}

void DropDownMenuButton::setSelectedId (int id, bool dontNotify)
{
    for (int i = (int) items.size() - 1; i >= 0; --i)
    {
        if (items[(size_t) i].id != id)
            continue;
        if (i == selected)
            return;
        selected = i;
        if (! dontNotify)
            triggerAsyncUpdate();
        return;
    }
}

int DropDownMenuButton::getMenuItemHeight() const
{
    return menuItemHeight != 0 ? menuItemHeight : juce::jlimit (12, 24, getHeight());
}

void DropDownMenuButton::addListener (DropDownMenuListener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void DropDownMenuButton::removeListener (DropDownMenuListener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

juce::PopupMenu DropDownMenuButton::buildMenu() const
{
    juce::PopupMenu menu;
    const int selectedId = getSelectedId();
    for (const auto& item : items)
        menu.addItem (item.id, item.text, item.enabled, item.id == selectedId);
    if (items.empty())
        menu.addItem (1, noItemsText, false);
    return menu;
}

void DropDownMenuButton::showPopup()
{
    if (menuShowing)
        return;
    menuShowing = true;
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (this)
                       .withItemThatMustBeVisible (getSelectedId())
                       .withMinimumWidth (getWidth())
                       .withMaximumNumColumns (1)
                       .withStandardItemHeight (getMenuItemHeight());
    juce::Component::SafePointer<DropDownMenuButton> safe (this);
    buildMenu().showMenuAsync (options, [safe] (int result) {
        if (safe == nullptr)
            return;
        safe->menuShowing = false;
        if (result != 0)
            safe->setSelectedId (result);
    });
}

void DropDownMenuButton::resized()
{
    if (button != nullptr)
        button->setBounds (getLocalBounds());
}

void DropDownMenuButton::handleAsyncUpdate()
{
    // From the last added to the first; one removed during a call is skipped.
    auto pending = listeners;
    juce::Component::SafePointer<DropDownMenuButton> safe (this);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
    {
        if (safe == nullptr)
            return;
        if (std::find (listeners.begin(), listeners.end(), *it) != listeners.end())
            (*it)->dropDownMenuChanged (this);
    }
}
}
