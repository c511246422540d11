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
#include <skarn/skarn_SkarnBaseLookAndFeel.h>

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

/** 110 pixels without scroll bars: five whole columns of 22 in view. */
void showFiveColumns (skarn::ScrollBox& box)
{
    box.setBounds (0, 0, 110, 40);
    box.getViewport().setScrollBarsShown (false, false);
    box.resized();
}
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

    box.selectRow (first + 1);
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
    showFiveColumns (box);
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
    showFiveColumns (box);
    box.selectRow (2);
    box.selectRow (5, true, false);
    EXPECT_EQ (box.getSelectedRows().size(), 1) << "normally one item alone";
    box.setSelectionByProgramOnly (true);
    box.selectRow (8, true, false);
    EXPECT_EQ (box.getViewport().getViewPositionX(), 0) << "told not to scroll";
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

namespace
{
// Items with their own components, a drag description of the selection and
// a record of what the box asked.
struct Components final : juce::ListBoxModel
{
    struct Label final : juce::Component
    {
        explicit Label (int& alive) : count (alive) { ++count; }
        ~Label() override { --count; }
        int& count;
        int row = -1;
    };

    int getNumRows() override { return count; }
    void paintListBoxItem (int, juce::Graphics& g, int, int, bool selected) override { g.fillAll (selected ? juce::Colours::red : juce::Colours::blue); }
    juce::Component* refreshComponentForRow (int row, bool, juce::Component* existing) override
    {
        if (! withComponents)
        {
            delete existing;
            return nullptr;
        }
        // Every fourth item is a fresh component, the others reuse the old one.
        auto* label = dynamic_cast<Label*> (existing);
        if (label == nullptr || row % 4 == 0)
        {
            delete existing;
            label = new Label (alive);
        }
        label->row = row;
        return label;
    }
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override
    {
        juce::StringArray names;
        for (int i = 0; i < rows.size(); ++i)
            names.add (juce::String (rows[i]));
        return names.joinIntoString (",");
    }
    void listBoxItemClicked (int row, const juce::MouseEvent&) override { clicks.push_back (row); }
    void selectedRowsChanged (int last) override { changes.push_back (last); }

    int count = 30, alive = 0;
    bool withComponents = true;
    std::vector<int> clicks, changes;
};

/** A click with shift held: the framework reads keyboard modifiers from the
    current modifier state, not from the mouse event. */
void shiftClick (tandro::test::PeerInput& input, juce::Point<int> at)
{
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::shiftModifier;
    input.click (at);
    juce::ModifierKeys::currentModifiers = {};
}

struct DragHolder final : juce::Component, juce::DragAndDropContainer
{
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details) override
    {
        started = details.description.toString();
        source = details.sourceComponent.get();
    }
    juce::String started;
    juce::Component* source = nullptr;
};
}

