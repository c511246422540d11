#include <lube/boxes/lube_Box.h>
#include <lube/objects/lube_Surface.h>
#include <lube/types/lube_ColumnWidths.h>
#include <lube/types/lube_PrettyBoolType.h>
#include <lube/types/lube_Value.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

namespace
{
struct CountingSurface : lube::CustomSurface<juce::Component>
{
    void surfaceResized() override { ++layouts; }
    int layouts = 0;
};

struct WatchedComponent : juce::Component
{
    explicit WatchedComponent (bool& flag) : deleted (flag) {}
    ~WatchedComponent() override { deleted = true; }
    bool& deleted;
};
} // namespace

TEST (Surface, NamesAreGeneratedInOrderUnlessTheComponentHasOne)
{
    lube::CustomSurface<juce::Component> first, second;
    const auto number = first.getGeneratedName().fromFirstOccurrenceOf ("surface", false, false).getIntValue();
    EXPECT_TRUE (first.getGeneratedName().startsWith ("surface"));
    EXPECT_EQ (second.getGeneratedName(), "surface" + juce::String (number + 1));
    EXPECT_EQ (first.getSurfaceName(), first.getGeneratedName());
    EXPECT_EQ (static_cast<lube::Anchorable&> (first).getName(), first.getGeneratedName());
    first.juce::Component::setName ("Filter");
    EXPECT_EQ (first.getSurfaceName(), "Filter");
    EXPECT_EQ (static_cast<lube::Anchorable&> (first).getName(), "Filter");
}

TEST (Surface, StylesAreInheritedFromTheNearestAncestorWithOne)
{
    lube::CustomSurface<juce::Component> parent, child;
    juce::Component plainMiddle;
    parent.addAndMakeVisible (plainMiddle);
    plainMiddle.addAndMakeVisible (child);
    EXPECT_EQ (&child.getStyle(), &lube::Style::getDefault());

    lube::Style red;
    red.setTextColour (juce::Colours::red);
    parent.setStyle (red);
    EXPECT_EQ (child.getStyle().getTextColour(), juce::Colours::red);
    EXPECT_FALSE (child.hasOwnStyle());

    // An equal style still becomes the surface's own.
    child.setStyle (red);
    EXPECT_TRUE (child.hasOwnStyle());
    lube::Style blue (red);
    blue.setTextColour (juce::Colours::blue);
    parent.setStyle (blue);
    EXPECT_EQ (child.getStyle().getTextColour(), juce::Colours::red);

    lube::Style lit (red);
    lit.setHighlighted (true);
    EXPECT_NE (lit, red);
    EXPECT_FLOAT_EQ (red.getSmallFactor(), 0.666f);
    EXPECT_FLOAT_EQ (red.getLargeFactor(), 1.333f);

    // An installed default style serves surfaces without an ancestor's.
    lube::Style installed;
    installed.setTextColour (juce::Colours::green);
    lube::Style::setDefault (&installed);
    lube::CustomSurface<juce::Component> lone;
    EXPECT_EQ (lone.getStyle().getTextColour(), juce::Colours::green);
    lube::Style::setDefault (nullptr);
}

TEST (Surface, OrientationChangesRelayTheSurfaceOutAndRotateWraps)
{
    CountingSurface s;
    EXPECT_EQ (s.getOrientation().getCode(), 1);
    s.setOrientation (lube::Orientation (1));
    EXPECT_EQ (s.layouts, 0);
    s.setOrientation (lube::Orientation (3));
    EXPECT_EQ (s.layouts, 1);
    s.rotate();
    EXPECT_EQ (s.getOrientation().getCode(), 0);
    EXPECT_EQ (s.layouts, 2);
}

