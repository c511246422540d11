#include <gorvi/gorvi_FileTracksTreeViewHeaderComponent.h>

#include <gtest/gtest.h>

TEST (FileTracksTreeViewHeader, TheRefreshButtonSitsAtTheRightCentred)
{
    struct Case { int height, y; };
    for (auto c : { Case { 30, 6 }, Case { 25, 4 }, Case { 18, 0 } })
    {
        gorvi::FileTracksTreeViewHeaderComponent header;
        header.setSize (200, c.height);
        EXPECT_EQ (header.getRefreshButton().getBounds(), juce::Rectangle<int> (170, c.y, 25, 18)) << c.height;
        // Without a browser, a click refreshes nothing.
        header.getRefreshButton().triggerClick();
        EXPECT_EQ (header.getBrowser(), nullptr);
    }
}
