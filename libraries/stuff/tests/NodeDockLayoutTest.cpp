#include <stuff/stuff_NodeDockLayoutManager.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace
{
using Manager = stuff::NodeDockLayoutManager;

struct DockColumn
{
    explicit DockColumn (int numButtons, int size = 40)
    {
        layout.setDock (&dock);
        layout.setButtonSize (size, 0);
        for (int i = 0; i < numButtons; ++i)
        {
            buttons.push_back (std::make_unique<stuff::LayoutItem> ("b" + juce::String (i), juce::DrawableButton::ImageAboveTextLabel));
            buttons.back()->setFlag (stuff::LayoutItem::shownFlag, true);
            dock.addChildComponent (*buttons.back());
            layout.insertItem (buttons.back().get(), -1);
        }
    }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            now += Manager::tickInterval;
            layout.advance (now);
        }
    }

    juce::Component dock;
    std::vector<std::unique_ptr<stuff::LayoutItem>> buttons;
    Manager layout;
    juce::uint32 now = 100000;
};

constexpr int dockButtonKinds = Manager::noTarget | Manager::insertionKinds;
constexpr int entryKinds = Manager::noTarget | Manager::insertionKinds | Manager::dropOnto;
}

TEST (NodeDockLayout, GapIsThreeQuartersOfTheButton)
{
    for (auto [size, gap] : { std::pair { 40, 30 }, std::pair { 41, 30 }, std::pair { 52, 39 } })
    {
        SCOPED_TRACE (size);
        DockColumn column (2, size);
        EXPECT_EQ (column.layout.getGapSize(), gap);
        EXPECT_EQ (column.layout.getDropState().indicatorLength, size);
        EXPECT_EQ (column.dock.getWidth(), size);
        EXPECT_EQ (column.dock.getHeight(), 2 * size);
        EXPECT_EQ (column.layout.getItemY (1), size);
    }
}

TEST (NodeDockLayout, HitKindsOverOneButton)
{
    DockColumn column (1);
    const struct { int y, kind; } cases[] = {
        { 9, Manager::insertBefore }, { 10, Manager::dropOnto }, { 30, Manager::dropOnto },
        { 31, Manager::insertAfter }, { 40, Manager::insertAfter }, { 41, Manager::inGapAfterFirst },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.y);
        auto [kind, index] = column.layout.hitTest (c.y);
        EXPECT_EQ (kind, c.kind);
        EXPECT_EQ (index, 0);
    }
}

TEST (NodeDockLayout, InsertionWaitsForTheHoverDelayThenTheGapOpensOverFiveTicks)
{
    DockColumn column (3);
    auto& layout = column.layout;
    layout.dragMove (60, entryKinds);     // middle of button 1
    EXPECT_EQ (layout.getDropKind(), Manager::dropOnto);
    EXPECT_TRUE (column.buttons[1]->hasFlag (stuff::LayoutItem::dropTargetFlag));

    layout.dragMove (45, entryKinds);     // top quarter of button 1: an insertion, held back
    EXPECT_EQ (layout.getDropKind(), Manager::dropOnto);
    EXPECT_EQ (layout.getDropState().flags, Manager::dropOntoTarget);
    column.ticks (2);                     // 80 ms
    EXPECT_EQ (layout.getDropKind(), Manager::dropOnto);
    column.ticks (1);                     // 120 ms: the gap opens
    EXPECT_EQ (layout.getDropKind(), Manager::insertBefore);
    EXPECT_FALSE (column.buttons[1]->hasFlag (stuff::LayoutItem::dropTargetFlag));
    EXPECT_EQ (layout.getDropState().flags, Manager::insertionBeforeTarget);
    EXPECT_EQ (layout.getDropState().indicatorPosition, 40);
    EXPECT_EQ (layout.getInsertionIndex(), 1);

    std::vector<int> gaps { layout.getDropState().gapHeight };
    for (int i = 0; i < 5; ++i)
    {
        column.ticks (1);
        gaps.push_back (layout.getDropState().gapHeight);
    }
    EXPECT_EQ (gaps, (std::vector<int> { 6, 12, 18, 24, 30, 30 }));
    EXPECT_EQ (column.buttons[1]->getY(), 70);
    EXPECT_EQ (column.buttons[0]->getY(), 0);
    EXPECT_EQ (layout.getNumAnimations(), 1);     // the open gap stays
}