TEST (ComponentSurface, APlainComponentHasOneSurfaceThatLivesAsLongAsIt)
{
    bool deleted = false;
    auto* plain = new WatchedComponent (deleted);
    auto* surface = lube::Surface::getSurface (plain);
    ASSERT_NE (surface, nullptr);
    EXPECT_EQ (lube::Surface::getSurface (plain), surface);
    EXPECT_EQ (&surface->getComponent(), plain);
    EXPECT_EQ (lube::Surface::getSurface (nullptr), nullptr);
    delete plain;
    EXPECT_EQ (lube::ComponentSurface::find (*plain), nullptr);

    deleted = false;
    auto* second = new WatchedComponent (deleted);
    delete lube::Surface::getSurface (second);
    EXPECT_TRUE (deleted);

    lube::CustomSurface<juce::Component> own;
    EXPECT_EQ (lube::Surface::getSurface (&own), &own);
}

TEST (LinearLayout, PlacesTheChildrenInTheOrientationsDirection)
{
    struct Case
    {
        int width, height, orientation;
        juce::Rectangle<int> first, last;
    };
    const Case cases[] = {
        { 100, 20, 2, { 4, 4, 28, 12 }, { 68, 4, 28, 12 } },
        { 101, 20, 2, { 4, 4, 28, 12 }, { 68, 4, 28, 12 } },
        { 100, 20, 3, { 68, 4, 28, 12 }, { 4, 4, 28, 12 } },
        { 20, 100, 1, { 4, 4, 12, 28 }, { 4, 68, 12, 28 } },
        { 20, 100, 0, { 4, 68, 12, 28 }, { 4, 4, 12, 28 } },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        juce::Component parent, a, b, m;
        parent.addChildComponent (a);
        parent.addChildComponent (m);
        parent.addChildComponent (b);
        parent.setSize (c.width, c.height);
        lube::LinearLayout (4, 4).layOut (parent, lube::Orientation (c.orientation));
        EXPECT_EQ (a.getBounds(), c.first);
        EXPECT_EQ (b.getBounds(), c.last);
        EXPECT_EQ (m.getX() == 36 || m.getY() == 36, true);
    }
    juce::Component empty, child;
    empty.addChildComponent (child);
    child.setBounds (1, 2, 3, 4);
    empty.setSize (0, 20);
    lube::LinearLayout().layOut (empty, lube::Orientation (2));
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}

TEST (LayoutBox, StacksAddedChildrenAndHandsThemOver)
{
    lube::LayoutBox box, other;
    box.setSize (20, 100);
    other.setSize (100, 20);
    other.setOrientation (lube::Orientation (2));
    bool firstDeleted = false, secondDeleted = false;
    auto* first = new WatchedComponent (firstDeleted);
    auto* second = new WatchedComponent (secondDeleted);
    box.addChild (*lube::Surface::getSurface (first));
    box.addChild (*lube::Surface::getSurface (second));
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (4, 4, 12, 44));
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (4, 52, 12, 44));
    EXPECT_EQ (box.indexOfChild (*lube::Surface::getSurface (second)), 1);
    EXPECT_EQ (box.getChild (5), nullptr);

    box.moveChildrenTo (other);
    EXPECT_EQ (box.getNumChildren(), 0);
    EXPECT_EQ (other.getNumChildren(), 2);
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (52, 4, 44, 12));

    other.removeAllChildren();
    EXPECT_TRUE (firstDeleted);
    EXPECT_TRUE (secondDeleted);
    EXPECT_TRUE (other.getChildren().empty());
}

// Each change of a box's children is told once to each of its listeners, with
// the box that changed; a listener taken off hears nothing more.
TEST (LayoutBox, ListenersHearEachChangeOfTheChildren)
{
    struct Log : lube::BoxListener
    {
        void boxChildrenChanged (lube::Box* b) override { boxes.push_back (b); }
        std::vector<lube::Box*> boxes;
    };
    lube::LayoutBox box, other;
    box.setSize (20, 100);
    Log boxLog, otherLog;
    box.addBoxListener (&boxLog);
    other.addBoxListener (&otherLog);

    box.addChild (*lube::Surface::getSurface (new juce::Component()));
    box.addChild (*lube::Surface::getSurface (new juce::Component()));
    EXPECT_EQ (boxLog.boxes, (std::vector<lube::Box*> { &box, &box }));
    box.moveChildrenTo (other);
    EXPECT_EQ (boxLog.boxes.size(), 3u);
    EXPECT_EQ (boxLog.boxes.back(), &box);
    EXPECT_EQ (otherLog.boxes, (std::vector<lube::Box*> { &other, &other }));

    other.removeBoxListener (&otherLog);
    other.removeAllChildren();
    EXPECT_EQ (otherLog.boxes.size(), 2u);
    EXPECT_EQ (other.getNumChildren(), 0);
    box.removeBoxListener (&boxLog);
}

