#include <skarn/skarn_Frame.h>

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct Content : juce::Component
{
};

/** How many pixels of one row, from x0 up to x1, the frame painted. */
int darkPixelsOnRow (const juce::Image& image, int y, int x0, int x1)
{
    int n = 0;
    for (int x = x0; x < x1; ++x)
        if (image.getPixelAt (x, y).getAlpha() > 0)
            ++n;
    return n;
}
} // namespace

TEST (FrameTest, PlacesItsContentInsideTheInsets)
{
    Content content;
    skarn::Frame frame (&content, "Controller", { 20, 8, 6, 4 });
    EXPECT_TRUE (content.isVisible());
    EXPECT_EQ (content.getParentComponent(), &frame);
    frame.setBounds (0, 0, 280, 300);
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (8, 20, 280 - 12, 300 - 26));
    // Half of each inset, halves to the even neighbour: 10, 4, 3, 2.
    EXPECT_EQ (frame.getFrameRectangle(), juce::Rectangle<int> (4, 10, 280 - 4 - 2, 300 - 10 - 3));
}

TEST (FrameTest, BreaksItsTopEdgeForTheTitleWhenItFits)
{
    skarn::Frame frame (nullptr, "Mappings");
    frame.setBounds (0, 0, 300, 100);
    const auto area = frame.getTitleArea();
    ASSERT_FALSE (area.isEmpty());
    // m = (8 + 8) / 2: the title starts 2m into the frame rectangle.
    EXPECT_EQ (area.getX(), frame.getFrameRectangle().getX() + 16);
    EXPECT_EQ (area.getY(), 0);
    EXPECT_EQ (area.getHeight(), 20);

    const auto image = tandro::test::paintToImage (frame);
    const int y = frame.getFrameRectangle().getY();
    EXPECT_GT (darkPixelsOnRow (image, y, 4, 4 + 8), 0) << "the line before the title";
    EXPECT_EQ (darkPixelsOnRow (image, y, area.getX() - 6, area.getX() - 2), 0) << "the gap before the title";
    EXPECT_GT (darkPixelsOnRow (image, y, area.getRight() + 10, 290), 0) << "the line after the title";
}

TEST (FrameTest, ATitleWiderThanTheFrameGivesAClosedRectangleAndNoTitle)
{
    skarn::Frame frame (nullptr, "A title far too wide for so narrow a frame");
    frame.setBounds (0, 0, 60, 100);
    EXPECT_TRUE (frame.getTitleArea().isEmpty());
    const auto image = tandro::test::paintToImage (frame);
    const auto r = frame.getFrameRectangle();
    EXPECT_EQ (darkPixelsOnRow (image, r.getY(), r.getX(), r.getRight()), r.getWidth());
    EXPECT_EQ (darkPixelsOnRow (image, r.getY() + 4, r.getX() + 2, r.getRight() - 1), 0) << "no title drawn";
}

TEST (FrameTest, AnEmptyTitleClosesTheTopEdgeAndSetTitleKeepsTheText)
{
    skarn::Frame frame (nullptr, {});
    frame.setBounds (0, 0, 200, 100);
    EXPECT_TRUE (frame.getTitleArea().isEmpty());
    frame.setTitle ("Controller");
    EXPECT_EQ (frame.getTitle(), "Controller");
    EXPECT_FALSE (frame.getTitleArea().isEmpty());
}