TEST (ScrollBox, TheOutlineFramesTheBoxAndTheHeaderStandsBeforeTheViewport)
{
    Items many (30);
    skarn::ScrollBox box ("strip", &many);
    box.getViewport().setScrollBarsShown (false, false);
    box.setColour (skarn::SkarnLookAndFeelColourCatalog::scrollBoxOutlineColourId, juce::Colours::lime);
    box.setColour (skarn::SkarnLookAndFeelColourCatalog::scrollBoxBackgroundColourId, juce::Colour (0xff555555));
    EXPECT_TRUE (box.isOpaque()) << "an opaque background makes the box opaque";
    EXPECT_TRUE (box.getViewport().isOpaque());
    auto header = std::make_unique<juce::Component>();
    header->setSize (20, 5);
    auto* headerShown = header.get();
    box.setHeaderComponent (std::move (header));
    box.setOutlineThickness (2);
    box.setBounds (0, 0, 120, 40);
    EXPECT_EQ (headerShown->getParentComponent(), &box) << "outside the viewport";
    EXPECT_EQ (headerShown->getBounds(), juce::Rectangle<int> (2, 2, 20, 36));
    EXPECT_EQ (box.getViewport().getBounds(), juce::Rectangle<int> (22, 2, 96, 36)) << "inside the outline, after the header";
    EXPECT_EQ (box.getItemBounds (0).getX(), 0) << "the items start at the viewport's left edge";
    EXPECT_EQ (box.getNumColumnComponents(), 96 / 22 + 1);

    const struct { const char* name; juce::Point<int> at; int row; } hits[] = {
        { "the outline", { 1, 20 }, -1 }, { "the header", { 12, 20 }, -1 }, { "the first item", { 23, 20 }, 0 }, { "the second item", { 22 + 30, 20 }, 1 }
    };
    for (const auto& h : hits)
    {
        TANDRO_TRACE_ROW (hits, h);
        EXPECT_EQ (box.getRowAt (h.at), h.row);
    }

    const auto image = tandro::test::paintToImage (box);
    tandro::test::saveSnapshot (image);
    const struct { const char* name; int x, y; juce::Colour colour; } pixels[] = {
        { "outline left", 0, 20, juce::Colours::lime },     { "outline left, inner pixel", 1, 20, juce::Colours::lime },
        { "outline top over the items", 60, 1, juce::Colours::lime }, { "outline right", 119, 20, juce::Colours::lime },
        { "outline bottom", 60, 39, juce::Colours::lime },  { "the background behind the header", 12, 20, juce::Colour (0xff555555) },
        { "an item inside", 30, 20, juce::Colours::blue }
    };
    for (const auto& p : pixels)
    {
        TANDRO_TRACE_ROW (pixels, p);
        EXPECT_EQ (image.getPixelAt (p.x, p.y), p.colour);
    }

    box.setOutlineThickness (0);
    EXPECT_EQ (box.getViewport().getBounds(), juce::Rectangle<int> (20, 0, 100, 40));
    EXPECT_NE (tandro::test::paintToImage (box).getPixelAt (60, 1), juce::Colours::lime) << "no outline at 0";
    box.setColour (skarn::SkarnLookAndFeelColourCatalog::scrollBoxBackgroundColourId, juce::Colour (0x80555555));
    EXPECT_FALSE (box.isOpaque()) << "a see-through background";
    EXPECT_FALSE (box.getViewport().isOpaque());
    box.setHeaderComponent (nullptr);
    EXPECT_EQ (box.getViewport().getBounds(), juce::Rectangle<int> (0, 0, 120, 40));
}

TEST (ScrollBox, TheModelsComponentsFillTheirColumnsAndAreReplacedOrKept)
{
    Components model;
    {
        skarn::ScrollBox box ("strip", &model);
        box.getViewport().setScrollBarsShown (false, false);
        box.setBounds (0, 0, 100, 40);
        ASSERT_NE (box.getComponentForRow (1), nullptr);
        auto* column = box.getComponentForRow (1);
        ASSERT_EQ (column->getNumChildComponents(), 1);
        auto* label = dynamic_cast<Components::Label*> (column->getChildComponent (0));
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->row, 1);
        EXPECT_EQ (label->getBounds(), column->getLocalBounds()) << "fills the column";
        EXPECT_TRUE (label->isVisible());
        EXPECT_EQ (model.alive, box.getNumColumnComponents()) << "one per column";

        // Scrolled by one column: the component of item 1 goes to item 6 (same
        // column component, 6 % 5 == 1) and is kept; item 5's is replaced with
        // a fresh one only for every fourth item.
        box.getViewport().setViewPosition (22 * 2, 0);
        ASSERT_NE (box.getComponentForRow (6), nullptr);
        EXPECT_EQ (box.getComponentForRow (6)->getChildComponent (0), label) << "the model kept it";
        EXPECT_EQ (label->row, 6);
        ASSERT_NE (box.getComponentForRow (4), nullptr);
        auto* fresh = dynamic_cast<Components::Label*> (box.getComponentForRow (4)->getChildComponent (0));
        ASSERT_NE (fresh, nullptr);
        EXPECT_EQ (fresh->row, 4);
        EXPECT_EQ (model.alive, box.getNumColumnComponents()) << "a replaced one is gone";

        model.withComponents = false;
        box.updateContent();
        box.getViewport().setViewPosition (22 * 3, 0);
        EXPECT_EQ (model.alive, 0) << "no component given, none kept";
        model.withComponents = true;
        box.getViewport().setViewPosition (0, 0);
        EXPECT_GT (model.alive, 0);
    }
    EXPECT_EQ (model.alive, 0) << "the box deletes what it holds";
}