TEST (MeasureValue, PresentableTypesMeasureThemselvesAndTextsByTheirWidth)
{
    lube::Style style;
    lube::ColumnWidths widths (1, 2, 3);
    style.getTextWidths ("", widths);
    EXPECT_EQ (widths.getPreferred(), 2);

    lube::ColumnWidths text;
    lube::measureValue (lube::Value (juce::String ("Deep House")), text, style);
    EXPECT_GT (text.getPreferred(), 0);
    EXPECT_LT (text.getMinimum(), text.getPreferred());
    EXPECT_GT (text.getMaximum(), text.getPreferred());

    lube::ColumnWidths box;
    const auto check = lube::Value::of<lube::PrettyBoolType> (true);
    lube::measureValue (check, box, style);
    lube::ColumnWidths own;
    check.getWidths (own, style);
    EXPECT_EQ (box.getPreferred(), own.getPreferred());

    lube::ColumnWidths untouched (5, 6, 7);
    lube::measureValue (lube::Value(), untouched, style);
    EXPECT_EQ (untouched.getPreferred(), 6);
}

// A style draws its text with the layouts it keeps; the pixels are those of
// the framework's own drawText, the first time and from the kept layout,
// wherever the cell is and however the text is placed or cut.
TEST (StyleText, DrawsTheSamePixelsAsTheFrameworksDrawText)
{
    using J = juce::Justification;
    const struct
    {
        const char* text;
        juce::Rectangle<int> area;
        int justification;
        float height;
        bool bold;
    } cases[] = {
        { "A track title of some length", { 3, 2, 100, 19 }, J::centredLeft, 14.0f, false },
        { "A track title of some length", { 307, 41, 100, 19 }, J::centredLeft, 14.0f, false },
        { "Deep House", { 11, 5, 57, 13 }, J::centred, 11.5f, true },
        { "Deep House", { 11, 5, 56, 13 }, J::centred, 11.5f, true },
        { "128.00", { 200, 77, 60, 19 }, J::centredRight, 14.0f, false },
        { "Am", { 17, 3, 30, 30 }, J::topLeft, 17.0f, false },
        { "Producer", { 9, 9, 70, 31 }, J::bottomRight, 13.0f, true },
        { "  spaced   words  ", { 1, 1, 150, 19 }, J::centredLeft, 14.0f, false },
        { "Too long for the cell by far", { 40, 60, 24, 19 }, J::centredRight, 14.0f, false },
        { "W", { 5, 5, 3, 19 }, J::centredLeft, 14.0f, false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        lube::Style style;
        style.setFont (juce::Font (c.height, c.bold ? juce::Font::bold : juce::Font::plain));
        style.setTextColour (juce::Colour (0xff20e040));
        style.setJustification (juce::Justification (c.justification));

        juce::Image expected (juce::Image::ARGB, 420, 110, true);
        {
            juce::Graphics g (expected);
            g.setFont (style.getFont());
            g.setColour (style.getTextColour());
            g.drawText (c.text, c.area, style.getJustification(), true);
        }
        for (int round = 0; round < 2; ++round)
        {
            juce::Image drawn (juce::Image::ARGB, 420, 110, true);
            {
                juce::Graphics g (drawn);
                style.drawText (g, c.area, c.text);
            }
            int differing = 0;
            for (int y = 0; y < drawn.getHeight(); ++y)
                for (int x = 0; x < drawn.getWidth(); ++x)
                    differing += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0) << "round " << round;
        }
    }
}

