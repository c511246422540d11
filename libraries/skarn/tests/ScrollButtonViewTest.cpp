#include <skarn/skarn_ViewPort.h>

#include "CaseTable.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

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

TEST (ListViewport, TheWheelGoesToTheBarThatIsShown)
{
    using T = skarn::ListViewport::WheelTarget;
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const struct
    {
        const char* name;
        bool horizontal, vertical;
        juce::ModifierKeys mods;
        float dx, dy;
        T target;
        float amount;
    } cases[] = { { "no bar shown: the parent's", false, false, {}, 0.0f, 1.0f, T::parent, 0.0f },
                  { "control held: the parent's", true, true, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0.0f, 1.0f, T::parent, 0.0f },
                  { "alt held: the parent's", true, false, juce::ModifierKeys (juce::ModifierKeys::altModifier), 0.0f, 1.0f, T::parent, 0.0f },
                  { "both axes at once: ignored", true, true, {}, 1.0f, 1.0f, T::ignored, 0.0f },
                  { "sideways to the horizontal bar", true, true, {}, 0.5f, 0.0f, T::horizontalBar, 0.5f },
                  { "sideways, only a vertical bar: onto it", false, true, {}, 0.5f, 0.0f, T::verticalBar, 0.5f },
                  { "vertical with shift: horizontal", true, true, shift, 0.0f, 0.5f, T::horizontalBar, 0.5f },
                  { "vertical to the vertical bar", true, true, {}, 0.0f, 0.5f, T::verticalBar, 0.5f },
                  { "vertical, only a horizontal bar: onto it", true, false, {}, 0.0f, 0.5f, T::horizontalBar, 0.5f } };
    for (const auto& cs : cases)
    {
        TANDRO_TRACE_ROW (cases, cs);
        const auto route = skarn::ListViewport::routeWheel (cs.horizontal, cs.vertical, cs.mods, cs.dx, cs.dy);
        EXPECT_EQ (route.target, cs.target);
        EXPECT_FLOAT_EQ (route.amount, cs.amount);
    }
}

TEST (ListViewport, AWheelOverAStripWithOnlyAHorizontalBarScrollsIt)
{
    Items many (100);
    skarn::ScrollBox box ("strip", &many);
    box.setItemWidth (22);
    box.setBounds (0, 0, 100, 40);
    box.getViewport().setScrollBarsShown (false, true);
    box.resized();
    ASSERT_TRUE (box.getViewport().getHorizontalScrollBar().isVisible());
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.5f;
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              &box, &box, now, { 10.0f, 10.0f }, now, 0, false);
    box.mouseWheelMove (e, wheel);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return box.getViewport().getViewPositionX() > 0; }))
        << "down the wheel: to the right";
    EXPECT_EQ (box.getViewport().getFirstIndex(), box.getViewport().getViewPositionX() / 22);
}

namespace
{
struct Deleting final : juce::ListBoxModel
{
    int getNumRows() override { return 30; }
    void paintListBoxItem (int, juce::Graphics& g, int, int, bool selected) override { g.fillAll (selected ? juce::Colours::red : juce::Colours::blue); }
    void deleteKeyPressed (int row) override { deleted.push_back (row); }
    void returnKeyPressed (int row) override { returned.push_back (row); }
    std::vector<int> deleted, returned;
};
}

TEST (ScrollBox, KeysSelectByColumnsAndScreens)
{
    Deleting model;
    skarn::ScrollBox box ("strip", &model);
    box.setMultipleSelectionEnabled (false);
    box.setItemInsets (0, 0);
    box.setItemWidth (22);
    box.setBounds (0, 0, 110, 40);
    box.getViewport().setScrollBarsShown (false, false);
    box.resized();
    using K = juce::KeyPress;
    const struct
    {
        const char* name;
        K key;
        bool handled;
        int last;
    } cases[] = { { "right with nothing selected: item 1", K (K::rightKey), true, 1 },
                  { "page down: five whole columns on", K (K::pageDownKey), true, 6 },
                  { "left", K (K::leftKey), true, 5 },
                  { "page up: clamped at 0", K (K::pageUpKey), true, 0 },
                  { "end", K (K::endKey), true, 29 },
                  { "shift+left without multiple selection: one item", K (K::leftKey, juce::ModifierKeys::shiftModifier, 0), true, 28 },
                  { "home", K (K::homeKey), true, 0 },
                  { "return is not handled", K (K::returnKey), false, 0 },
                  { "alt keys are not handled", K (K::rightKey, juce::ModifierKeys::altModifier, 0), false, 0 },
                  { "control keys other than A are not handled", K (K::rightKey, juce::ModifierKeys::ctrlModifier, 0), false, 0 } };
    for (const auto& cs : cases)
    {
        TANDRO_TRACE_ROW (cases, cs);
        EXPECT_EQ (box.keyPressed (cs.key), cs.handled);
        EXPECT_EQ (box.getLastRowSelected(), cs.last);
        EXPECT_EQ (box.getSelectedRows().size(), 1);
    }
    EXPECT_EQ (box.getViewport().getViewPositionX(), 0) << "home scrolled back";
    box.keyPressed (K (K::deleteKey));
    EXPECT_EQ (model.deleted, std::vector<int> { 0 }) << "delete names the last selected item";
    EXPECT_TRUE (model.returned.empty());

    int x = -1, y = -1;
    const auto snapshot = box.createSnapshotOfSelectedRows (x, y);
    EXPECT_EQ (snapshot.getWidth(), 110);
    EXPECT_NEAR (snapshot.getPixelAt (10, 20).getAlpha(), 153, 2) << "the selected column at 60 %";
    EXPECT_EQ (snapshot.getPixelAt (40, 20).getAlpha(), 0) << "an unselected column is left out";
}

