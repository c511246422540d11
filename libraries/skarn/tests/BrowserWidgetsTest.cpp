#include <skarn/skarn_Browsable.h>
#include <skarn/skarn_ClickableComponent.h>
#include <skarn/skarn_ComponentStack.h>
#include <skarn/skarn_DropDownMenuButton.h>
#include <skarn/skarn_SkarnBaseLookAndFeel.h>
#include <skarn/skarn_TransientInfo.h>

#include "CaseTable.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::Image draw (const std::function<void (juce::Graphics&)>& paint, int w = 40, int h = 40)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

bool isHighlight (juce::Colour c)
{
    return c.getAlpha() == 255 && c.getRed() == 85 && c.getGreen() == 85 && c.getBlue() == 85;
}
}

TEST (SkarnBaseLookAndFeel, LibraryColoursHaveDefaultsAndCatalogueNames)
{
    skarn::SkarnBaseLookAndFeel lf;
    const struct
    {
        int id;
        juce::uint32 argb;
        const char* component;
        const char* name;
    } cases[] = { { 0x20100200, 0xFF555555, "SkarnTreeView", "HighlightColour" },
                  { 0x20100300, 0xFFFFFFFF, "ScrollBox", "BackgroundColour" },
                  { 0x20100301, 0xB2808080, "ScrollBox", "OutlineColour" },
                  { 0x20100302, 0xFF000000, "ScrollBox", "TextColour" },
                  { 0x20100400, 0x33FFFFFF, "", "" },
                  { 0x20100401, 0xFFFFFFFF, "", "" },
                  { 0x20100402, 0xFFFFFFFF, "", "" } };
    const auto& catalogue = lf.getColourCatalog();
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (lf.findColour (c.id).getARGB(), c.argb);
        skarn::SkarnColourCatalog::Entry entry;
        EXPECT_EQ (catalogue.find (c.id, entry), *c.component != 0);
        EXPECT_EQ (entry.component, c.component);
        EXPECT_EQ (entry.name, c.name);
    }
    EXPECT_EQ (catalogue.findId ("SkarnHeader", "HighlightColour"), 0x20100106);
    EXPECT_EQ (catalogue.getNumEntries(), 11);
}

TEST (SkarnBaseLookAndFeel, DropIndicationOutlinesOntoAndLinesBeforeAndAfter)
{
    skarn::SkarnBaseLookAndFeel lf;
    const juce::Rectangle<int> row (10, 10, 20, 10);
    const auto onto = draw ([&] (juce::Graphics& g) { lf.drawDropIndication (g, row, 16); });
    EXPECT_TRUE (isHighlight (onto.getPixelAt (9, 15))) << "left edge of (x - 1, y - 1, w + 1, h + 2)";
    EXPECT_TRUE (isHighlight (onto.getPixelAt (20, 9))) << "top edge";
    EXPECT_TRUE (isHighlight (onto.getPixelAt (20, 20))) << "bottom edge at y + h + 1";
    EXPECT_EQ (onto.getPixelAt (20, 15).getAlpha(), 0) << "an outline only";

    for (int mode : { 32, 64 })
    {
        const auto line = draw ([&] (juce::Graphics& g) { lf.drawDropIndication (g, row, mode); });
        EXPECT_TRUE (isHighlight (line.getPixelAt (20, 10)) || isHighlight (line.getPixelAt (20, 9))) << mode;
        EXPECT_EQ (line.getPixelAt (20, 15).getAlpha(), 0) << mode;
        EXPECT_EQ (line.getPixelAt (20, 12).getAlpha(), 0) << mode << ": thickness 2";
    }
    for (int mode : { 1, 0, 17 })
    {
        const auto nothing = draw ([&] (juce::Graphics& g) { lf.drawDropIndication (g, row, mode); });
        EXPECT_EQ (nothing.getPixelAt (9, 15).getAlpha() + nothing.getPixelAt (20, 10).getAlpha(), 0) << mode;
    }
}

