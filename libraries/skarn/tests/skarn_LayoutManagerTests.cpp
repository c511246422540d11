#include <skarn/skarn_LayoutManager.h>

#include <gtest/gtest.h>

#include <memory>

using juce::Rectangle;

namespace
{
/** A nested layout that tells when it is deleted. */
struct WatchedLayout : skarn::VerticalLayoutManager
{
    explicit WatchedLayout (bool& deletedFlag) : deleted (deletedFlag) {}
    ~WatchedLayout() override { deleted = true; }
    bool& deleted;
};

struct WatchedComponent : juce::Component
{
    explicit WatchedComponent (bool& deletedFlag) : deleted (deletedFlag) {}
    ~WatchedComponent() override { deleted = true; }
    bool& deleted;
};
} // namespace

TEST (LayoutManager, FixedItemsKeepTheirSizeAndStretchItemsShareTheRest)
{
    // Borders 3 and 2, gaps of 4: minimum 2 × 3 + 50 + 20 + 3 × 4 = 88 along x.
    juce::Component fixed, first, second;
    const struct
    {
        bool horizontal;
        int extent;
        Rectangle<int> fixed, first, spacer, second;
    } cases[] = {
        // 201 wide: 113 left for two stretch items, the first one pixel wider.
        { true, 201, { 13, 7, 50, 36 }, { 67, 7, 57, 36 }, { 128, 7, 20, 36 }, { 152, 7, 56, 36 } },
        // Below the minimum: the stretch items get a negative share (components none) and the rest moves left.
        { true, 80, { 13, 7, 50, 36 }, { 67, 7, 0, 36 }, { 67, 7, 20, 36 }, { 91, 7, 0, 36 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.extent);
        skarn::HorizontalLayoutManager layout;
        layout.setBorders (3, 2);
        layout.setSpacing (4, 9);
        layout.addComponent (&fixed, 50);
        layout.addComponent (&first);
        layout.addSpacer (7, 20);
        layout.addComponent (&second);
        EXPECT_EQ (layout.getNumStretchItems(), 2);
        EXPECT_EQ (layout.getMinimumExtent (true), 88);

        layout.layOut ({ 10, 5, c.extent, 40 });
        EXPECT_EQ (fixed.getBounds(), c.fixed);
        EXPECT_EQ (first.getBounds(), c.first);
        EXPECT_EQ (layout.getSpacerBounds (7, false), c.spacer);
        EXPECT_EQ (second.getBounds(), c.second);
    }

    // The same along y; the item bounds are kept as computed.
    skarn::VerticalLayoutManager column;
    column.setBorders (3, 2);
    column.setSpacing (9, 4);
    column.addComponent (&fixed, 52);
    column.addComponent (&first);
    column.layOut ({ 0, 0, 52, 400 });
    EXPECT_EQ (fixed.getBounds(), Rectangle<int> (3, 2, 46, 52));
    EXPECT_EQ (first.getBounds(), Rectangle<int> (3, 58, 46, 340));
    EXPECT_EQ (column.getItemBounds (1), Rectangle<int> (3, 58, 46, 340));
    EXPECT_EQ (column.getComponentBounds (&first), Rectangle<int> (3, 58, 46, 340));
    EXPECT_TRUE (column.getItemBounds (2).isEmpty());
    EXPECT_TRUE (column.getComponentBounds (&second).isEmpty());

    int width = 0, height = 0;
    column.getMinimumSize (width, height);
    EXPECT_EQ (width, 6 + 52 + 9);
    EXPECT_EQ (height, 4 + 52 + 4);
    skarn::VerticalLayoutManager empty;
    empty.setSpacing (5, 5);
    EXPECT_EQ (empty.getMinimumExtent (false), 0); // no gap without two items
}

TEST (LayoutManager, NestedLayoutsSpacersAndInsertion)
{
    juce::Component a, b, c;
    skarn::HorizontalLayoutManager row;
    auto* nested = new skarn::VerticalLayoutManager();
    nested->addSpacer (1, 10);
    nested->addSpacer (2);
    row.addComponent (&a, 30);
    row.addLayout (nested);
    row.insertComponent (&b, 0, 20); // before a
    row.insertComponent (&c, row.getNumItems(), 10); // appended
    row.layOut ({ 0, 0, 100, 50 });

    EXPECT_EQ (b.getBounds(), Rectangle<int> (0, 0, 20, 50));
    EXPECT_EQ (a.getBounds(), Rectangle<int> (20, 0, 30, 50));
    EXPECT_EQ (row.getLayoutBounds (nested), Rectangle<int> (50, 0, 40, 50));
    EXPECT_EQ (c.getBounds(), Rectangle<int> (90, 0, 10, 50));
    EXPECT_EQ (row.getSpacerBounds (2, true), Rectangle<int> (50, 10, 40, 40));
    EXPECT_TRUE (row.getSpacerBounds (2, false).isEmpty());
    EXPECT_TRUE (row.getSpacerBounds (3, true).isEmpty());

    row.removeComponent (&a); // the others keep their order
    ASSERT_EQ (row.getNumItems(), 3);
    row.layOut ({ 0, 0, 100, 50 });
    EXPECT_EQ (b.getBounds(), Rectangle<int> (0, 0, 20, 50));
    EXPECT_EQ (c.getBounds(), Rectangle<int> (90, 0, 10, 50));

    // Removing a nested layout hands it back; clear deletes the ones still held.
    row.removeLayout (nested);
    EXPECT_EQ (row.getNumItems(), 2);
    bool nestedDeleted = false;
    row.addLayout (new WatchedLayout (nestedDeleted), 10);
    delete nested;
    row.clear();
    EXPECT_TRUE (nestedDeleted);
    EXPECT_EQ (row.getNumItems(), 0);

    bool componentDeleted = false, innerDeleted = false, innerComponentDeleted = false;
    {
        skarn::HorizontalLayoutManager owner;
        auto* inner = new WatchedLayout (innerDeleted);
        inner->addComponent (new WatchedComponent (innerComponentDeleted), 5);
        owner.addLayout (inner, 10);
        owner.addComponent (new WatchedComponent (componentDeleted));
        owner.deleteAll();
        EXPECT_EQ (owner.getNumItems(), 0);
    }
    EXPECT_TRUE (componentDeleted);
    EXPECT_TRUE (innerDeleted);
    EXPECT_TRUE (innerComponentDeleted);
}

TEST (LayoutManager, TheCentredRowRoundsItsOffsetDown)
{
    juce::Component a, b;
    const struct
    {
        int width, aX, bX;
    } cases[] = { { 100, 20, 50 }, { 101, 20, 50 }, { 55, -3, 27 }, { 56, -2, 28 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        skarn::HorizontallyCentredLayoutManager row;
        row.setSpacing (10, 0);
        row.addComponent (&a, 20);
        row.addComponent (&b, 30);
        row.layOut ({ 0, 0, c.width, 20 });
        EXPECT_EQ (a.getBounds(), Rectangle<int> (c.aX, 0, 20, 20));
        EXPECT_EQ (b.getBounds(), Rectangle<int> (c.bX, 0, 30, 20));
    }
}