namespace
{
// A painted strip without scroll bars in a window, for the mouse.
struct StripInWindow
{
    explicit StripInWindow (int width)
    {
        model.withComponents = false;
        box.getViewport().setScrollBarsShown (false, false);
        box.setBounds (0, 0, width, 40);
        // The window takes the box's size when it is made.
        window = std::make_unique<tandro::test::TestWindow> (box);
    }
    Components model;
    skarn::ScrollBox box { "strip", &model };
    std::unique_ptr<tandro::test::TestWindow> window;
    tandro::test::PeerInput input { box };
};
}

TEST (ScrollBox, MovingTheMouseSelectsTheItemUnderIt)
{
    StripInWindow strip (110);
    auto& [model, box, window, input] = strip;
    input.move ({ 30, 20 });
    tandro::test::runPendingMessages();
    EXPECT_TRUE (box.getSelectedRows().isEmpty()) << "off by default";

    box.setMouseMoveSelectsRows (true);
    box.selectRow (4);
    input.move ({ 33, 20 });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return box.isRowSelected (1); }));
    EXPECT_EQ (box.getSelectedRows().size(), 1) << "the others deselected";
    input.move ({ 60, 20 });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return box.isRowSelected (2); }));
    EXPECT_EQ (box.getLastRowSelected(), 2);
    EXPECT_TRUE (model.clicks.empty()) << "not a click";
    EXPECT_EQ (box.getViewport().getViewPositionX(), 0) << "no scrolling";
    model.count = 3;
    box.updateContent();
    input.move ({ 100, 20 });
    tandro::test::runPendingMessages();
    EXPECT_EQ (box.getLastRowSelected(), 2) << "past the items nothing is selected";
}

TEST (ScrollBox, AKeyJumpOfAScreenfulShowsTheItemAtTheLeft)
{
    Items many (30);
    skarn::ScrollBox box ("strip", &many);
    showFiveColumns (box);
    using K = juce::KeyPress;
    const struct { const char* name; K key; int last, viewX; } cases[] = {
        { "right from none: item 1 in view", K (K::rightKey), 1, 0 },
        { "right, still in view", K (K::rightKey), 2, 0 },
        { "page down: five on, at the left edge", K (K::pageDownKey), 7, 7 * 22 },
        { "right: in view", K (K::rightKey), 8, 7 * 22 },
        { "end: at the left as far as the view stays full", K (K::endKey), 29, 25 * 22 },
        { "home", K (K::homeKey), 0, 0 },
        { "right four times is no screenful: at the right edge", K (K::rightKey), 1, 0 },
    };
    for (const auto& cs : cases)
    {
        TANDRO_TRACE_ROW (cases, cs);
        EXPECT_TRUE (box.keyPressed (cs.key));
        EXPECT_EQ (box.getLastRowSelected(), cs.last);
        EXPECT_EQ (box.getViewport().getViewPositionX(), cs.viewX);
    }
    for (int i = 0; i < 4; ++i)
        box.keyPressed (K (K::rightKey));
    EXPECT_EQ (box.getLastRowSelected(), 5);
    EXPECT_EQ (box.getViewport().getViewPositionX(), 6 * 22 - 110) << "one step at a time: the right edge meets the view's";

}