TEST (NodeDockLayout, DraggingADockButtonOverAnotherHasNoTarget)
{
    DockColumn column (3);
    auto& layout = column.layout;
    layout.dragMove (60, dockButtonKinds);
    EXPECT_EQ (layout.getDropKind(), Manager::noTarget);
    EXPECT_EQ (layout.getDropState().flags, 0);
    EXPECT_EQ (layout.getInsertionIndex(), -1);
}

TEST (NodeDockLayout, MovesToAnInsertionAfterOrBefore)
{
    struct Case { int y; int expected; const char* order; };
    const Case cases[] = {
        { 4 * 40 - 2, 3, "b0 b2 b3 b1 b4" },   // bottom quarter of button 3
        { 2, 0, "b1 b0 b2 b3 b4" },            // top quarter of button 0
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.y);
        DockColumn column (5);
        auto& layout = column.layout;
        layout.dragMove (c.y, dockButtonKinds);
        column.ticks (3);
        ASSERT_NE (layout.getDropKind() & Manager::insertionKinds, 0);
        EXPECT_EQ (layout.finishMove (1), c.expected);
        layout.endDrop (false);
        juce::StringArray order;
        for (int i = 0; i < layout.getNumItems(); ++i)
            order.add (layout.getItem (i)->getName());
        EXPECT_EQ (order.joinIntoString (" "), c.order);
        EXPECT_EQ (layout.getItem (c.expected)->layoutIndex, c.expected);
    }
}

TEST (NodeDockLayout, FinishAfterADropOntoAButtonOnlyClearsTheHighlight)
{
    DockColumn column (3);
    column.layout.dragMove (60, entryKinds);
    EXPECT_EQ (column.layout.finishMove (0), -1);
    EXPECT_FALSE (column.buttons[1]->hasFlag (stuff::LayoutItem::dropTargetFlag));
    EXPECT_EQ (column.layout.getDropKind(), Manager::noTarget);
}

TEST (NodeDockLayout, EndDropShrinksTheGapOrRemovesItAtTheNextTick)
{
    for (bool animate : { true, false })
    {
        SCOPED_TRACE (animate);
        DockColumn column (3);
        auto& layout = column.layout;
        layout.dragMove (45, dockButtonKinds);
        column.ticks (8);
        ASSERT_EQ (column.buttons[1]->getY(), 70);
        layout.endDrop (animate);
        EXPECT_EQ (layout.getDropState().flags, 0);
        std::vector<int> ys;
        for (int i = 0; i < 5; ++i)
        {
            column.ticks (1);
            ys.push_back (column.buttons[1]->getY());
        }
        if (animate)
            EXPECT_EQ (ys, (std::vector<int> { 64, 58, 52, 46, 40 }));
        else
            EXPECT_EQ (ys, (std::vector<int> { 40, 40, 40, 40, 40 }));
        EXPECT_EQ (layout.getNumAnimations(), 0);
    }
}

TEST (NodeDockLayout, BelowTheLastButtonTheDockGrowsByTheGap)
{
    DockColumn column (2);
    auto& layout = column.layout;
    layout.dragMove (200, dockButtonKinds);
    column.ticks (8);
    EXPECT_EQ (layout.getDropKind(), Manager::inGapAfterFirst);
    EXPECT_EQ (layout.getDropState().flags, Manager::insertionAfterTarget | Manager::insertionAtEnd);
    EXPECT_EQ (layout.getDropState().indicatorPosition, 80);
    EXPECT_EQ (column.dock.getHeight(), 80 + 30);
    EXPECT_EQ (layout.getInsertionIndex(), 2);
}

