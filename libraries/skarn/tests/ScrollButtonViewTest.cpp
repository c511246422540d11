#include <skarn/skarn_ViewPort.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
std::unique_ptr<juce::Component> contentOf (int w, int h)
{
    auto c = std::make_unique<juce::Component>();
    c->setSize (w, h);
    return c;
}
}

TEST (SkarnViewPort, OffsetsStayWithinTheContent)
{
    skarn::SkarnViewPort small (contentOf (50, 20));
    small.setSize (100, 100);
    small.setViewPosition (30, 40);
    EXPECT_EQ (small.getViewPosition(), juce::Point<int> (0, 0)) << "smaller content: always 0, 0";

    skarn::SkarnViewPort big (contentOf (300, 200));
    big.setSize (100, 100);
    big.setViewPosition (250, -5);
    EXPECT_EQ (big.getViewPosition(), juce::Point<int> (200, 0));
    EXPECT_EQ (big.getContentComponent()->getPosition(), juce::Point<int> (-200, 0));
    big.setViewPosition (300, 200, true);
    EXPECT_EQ (big.getViewPosition(), juce::Point<int> (200, 100)) << "the far corner named";
    EXPECT_EQ (big.getViewPosition (true), juce::Point<int> (300, 200));
    big.setSize (250, 150);
    EXPECT_EQ (big.getViewPosition(), juce::Point<int> (50, 50)) << "a resize clamps again";
}

TEST (ScrollButtonView, ButtonsScrollAndGoInactiveAtTheEdges)
{
    auto* port = new skarn::SkarnViewPort (contentOf (104, 30));
    std::unique_ptr<skarn::SkarnViewPort> owned (port);
    skarn::ScrollButtonView view ("strip", std::make_unique<skarn::ScrollButtonViewController> (*port));
    view.setSize (120, 30);
    view.initialise();
    view.setShowVerticalButtons (false);
    EXPECT_EQ (port->getBounds(), juce::Rectangle<int> (10, 0, 100, 30)) << "between the 10-pixel buttons";

    auto* previous = view.getButton (skarn::ScrollButton::horizontalPrevious);
    auto* next = view.getButton (skarn::ScrollButton::horizontalNext);
    ASSERT_NE (previous, nullptr);
    ASSERT_NE (next, nullptr);
    EXPECT_EQ (next->getName(), "horizontalNextButton");
    EXPECT_FALSE (view.getButton (skarn::ScrollButton::verticalNext)->isVisible());
    EXPECT_FALSE (previous->isScrollingPossible());
    EXPECT_TRUE (next->isScrollingPossible());

    previous->triggerClick();
    next->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (port->getViewPosition().x, 1) << "an inactive button does nothing";
    for (int i = 0; i < 6; ++i)
        next->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (port->getViewPosition().x, 4);
    EXPECT_FALSE (next->isScrollingPossible()) << "the content's right edge is in view";
    EXPECT_TRUE (previous->isScrollingPossible());
    view.removeChildComponent (port);
}

#include <skarn/skarn_ScrollBox.h>

namespace
{
struct Items final : juce::ListBoxModel
{
    explicit Items (int n) : count (n) {}
    int getNumRows() override { return count; }
    void paintListBoxItem (int row, juce::Graphics& g, int, int, bool selected) override
    {
        painted.insert (row);
        g.fillAll (selected ? juce::Colours::red : juce::Colours::blue);
    }
    int count;
    std::set<int> painted;
};
}

TEST (ScrollBox, RecyclesOneColumnComponentMoreThanFitsWhileScrolling)
{
    Items three (3);
    skarn::ScrollBox box ("strip", &three);
    box.setItemInsets (0, 0);
    box.setItemWidth (22);
    box.setBounds (0, 0, 100, 40);
    box.getViewport().setScrollBarsShown (false, false);
    box.resized();
    EXPECT_EQ (box.getNumColumnComponents(), 5) << "100 / 22 + 1";
    EXPECT_NE (box.getComponentForRow (2), nullptr);
    EXPECT_EQ (box.getComponentForRow (3), nullptr) << "no item 3";

    Items many (500);
    box.setModel (&many);
    for (int x = 0; x < 2000; x += 7)
    {
        box.getViewport().setViewPosition (x, 0);
        EXPECT_EQ (box.getNumColumnComponents(), 5) << "scrolling creates none";
    }
    const int first = box.getViewport().getViewPositionX() / 22;
    ASSERT_NE (box.getComponentForRow (first), nullptr);
    EXPECT_EQ (box.getComponentForRow (first)->getX(), first * 22);
    EXPECT_EQ (box.getComponentForRow (first - 1), nullptr) << "out of view";

    box.selectRow (first + 1, false, false);
    juce::Image image (juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g (image);
        box.paintEntireComponent (g, false);
    }
    const int shownX = (first + 1) * 22 - box.getViewport().getViewPositionX() + 11;
    EXPECT_EQ (image.getPixelAt (shownX, 20), juce::Colours::red) << "the selected item's column";
    box.setItemWidth (0);
    EXPECT_EQ (box.getItemWidth(), 1) << "a width of 0 is taken as 1";
}
