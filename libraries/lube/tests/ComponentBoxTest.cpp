#include <lube/boxes/lube_BoxBuilder.h>

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using juce::Rectangle;

namespace
{
struct WatchedComponent : juce::Component
{
    explicit WatchedComponent (bool& deletedFlag) : deleted (deletedFlag) {}
    ~WatchedComponent() override { deleted = true; }
    bool& deleted;
};

/** Adds n plain children to the box (the box owns them) and sizes it. */
template <typename Box>
std::vector<juce::Component*> fill (Box& box, int n, int width, int height)
{
    std::vector<juce::Component*> children;
    for (int i = 0; i < n; ++i)
    {
        children.push_back (new juce::Component());
        box.addAndMakeVisible (children.back());
    }
    box.setSize (width, height);
    box.layOut();
    return children;
}

std::vector<Rectangle<int>> boundsOf (const std::vector<juce::Component*>& children)
{
    std::vector<Rectangle<int>> bounds;
    for (auto* child : children)
        bounds.push_back (child->getBounds());
    return bounds;
}

using Row = std::vector<Rectangle<int>>;

using tandro::test::countPixelsOf;
} // namespace

TEST (ComponentBox, RowBoxesPlaceTheirChildrenByMarginShareAndSize)
{
    {
        // Margin 0.1 of 20: 2 px; (100 - 8) / 3 = 30 each.
        lube::FlatBox box (0.1f);
        EXPECT_EQ (boundsOf (fill (box, 3, 100, 20)), (Row { { 2, 2, 30, 16 }, { 34, 2, 30, 16 }, { 66, 2, 30, 16 } }));
    }
    {
        // No margin: 33 each and one pixel unused at the end.
        lube::FlatBox box;
        EXPECT_EQ (boundsOf (fill (box, 3, 100, 20)), (Row { { 0, 0, 33, 20 }, { 33, 0, 33, 20 }, { 66, 0, 33, 20 } }));
    }
    const struct
    {
        float share;
        Row dual, butterfly;
    } cases[] = {
        { 0.25f, { { 0, 0, 25, 20 }, { 25, 0, 75, 20 } }, { { 0, 0, 37, 20 }, { 37, 0, 25, 20 }, { 62, 0, 37, 20 } } },
        { 0.5f, { { 0, 0, 50, 20 }, { 50, 0, 50, 20 } }, { { 0, 0, 25, 20 }, { 25, 0, 50, 20 }, { 75, 0, 25, 20 } } },
        // Zero or below: a size in pixels.
        { -30.0f, { { 0, 0, 30, 20 }, { 30, 0, 70, 20 } }, { { 0, 0, 35, 20 }, { 35, 0, 30, 20 }, { 65, 0, 35, 20 } } },
        { -20.0f, { { 0, 0, 20, 20 }, { 20, 0, 80, 20 } }, { { 0, 0, 40, 20 }, { 40, 0, 20, 20 }, { 60, 0, 40, 20 } } },
    };
    for (const auto& c : cases)
    {
        lube::DualBox dual (c.share);
        EXPECT_EQ (boundsOf (fill (dual, 2, 100, 20)), c.dual) << c.share;
        lube::ButterflyBox butterfly (c.share);
        EXPECT_EQ (boundsOf (fill (butterfly, 3, 100, 20)), c.butterfly) << c.share;
    }
    {
        // A margin before, between and after the two: 3 × 10 leaves 70, a quarter of it 17.
        lube::DualBox dual (0.25f, 0.1f);
        EXPECT_EQ (boundsOf (fill (dual, 2, 100, 100)), (Row { { 10, 10, 17, 80 }, { 37, 10, 53, 80 } }));
    }
    {
        // Three children in a dual box: a flat row.
        lube::DualBox dual (0.25f);
        EXPECT_EQ (boundsOf (fill (dual, 3, 100, 20)), (Row { { 0, 0, 33, 20 }, { 33, 0, 33, 20 }, { 66, 0, 33, 20 } }));
    }
    {
        // A butterfly box with one child fills the first wing only.
        lube::ButterflyBox butterfly (0.5f);
        EXPECT_EQ (boundsOf (fill (butterfly, 1, 100, 20)), (Row { { 0, 0, 25, 20 } }));
    }
    EXPECT_EQ (lube::FlatBox().getMaxNumChildren(), 2147483647);
    EXPECT_EQ (lube::DualBox (0.5f).getMaxNumChildren(), 2);
    EXPECT_EQ (lube::ButterflyBox (0.5f).getMaxNumChildren(), 3);
}

