#include <skarn/skarn_ExtendableTabbedComponent.h>

#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct Counted : juce::Component
{
    explicit Counted (int& l) : live (l) { ++live; }
    ~Counted() override { --live; }
    int& live;
};

/** Names its tabs "T<index>" and records the hooks. */
struct Tabs : skarn::ExtendableTabbedComponent
{
    using skarn::ExtendableTabbedComponent::ExtendableTabbedComponent;
    // The contents count into a member: they go before it does.
    ~Tabs() override { removeAllTabs (false); }
    void createTab (TabDescription& d) override
    {
        d.content = new Counted (live);
        d.deleteAtTabRemoval = true;
        d.colour = juce::Colours::red;
        createdFlags = d.flags;
    }
    void tabAdded (juce::Component* c) override { added.push_back (c); }
    void tabRemoved (juce::Component* c) override { removed.push_back (c); }
    void getTabName (int index, juce::String& name) override { name = "T" + juce::String (index); }
    void currentTabChanged (int index) override { current.push_back (index); }

    int live = 0;
    int createdFlags = -1;
    std::vector<juce::Component*> added, removed;
    std::vector<int> current;
};
} // namespace

TEST (ExtendableTabbedComponentTest, TheDefaultNamesCountFromOne)
{
    skarn::ExtendableTabbedComponent tabs;
    tabs.addTab ({}, false);
    tabs.addTab ({}, false);
    EXPECT_EQ (tabs.getTabBar().getTabNames(), juce::StringArray ("Tab 1", "Tab 2"));
}

TEST (ExtendableTabbedComponentTest, PlusAsksForATabAndSelectsItMinusRemovesTheCurrentOne)
{
    Tabs tabs;
    tabs.setSize (400, 300);
    tabs.getAddButton().triggerClick();
    tandro::test::runPendingMessages();
    tabs.getAddButton().triggerClick();
    tandro::test::runPendingMessages();
    ASSERT_EQ (tabs.getNumTabs(), 2);
    EXPECT_EQ (tabs.createdFlags, 1);
    EXPECT_EQ (tabs.getTabs().getCurrentTabIndex(), 1);
    EXPECT_EQ (tabs.added.size(), 2u);
    EXPECT_EQ (tabs.live, 2);
    EXPECT_EQ (tabs.getTabBar().getTabBackgroundColour (1), juce::Colours::red);
    EXPECT_TRUE ((bool) tabs.getTabContent (0)->getProperties()["deleteAtTabRemoval"]);
    ASSERT_FALSE (tabs.current.empty());
    EXPECT_EQ (tabs.current.back(), 1);

    tabs.getTabBar().setCurrentTabIndex (0);
    auto* first = tabs.getTabContent (0);
    tabs.getRemoveButton().triggerClick();
    tandro::test::runPendingMessages();
    ASSERT_EQ (tabs.removed.size(), 1u);
    EXPECT_EQ (tabs.removed[0], first);
    EXPECT_EQ (tabs.live, 1) << "its content went with it";
    EXPECT_EQ (tabs.getTabBar().getTabNames(), juce::StringArray ("T0")) << "renamed after the removal";
}

TEST (ExtendableTabbedComponentTest, ContentKeptUnlessAskedAndTheDestructorTellsNobody)
{
    int live = 0;
    Counted kept (live);
    {
        Tabs tabs;
        skarn::ExtendableTabbedComponent::TabDescription keep;
        keep.content = &kept;
        tabs.addTab (keep, true);
        skarn::ExtendableTabbedComponent::TabDescription owned;
        owned.content = new Counted (live);
        owned.deleteAtTabRemoval = true;
        owned.index = 0;
        tabs.addTab (owned, false);
        EXPECT_EQ (tabs.added.size(), 1u) << "only the notified addition";
        EXPECT_EQ (tabs.getTabContent (0), owned.content) << "inserted at its index";
        EXPECT_EQ (live, 2);
        tabs.removeAllTabs (false);
        EXPECT_TRUE (tabs.removed.empty());
        EXPECT_EQ (live, 1);
        tabs.addTab (keep, false);
        tabs.removeCurrentTab (true);
        EXPECT_EQ (tabs.removed.size(), 1u);
        tabs.addTab (owned = {}, false);
        owned.content = new Counted (live);
        owned.deleteAtTabRemoval = true;
        tabs.addTab (owned, false);
        EXPECT_EQ (live, 2);
    }
    EXPECT_EQ (live, 1) << "the destructor deletes what goes with its tab, and only that";
}

TEST (ExtendableTabbedComponentTest, TheButtonsSitAtTheEndOfTheTabBar)
{
    using O = juce::TabbedButtonBar::Orientation;
    struct Case
    {
        O orientation;
        juce::Rectangle<int> plus, minus;
    };
    const Case cases[] = {
        { O::TabsAtTop, { 350, 5, 20, 20 }, { 375, 5, 20, 20 } },
        { O::TabsAtBottom, { 350, 275, 20, 20 }, { 375, 275, 20, 20 } },
        { O::TabsAtLeft, { 5, 250, 20, 20 }, { 5, 275, 20, 20 } },
        { O::TabsAtRight, { 375, 250, 20, 20 }, { 375, 275, 20, 20 } },
    };
    for (const auto& k : cases)
    {
        skarn::ExtendableTabbedComponent tabs (k.orientation);
        tabs.setSize (400, 300);
        EXPECT_EQ (tabs.getAddButton().getBounds(), k.plus) << (int) k.orientation;
        EXPECT_EQ (tabs.getRemoveButton().getBounds(), k.minus) << (int) k.orientation;
        EXPECT_EQ (tabs.getTabs().getBounds(), tabs.getLocalBounds());
    }
}