TEST (SkarnBaseLookAndFeel, PlusMinusBoxSitsOnOddPixels)
{
    skarn::SkarnBaseLookAndFeel lf;
    // A 20 x 20 cell: d 16, side 11, box at (5, 5) .. (15, 15), bar 6 long.
    const auto plus = draw ([&] (juce::Graphics& g) { lf.drawTreeviewPlusMinusBox (g, { 0, 0, 20, 20 }, {}, false, false); });
    const auto minus = draw ([&] (juce::Graphics& g) { lf.drawTreeviewPlusMinusBox (g, { 0, 0, 20, 20 }, {}, true, false); });
    EXPECT_EQ (plus.getPixelAt (4, 10).getAlpha(), 0);
    EXPECT_GT (plus.getPixelAt (5, 10).getAlpha(), 0) << "outline";
    EXPECT_GT (plus.getPixelAt (15, 15).getAlpha(), 0);
    EXPECT_EQ (plus.getPixelAt (16, 16).getAlpha(), 0);
    EXPECT_GT (plus.getPixelAt (7, 7).getBrightness(), 0.8f) << "white inside";
    EXPECT_LT (plus.getPixelAt (10, 10).getBrightness(), 0.7f) << "the bars cross";
    EXPECT_LT (plus.getPixelAt (10, 8).getBrightness(), 0.7f) << "the plus's upright";
    EXPECT_GT (minus.getPixelAt (10, 8).getBrightness(), 0.8f) << "no upright in the minus";
    EXPECT_LT (minus.getPixelAt (8, 10).getBrightness(), 0.7f);
}

TEST (ComponentStack, MaskHidesChildrenByBit)
{
    skarn::ComponentStack stack;
    juce::Component children[4];
    for (auto& c : children)
        stack.addAndMakeVisible (c);
    stack.setBounds (0, 0, 50, 30);
    stack.hiddenMask.setValue (5);
    EXPECT_FALSE (children[0].isVisible());
    EXPECT_TRUE (children[1].isVisible());
    EXPECT_FALSE (children[2].isVisible());
    EXPECT_TRUE (children[3].isVisible());
    stack.hiddenMask.setValue (-1);
    EXPECT_FALSE (children[0].isVisible()) << "negative: no change";
    EXPECT_TRUE (children[1].isVisible());
    stack.hiddenMask.setValue (0);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    for (auto& c : children)
        EXPECT_EQ (c.getBounds(), stack.getLocalBounds()) << "every visible child fills the stack";
}