TEST (ComponentBox, StackPositioningAndConstrainingBoxes)
{
    {
        lube::StackBox stack;
        EXPECT_EQ (boundsOf (fill (stack, 2, 80, 30)), (Row { { 0, 0, 80, 30 }, { 0, 0, 80, 30 } }));
    }
    {
        lube::PositioningBox box;
        box.addRectangle (skarn::LayoutRectangle().parse ("50%c 50%c 600 0M"));
        box.addRectangle (skarn::LayoutRectangle().parse ("10R 0 20 20"));
        EXPECT_EQ (box.getMaxNumChildren(), 2);
        EXPECT_EQ (boundsOf (fill (box, 2, 800, 634)), (Row { { 100, 0, 600, 634 }, { 790, 0, 20, 20 } }));
        // More rectangles than children: only the children it has are placed.
        lube::PositioningBox sparse;
        sparse.addRectangle (skarn::LayoutRectangle().parse ("1 2 3 4"));
        sparse.addRectangle (skarn::LayoutRectangle().parse ("5 6 7 8"));
        EXPECT_EQ (boundsOf (fill (sparse, 1, 100, 100)), (Row { { 1, 2, 3, 4 } }));
    }
    {
        lube::ConstrainingBox box;
        box.setSizeLimits (10, -5, 50, 3, true, false);
        EXPECT_EQ (box.getConstrainer().getMinimumHeight(), 0);
        EXPECT_EQ (box.getConstrainer().getMaximumHeight(), 3);
        // At most 50 × 3, centred across (100 / 2 - 50 / 2), at the top.
        EXPECT_EQ (boundsOf (fill (box, 1, 100, 40)), (Row { { 25, 0, 50, 3 } }));
        box.setSizeLimits (10, 10, 5, 20, false, true);
        EXPECT_EQ (box.getConstrainer().getMaximumWidth(), 10);
        box.layOut();
        EXPECT_EQ (box.getChildComponent (0)->getBounds(), Rectangle<int> (0, 10, 10, 20));
        lube::ConstrainingBox empty;
        empty.setSize (10, 10); // nothing to place
    }
}

TEST (ComponentBox, FindsSlotsDirectChildrenFirstThenDepthFirst)
{
    lube::FlatBox root;
    auto* nested = new lube::StackBox();
    auto* deeper = new lube::StackBox();
    auto* deep = new lube::ComponentSlot ("pad");
    auto* other = new lube::ComponentSlot ("deep");
    deeper->addAndMakeVisible (deep);
    nested->addAndMakeVisible (deeper);
    nested->addAndMakeVisible (other);
    root.addAndMakeVisible (nested);
    // Two boxes deep.
    EXPECT_EQ (root.findSlot ("pad"), deep);
    EXPECT_EQ (root.findSlot ("Pad"), nullptr);
    EXPECT_EQ (root.findSlot ("deep"), other);
    // A direct child of the same name comes first.
    auto* direct = new lube::ComponentSlot ("pad");
    root.addAndMakeVisible (direct);
    EXPECT_EQ (root.findSlot ("pad"), direct);
}

TEST (ComponentBox, SetSlotComponentAlwaysTakesOwnership)
{
    lube::StackBox root;
    root.setSize (50, 40);
    auto* slot = new lube::ComponentSlot ("page");
    root.addAndMakeVisible (slot);

    bool firstDeleted = false, secondDeleted = false, strayDeleted = false;
    auto* first = new WatchedComponent (firstDeleted);
    EXPECT_TRUE (root.setSlotComponent ("page", first));
    // Twice the same: one child, still true.
    EXPECT_TRUE (root.setSlotComponent ("page", first));
    EXPECT_EQ (slot->getNumChildComponents(), 1);
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->getBounds(), Rectangle<int> (0, 0, 50, 40));
    // Another replaces and deletes it.
    auto* second = new WatchedComponent (secondDeleted);
    EXPECT_TRUE (root.setSlotComponent ("page", second));
    EXPECT_TRUE (firstDeleted);
    EXPECT_EQ (slot->getChildComponent (0), second);
    // An unknown slot: the component is deleted, the answer false.
    EXPECT_FALSE (root.setSlotComponent ("missing", new WatchedComponent (strayDeleted)));
    EXPECT_TRUE (strayDeleted);
    // None empties the slot.
    EXPECT_TRUE (root.setSlotComponent ("page", nullptr));
    EXPECT_TRUE (secondDeleted);
    EXPECT_EQ (slot->getNumChildComponents(), 0);
}

