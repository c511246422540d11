#include <skarn/skarn_LayoutRectangle.h>

#include <gtest/gtest.h>

using juce::Rectangle;
using skarn::LayoutRectangle;

namespace
{
Rectangle<int> boundsOf (const char* text, Rectangle<double> parent)
{
    return LayoutRectangle().parse (text).computeBounds (parent);
}
} // namespace

TEST (LayoutRectangle, DefaultIsEmptyAtTheParentsOrigin)
{
    const LayoutRectangle rectangle;
    EXPECT_EQ (rectangle.xFlags, 9);
    EXPECT_EQ (rectangle.yFlags, 9);
    EXPECT_EQ (rectangle.widthMode, 1);
    EXPECT_EQ (rectangle.heightMode, 1);
    EXPECT_EQ (rectangle.computeBounds ({ 5, 7, 200, 100 }), Rectangle<int> (5, 7, 0, 0));
}

TEST (LayoutRectangle, TokensPlaceTheChildAgainstTheParent)
{
    const struct
    {
        const char* text;
        Rectangle<double> parent;
        Rectangle<int> expected;
    } cases[] = {
        // Right edge at 10, 40 wide; centred at half the height, 20 less than the parent.
        { "10r 50%c 40 20M", { 0, 0, 200, 100 }, { -30, 10, 40, 80 } },
        { "", { 0, 0, 200, 100 }, { 0, 0, 0, 0 } },
        // Two blanks make an empty token: y reads 0, the width 20, the height 30.
        { "10  20 30 40", { 0, 0, 200, 100 }, { 10, 0, 20, 30 } },
        // "M" before the digits: the number reads 0, so the height is the parent's.
        { "0 0 10 M20", { 0, 0, 200, 100 }, { 0, 0, 10, 100 } },
        // The letters may stand anywhere in the token.
        { "1r0 r10 40 40", { 0, 0, 200, 100 }, { -30, -30, 40, 40 } },
        // From the trailing edge and from the centre (the parent's half cut to a whole number).
        { "10Rr 5C 20 20", { 0, 0, 201, 101 }, { 171, 55, 20, 20 } },
        { "10Rc 5Cc 20 20", { 0, 0, 201, 101 }, { 181, 45, 20, 20 } },
        // Percentages of size and place; a percentage ignores R and C.
        { "25%R 50% 50% 10%", { 0, 0, 200, 100 }, { 50, 50, 100, 10 } },
        // The parent's origin counts, and is cut toward zero first.
        { "10 20 30 40", { 5.9, -3.9, 100, 100 }, { 15, 17, 30, 40 } },
        // Halves round to the even neighbour: 2.5 -> 2 and 3.5 -> 4; a centred 5 wide child at 10 sits at 7.5 -> 8.
        { "2.5 3.5 2.5 3.5", { 0, 0, 100, 100 }, { 2, 4, 2, 4 } },
        { "10c 0 5 0", { 0, 0, 100, 100 }, { 8, 0, 5, 0 } },
        // Separators: tab, carriage return and line feed; tokens after the fourth are ignored.
        { "1\t2\r3\n4 5 6", { 0, 0, 100, 100 }, { 1, 2, 3, 4 } },
        // A signed number, an exponent; a size made negative by "M" stops at 0.
        { "-5 +6 1e1 200M", { 0, 0, 100, 100 }, { -5, 6, 10, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (boundsOf (c.text, c.parent), c.expected) << c.text;
}

TEST (LayoutRectangle, GarbageReadsZeroAndHugeNumbersAreClamped)
{
    EXPECT_EQ (boundsOf ("abc x%y ?? M", { 0, 0, 200, 100 }), Rectangle<int> (0, 0, 0, 100));
    EXPECT_EQ (boundsOf ("inf nan 1e999 -inf", { 0, 0, 200, 100 }), Rectangle<int> (0, 0, 0, 0));
    // Beyond the integer range: clamped, never an undefined conversion.
    const auto huge = boundsOf ("1e300 -1e300 1e300 20", { 0, 0, 200, 100 });
    EXPECT_GT (huge.getX(), 1000000);
    EXPECT_LT (huge.getY(), -1000000);
    EXPECT_GT (huge.getWidth(), 1000000);
    EXPECT_EQ (huge.getHeight(), 20);
    const auto parentHuge = boundsOf ("0 0 100% 100%", { 0, 0, 1e300, std::numeric_limits<double>::quiet_NaN() });
    EXPECT_GT (parentHuge.getWidth(), 1000000);
    EXPECT_EQ (parentHuge.getHeight(), 0);
}

TEST (LayoutRectangle, ParseFillsEveryFieldAndCopiesKeepThem)
{
    auto rectangle = LayoutRectangle().parse ("10r 50%c 40% 20M");
    EXPECT_EQ (rectangle.xFlags, LayoutRectangle::anchorTrailing | LayoutRectangle::fromLeading);
    EXPECT_EQ (rectangle.yFlags, LayoutRectangle::anchorCentre | LayoutRectangle::fromPercent);
    EXPECT_DOUBLE_EQ (rectangle.y, 0.5);
    EXPECT_EQ (rectangle.widthMode, LayoutRectangle::percent);
    EXPECT_DOUBLE_EQ (rectangle.width, 0.4);
    EXPECT_EQ (rectangle.heightMode, LayoutRectangle::parentMinus);
    LayoutRectangle copy;
    copy = rectangle;
    EXPECT_EQ (copy.computeBounds ({ 0, 0, 200, 100 }), rectangle.computeBounds ({ 0, 0, 200, 100 }));
    // Parsing again replaces everything.
    EXPECT_EQ (rectangle.parse ("").computeBounds ({ 0, 0, 200, 100 }), Rectangle<int>());
}

TEST (LayoutRectangle, AppliesToAComponentInItsParentsSize)
{
    juce::Component parent, child;
    parent.setBounds (40, 50, 800, 700);
    parent.addChildComponent (child);
    // The slot of a settings page: 600 wide, centred, as high as the parent.
    LayoutRectangle().parse ("50%c 50%c 600 0M").applyTo (child);
    EXPECT_EQ (child.getBounds(), Rectangle<int> (100, 0, 600, 700));
}
