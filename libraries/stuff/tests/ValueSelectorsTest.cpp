// The vertical and horizontal value selectors: delayed selection output,
// incoming selections shown but not sent, content updates, the title button.

#include <stuff/stuff_ValueSelectors.h>
#include <skarn/skarn_ScrollBox.h>

#include <GuiTestSupport.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

namespace
{
using namespace stuff;

struct SelectorPortCounter : pipes::ConnectionPortBaseListener
{
    explicit SelectorPortCounter (pipes::ConnectionPortBase& p) : port (p) { port.addListener (this); }
    ~SelectorPortCounter() override { port.removeListener (this); }
    void portChanged (pipes::ConnectionPortBase*) override { ++count; }
    pipes::ConnectionPortBase& port;
    int count = 0;
};

lube::Values selectorValues (std::initializer_list<const char*> texts)
{
    lube::Values values;
    for (auto t : texts)
        values.add (lube::Value (juce::String (t)));
    return values;
}

juce::SparseSet<int> selectorRows (std::initializer_list<int> rows)
{
    juce::SparseSet<int> set;
    for (auto r : rows)
        set.addRange ({ r, r + 1 });
    return set;
}

/** Delivers the list's messages, lets a quiet period that they started run
    out and delivers what followed it: nothing more comes then. */
void settleSelector (const skarn::DelayedActionListener& selector)
{
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! selector.isActionPending(); }));
    EXPECT_TRUE (tandro::test::runPendingMessages());
}

class VerticalValueSelectorTest : public ::testing::Test
{
protected:
    VerticalValueSelectorTest()
    {
        selector.valuesInput.setValue (selectorValues ({ "Ambient", "Disco", "House", "Techno" }));
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return selector.getList().getModel() != nullptr && model.getNumRows() == 4; }));
    }

    lube::ValuesListBoxModel model;
    VerticalValueSelector selector { model };
    bool sized = (selector.setSize (150, 200), true);
    tandro::test::TestWindow window { selector };
};

TEST_F (VerticalValueSelectorTest, StartsWithItsSettingsAndFillsTheList)
{
    EXPECT_EQ (selector.getList().getName(), "verticalScroll");
    EXPECT_EQ (selector.getList().getRowHeight(), 14);
    EXPECT_TRUE (selector.getList().getBounds() == selector.getLocalBounds());
    EXPECT_EQ (model.getSurface(), &selector);
    selector.rowHeightInput.setValue (18);
    selector.multipleSelectionInput.setValue (false);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return selector.getList().getRowHeight() == 18; }));
    selector.getList().selectRow (0);
    selector.getList().selectRow (1, false, false);
    EXPECT_EQ (selector.getList().getNumSelectedRows(), 1) << "one row at a time";
}

TEST_F (VerticalValueSelectorTest, ThreeQuickSelectionsGiveOneUpdate)
{
    SelectorPortCounter rowsSent (selector.selectedRowsPort), lastSent (selector.lastSelectedRowPort);
    // Each selection is delivered before the next. The first two start a
    // quiet period longer than any test, so however long a busy machine
    // stalls between them nothing is sent; the third restarts it with the
    // usual period, after which the whole selection goes out once.
    selector.setDelay (10 * 60 * 1000);
    selector.getList().selectRow (0);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    selector.getList().selectRow (2, false, false);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_TRUE (selector.isActionPending());
    EXPECT_EQ (rowsSent.count, 0);
    selector.setDelay (100);
    selector.getList().selectRow (3, false, false);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return rowsSent.count > 0; }));
    settleSelector (selector);
    EXPECT_EQ (rowsSent.count, 1);
    EXPECT_EQ (lastSent.count, 1);
    EXPECT_TRUE (selector.selectedRowsPort.getValue() == selectorRows ({ 0, 2, 3 }));
    EXPECT_EQ (selector.lastSelectedRowPort.getValue(), 3);
}

TEST_F (VerticalValueSelectorTest, AnIncomingSelectionIsShownAndNotSent)
{
    SelectorPortCounter rowsSent (selector.selectedRowsPort);
    selector.selectionInput.setValue (selectorRows ({ 1, 2 }));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return selector.getList().getNumSelectedRows() == 2; }));
    settleSelector (selector);
    EXPECT_EQ (rowsSent.count, 0);
    EXPECT_TRUE (selector.selectedRowsPort.getValue().isEmpty());
}

TEST_F (VerticalValueSelectorTest, NewValuesThatDropSelectedRowsKeepTheOutputs)
{
    selector.getList().selectRow (3);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return selector.lastSelectedRowPort.getValue() == 3; }));
    SelectorPortCounter rowsSent (selector.selectedRowsPort);
    selector.valuesInput.setValue (selectorValues ({ "Ambient", "Disco" }));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return model.getNumRows() == 2; }));
    EXPECT_EQ (selector.getList().getNumSelectedRows(), 0);
    settleSelector (selector);
    EXPECT_EQ (rowsSent.count, 0);
    EXPECT_TRUE (selector.selectedRowsPort.getValue() == selectorRows ({ 3 }));
}

TEST_F (VerticalValueSelectorTest, DeselectAllSendsTheEmptySelectionOnlyWhenSomethingWasSelected)
{
    SelectorPortCounter rowsSent (selector.selectedRowsPort);
    selector.deselectAllRows();
    settleSelector (selector);
    EXPECT_EQ (rowsSent.count, 0) << "nothing selected: nothing sent";

    selector.getList().selectRow (1);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return rowsSent.count == 1; }));
    selector.deselectAllRows();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return rowsSent.count == 2; }));
    EXPECT_TRUE (selector.selectedRowsPort.getValue().isEmpty());
    EXPECT_EQ (selector.lastSelectedRowPort.getValue(), -1);
}