TEST (ComponentBox, AnEmptySlotPaintsItsNameAFilledOneNothing)
{
    lube::ComponentSlot slot ("audioSettingsComp");
    slot.setSize (200, 60);
    const auto grey = juce::Colour (0xffd3d3d3);
    juce::Image empty (juce::Image::ARGB, 200, 60, true);
    {
        juce::Graphics g (empty);
        slot.paintEntireComponent (g, true);
    }
    const int outline = 2 * 200 + 2 * 60 - 4;
    // The outline, and more grey inside for the name.
    EXPECT_GT (countPixelsOf (empty, grey), outline);
    EXPECT_EQ (empty.getPixelAt (0, 0), grey);
    EXPECT_EQ (empty.getPixelAt (199, 59), grey);

    slot.addAndMakeVisible (new juce::Component());
    juce::Image filled (juce::Image::ARGB, 200, 60, true);
    {
        juce::Graphics g (filled);
        slot.paintEntireComponent (g, true);
    }
    EXPECT_EQ (countPixelsOf (filled, grey), 0);
}

TEST (ComponentBox, RowBoxesTintTheirOutline)
{
    const struct
    {
        std::unique_ptr<lube::ComponentBox> box;
        juce::Colour colour;
    } cases[] = {
        { std::make_unique<lube::FlatBox>(), juce::Colours::red },
        { std::make_unique<lube::DualBox> (0.5f), juce::Colours::green },
        { std::make_unique<lube::ButterflyBox> (0.5f), juce::Colours::blue },
    };
    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 10, 10, true);
        c.box->setSize (10, 10);
        {
            juce::Graphics g (image);
            c.box->paintOutline (g);
        }
        const auto pixel = image.getPixelAt (5, 5);
        EXPECT_NEAR (pixel.getFloatAlpha(), 0.2f, 0.01f);
        // Kept premultiplied: a channel may be off by a few steps.
        EXPECT_NEAR (pixel.getRed(), c.colour.getRed(), 4) << c.colour.toDisplayString (true);
        EXPECT_NEAR (pixel.getGreen(), c.colour.getGreen(), 4) << c.colour.toDisplayString (true);
        EXPECT_NEAR (pixel.getBlue(), c.colour.getBlue(), 4) << c.colour.toDisplayString (true);
    }
}