TEST (ScrollBox, TheSelectionIsDraggedOutWholeWithItsSnapshot)
{
    Components model;
    model.withComponents = false;
    DragHolder holder;
    holder.setSize (300, 100);
    skarn::ScrollBox box ("strip", &model);
    box.setMultipleSelectionEnabled (true);
    box.getViewport().setScrollBarsShown (false, false);
    holder.addAndMakeVisible (box);
    box.setBounds (0, 0, 220, 40);
    tandro::test::TestWindow window (holder);
    tandro::test::PeerInput input (box);

    // Items 1 and 2 selected; a press on item 2 keeps both until the release.
    input.click ({ 33, 20 });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return box.isRowSelected (1); }));
    shiftClick (input, { 55, 20 });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return box.getSelectedRows().size() == 2; }));
    // Looked at before the loop turns: on a shared display another program's
    // window passing over the pointer sends this one a crossing event with no
    // button held, which the framework takes for the release.
    input.press ({ 55, 20 });
    EXPECT_EQ (box.getSelectedRows().size(), 2) << "a press on a selected item keeps the others";
    input.release ({ 55, 20 });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return box.getSelectedRows().size() == 1; }));
    EXPECT_TRUE (box.isRowSelected (2)) << "the release without a drag selects it alone";

    shiftClick (input, { 33, 20 });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return box.getSelectedRows().size() == 2; }));
    input.drag ({ 55, 20 }, { 150, 80 });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return holder.started.isNotEmpty(); }));
    EXPECT_EQ (holder.started, "1,2") << "the model's description of the selection";
    EXPECT_EQ (holder.source, &box);
    tandro::test::runMessageLoopUntil ([&] { return ! holder.isDragAndDropActive(); });
    EXPECT_EQ (box.getSelectedRows().size(), 2) << "a drag leaves the selection as it was";
    EXPECT_FALSE (holder.isDragAndDropActive());
}

TEST (ScrollBox, AColumnPressedAtTheEdgeComesIntoViewWhole)
{
    StripInWindow strip (100);
    auto& [model, box, window, input] = strip;
    input.click ({ 95, 20 });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return box.isRowSelected (4); }));
    EXPECT_EQ (box.getViewport().getViewPositionX(), 5 * 22 - 100) << "its right edge meets the view's";
    EXPECT_EQ (model.clicks, std::vector<int> { 4 }) << "the model hears the click";
    input.click ({ 5, 20 });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return box.isRowSelected (0); }));
    EXPECT_EQ (box.getViewport().getViewPositionX(), 0) << "and at the left edge";
}

namespace
{
struct Heard final : juce::ListBoxModel
{
    int getNumRows() override { return 30; }
    void paintListBoxItem (int, juce::Graphics& g, int, int, bool selected) override { g.fillAll (selected ? juce::Colours::red : juce::Colours::blue); }
    void selectedRowsChanged (int last) override { changes.push_back (last); }
    std::vector<int> changes;
};

std::vector<int> itemsOf (const juce::SparseSet<int>& rows)
{
    std::vector<int> items;
    for (int i = 0; i < rows.size(); ++i)
        items.push_back (rows[i]);
    return items;
}
}