TEST_F (VerticalValueSelectorTest, TheModelPaintsSelectedRowsHighlighted)
{
    selector.getList().selectRow (0);
    auto image = tandro::test::paintToImage (selector);
    EXPECT_NE (image.getPixelAt (140, 7), image.getPixelAt (140, 21)) << "the selected row has a background";
    lube::Values withVoid;
    withVoid.add (lube::Value());
    model.setValues (withVoid);
    juce::Image row (juce::Image::ARGB, 50, 14, true);
    juce::Graphics g (row);
    model.paintListBoxItem (0, g, 50, 14, true);
    EXPECT_EQ (row.getPixelAt (25, 7).getAlpha(), 0) << "a void value draws nothing";
}

class HorizontalValueSelectorTest : public ::testing::Test
{
protected:
    HorizontalValueSelectorTest()
    {
        selector.valuesInput.setValue (selectorValues ({ "A", "B", "C", "D" }));
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return selector.getStrip().getNumRows() == 4; }));
    }

    lube::ValuesListBoxModel model;
    HorizontalValueSelector selector { model };
    bool sized = (selector.setSize (400, 60), true);
    tandro::test::TestWindow window { selector };
};

TEST_F (HorizontalValueSelectorTest, NewValuesThatDropSelectedItemsAreSentAfterTheQuietPeriod)
{
    EXPECT_EQ (selector.getStrip().getName(), "horizontalScroll");
    selector.getStrip().selectRow (3);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return selector.lastSelectedRowPort.getValue() == 3; }));
    selector.valuesInput.setValue (selectorValues ({ "A", "B" }));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return selector.lastSelectedRowPort.getValue() == -1; }));
    EXPECT_TRUE (selector.selectedRowsPort.getValue().isEmpty());
}

TEST_F (HorizontalValueSelectorTest, ClicksSelectAndAnIncomingSelectionIsNotSent)
{
    SelectorPortCounter rowsSent (selector.selectedRowsPort);
    tandro::test::PeerInput input (selector);
    input.click ({ 150, 30 });
    selector.getStrip().flipRowSelection (3); // as a control-click does
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return rowsSent.count > 0; }));
    settleSelector (selector);
    EXPECT_EQ (rowsSent.count, 1);
    EXPECT_TRUE (selector.selectedRowsPort.getValue() == selectorRows ({ 1, 3 }));

    selector.selectionInput.setValue (selectorRows ({ 0 }));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return selector.getStrip().isRowSelected (0); }));
    settleSelector (selector);
    EXPECT_EQ (rowsSent.count, 1);
}

TEST_F (HorizontalValueSelectorTest, ItemWidthIsAtLeastOnePixelAndInsetsApply)
{
    const std::vector<std::pair<int, int>> cases { { 0, 1 }, { -5, 1 }, { 1, 1 }, { 80, 80 } };
    for (auto [given, taken] : cases)
    {
        SCOPED_TRACE (given);
        selector.itemWidthInput.setValue (given);
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&, t = taken] { return selector.getStrip().getItemWidth() == t; }));
    }
    selector.itemInsetsInput.setValue ({ 3, 4 });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return selector.getStrip().getItemInsets() == std::pair (3, 4); }));
}

TEST_F (HorizontalValueSelectorTest, ATitleShowsATwentyFivePixelButtonThatDeselects)
{
    selector.titleInput.setValue (juce::String ("Albums"));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return selector.getTitleButton() != nullptr; }));
    auto* button = selector.getTitleButton();
    EXPECT_EQ (button->getWidth(), HorizontalValueSelector::titleButtonWidth);
    EXPECT_EQ (button->getButtonText(), "Albums");
    EXPECT_EQ (selector.getStrip().getHeaderComponent(), button);
    EXPECT_EQ (selector.getStrip().getViewport().getX() + selector.getStrip().getItemBounds (0).getX(), 25) << "items start after the button";
    EXPECT_EQ (button->getParentComponent(), &selector.getStrip()) << "the button stays put while the items scroll";

    selector.getStrip().selectRow (1);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return selector.lastSelectedRowPort.getValue() == 1; }));
    button->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return selector.lastSelectedRowPort.getValue() == -1; }));
    EXPECT_TRUE (selector.selectedRowsPort.getValue().isEmpty());

    selector.titleInput.setValue (juce::String());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return selector.getTitleButton() == nullptr; }));
    EXPECT_EQ (selector.getStrip().getHeaderComponent(), nullptr);
}
}

TEST (HorizontalValueSelector, TheStripHasTheSelectorsLookFromTheStart)
{
    // The strip's own defaults are narrower; the selector keeps its 100 pixel
    // items with 10 pixel insets and multiple selection before any port applies.
    lube::ValuesListBoxModel model;
    HorizontalValueSelector selector { model };
    EXPECT_EQ (selector.getStrip().getItemWidth(), 100);
    EXPECT_EQ (selector.getStrip().getItemInsets(), (std::pair<int, int> { 10, 10 }));
    EXPECT_TRUE (selector.getStrip().isMultipleSelectionEnabled());
    skarn::ScrollBox plain ("plain", nullptr);
    EXPECT_EQ (plain.getItemWidth(), 22);
    EXPECT_EQ (plain.getItemInsets(), (std::pair<int, int> { 0, 0 }));
    EXPECT_FALSE (plain.isMultipleSelectionEnabled());
}