TEST (NodeDockLayout, WithNoItemsADragAppends)
{
    DockColumn column (0);
    auto& layout = column.layout;
    layout.dragMove (10, entryKinds);
    EXPECT_EQ (layout.getDropKind(), Manager::inGapAfterFirst);
    EXPECT_EQ (layout.getDropIndex(), -1);
    EXPECT_EQ (layout.getDropState().flags & Manager::dropOntoTarget, 0);
    EXPECT_EQ (layout.getDropState().indicatorPosition, 0);
    EXPECT_EQ (layout.getInsertionIndex(), 0);
    column.ticks (6);
    layout.dragMove (10, Manager::noTarget | Manager::dropOnto);
    EXPECT_EQ (layout.getDropKind(), Manager::noTarget);
    layout.endDrop (false);
    column.ticks (5);     // the closed gap runs back
    EXPECT_EQ (layout.getNumAnimations(), 0);
    EXPECT_EQ (column.dock.getHeight(), 0);
}

TEST (NodeDockLayout, ShowingAndHidingSlideTheButtonsBelowExceptForTheLast)
{
    DockColumn column (3);
    auto& layout = column.layout;
    layout.setItemShown (2, false);                       // the last: at once
    EXPECT_FALSE (column.buttons[2]->isVisible());
    EXPECT_EQ (layout.getNumAnimations(), 0);
    EXPECT_EQ (layout.getLastShownIndex(), 1);

    layout.setItemShown (0, false);                       // slides button 1 up
    EXPECT_EQ (layout.getNumShownItems(), 1);
    std::vector<int> ys;
    for (int i = 0; i < 5; ++i)
    {
        column.ticks (1);
        ys.push_back (column.buttons[1]->getY());
    }
    EXPECT_EQ (ys, (std::vector<int> { 32, 24, 16, 8, 0 }));
    EXPECT_EQ (layout.getFirstShownIndex(), 1);
    EXPECT_EQ (layout.getLastShownIndex(), 1);
    // The hidden button shares its top with the next shown one.
    EXPECT_EQ (column.buttons[0]->getY(), 0);
    EXPECT_EQ (layout.getIndexAt (5), 1);

    layout.toggleItemShown (0);                           // shown again after 200 ms
    column.ticks (4);
    EXPECT_FALSE (column.buttons[0]->hasFlag (stuff::LayoutItem::shownFlag));
    column.ticks (1);
    EXPECT_TRUE (column.buttons[0]->hasFlag (stuff::LayoutItem::shownFlag));
    EXPECT_TRUE (column.buttons[0]->isVisible());

    layout.setItemShown (0, false);
    layout.setItemShown (1, false);
    column.ticks (6);
    EXPECT_EQ (layout.getFirstShownIndex(), -1);
    EXPECT_EQ (layout.getLastShownIndex(), -1);
}

TEST (NodeDockLayout, RemovingSlidesUnlessLastOrHidden)
{
    DockColumn column (3);
    auto& layout = column.layout;
    layout.removeItem (2);
    EXPECT_EQ (layout.getNumAnimations(), 0);
    layout.removeItem (0);
    EXPECT_EQ (layout.getNumAnimations(), 1);
    column.ticks (1);
    EXPECT_EQ (column.buttons[1]->getY(), 32);
    column.ticks (4);
    EXPECT_EQ (column.buttons[1]->getY(), 0);
    EXPECT_EQ (column.buttons[1]->layoutIndex, 0);
}

TEST (NodeDockLayout, AnIndexNamingNoItemIsAnOutOfRangeError)
{
    DockColumn column (2);
    auto& layout = column.layout;
    EXPECT_THROW (layout.getItem (2), std::out_of_range);
    EXPECT_THROW (layout.getItemY (-1), std::out_of_range);
    EXPECT_THROW (layout.removeItem (5), std::out_of_range);
    EXPECT_THROW (layout.setItemShown (2, true), std::out_of_range);
    EXPECT_THROW (layout.toggleItemShown (-3), std::out_of_range);
    EXPECT_THROW (layout.finishMove (2), std::out_of_range);
    EXPECT_EQ (layout.getNumItems(), 2);
}