TEST (ScrollBox, SelectingCallsSelectAndShowAsTheFrameworksListDoes)
{
    // 30 items of 22 pixels in 110: five whole columns in view.
    Heard model;
    skarn::ScrollBox box ("strip", &model);
    showFiveColumns (box);
    using M = juce::ModifierKeys;
    using Act = std::function<void (skarn::ScrollBox&)>;
    const M none, command (M::commandModifier), shift (M::shiftModifier), menu (M::rightButtonModifier);
    const struct
    {
        const char* name;
        bool multiple, programOnly;
        std::vector<int> before; // selected in this order
        int viewX0;
        Act act;
        std::vector<int> after;
        int last, viewX;
        std::vector<int> heard;
    } cases[] = {
        { "alone: the others go", true, false, { 1, 2 }, 0, [] (auto& b) { b.selectRow (3); }, { 3 }, 3, 0, { 3 } },
        { "keeping the others", true, false, { 1 }, 0, [] (auto& b) { b.selectRow (3, false, false); }, { 1, 3 }, 3, 0, { 3 } },
        { "keeping the others needs multiple selection", false, false, { 1 }, 0, [] (auto& b) { b.selectRow (3, false, false); }, { 3 }, 3, 0, { 3 } },
        { "left of the view: at the left edge", false, false, {}, 220, [] (auto& b) { b.selectRow (4); }, { 4 }, 4, 4 * 22, { 4 } },
        { "right of the view: its right edge at the view's", false, false, { 2 }, 0, [] (auto& b) { b.selectRow (5); }, { 5 }, 5, 6 * 22 - 110, { 5 } },
        { "a screenful beyond the last selected: at the left edge", false, false, { 2 }, 0, [] (auto& b) { b.selectRow (7); }, { 7 }, 7, 7 * 22, { 7 } },
        { "near the end: as far as the view stays full", false, false, { 2 }, 0, [] (auto& b) { b.selectRow (28); }, { 28 }, 28, 25 * 22, { 28 } },
        { "from no selection a far item goes to the left edge", false, false, {}, 0, [] (auto& b) { b.selectRow (10); }, { 10 }, 10, 10 * 22, { 10 } },
        { "in view: no scrolling", false, false, { 2 }, 22, [] (auto& b) { b.selectRow (3); }, { 3 }, 3, 22, { 3 } },
        { "told not to scroll", false, false, {}, 0, [] (auto& b) { b.selectRow (20, true); }, { 20 }, 20, 0, { 20 } },
        { "outside the list: the selection emptied", true, false, { 1, 2 }, 0, [] (auto& b) { b.selectRow (30); }, {}, -1, 0, { -1 } },
        { "outside the list, keeping the others: no change", true, false, { 1, 2 }, 0, [] (auto& b) { b.selectRow (-1, false, false); }, { 1, 2 }, 2, 0, {} },
        { "the item already selected alone: nothing heard", false, false, { 3 }, 0, [] (auto& b) { b.selectRow (3); }, { 3 }, 3, 0, {} },
        { "a range: its last end is the last selected", true, false, { 1 }, 0, [] (auto& b) { b.selectRangeOfRows (4, 2); }, { 1, 2, 3, 4 }, 2, 0, { 2 } },
        { "a range past the end: clamped, its end shown", true, false, {}, 0, [] (auto& b) { b.selectRangeOfRows (27, 40); }, { 27, 28, 29 }, 29, 30 * 22 - 110, { 29 } },
        { "a range without multiple selection: its last end alone", false, false, { 1 }, 0, [] (auto& b) { b.selectRangeOfRows (2, 4); }, { 4 }, 4, 0, { 4 } },
        { "a range told not to scroll", true, false, {}, 0, [] (auto& b) { b.selectRangeOfRows (10, 12, true); }, { 10, 11, 12 }, 12, 0, { 12 } },
        { "a flip adds an item", true, false, { 1 }, 0, [] (auto& b) { b.flipRowSelection (3); }, { 1, 3 }, 3, 0, { 3 } },
        { "a flip takes one out; the first selected is the last", true, false, { 1, 3 }, 0, [] (auto& b) { b.flipRowSelection (3); }, { 1 }, 1, 0, { 1 } },
        { "a flip without multiple selection: the item alone", false, false, { 1 }, 0, [] (auto& b) { b.flipRowSelection (3); }, { 3 }, 3, 0, { 3 } },
        { "deselecting another item keeps the last", true, false, { 1, 3 }, 0, [] (auto& b) { b.deselectRow (1); }, { 3 }, 3, 0, { 3 } },
        { "deselecting an unselected item: nothing heard", false, false, { 1 }, 0, [] (auto& b) { b.deselectRow (5); }, { 1 }, 1, 0, {} },
        { "deselecting all tells -1", true, false, { 1, 2 }, 0, [] (auto& b) { b.deselectAllRows(); }, {}, -1, 0, { -1 } },
        { "deselecting all of nothing: nothing heard", false, false, {}, 0, [] (auto& b) { b.deselectAllRows(); }, {}, -1, 0, {} },
        { "set rows: clipped to the list, the first one last, no scrolling", true, false, { 2 }, 0,
          [] (auto& b) {
              juce::SparseSet<int> rows;
              rows.addRange ({ 5, 9 });
              rows.addRange ({ 28, 35 });
              b.setSelectedRows (rows);
          },
          { 5, 6, 7, 8, 28, 29 }, 5, 0, { 5 } },
        { "set rows keeps a last one still selected", true, false, { 1, 3 }, 0,
          [] (auto& b) {
              juce::SparseSet<int> rows;
              rows.addRange ({ 0, 4 });
              b.setSelectedRows (rows);
          },
          { 0, 1, 2, 3 }, 3, 0, { 3 } },
        { "set rows without notification", true, false, {}, 0,
          [] (auto& b) {
              juce::SparseSet<int> rows;
              rows.addRange ({ 5, 6 });
              b.setSelectedRows (rows, juce::dontSendNotification);
          },
          { 5 }, 5, 0, {} },
        { "mouse, command: flips", true, false, { 1, 2 }, 0, [command] (auto& b) { b.selectRowsBasedOnModifierKeys (1, command, false); }, { 2 }, 2, 0, { 2 } },
        { "mouse, shift: adds the range from the last selected", true, false, { 1, 5 }, 0,
          [shift] (auto& b) { b.selectRowsBasedOnModifierKeys (3, shift, false); }, { 1, 3, 4, 5 }, 3, 0, { 3 } },
        { "mouse, shift without multiple selection: the item alone", false, false, { 1 }, 0,
          [shift] (auto& b) { b.selectRowsBasedOnModifierKeys (3, shift, false); }, { 3 }, 3, 0, { 3 } },
        { "mouse, a menu press on a selected item: no change", true, false, { 1, 2 }, 0,
          [menu] (auto& b) { b.selectRowsBasedOnModifierKeys (2, menu, false); }, { 1, 2 }, 2, 0, {} },
        { "mouse, a menu press elsewhere: that item alone", true, false, { 1, 2 }, 0,
          [menu] (auto& b) { b.selectRowsBasedOnModifierKeys (4, menu, false); }, { 4 }, 4, 0, { 4 } },
        { "mouse, a press on a selected item keeps the others", true, false, { 1, 2 }, 0,
          [none] (auto& b) { b.selectRowsBasedOnModifierKeys (1, none, false); }, { 1, 2 }, 2, 0, {} },
        { "mouse, its release selects it alone", true, false, { 1, 2 }, 0,
          [none] (auto& b) { b.selectRowsBasedOnModifierKeys (1, none, true); }, { 1 }, 1, 0, { 1 } },
        { "mouse, a far click only brings its item into view", false, false, { 2 }, 0,
          [none] (auto& b) { b.selectRowsBasedOnModifierKeys (9, none, false); }, { 9 }, 9, 10 * 22 - 110, { 9 } },
        { "by program only: kept others need asking", false, true, { 1, 3 }, 0, [] (auto& b) { b.selectRow (5); }, { 5 }, 5, 6 * 22 - 110, { 5 } },
        { "by program only: a range added without multiple selection", false, true, { 1 }, 0,
          [] (auto& b) { b.selectRangeOfRows (4, 6); }, { 1, 4, 5, 6 }, 6, 7 * 22 - 110, { 6 } },
        { "by program only: the mouse selects nothing", true, true, { 1 }, 0,
          [command] (auto& b) { b.selectRowsBasedOnModifierKeys (4, command, true); }, { 1 }, 1, 0, {} },
    };
    for (const auto& cs : cases)
    {
        TANDRO_TRACE_ROW (cases, cs);
        box.setSelectionByProgramOnly (false);
        box.deselectAllRows();
        box.setMultipleSelectionEnabled (true);
        for (int row : cs.before)
            box.selectRow (row, true, false);
        box.setMultipleSelectionEnabled (cs.multiple);
        box.setSelectionByProgramOnly (cs.programOnly);
        box.getViewport().setViewPosition (cs.viewX0, 0);
        ASSERT_EQ (box.getViewport().getViewPositionX(), cs.viewX0);
        model.changes.clear();
        cs.act (box);
        EXPECT_EQ (itemsOf (box.getSelectedRows()), cs.after);
        EXPECT_EQ (box.getLastRowSelected(), cs.last);
        EXPECT_EQ (box.getViewport().getViewPositionX(), cs.viewX);
        EXPECT_EQ (model.changes, cs.heard);
        EXPECT_EQ (box.getNumSelectedRows(), (int) cs.after.size());
        EXPECT_EQ (box.getSelectedRow (0), cs.after.empty() ? -1 : cs.after.front());
        EXPECT_EQ (box.getSelectedRow ((int) cs.after.size()), -1) << "beyond the count";
        EXPECT_EQ (box.getSelectedRow (-1), -1);
    }
}

