#include <gorvi/gorvi_ToolDock.h>
#include <gorvi/gorvi_RepositoryLookAndFeel.h>

#include <services/services_Services.h>
#include <settings/settings_SettingsManager.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct CountingActionButton : gorvi::ToolActionButton
{
    CountingActionButton() : gorvi::ToolActionButton ("Analyze") {}
    void performAction() override { ++actions; }
    int actions = 0;
};

struct ToolDockFixture : ::testing::Test
{
    void SetUp() override
    {
        settings::Setting record (gorvi::ToolDock::activeToolSettingId);
        record.define ("ActiveTool", settings::PropertyValue (juce::String()));
        manager.watchSetting (record);
        program::setSettings (&manager);
        parent.setSize (800, 400);
        parent.addAndMakeVisible (dock);
        dock.setLookAndFeel (&lf);
        dock.setSize (gorvi::ToolDock::columnWidth, 400);
    }
    void TearDown() override
    {
        dock.setLookAndFeel (nullptr);
        program::setSettings (nullptr);
    }

    juce::String activeTool() const { return manager.getValue (gorvi::ToolDock::activeToolSettingId).getString(); }
    void setActiveTool (const juce::String& name)
    {
        manager.setValue (gorvi::ToolDock::activeToolSettingId, settings::PropertyValue (name));
    }

    settings::SettingsManager manager;
    gorvi::RepositoryLookAndFeel lf;
    juce::Component parent;
    gorvi::ToolDock dock;
};

void runLoopTurns()
{
    for (int i = 0; i < 5; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
}

TEST_F (ToolDockFixture, SavedInfoToolOpensOnceTheLoopRuns)
{
    setActiveTool ("Info");
    auto* pane = new juce::Component ("Info pane");
    auto* info = new gorvi::InfoToolButton (pane, 385);
    EXPECT_EQ (info->getName(), "Info");
    dock.restoreActiveTool (info);
    EXPECT_EQ (dock.getWidth(), 52);                      // the click is posted
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return dock.getWidth() == 439; }));
    EXPECT_EQ (dock.getActiveButton(), info);
    EXPECT_TRUE (pane->isVisible());
    EXPECT_EQ (pane->getBounds(), juce::Rectangle<int> (1, 0, 385, 400));
    EXPECT_TRUE (dock.getSeparator().isVisible());
    EXPECT_EQ (dock.getSeparator().getBounds(), juce::Rectangle<int> (0, 0, 1, 400));
    EXPECT_EQ (info->getBounds(), juce::Rectangle<int> (439 - 52, 0, 52, 52));
    EXPECT_EQ (activeTool(), "Info");

    // Its button again closes it.
    info->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return dock.getWidth() == 52; }));
    EXPECT_FALSE (pane->isVisible());
    EXPECT_FALSE (dock.getSeparator().isVisible());
    EXPECT_EQ (activeTool(), "");
    EXPECT_EQ (dock.getActiveButton(), nullptr);
}

TEST_F (ToolDockFixture, AToolThatIsNotSavedOrNotAToolOpensNothing)
{
    setActiveTool ("Nothing");
    auto pane = std::make_unique<juce::Component>();     // never shown: not the dock's
    auto* info = new gorvi::InfoToolButton (pane.get(), 385);
    dock.restoreActiveTool (info);
    runLoopTurns();
    EXPECT_EQ (dock.getWidth(), 52);
    EXPECT_FALSE (info->getToggleState());
    EXPECT_EQ (activeTool(), "Nothing");
}

TEST_F (ToolDockFixture, ASecondPanelClosesTheFirst)
{
    auto* firstPane = new juce::Component();
    auto* secondPane = new juce::Component();
    auto* first = new gorvi::ToolButton ("First", firstPane, 200);
    auto* second = new gorvi::ToolButton ("Second", secondPane, 300);
    dock.restoreActiveTool (first);
    dock.restoreActiveTool (second);
    int clicks = 0;
    struct Counter : juce::Button::Listener
    {
        int& n;
        explicit Counter (int& count) : n (count) {}
        void buttonClicked (juce::Button*) override { ++n; }
    } counter (clicks);
    first->addListener (&counter);

    first->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return dock.getWidth() == 254; }));
    EXPECT_EQ (clicks, 1);
    second->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return dock.getWidth() == 354; }));
    EXPECT_FALSE (first->getToggleState());
    EXPECT_FALSE (firstPane->isVisible());
    EXPECT_TRUE (secondPane->isVisible());
    EXPECT_EQ (clicks, 1);                                 // no second notification
    EXPECT_EQ (activeTool(), "Second");
    EXPECT_EQ (second->getBounds().getY(), 52);
    first->removeListener (&counter);
}

TEST_F (ToolDockFixture, AnActionButtonChangesNothing)
{
    setActiveTool ("Info");
    auto* action = new CountingActionButton();
    dock.restoreActiveTool (action);
    EXPECT_FALSE (action->getClickingTogglesState());
    action->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return action->actions == 1; }));
    EXPECT_EQ (dock.getWidth(), 52);
    EXPECT_EQ (activeTool(), "Info");
    EXPECT_EQ (dock.getActiveButton(), nullptr);
}

TEST_F (ToolDockFixture, StretchingToolTakesTheRestOfTheColumn)
{
    auto* fixed = new juce::Component();
    auto* stretching = new juce::Component();
    dock.addTool (fixed, true);
    dock.addTool (stretching, false);
    EXPECT_EQ (fixed->getBounds(), juce::Rectangle<int> (0, 0, 52, 52));
    EXPECT_EQ (stretching->getBounds(), juce::Rectangle<int> (0, 52, 52, 348));
    // The column is a vertical layout without gaps or borders.
    EXPECT_EQ (dock.getColumn().getNumItems(), 2);
    EXPECT_EQ (dock.getColumn().getNumStretchItems(), 1);
    EXPECT_EQ (dock.getColumn().getMinimumExtent (false), 52);
    auto image = juce::Image (juce::Image::ARGB, 52, 400, true);
    juce::Graphics g (image);
    dock.paint (g);
    EXPECT_EQ (image.getPixelAt (0, 200), lf.findColour (stuff::RepositoryColourIds::nodeDockOutline));
}