TEST (ClickableComponent, PressesFireTheirTriggers)
{
    struct Counter final : pipes::ConnectionPortBaseListener
    {
        void portChanged (pipes::ConnectionPortBase* p) override { ++counts[p]; }
        void portDeleted (pipes::ConnectionPortBase*) override {}
        std::map<pipes::ConnectionPortBase*, int> counts;
    } counter;
    skarn::ClickableComponent clickable;
    juce::Component child;
    clickable.addAndMakeVisible (child);
    for (auto* p : { &clickable.clicked, &clickable.rightClicked, &clickable.doubleClicked })
        p->addListener (&counter);
    clickable.setBounds (0, 0, 40, 40);
    EXPECT_EQ (child.getBounds(), clickable.getLocalBounds());

    const auto event = [&] (juce::ModifierKeys mods, int clicks) {
        const juce::Point<float> at (10.0f, 10.0f);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &clickable, &clickable, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(),
                                 clicks, false);
    };
    clickable.mouseDown (event (juce::ModifierKeys::rightButtonModifier, 1));
    EXPECT_EQ (counter.counts[&clickable.rightClicked], 1);
    EXPECT_EQ (counter.counts[&clickable.clicked], 0) << "a right press fires only rightClicked";
    clickable.mouseDown (event (juce::ModifierKeys::leftButtonModifier, 1));
    EXPECT_EQ (counter.counts[&clickable.clicked], 1);
    clickable.mouseDoubleClick (event (juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (counter.counts[&clickable.doubleClicked], 1);
    bool self = false, children = true;
    clickable.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_FALSE (children) << "the clicks on its children are its own";
    for (auto* p : { &clickable.clicked, &clickable.rightClicked, &clickable.doubleClicked })
        p->removeListener (&counter);
}

TEST (DropDownMenuButton, ItemsSelectionAndOneAsynchronousNotification)
{
    struct Listener final : skarn::DropDownMenuListener
    {
        explicit Listener (std::vector<int>& o, int n) : order (o), number (n) {}
        void dropDownMenuChanged (skarn::DropDownMenuButton*) override { order.push_back (number); }
        std::vector<int>& order;
        int number;
    };
    skarn::DropDownMenuButton button (std::make_unique<juce::TextButton> ("Sort"));
    button.setBounds (0, 0, 80, 30);
    EXPECT_EQ (button.getButton().getBounds(), button.getLocalBounds());

    auto empty = button.buildMenu();
    juce::PopupMenu::MenuItemIterator none (empty);
    ASSERT_TRUE (none.next());
    EXPECT_EQ (none.getItem().text, "(no choices)");
    EXPECT_FALSE (none.getItem().isEnabled);
    EXPECT_FALSE (none.next());

    button.addItem ("Title", 0);
    button.addItem ({}, 3);
    EXPECT_EQ (button.getNumItems(), 0) << "id 0 or no text adds nothing";
    button.addItem ("Title", 1);
    button.addItem ("Artist", 2);
    EXPECT_EQ (button.getSelectedId(), 0);
    EXPECT_EQ (button.getMenuItemHeight(), 24);
    button.setSize (80, 10);
    EXPECT_EQ (button.getMenuItemHeight(), 12);

    std::vector<int> order;
    Listener first (order, 1), second (order, 2);
    button.addListener (&first);
    button.addListener (&second);
    button.addListener (nullptr);
    button.setSelectedId (1);
    button.setSelectedId (2);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (order, (std::vector<int> { 2, 1 })) << "one notification, from the last listener to the first";
    EXPECT_EQ (button.getSelectedIndex(), 1);

    order.clear();
    button.setSelectedId (2);
    button.setSelectedId (99);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_TRUE (order.empty()) << "the selected id again, or an unknown one: nothing";
    EXPECT_EQ (button.getSelectedId(), 2);

    auto menu = button.buildMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_FALSE (items.getItem().isTicked);
    ASSERT_TRUE (items.next());
    EXPECT_TRUE (items.getItem().isTicked);

    button.clear (true);
    EXPECT_EQ (button.getSelectedIndex(), -1);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_TRUE (order.empty());
    button.removeListener (&first);
    button.removeListener (&second);
}

namespace
{
class Element final : public skarn::Browsable
{
public:
    explicit Element (bool activatable = true) : can (activatable) {}
    bool canBeActivated() override { return can; }
    void browse (int) override {}
    bool can;
};
}

TEST (BrowsableContainer, BrowseCountsActivatableElementsAndWraps)
{
    const struct
    {
        const char* name;
        bool middle;
        int from, step, expected;
    } cases[] = { { "forward by 1 from the last", true, 2, 1, 0 },
                  { "backward by 1 from the first", true, 0, -1, 2 },
                  { "by 2 over an inactive middle element", false, 0, 2, 0 },
                  { "by 1 over an inactive middle element", false, 0, 1, 2 },
                  { "by 0", true, 1, 0, 1 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        Element a, b (c.middle), d;
        skarn::BrowsableContainer rack;
        for (auto* e : { &a, &b, &d })
            rack.addBrowsable (e);
        EXPECT_FALSE (a.getFlashOnActivation()) << "the first added does not flash";
        Element* all[] = { &a, &b, &d };
        rack.activate (all[c.from], false);
        rack.browse (c.step);
        EXPECT_EQ (rack.getActiveIndex(), c.expected);
        EXPECT_TRUE (all[c.expected]->isActive());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (all[i]->isActive(), i == c.expected);
    }

    Element x (false), y (false);
    skarn::BrowsableContainer stuck;
    stuck.addBrowsable (&x);
    stuck.addBrowsable (&y);
    stuck.browse (3);
    EXPECT_EQ (stuck.getActiveIndex(), 0) << "nothing to land on: one pass, no change";
    EXPECT_TRUE (x.isActive());
    stuck.activate (&y, true);
    EXPECT_EQ (stuck.getActiveIndex(), 0) << "cannot be activated";
}

TEST (BrowsableComponent, ActivationTakesTheFocusAndFlashes)
{
    skarn::SkarnBaseLookAndFeel lf;
    juce::Component window;
    window.setLookAndFeel (&lf);
    window.setBounds (50, 50, 200, 100);
    struct Pane final : juce::Component, skarn::BrowsableComponent
    {
        Pane() : skarn::BrowsableComponent (static_cast<juce::Component&> (*this)) { setWantsKeyboardFocus (true); }
        void browse (int) override {}
    } left, right;
    window.addAndMakeVisible (left);
    window.addAndMakeVisible (right);
    left.setBounds (0, 0, 100, 100);
    right.setBounds (100, 0, 100, 100);
    skarn::BrowsableContainer rack;
    EXPECT_FALSE (left.canBeActivated()) << "not showing";
    rack.addBrowsable (&left);
    rack.addBrowsable (&right);
    EXPECT_EQ (left.getHint(), nullptr) << "the first does not flash";

    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (right.canBeActivated());
    rack.browse (1);
    ASSERT_NE (right.getHint(), nullptr);
    EXPECT_TRUE (right.getHint()->isVisible());
    EXPECT_EQ (right.getHint()->getBounds(), right.getLocalBounds());
    EXPECT_EQ (right.getHint()->getDuration(), 300);
    EXPECT_TRUE (tandro::test::waitUntil ([&] { return right.hasKeyboardFocus (true); }, 3000));
    const auto snapshot = tandro::test::paintToImage (right);
    EXPECT_GT (snapshot.getPixelAt (50, 50).getAlpha(), 0) << "the pane flashes";
    EXPECT_EQ (left.getHint(), nullptr) << "the one left does not flash";
    window.setLookAndFeel (nullptr);
}

#include <skarn/skarn_SkarnTreeView.h>

namespace
{
class TestItem final : public skarn::SkarnTreeViewItem
{
public:
    explicit TestItem (juce::String n, int accepts = 0, bool selectable = true)
        : name (std::move (n)), acceptedModes (accepts), canSelect (selectable) {}
    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    juce::String getUniqueName() const override { return name; }
    int getItemHeight() const override { return 20; }
    bool canBeSelected() const override { return canSelect; }
    bool isInterestedInDragSource (int mode, const juce::var&, juce::Component*) override { return (acceptedModes & mode) != 0; }
    void itemDropped (const juce::var& d, juce::Component*, int mode, int index) override
    {
        dropped = d.toString() + " " + juce::String (mode) + " " + juce::String (index);
    }
    void itemClicked (const juce::MouseEvent& e, bool wasSelected) override
    {
        clicks.add (juce::String (e.x) + (wasSelected ? " was selected" : " was not"));
    }
    void paintRowBackground (juce::Graphics& g, int rowWidth, int height) override
    {
        if (rowColour != juce::Colour())
            g.setColour (rowColour), g.fillRect (0, 0, rowWidth, height);
    }
    juce::String name, dropped;
    juce::StringArray clicks;
    juce::Colour rowColour;
    int acceptedModes;
    bool canSelect;
};

// A press as the content component gets it from the framework.
void pressOn (skarn::SkarnTreeView& tree, juce::Point<int> at)
{
    auto& content = *tree.getContentComponent();
    const auto position = content.getLocalPoint (&tree, at).toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
                              juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                              juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                              juce::MouseInputSource::defaultTiltY, &content, &content, now, position, now, 1, false);
    content.mouseDown (e);
    content.mouseUp (e.withNewPosition (position));
}

struct TestTree
{
    TestTree()
    {
        for (auto* item : { &a, &b, &c })
            root.addSubItem (item);
        tree.setRootItem (&root);
        tree.setRootItemVisible (false);
        tree.setBounds (0, 0, 200, 200);
        root.setOpen (true);
        settle();
    }
    // The tree lays its rows out on the message loop.
    void settle() { EXPECT_TRUE (tandro::test::runPendingMessages()); }
    ~TestTree()
    {
        tree.setRootItem (nullptr);
        root.clearSubItems();
    }
    // The tree does not own them: root.clearSubItems would delete them.
    TestItem root { "root", 16 | 32 | 64 };
    TestItem& a = *new TestItem ("a", 16);
    TestItem& b = *new TestItem ("b", 32 | 64, false);
    TestItem& c = *new TestItem ("c", 16 | 32);
    skarn::SkarnTreeView tree;
};
}

TEST (SkarnTreeView, DropQuartersAndTargets)
{
    TestTree t;
    ASSERT_EQ (t.tree.getNumRowsInTree(), 3) << "the hidden root takes no row";
    ASSERT_EQ (t.tree.getItemOnRow (0), &t.a);
    t.tree.setIndentSize (30); // the rows start right of x 0
    t.settle();
    const struct
    {
        const char* name;
        int y;
        TestItem* target;
        int mode, index;
    } cases[] = { { "middle half of an item that takes only 16", 10, &t.a, 16, -1 },
                  { "top quarter of a only onto", 2, &t.a, 16, -1 },
                  { "top quarter of b: before it in the root", 21, &t.root, 32, 1 },
                  { "bottom quarter of b: after it", 39, &t.root, 64, 2 },
                  { "middle of b, which takes no onto", 30, nullptr, 1, -1 },
                  { "bottom quarter of c: not 64, so onto", 59, &t.c, 16, -1 },
                  { "below every row", 150, nullptr, 1, -1 } };
    for (const auto& cs : cases)
    {
        TANDRO_TRACE_ROW (cases, cs);
        const auto target = t.tree.findDropTarget (cs.y, "rows", nullptr, nullptr);
        EXPECT_EQ (target.item, cs.target);
        EXPECT_EQ (target.mode, cs.mode);
        EXPECT_EQ (target.insertIndex, cs.index);
    }
    const auto line = t.tree.findDropTarget (21, "rows", nullptr, nullptr);
    EXPECT_EQ (line.indication.getY(), 20) << "a line at the row's top edge";

    t.tree.setRootItemVisible (true);
    t.settle();
    const auto onRoot = t.tree.findDropTarget (2, "rows", nullptr, nullptr);
    EXPECT_EQ (onRoot.item, nullptr) << "nothing before the root: it has no parent";
    EXPECT_EQ (onRoot.mode, 1);
}

TEST (SkarnTreeView, PaintsTheIndicationWhileADragIsOver)
{
    skarn::SkarnBaseLookAndFeel lf;
    TestTree t;
    t.tree.setLookAndFeel (&lf);
    juce::DragAndDropTarget::SourceDetails details ("rows", nullptr, { 50, 10 });
    t.tree.itemDragEnter (details);
    EXPECT_EQ (t.tree.getDropState().mode, 16);
    auto image = tandro::test::paintToImage (t.tree);
    EXPECT_TRUE (isHighlight (image.getPixelAt (100, 0))) << "outline of the row, in (85, 85, 85)";
    EXPECT_TRUE (isHighlight (image.getPixelAt (199, 10))) << "reaching the right edge";
    t.tree.itemDragMove (juce::DragAndDropTarget::SourceDetails ("rows", nullptr, { 50, 21 }));
    EXPECT_EQ (t.tree.getDropState().mode, 32);
    image = tandro::test::paintToImage (t.tree);
    EXPECT_TRUE (isHighlight (image.getPixelAt (100, 20)) || isHighlight (image.getPixelAt (100, 19))) << "a line";
    t.tree.itemDragExit (details);
    EXPECT_EQ (t.tree.getDropState().mode, 1);

    t.tree.itemDropped (juce::DragAndDropTarget::SourceDetails ("rows", nullptr, { 50, 39 }));
    EXPECT_EQ (t.root.dropped, "rows 64 2");
    EXPECT_EQ (t.tree.getDropState().item, nullptr) << "reset after the drop";
    t.tree.setLookAndFeel (nullptr);
}

TEST (SkarnTreeView, ArrowsWrapAndModifiedKeysAndReturnAreNotHandled)
{
    TestTree t;
    t.a.setSelected (true, true);
    EXPECT_TRUE (t.tree.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (t.c.isSelected()) << "Up on the first row gives the last";
    EXPECT_TRUE (t.tree.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (t.a.isSelected()) << "Down on the last gives the first";
    EXPECT_TRUE (t.tree.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (t.c.isSelected()) << "past b, which cannot be selected";
    for (const auto& key : { juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0),
                             juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::ctrlModifier, 0),
                             juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0),
                             juce::KeyPress (juce::KeyPress::returnKey) })
        EXPECT_FALSE (t.tree.keyPressed (key)) << key.getTextDescription();
    EXPECT_TRUE (t.c.isSelected());

    skarn::SkarnTreeView empty;
    empty.moveSelection (1, true);
    TestItem lonely ("r");
    empty.setRootItem (&lonely);
    empty.setRootItemVisible (false);
    empty.moveSelection (-1, true);
    EXPECT_EQ (empty.getNumSelectedItems(), 0) << "no rows: nothing, and no division by zero";
    empty.setRootItem (nullptr);
}

TEST (SkarnTreeView, OpennessStateRestoresWhatItCanWithOneSelection)
{
    TestTree t;
    auto& child = *new TestItem ("c1");
    t.c.addSubItem (&child);
    t.settle();
    const auto state = juce::parseXML (R"(<OPEN id="root" scrollPos="0">
        <CLOSED id="a" selected="1"/>
        <OPEN id="nobody" selected="1"/>
        <OPEN id="c" selected="1"><CLOSED id="c1" selected="1"/></OPEN>
      </OPEN>)");
    t.tree.restoreOpennessState (*state);
    EXPECT_TRUE (t.c.isOpen());
    EXPECT_EQ (t.tree.getNumSelectedItems(), 1) << "two marked: one ends selected";
    EXPECT_TRUE (t.c.isSelected()) << "a parent after its children";
    auto saved = t.tree.getOpennessState (true);
    ASSERT_NE (saved, nullptr);
    EXPECT_TRUE (saved->hasAttribute ("scrollPos"));
}

// A stored state goes back by names, whatever their order: each stored child
// to the first sub-item of its name, one left out when nothing has it.
TEST (SkarnTreeView, OpennessStateGoesToTheFirstItemOfEachNameInAnyOrder)
{
    const struct
    {
        const char* name;
        std::vector<const char*> items; // folders of one child each, in tree order
        const char* state;              // children of the hidden root
        const char* open;               // which items end open ("1" or "0" each)
        int selected;                   // the item selected afterwards, -1 for none
    } cases[] = {
        { "same order", { "a", "b", "c" }, R"(<OPEN id="a"/><CLOSED id="b"/><OPEN id="c" selected="1"/>)", "101", 2 },
        { "reversed", { "a", "b", "c" }, R"(<OPEN id="c"/><CLOSED id="b" selected="1"/><OPEN id="a"/>)", "101", 1 },
        { "a name twice in the tree: the first takes both", { "x", "y", "x" }, R"(<OPEN id="x"/><OPEN id="x" selected="1"/>)", "100", 0 },
        { "a stored name nobody has", { "a", "b" }, R"(<OPEN id="gone" selected="1"/><OPEN id="b"/>)", "01", -1 },
        { "an item added since: left as the tree has it", { "a", "new", "b" }, R"(<OPEN id="a"/><OPEN id="b"/>)", "101", -1 },
        { "no children stored", { "a", "b" }, "", "00", -1 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        TestItem root ("root");
        std::vector<TestItem*> items;
        for (const auto* name : c.items)
        {
            items.push_back (new TestItem (name));
            items.back()->addSubItem (new TestItem (juce::String (name) + ".1"));
            root.addSubItem (items.back());
        }
        skarn::SkarnTreeView tree;
        tree.setRootItem (&root);
        tree.setRootItemVisible (false);
        root.setOpen (true);
        for (auto* item : items)
            item->setOpen (false);
        const auto state = juce::parseXML (juce::String (R"(<OPEN id="root">)") + c.state + "</OPEN>");
        ASSERT_NE (state, nullptr);
        tree.restoreOpennessState (*state);
        juce::String open;
        int selected = -1;
        for (size_t i = 0; i < items.size(); ++i)
        {
            open << (items[i]->isOpen() ? "1" : "0");
            if (items[i]->isSelected())
                selected = (int) i;
        }
        EXPECT_EQ (open, c.open);
        EXPECT_EQ (selected, c.selected);
        tree.setRootItem (nullptr);
    }
}

// Saving and restoring a folder of thousands of items keeps each one's
// openness and the one selection, in the items' order.
TEST (SkarnTreeView, ALargeFolderKeepsItsOpennessThroughItsState)
{
    TestItem root ("root");
    constexpr int count = 5000;
    std::vector<TestItem*> items;
    for (int i = 0; i < count; ++i)
    {
        items.push_back (new TestItem ("List " + juce::String (i)));
        if (i % 7 == 0)
            items.back()->addSubItem (new TestItem ("inner"));
        root.addSubItem (items.back());
    }
    skarn::SkarnTreeView tree;
    tree.setRootItem (&root);
    tree.setRootItemVisible (false);
    root.setOpen (true);
    for (int i = 0; i < count; ++i)
        items[(size_t) i]->setOpen (i % 3 == 0);
    items[4321]->setSelected (true, true);

    const auto state = tree.getOpennessState (false);
    ASSERT_NE (state, nullptr);
    ASSERT_EQ (state->getNumChildElements(), count);
    EXPECT_EQ (state->getChildElement (0)->getStringAttribute ("id"), "List 0");
    EXPECT_EQ (state->getChildElement (count - 1)->getStringAttribute ("id"), "List 4999");

    for (auto* item : items)
        item->setOpen (false);
    items[0]->setSelected (true, true);
    tree.restoreOpennessState (*state);
    int wrong = 0;
    for (int i = 0; i < count; ++i)
        wrong += items[(size_t) i]->isOpen() != (i % 3 == 0) ? 1 : 0;
    EXPECT_EQ (wrong, 0);
    EXPECT_EQ (tree.getNumSelectedItems(), 1);
    EXPECT_TRUE (items[4321]->isSelected());
    tree.setRootItem (nullptr);
}

TEST (SkarnTreeView, TheOpenCloseBoxLeftOfAnItemTogglesIt)
{
    // The box sits in the indent cell left of the item: one indent wide.
    TestTree t;
    auto& child = *new TestItem ("c1");
    t.c.addSubItem (&child);
    auto& grandChild = *new TestItem ("c2");
    child.addSubItem (&grandChild);
    t.settle();
    ASSERT_EQ (t.tree.getNumRowsInTree(), 3) << "c starts closed";
    ASSERT_EQ (t.c.getItemPosition (false).getX(), 24);
    const struct
    {
        const char* name;
        juce::Point<int> at;
        int rows;
    } cases[] = { { "on c's box: opens it", { 10, 50 }, 4 },
                  { "on c1's box, one indent further in", { 34, 70 }, 5 },
                  { "two indents left of c2: not its box", { 10, 90 }, 5 },
                  { "on c's box again: closes it", { 10, 50 }, 3 },
                  { "left of a, which holds nothing", { 10, 10 }, 3 } };
    for (const auto& cs : cases)
    {
        TANDRO_TRACE_ROW (cases, cs);
        pressOn (t.tree, cs.at);
        t.settle();
        EXPECT_EQ (t.tree.getNumRowsInTree(), cs.rows);
    }
    EXPECT_EQ (t.tree.getNumSelectedItems(), 0) << "a press on a box selects nothing";
    EXPECT_TRUE (t.c.clicks.isEmpty()) << "nor does it click the item";
}

TEST (SkarnTreeView, AClickTellsWhetherTheItemWasSelectedBefore)
{
    TestTree t;
    pressOn (t.tree, { 40, 10 });
    pressOn (t.tree, { 40, 10 });
    EXPECT_EQ (t.a.clicks, juce::StringArray ({ "16 was not", "16 was selected" })) << "relative to the item";
    EXPECT_TRUE (t.a.isSelected());
    pressOn (t.tree, { 40, 30 });
    EXPECT_TRUE (t.a.isSelected()) << "b cannot be selected";
    pressOn (t.tree, { 40, 150 });
    EXPECT_TRUE (t.a.isSelected()) << "below the rows nothing changes";
}

TEST (SkarnTreeView, KeysMoveOpenAndClose)
{
    TestTree t;
    auto& child = *new TestItem ("c1");
    t.c.addSubItem (&child);
    t.settle();
    t.a.setSelected (true, true);
    using K = juce::KeyPress;
    const struct
    {
        const char* name;
        int key;
        TestItem* selected;
        bool cOpen;
    } cases[] = { { "end: the last row", K::endKey, &t.c, false },
                  { "right on a closed folder opens it", K::rightKey, &t.c, true },
                  { "right on an open one acts as down", K::rightKey, &child, true },
                  { "left on a leaf selects its parent", K::leftKey, &t.c, true },
                  { "left on an open item closes it", K::leftKey, &t.c, false },
                  { "left on a child of the hidden root stays", K::leftKey, &t.c, false },
                  { "home: the first row", K::homeKey, &t.a, false },
                  { "page down: clamped at the last row", K::pageDownKey, &t.c, false },
                  { "page up: clamped at the first row", K::pageUpKey, &t.a, false } };
    for (const auto& cs : cases)
    {
        TANDRO_TRACE_ROW (cases, cs);
        EXPECT_TRUE (t.tree.keyPressed (K (cs.key)));
        t.settle();
        EXPECT_TRUE (cs.selected->isSelected());
        EXPECT_EQ (t.tree.getNumSelectedItems(), 1);
        EXPECT_EQ (t.c.isOpen(), cs.cOpen);
    }
}

TEST (SkarnTreeView, TheRowBackgroundFillsTheRowBeforeTheIndent)
{
    TestTree t;
    t.b.rowColour = juce::Colours::red;
    t.tree.repaint();
    const auto image = tandro::test::paintToImage (t.tree);
    EXPECT_EQ (image.getPixelAt (1, 30), juce::Colours::red) << "left of the item's indent";
    EXPECT_EQ (image.getPixelAt (190, 30), juce::Colours::red);
    EXPECT_NE (image.getPixelAt (1, 10), juce::Colours::red) << "a's row is a's";
}

TEST (SkarnTreeView, AddingAndRemovingItemsRelaysTheRows)
{
    TestTree t;
    auto* d = new TestItem ("d");
    t.root.addSubItem (d, 0);
    t.settle();
    EXPECT_EQ (t.tree.getItemOnRow (0), d) << "inserted first";
    EXPECT_EQ (t.a.getItemPosition (false).getY(), 20);
    EXPECT_EQ (t.tree.getItemAtRow (4), nullptr);
    t.root.removeSubItem (0);
    t.settle();
    EXPECT_EQ (t.tree.getItemOnRow (0), &t.a);
    EXPECT_EQ (t.tree.getItemAtHeight (5), &t.a);
    EXPECT_EQ (t.tree.getNumRowsShown(), 3);
    t.root.removeSubItem (7); // outside: nothing
    EXPECT_EQ (t.root.getNumSubItems(), 3);
}

namespace
{
// An item that shows a component of its own over its row.
class ComponentItem final : public skarn::SkarnTreeViewItem
{
public:
    struct Shown final : juce::Component
    {
        explicit Shown (int& count) : alive (count) { ++alive; }
        ~Shown() override { --alive; }
        int& alive;
    };
    ComponentItem (int& count, bool makes) : alive (count), makesComponent (makes) {}
    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    std::unique_ptr<juce::Component> createItemComponent() override
    {
        ++made;
        return makesComponent ? std::make_unique<Shown> (alive) : nullptr;
    }
    int& alive;
    bool makesComponent;
    int made = 0;
};

// A hidden root's rows, 20 pixels each, in a tree 100 pixels high.
struct ComponentTree
{
    explicit ComponentTree (int& alive, int rows) : root (alive, false)
    {
        for (int i = 0; i < rows; ++i)
            root.addSubItem (items.emplace_back (new ComponentItem (alive, true)));
        tree.setRootItem (&root);
        tree.setRootItemVisible (false);
        root.setOpen (true);
        tree.setBounds (0, 0, 200, 100);
    }
    ~ComponentTree()
    {
        tree.setRootItem (nullptr);
        root.clearSubItems();
    }
    juce::Viewport& viewport() const
    {
        return *dynamic_cast<juce::Viewport*> (tree.getContentComponent()->getParentComponent()->getParentComponent());
    }
    ComponentItem root;
    std::vector<ComponentItem*> items;
    skarn::SkarnTreeView tree;
};
}

TEST (SkarnTreeView, ItemComponentsShowForTheRowsInViewOnly)
{
    int alive = 0;
    {
        ComponentTree t (alive, 50);
        auto& tree = t.tree;
        auto& root = t.root;
        auto& items = t.items;
        ASSERT_TRUE (tandro::test::runPendingMessages());

        EXPECT_EQ (alive, 5) << "five rows of 20 in 100 pixels";
        EXPECT_EQ (tree.getNumItemComponents(), 5);
        EXPECT_EQ (root.made, 0) << "a hidden root has no row";
        for (int i = 0; i < 5; ++i)
        {
            SCOPED_TRACE (i);
            auto* shown = tree.getItemComponent (*items[(size_t) i]);
            ASSERT_NE (shown, nullptr);
            EXPECT_EQ (shown->getParentComponent(), tree.getContentComponent());
            EXPECT_EQ (shown->getBounds(), items[(size_t) i]->getItemPosition (false).withHeight (20)) << "over its row";
            EXPECT_TRUE (shown->isVisible());
        }
        EXPECT_EQ (tree.getItemComponent (*items[5]), nullptr) << "out of view";
        EXPECT_EQ (items[5]->made, 0) << "never asked";

        auto& viewport = t.viewport();
        viewport.setViewPosition (0, 500);
        EXPECT_EQ (alive, 5) << "those out of view are deleted";
        EXPECT_EQ (tree.getItemComponent (*items[0]), nullptr);
        ASSERT_NE (tree.getItemComponent (*items[25]), nullptr);
        EXPECT_EQ (items[25]->made, 1);
        viewport.setViewPosition (0, 510);
        EXPECT_EQ (items[26]->made, 1) << "a row still in view keeps its component";
        EXPECT_EQ (alive, 6) << "half rows at both edges";

        root.removeSubItem (26);
        EXPECT_EQ (alive, 5) << "an item taken out of the tree takes its component along";
        ASSERT_TRUE (tandro::test::runPendingMessages());
        EXPECT_EQ (alive, tree.getNumItemComponents());

        tree.setRootItem (nullptr);
        EXPECT_EQ (alive, 0) << "no root, no components";
        tree.setRootItem (&root);
        ASSERT_TRUE (tandro::test::runPendingMessages());
        EXPECT_GT (alive, 0);
    }
    EXPECT_EQ (alive, 0);
}

TEST (SkarnTreeView, AnItemComponentADragRunsInStaysWithoutASizeUntilTheDragEnds)
{
    int alive = 0;
    ComponentTree t (alive, 20);
    auto& tree = t.tree;
    tandro::test::TestWindow window (tree);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    auto* shown = tree.getItemComponent (*t.items[1]);
    ASSERT_NE (shown, nullptr);

    tandro::test::PeerInput input (tree);
    input.move ({ 100, 30 });
    input.press ({ 100, 30 });
    input.press ({ 100, 45 });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([] { return juce::Desktop::getInstance().getMainMouseSource().isDragging(); }));
    juce::Component::SafePointer<juce::Component> kept (shown);
    auto& viewport = t.viewport();
    viewport.setViewPosition (0, 200);
    ASSERT_NE (kept.getComponent(), nullptr) << "kept while the drag runs in it";
    EXPECT_TRUE (kept->getBounds().isEmpty());
    input.release ({ 100, 45 });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([] { return ! juce::Desktop::getInstance().getMainMouseSource().isDragging(); }));
    viewport.setViewPosition (0, 201);
    EXPECT_EQ (kept.getComponent(), nullptr) << "gone once the drag is over";
}