TEST (ScrollBox, AnItemTheProgramSelectsComesIntoViewOnScreen)
{
    StripInWindow strip (110);
    auto& [model, box, window, input] = strip;
    auto& port = box.getViewport();
    box.selectRow (12);
    EXPECT_EQ (port.getViewPositionX(), 12 * 22) << "a screenful on: at the left edge";
    auto* shown = box.getComponentForRow (12);
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getScreenX(), port.getScreenX()) << "its column at the view's left edge";
    EXPECT_TRUE (shown->isShowing());
    EXPECT_EQ (tandro::test::paintToImage (box).getPixelAt (11, 20), juce::Colours::red) << "drawn selected where the view starts";

    box.selectRow (16);
    EXPECT_EQ (port.getViewPositionX(), 17 * 22 - 110) << "less than a screenful on, past the right edge: its right edge at the view's";
    ASSERT_NE (box.getComponentForRow (16), nullptr);
    EXPECT_EQ (box.getComponentForRow (16)->getScreenBounds().getRight(), port.getScreenBounds().getRight());
    EXPECT_EQ (tandro::test::paintToImage (box).getPixelAt (99, 20), juce::Colours::red);

    box.selectRow (3, true);
    EXPECT_EQ (port.getViewPositionX(), 17 * 22 - 110) << "told not to scroll";
    EXPECT_EQ (box.getComponentForRow (3), nullptr) << "out of view";
    EXPECT_TRUE (model.clicks.empty()) << "the program's choice is no click";
    EXPECT_EQ (model.changes, (std::vector<int> { 12, 16, 3 }));
}