TEST (VerticalScrollBox, KeysSelectByRowsAndScreensAndLeaveReturnAlone)
{
    Deleting model;
    skarn::VerticalScrollBox list ("list", &model);
    list.setRowHeight (20);
    list.setBounds (0, 0, 100, 100);
    list.getViewport()->setScrollBarsShown (false, false);
    list.resized();
    using K = juce::KeyPress;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const struct
    {
        const char* name;
        bool multiple;
        K key;
        bool handled;
        int last, count;
    } cases[] = { { "down with nothing selected: row 1", false, K (K::downKey), true, 1, 1 },
                  { "page down: five whole rows on", false, K (K::pageDownKey), true, 6, 1 },
                  { "up", false, K (K::upKey), true, 5, 1 },
                  { "page up: clamped at 0", false, K (K::pageUpKey), true, 0, 1 },
                  { "end", false, K (K::endKey), true, 29, 1 },
                  { "shift+up without multiple selection: one row", false, K (K::upKey, shift, 0), true, 28, 1 },
                  { "shift+up with multiple selection: two rows", true, K (K::upKey, shift, 0), true, 27, 2 },
                  { "return is not handled", true, K (K::returnKey), false, 27, 2 },
                  { "alt keys are not handled", true, K (K::downKey, juce::ModifierKeys::altModifier, 0), false, 27, 2 },
                  { "control keys other than A are not handled", true, K (K::downKey, juce::ModifierKeys::ctrlModifier, 0), false, 27, 2 },
                  { "control+A with multiple selection: all", true, K ('a', juce::ModifierKeys::ctrlModifier, 0), true, -2, 30 },
                  { "home", false, K (K::homeKey), true, 0, 1 },
                  { "control+A without multiple selection: handled, nothing more", false, K ('a', juce::ModifierKeys::ctrlModifier, 0), true, 0, 1 } };
    for (const auto& cs : cases)
    {
        TANDRO_TRACE_ROW (cases, cs);
        list.setMultipleSelectionEnabled (cs.multiple);
        EXPECT_EQ (list.isMultipleSelectionEnabled(), cs.multiple);
        EXPECT_EQ (list.keyPressed (cs.key), cs.handled);
        if (cs.last != -2)
        {
            EXPECT_EQ (list.getLastRowSelected(), cs.last);
        }
        EXPECT_EQ (list.getNumSelectedRows(), cs.count);
    }
    list.keyPressed (K (K::backspaceKey));
    EXPECT_EQ (model.deleted, std::vector<int> { 0 }) << "backspace names the last selected row";
    EXPECT_TRUE (model.returned.empty()) << "the model's return key is never called";
    list.setModel (nullptr);
}

namespace
{
struct Clicked final : juce::ListBoxModel
{
    int getNumRows() override { return count; }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    void listBoxItemClicked (int row, const juce::MouseEvent&) override { clicks.push_back (row); }
    int count = 10;
    std::vector<int> clicks;
};
}

TEST (ScrollBox, SelectionByProgramOnlyAddsItemsKeepsThemAndLeavesPressesToTheModel)
{
    Clicked model;
    skarn::ScrollBox box ("strip", &model);
    box.setBounds (0, 0, 110, 40);
    box.getViewport().setScrollBarsShown (false, false);
    box.resized();
    box.selectRow (2, false, false);
    box.selectRow (5, false, false);
    EXPECT_EQ (box.getSelectedRows().size(), 1) << "normally one item alone";
    box.setSelectionByProgramOnly (true);
    box.selectRow (8, false, false);
    EXPECT_TRUE (box.isRowSelected (5));
    EXPECT_TRUE (box.isRowSelected (8)) << "joins the others without multiple selection";
    model.count = 6;
    box.updateContent();
    EXPECT_TRUE (box.isRowSelected (8)) << "kept past the end of a shorter list";

    tandro::test::TestWindow window (box);
    tandro::test::PeerInput input (box);
    input.click ({ 33, 20 });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! model.clicks.empty(); }));
    EXPECT_EQ (model.clicks, std::vector<int> { 1 }) << "the press on item 1 reaches the model";
    EXPECT_FALSE (box.isRowSelected (1)) << "and selects nothing";

    box.setSelectionByProgramOnly (false);
    box.updateContent();
    EXPECT_FALSE (box.isRowSelected (8)) << "without the flag a shorter list drops it";
}
