#include "skarn_ExtendableTabbedComponent.h"

namespace skarn
{
const juce::Identifier ExtendableTabbedComponent::deleteAtTabRemovalProperty ("deleteAtTabRemoval");

ExtendableTabbedComponent::ExtendableTabbedComponent (juce::TabbedButtonBar::Orientation orientation) : tabs (orientation)
{
    addAndMakeVisible (tabs);
    // Named apart from their texts: a tab's content may have "+" and "-" of its own.
    addButton.setName ("addTabButton");
    removeButton.setName ("removeTabButton");
    for (auto* b : { &addButton, &removeButton })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }
    getTabBar().addChangeListener (this);
}

ExtendableTabbedComponent::~ExtendableTabbedComponent()
{
    getTabBar().removeChangeListener (this);
    while (tabs.getNumTabs() > 0)
        removeTabAt (tabs.getNumTabs() - 1, false);
}

void ExtendableTabbedComponent::getTabName (int index, juce::String& name) { name = "Tab " + juce::String (index + 1); }

void ExtendableTabbedComponent::addTab (const TabDescription& description, bool notify)
{
    const int count = tabs.getNumTabs();
    const int index = juce::isPositiveAndBelow (description.index, count) ? description.index : count;
    // The framework refuses an empty name: the tab count stands in until the
    // real name is known.
    tabs.addTab (juce::String (count), description.colour, description.content, false, index);
    nameTab (index);
    if (description.content != nullptr)
        description.content->getProperties().set (deleteAtTabRemovalProperty, description.deleteAtTabRemoval);
    if (notify)
        tabAdded (description.content);
}

void ExtendableTabbedComponent::removeTabAt (int index, bool notify)
{
    juce::Component::SafePointer<juce::Component> content (tabs.getTabContentComponent (index));
    tabs.removeTab (index);
    if (notify && content != nullptr)
        tabRemoved (content);
    if (content != nullptr && (bool) content->getProperties()[deleteAtTabRemovalProperty])
    {
        if (auto* parent = content->getParentComponent())
            parent->removeChildComponent (content);
        delete content.getComponent();
    }
}

void ExtendableTabbedComponent::removeCurrentTab (bool notify)
{
    const int current = tabs.getCurrentTabIndex();
    if (! juce::isPositiveAndBelow (current, tabs.getNumTabs()))
        return;
    removeTabAt (current, notify);
    renameTabs();
}

void ExtendableTabbedComponent::removeAllTabs (bool notify)
{
    while (tabs.getNumTabs() > 0)
    {
        // The last first, so that no other tab becomes current on the way.
        const int last = tabs.getNumTabs() - 1;
        removeTabAt (last, notify);
    }
    renameTabs();
}

void ExtendableTabbedComponent::renameTabs()
{
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        nameTab (i);
}

void ExtendableTabbedComponent::nameTab (int index)
{
    juce::String name;
    getTabName (index, name);
    if (name.isEmpty())
        return;
    getTabBar().setTabName (index, name);
    // The button is known by its tab's name too, not by its first one.
    if (auto* button = getTabBar().getTabButton (index))
        button->setName (name);
}

void ExtendableTabbedComponent::resized()
{
    tabs.setBounds (getLocalBounds());
    const int w = getWidth(), h = getHeight(), s = buttonSize;
    switch (tabs.getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtTop:
            addButton.setBounds (w - 50, 5, s, s);
            removeButton.setBounds (w - 25, 5, s, s);
            break;
        case juce::TabbedButtonBar::TabsAtBottom:
            addButton.setBounds (w - 50, h - 25, s, s);
            removeButton.setBounds (w - 25, h - 25, s, s);
            break;
        case juce::TabbedButtonBar::TabsAtLeft:
            addButton.setBounds (5, h - 50, s, s);
            removeButton.setBounds (5, h - 25, s, s);
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            addButton.setBounds (w - 25, h - 50, s, s);
            removeButton.setBounds (w - 25, h - 25, s, s);
            break;
    }
}

void ExtendableTabbedComponent::buttonClicked (juce::Button* button)
{
    if (button == &addButton)
    {
        TabDescription description;
        description.flags = 1;
        createTab (description);
        addTab (description, true);
        getTabBar().setCurrentTabIndex (tabs.getNumTabs() - 1);
    }
    else if (button == &removeButton)
    {
        removeCurrentTab (true);
    }
}

void ExtendableTabbedComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &getTabBar())
        currentTabChanged (tabs.getCurrentTabIndex());
}
} // namespace skarn