TEST (ScrollBox, ShiftAndTheArrowsExtendFromTheLastSelectedItem)
{
    Heard model;
    skarn::ScrollBox box ("strip", &model);
    box.setMultipleSelectionEnabled (true);
    showFiveColumns (box);
    box.selectRow (3);
    using K = juce::KeyPress;
    const auto shift = juce::ModifierKeys::shiftModifier;
    EXPECT_TRUE (box.keyPressed (K (K::rightKey, shift, 0)));
    EXPECT_TRUE (box.keyPressed (K (K::rightKey, shift, 0)));
    EXPECT_EQ (itemsOf (box.getSelectedRows()), (std::vector<int> { 3, 4, 5 })) << "each key one item further";
    EXPECT_EQ (box.getLastRowSelected(), 5);
    EXPECT_EQ (box.getViewport().getViewPositionX(), 6 * 22 - 110) << "the new end in view";
    EXPECT_TRUE (box.keyPressed (K (K::endKey, shift, 0)));
    EXPECT_EQ (box.getNumSelectedRows(), 27) << "3 to 29";
    EXPECT_EQ (box.getLastRowSelected(), 29);
    EXPECT_EQ (box.getViewport().getViewPositionX(), 30 * 22 - 110);
    EXPECT_TRUE (box.keyPressed (K (K::leftKey)));
    EXPECT_EQ (itemsOf (box.getSelectedRows()), (std::vector<int> { 28 })) << "without shift: one item";
}