// A text drawn again alike is drawn from the blends kept for it; the pixels
// stay those of the framework's drawText over any background, in a light, a
// grey or a see-through colour, into either image format, moved by an origin
// and clipped to its cell, cut by the clip or transformed (where the
// framework draws it itself).
TEST (StyleText, TextsDrawnAgainKeepTheFrameworksPixels)
{
    using J = juce::Justification;
    const struct
    {
        const char* text;
        juce::Rectangle<int> area;
        int justification;
    } texts[] = {
        { "A track title of some length", { 0, 0, 100, 19 }, J::centredLeft },
        { "Deep House", { 11, 5, 57, 13 }, J::centred },
        { "128.00", { 200, 77, 60, 19 }, J::centredRight },
        { "Too long for the cell by far", { 40, 60, 24, 19 }, J::centredRight },
        { "AVAW Tr fj", { 123, 31, 80, 19 }, J::centredLeft },
        // Neighbours whose blends meet in the same pixels.
        { "//\\\\VVWWff", { 250, 20, 120, 19 }, J::centred },
    };
    enum class Clip
    {
        none,
        cell,
        cutInHalf,
        holeInside,
        scaled
    };
    const struct
    {
        const char* name;
        juce::Image::PixelFormat format;
        juce::uint32 colour;
        bool gradient;
        juce::Point<int> origin;
        Clip clip;
    } scenes[] = {
        { "on nothing", juce::Image::ARGB, 0xff20e040, false, {}, Clip::none },
        { "light on a gradient", juce::Image::ARGB, 0xffffffff, true, {}, Clip::none },
        { "see-through into RGB", juce::Image::RGB, 0x80ff2020, true, {}, Clip::none },
        { "grey into RGB", juce::Image::RGB, 0xff808080, true, {}, Clip::none },
        { "moved, clipped to its cell", juce::Image::ARGB, 0xfff0f0f0, true, { 7, 3 }, Clip::cell },
        { "cut in half", juce::Image::ARGB, 0xff102030, true, {}, Clip::cutInHalf },
        { "around a hole", juce::Image::RGB, 0xffe0e0e0, true, {}, Clip::holeInside },
        { "scaled", juce::Image::ARGB, 0xff20e040, false, {}, Clip::scaled },
    };

    lube::Style style;
    const auto paint = [&] (const juce::Image& image, const auto& scene, const auto& text, bool framework) {
        juce::Graphics g (image);
        if (scene.gradient)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x80304050), 0.0f, 0.0f, juce::Colour (0xffa09080), 420.0f, 110.0f, false));
            g.fillAll();
        }
        g.setOrigin (scene.origin);
        switch (scene.clip)
        {
            case Clip::none: break;
            case Clip::cell: g.reduceClipRegion (text.area); break;
            case Clip::cutInHalf: g.reduceClipRegion (text.area.withTrimmedRight (text.area.getWidth() / 2)); break;
            case Clip::holeInside: g.excludeClipRegion (text.area.reduced (text.area.getWidth() / 3, 4)); break;
            case Clip::scaled: g.addTransform (juce::AffineTransform::scale (1.25f)); break;
        }
        if (framework)
        {
            g.setFont (style.getFont());
            g.setColour (style.getTextColour());
            g.drawText (text.text, text.area, style.getJustification(), true);
        }
        else
            style.drawText (g, text.area, text.text);
    };

    for (const auto& scene : scenes)
    {
        for (const auto& text : texts)
        {
            SCOPED_TRACE (juce::String (scene.name) + ": " + text.text);
            style.setFont (juce::Font (14.0f));
            style.setTextColour (juce::Colour (scene.colour));
            style.setJustification (juce::Justification (text.justification));
            juce::Image expected (scene.format, 420, 110, true);
            paint (expected, scene, text, true);
            for (int round = 0; round < 3; ++round)
            {
                juce::Image drawn (scene.format, 420, 110, true);
                paint (drawn, scene, text, false);
                int differing = 0;
                for (int y = 0; y < drawn.getHeight(); ++y)
                    for (int x = 0; x < drawn.getWidth(); ++x)
                        differing += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
                EXPECT_EQ (differing, 0) << "round " << round;
            }
        }
    }
}