TEST (BoxBuilder, BuildsBoxesByKindAndSlotsAtRectangles)
{
    const struct
    {
        int kind;
        bool isOfKind (lube::ComponentBox* box) const
        {
            switch (kind)
            {
                case 0: return dynamic_cast<lube::FlatBox*> (box) != nullptr && dynamic_cast<lube::DualBox*> (box) == nullptr;
                case 1: return dynamic_cast<lube::StackBox*> (box) != nullptr;
                case 2: return dynamic_cast<lube::DualBox*> (box) != nullptr;
                case 3: return dynamic_cast<lube::ButterflyBox*> (box) != nullptr;
                case 4: return dynamic_cast<lube::PositioningBox*> (box) != nullptr;
                case 5: return dynamic_cast<lube::ConstrainingBox*> (box) != nullptr;
                default: return box == nullptr;
            }
        }
    } kinds[] = { { 0 }, { 1 }, { 2 }, { 3 }, { 4 }, { 5 }, { 10 }, { -1 } };
    for (const auto& k : kinds)
    {
        std::unique_ptr<lube::ComponentBox> box (lube::BoxBuilder::createBox (k.kind, 0.25f));
        EXPECT_TRUE (k.isOfKind (box.get())) << k.kind;
    }
    std::unique_ptr<lube::ComponentBox> flat (lube::BoxBuilder::createBox (0, 0.25f));
    EXPECT_FLOAT_EQ (flat->getMargin(), 0.25f);
    std::unique_ptr<lube::ComponentBox> dual (lube::BoxBuilder::createBox (2, 0.25f));
    EXPECT_FLOAT_EQ (static_cast<lube::DualBox&> (*dual).getSplit(), 0.25f);
    EXPECT_FLOAT_EQ (dual->getMargin(), 0.0f);

    lube::BoxBuilder builder;
    builder.push (lube::BoxBuilder::positioning, 0.0f, "page");
    builder.addComponent ("50%c 50%c 600 0M", "audioSettingsComp");
    std::unique_ptr<lube::ComponentBox> box (builder.pop());
    EXPECT_TRUE (builder.isEmpty());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "page");
    bool deleted = false;
    EXPECT_TRUE (box->setSlotComponent ("audioSettingsComp", new WatchedComponent (deleted)));
    box->setSize (800, 634);
    EXPECT_EQ (box->findSlot ("audioSettingsComp")->getBounds(), Rectangle<int> (100, 0, 600, 634));
    EXPECT_EQ (box->findSlot ("audioSettingsComp")->getChildComponent (0)->getBounds(), Rectangle<int> (0, 0, 600, 634));
    box.reset();
    EXPECT_TRUE (deleted);
}

TEST (BoxBuilder, MisuseDoesNothing)
{
    lube::BoxBuilder builder;
    // On an empty stack.
    EXPECT_EQ (builder.pop(), nullptr);
    EXPECT_EQ (builder.getCurrentPositioningBox(), nullptr);
    builder.addComponent ("0 0 10 10", "slot");
    // An unknown kind pushes nothing.
    builder.push (10, 0.0f, "none");
    EXPECT_TRUE (builder.isEmpty());
    // A slot needs a positioning box.
    builder.push (lube::BoxBuilder::stack, 0.0f, {});
    EXPECT_EQ (builder.getCurrentPositioningBox(), nullptr);
    builder.addComponent ("0 0 10 10", "slot");
    std::unique_ptr<lube::ComponentBox> box (builder.pop());
    EXPECT_EQ (box->getNumChildComponents(), 0);
    EXPECT_TRUE (box->getName().isEmpty());
}

TEST (ComponentBox, RockedBoxesLayTheirChildrenOutAlongTheHeight)
{
    {
        // Inverted: a column; margin 0.1 of 20 is 2 px, (100 - 8) / 3 = 30 each.
        lube::FlatBox box (0.1f);
        box.invert();
        EXPECT_TRUE (box.isVertical());
        EXPECT_EQ (boundsOf (fill (box, 3, 20, 100)), (Row { { 2, 2, 16, 30 }, { 2, 34, 16, 30 }, { 2, 66, 16, 30 } }));
        // Rocked state 1 and inverted: a row again.
        box.setRockedState (1);
        EXPECT_FALSE (box.isVertical());
    }
    {
        lube::DualBox dual (0.5f);
        dual.invert();
        EXPECT_EQ (boundsOf (fill (dual, 2, 400, 120)), (Row { { 0, 0, 400, 60 }, { 0, 60, 400, 60 } }));
    }
    {
        // Rocked state 1 without inverting: a column, its children taken the other way round.
        lube::ButterflyBox butterfly (-20.0f);
        auto children = fill (butterfly, 3, 10, 100);
        butterfly.setRockedState (1);
        EXPECT_EQ (boundsOf (children), (Row { { 0, 60, 10, 40 }, { 0, 40, 10, 20 }, { 0, 0, 10, 40 } }));
    }
    {
        // The rocked state is handed on to the child boxes, which lay out again.
        lube::StackBox outer;
        auto* inner = new lube::FlatBox();
        outer.addAndMakeVisible (inner);
        auto children = fill (*inner, 2, 10, 100);
        outer.setSize (10, 100);
        outer.setRockedState (1);
        EXPECT_EQ (inner->getRockedState(), 1);
        EXPECT_EQ (boundsOf (children), (Row { { 0, 0, 10, 50 }, { 0, 50, 10, 50 } }));
    }
}

