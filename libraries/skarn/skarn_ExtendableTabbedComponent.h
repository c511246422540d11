#pragma once

// A tabbed component whose tab bar ends in two small buttons: "+" asks the
// owner for a new tab, "-" removes the current one. Subclasses say what a new
// tab holds, how tabs are named and what follows an addition, a removal or a
// change of the current tab. A tab's content is deleted with its tab when it
// was added so ("deleteAtTabRemoval" in its properties). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace skarn
{
class ExtendableTabbedComponent : public juce::Component, public juce::Button::Listener, public juce::ChangeListener
{
public:
    /** What a new tab is made of. */
    struct TabDescription
    {
        juce::Colour colour { juce::Colours::lightgrey };
        juce::Component* content = nullptr;
        bool deleteAtTabRemoval = false;
        /** Where it goes; -1 appends. */
        int index = -1;
        juce::uint8 flags = 0;
    };

    /** The property of a content component that says it goes with its tab. */
    static const juce::Identifier deleteAtTabRemovalProperty;

    explicit ExtendableTabbedComponent (juce::TabbedButtonBar::Orientation orientation = juce::TabbedButtonBar::TabsAtTop);
    /** Removes every tab without telling the hooks. */
    ~ExtendableTabbedComponent() override;

    /** Adds the tab, names it by getTabName and, with notify, calls tabAdded. */
    void addTab (const TabDescription& description, bool notify);
    /** Removes the current tab (nothing when there is none); with notify
        calls tabRemoved with its content before the content may be deleted;
        then renames the remaining tabs. */
    void removeCurrentTab (bool notify);
    /** removeCurrentTab while tabs remain. */
    void removeAllTabs (bool notify);
    /** Every tab takes the name getTabName gives for its index. */
    void renameTabs();

    /** Fills the description of the tab "+" asks for. */
    virtual void createTab (TabDescription&) {}
    virtual void tabAdded (juce::Component* /*content*/) {}
    virtual void tabRemoved (juce::Component* /*content*/) {}
    /** "Tab " and index + 1 by default. */
    virtual void getTabName (int index, juce::String& name);
    /** The current tab is another one (-1: none). */
    virtual void currentTabChanged (int /*index*/) {}

    juce::TabbedComponent& getTabs() noexcept { return tabs; }
    juce::TabbedButtonBar& getTabBar() noexcept { return tabs.getTabbedButtonBar(); }
    juce::TextButton& getAddButton() noexcept { return addButton; }
    juce::TextButton& getRemoveButton() noexcept { return removeButton; }
    int getNumTabs() const { return tabs.getNumTabs(); }
    juce::Component* getTabContent (int index) const { return tabs.getTabContentComponent (index); }

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The side of the buttons. */
    static constexpr int buttonSize = 20;

private:
    void removeTabAt (int index, bool notify);
    void nameTab (int index);

    juce::TextButton addButton { "+" }, removeButton { "-" };
    juce::TabbedComponent tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtendableTabbedComponent)
};
} // namespace skarn