TEST (ComponentBox, DualSizesInPixelsAreClampedArraysFillRowByRow)
{
    const struct
    {
        float split;
        Row parts;
    } cases[] = {
        { -40.0f, { { 0, 0, 40, 20 }, { 40, 0, 260, 20 } } },
        { -400.0f, { { 0, 0, 299, 20 }, { 299, 0, 1, 20 } } },
    };
    for (const auto& c : cases)
    {
        lube::DualBox dual (c.split);
        EXPECT_EQ (boundsOf (fill (dual, 2, 300, 20)), c.parts) << c.split;
    }
    lube::ArrayBox array;
    EXPECT_EQ (boundsOf (fill (array, 5, 400, 100)),
               (Row { { 0, 0, 100, 50 }, { 100, 0, 100, 50 }, { 200, 0, 100, 50 }, { 300, 0, 100, 50 }, { 0, 50, 100, 50 } }));
    lube::ArrayBox empty;
    empty.setSize (10, 10);
    EXPECT_EQ (empty.getMaxNumChildren(), 2147483647);
}

TEST (ComponentBox, ClickBoxesShowTheirChildrenInTurn)
{
    auto click = [] (juce::Component& box, bool right)
    {
        const auto mods = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        const juce::ModifierKeys keys (mods);
        box.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, keys, 1.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, &box, &box, juce::Time(), {}, juce::Time(), 1, false));
    };
    {
        lube::XorClickBox box;
        auto children = fill (box, 2, 40, 20);
        bool self = false, children0 = true;
        box.getInterceptsMouseClicks (self, children0);
        EXPECT_TRUE (self);
        EXPECT_FALSE (children0);
        children[0]->getInterceptsMouseClicks (self, children0);
        EXPECT_FALSE (self);
        EXPECT_EQ (box.getState(), 1);
        std::vector<int> left, right;
        for (int i = 0; i < 3; ++i)
        {
            click (box, false);
            left.push_back (box.getState());
        }
        for (int i = 0; i < 3; ++i)
        {
            click (box, true);
            right.push_back (box.getState());
        }
        EXPECT_EQ (left, (std::vector<int> { 2, 1, 2 }));
        EXPECT_EQ (right, (std::vector<int> { 1, 2, 1 }));
        EXPECT_TRUE (children[0]->isVisible());
        EXPECT_FALSE (children[1]->isVisible());
        box.setShown (true, true);
        EXPECT_TRUE (children[0]->isVisible() && children[1]->isVisible());
        EXPECT_EQ (children[1]->getBounds(), Rectangle<int> (0, 0, 40, 20));
    }
    {
        lube::OrClickBox box;
        fill (box, 2, 40, 20);
        std::vector<int> states;
        for (int i = 0; i < 4; ++i)
        {
            click (box, false);
            states.push_back (box.getState());
        }
        EXPECT_EQ (states, (std::vector<int> { 2, 3, 1, 2 }));
        click (box, true);
        click (box, true);
        EXPECT_EQ (box.getState(), 3);
    }
    {
        lube::ClickBox box;
        auto children = fill (box, 3, 40, 20);
        click (box, true);
        EXPECT_EQ (box.getCurrentIndex(), 2);
        EXPECT_TRUE (children[2]->isVisible());
        EXPECT_FALSE (children[0]->isVisible());
        click (box, false);
        EXPECT_EQ (box.getCurrentIndex(), 0);
        EXPECT_EQ (children[0]->getBounds(), Rectangle<int> (0, 0, 40, 20));
    }
}

TEST (ComponentBox, FirstChildOfASlotIsFoundAndDetached)
{
    lube::FlatBox root;
    root.addAndMakeVisible (new lube::ComponentSlot ("a"));
    EXPECT_EQ (root.findFirstChild ("a"), nullptr);
    EXPECT_EQ (root.findFirstChild ("none"), nullptr);
    auto* label = new juce::Label();
    EXPECT_TRUE (root.setSlotComponent ("a", label));
    EXPECT_EQ (root.findFirstChild ("a"), label);
    std::unique_ptr<juce::Component> detached (root.detachFirstChild ("a"));
    EXPECT_EQ (detached.get(), label);
    EXPECT_EQ (detached->getParentComponent(), nullptr);
    EXPECT_EQ (root.detachFirstChild ("a"), nullptr);
}

TEST (BoxBuilder, NestsBoxesSlotsAndHiddenSlots)
{
    lube::BoxBuilder builder;
    builder.pushRoot (lube::BoxBuilder::positioning, 0.0f, {});
    builder.pushAt ("50%c 50%c 8M 8M", lube::BoxBuilder::stack, 0.0f, {});
    builder.push (lube::BoxBuilder::dual, 0.5f, "mainBox");
    builder.setTopRocking();
    builder.addSlot ("waveFormA");
    builder.addSlot ("waveFormB");
    builder.pop();
    builder.pop();
    builder.addSlotAt ("8Rr 4 20 50", "zoomSelector");
    builder.addHiddenSlot ("hidden");
    builder.pushAt ("0 0 10 10", 99, 0.0f, "unknown");
    std::unique_ptr<lube::ComponentBox> root (builder.pop());
    EXPECT_TRUE (builder.isEmpty());
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->getName().isEmpty());
    root->setSize (400, 120);
    EXPECT_EQ (root->findSlot ("waveFormA")->getBounds(), Rectangle<int> (0, 0, 392, 56));
    EXPECT_EQ (root->findSlot ("waveFormB")->getBounds(), Rectangle<int> (0, 56, 392, 56));
    EXPECT_EQ (root->findSlot ("waveFormB")->getParentComponent()->getParentComponent()->getBounds(),
               Rectangle<int> (4, 4, 392, 112));
    EXPECT_EQ (root->findSlot ("zoomSelector")->getBounds(), Rectangle<int> (372, 4, 20, 50));
    auto* hidden = root->findSlot ("hidden");
    ASSERT_NE (hidden, nullptr);
    EXPECT_FALSE (hidden->isVisible());
    EXPECT_EQ (hidden->getBounds(), Rectangle<int>());
    EXPECT_TRUE (root->setSlotComponent ("hidden", new juce::Label()));
    EXPECT_EQ (root->getNumChildComponents(), 3);
    EXPECT_EQ (static_cast<lube::PositioningBox&> (*root).getRectangles().size(), 3u);

    // Misuse adds nothing: positioned calls on another kind of box, a slot on an empty stack.
    lube::BoxBuilder other;
    other.addSlot ("none");
    EXPECT_EQ (other.pop(), nullptr);
    other.pushRoot (lube::BoxBuilder::flat, 0.0f, "row");
    other.pushAt ("0 0 1 1", lube::BoxBuilder::stack, 0.0f, {});
    other.addSlotAt ("0 0 1 1", "slot");
    EXPECT_EQ (other.getCurrentConstrainingBox(), nullptr);
    std::unique_ptr<lube::ComponentBox> row (other.pop());
    EXPECT_EQ (row->getNumChildComponents(), 0);
    EXPECT_EQ (row->getName(), "row");
}

TEST (LayoutRectangleText, ReadsAnchorsReferencesAndSizes)
{
    const struct
    {
        const char* text;
        int parentWidth, parentHeight;
        Rectangle<int> bounds;
    } cases[] = {
        { "50%c 50%c 8M 8M", 100, 60, { 4, 4, 92, 52 } },
        { "8Rr 4 20 50", 300, 100, { 272, 4, 20, 50 } },
        { "2C 2 167 5M", 400, 100, { 202, 2, 167, 95 } },
        { "0 0 10 22M", 100, 10, { 0, 0, 10, 0 } },
        { "", 100, 100, { 0, 0, 0, 0 } },
        { "0, 0, 50%, 375", 800, 400, { 0, 0, 400, 375 } },
        { "0 0 0M 50", 400, 300, { 0, 0, 400, 50 } },
        { "0Rr 0 101 98", 400, 300, { 299, 0, 101, 98 } },
        { "0Cc 0Rr 30 50%", 100, 60, { 35, 30, 30, 30 } },
        { "x y w h", 100, 100, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (skarn::LayoutRectangle().parse (c.text).computeBounds ({ 0.0, 0.0, (double) c.parentWidth, (double) c.parentHeight }),
                   c.bounds)
            << c.text;
}
