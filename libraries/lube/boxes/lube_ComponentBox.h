#pragma once

// Layout boxes: components whose only job is to place their children. A
// flat box puts them side by side with a margin around each, a dual box
// splits two children by a share or a size, a butterfly box puts three
// around a middle of a given share or size, a stack box piles them on top of
// each other, a positioning box places each child at a layout rectangle, a
// constraining box keeps one child within size limits. A component slot is
// a one-child box with a name, so that a layout can be built first and
// filled later by name (setSlotComponent). The deck, mixer and effect panels'
// boxes use these layouts too. Message thread only.
//
// A box is horizontal (its main axis the width) or vertical (the height):
// vertical when exactly one of its rocked state being 1 and its invert flag
// holds. A box hands a new rocked state on to its child boxes. A margin is a
// fraction of the box's smaller side; a share (split, centre) above 0 is a
// fraction of the length the margins leave, 0 or below its negated value in
// pixels.
//
// Click boxes show some of their children and change which on a click: the
// click box one at a time, the or-click box the first, the second or both,
// the exclusive click box exactly one of two. An array box lays its children
// out in a grid of four columns.

#include <skarn/skarn_LayoutRectangle.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>
#include <vector>

namespace lube
{
class ComponentSlot;

class ComponentBox : public juce::Component
{
public:
    /** A box without a name; it takes no clicks itself but lets its children take them. */
    explicit ComponentBox (float boxMargin = 0.0f);
    /** A box owns its children (the slots a builder adds, the components set
        into slots) and deletes those it still holds. */
    ~ComponentBox() override;

    /** What the box paints where it shows its own extent (an empty slot its
        name, the row boxes a tint of their own). */
    virtual void paintOutline (juce::Graphics& g) = 0;
    /** Places the children; nothing in the base. */
    virtual void layOut() {}
    /** The number of children the box can place. */
    virtual int getMaxNumChildren() const { return std::numeric_limits<int>::max(); }

    /** Among the direct children, in child order, the first slot with exactly
        that name; else the same search inside each child box, depth first. */
    ComponentSlot* findSlot (const juce::String& name) const;
    /** Puts the component into the slot of that name, deleting the slot's
        former child. Always takes ownership: without such a slot the
        component is deleted and the answer is false. */
    virtual bool setSlotComponent (const juce::String& name, juce::Component* component);
    /** The first child of the slot of that name; null without the slot or in an empty one. */
    juce::Component* findFirstChild (const juce::String& name) const;
    /** Takes the first child out of the slot of that name without deleting
        it; the caller owns it. Null when there is none. */
    juce::Component* detachFirstChild (const juce::String& name);

    /** 0 or 1; 0 when made. */
    int getRockedState() const noexcept { return rockedState; }
    /** A change is handed on to every child box (each acts only when its own
        state changes); then the box lays itself out when both sides are above 0. */
    void setRockedState (int state);
    bool isInverted() const noexcept { return inverted; }
    /** Sets the invert flag when it is not set yet, hands the box's rocked
        state on to its child boxes and lays the box out again. */
    void invert();
    bool isVertical() const noexcept { return (rockedState == 1) != inverted; }

    float getMargin() const noexcept { return margin; }
    /** round(margin × the smaller side), 0 while a side is 0. */
    int getMarginInPixels() const;

    void resized() override;
    void childrenChanged() override;

protected:
    /** The flat layout, which the dual box falls back on. */
    void layOutInARow();
    /** Sets the child's bounds given along the box's main axis and across it. */
    void place (juce::Component& child, int mainPosition, int mainSize, int crossPosition, int crossSize) const;
    int mainLength() const noexcept { return isVertical() ? getHeight() : getWidth(); }
    int crossLength() const noexcept { return isVertical() ? getWidth() : getHeight(); }
    void layOutWhenSized();

private:
    void handOnRockedState();

    float margin;
    int rockedState = 0;
    bool inverted = false;
};

class ComponentSlot : public ComponentBox
{
public:
    /** A slot; the name is its component name. */
    explicit ComponentSlot (const juce::String& name);

    /** Light grey: the slot's name, turned a little, and a one-pixel outline. */
    void paintOutline (juce::Graphics& g) override;
    void layOut() override;
    int getMaxNumChildren() const override { return 1; }
    /** An empty slot shows its name; a filled one paints nothing. */
    void paint (juce::Graphics& g) override;

    /** Draws the text as a path in the context's font and colour, centred on
        the rectangle's centre and turned by the angle, clipped to the rectangle. */
    static void paintLabel (juce::Graphics& g, const juce::String& text, float angle, juce::Rectangle<int> area);

    /** The angle an empty slot's name is drawn at: 9 degrees in a horizontal
        slot, 279 in a vertical one. */
    static constexpr float labelAngle = 0.15707963939129765f;
    static constexpr float verticalLabelAngle = 4.869468598766673f;
};

class FlatBox : public ComponentBox
{
public:
    explicit FlatBox (float boxMargin = 0.0f) : ComponentBox (boxMargin) {}
    void paintOutline (juce::Graphics& g) override;
    void layOut() override { layOutInARow(); }
};

class DualBox : public FlatBox
{
public:
    DualBox (float firstShare, float boxMargin = 0.0f) : FlatBox (boxMargin), split (firstShare) {}
    void paintOutline (juce::Graphics& g) override;
    /** Two children split by the share; any other number lays out as a flat box. */
    void layOut() override;
    int getMaxNumChildren() const override { return 2; }
    float getSplit() const noexcept { return split; }

private:
    float split;
};

class ButterflyBox : public ComponentBox
{
public:
    ButterflyBox (float middleShare, float boxMargin = 0.0f) : ComponentBox (boxMargin), centre (middleShare) {}
    void paintOutline (juce::Graphics& g) override;
    /** Two equal wings around a middle; a place without a child stays empty. */
    void layOut() override;
    int getMaxNumChildren() const override { return 3; }
    float getCentre() const noexcept { return centre; }

private:
    float centre;
};

class StackBox : public ComponentBox
{
public:
    StackBox() = default;
    void paintOutline (juce::Graphics&) override {}
    void layOut() override;
};

class PositioningBox : public ComponentBox
{
public:
    PositioningBox() = default;
    void paintOutline (juce::Graphics&) override {}
    /** Child i at rectangle i, for the children the box has. */
    void layOut() override;
    int getMaxNumChildren() const override { return (int) rectangles.size(); }

    /** Appends the rectangle of the next child: rectangles and children are added in step. */
    void addRectangle (const skarn::LayoutRectangle& rectangle);
    const std::vector<skarn::LayoutRectangle>& getRectangles() const noexcept { return rectangles; }

private:
    std::vector<skarn::LayoutRectangle> rectangles;
};

class ConstrainingBox : public ComponentBox
{
public:
    ConstrainingBox() = default;
    void paintOutline (juce::Graphics&) override {}
    /** The first child within the size limits, stretched from the top-left
        and then centred on the axes asked for. */
    void layOut() override;
    int getMaxNumChildren() const override { return 1; }

    /** Negative minimums become 0; a maximum below its minimum becomes the
        minimum. The box is not laid out again. */
    void setSizeLimits (int minimumWidth, int minimumHeight, int maximumWidth, int maximumHeight,
                        bool centreHorizontally, bool centreVertically);
    /** The same as setSizeLimits. */
    void setLimits (int minimumWidth, int minimumHeight, int maximumWidth, int maximumHeight, bool horizontally,
                    bool vertically)
    {
        setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight, horizontally, vertically);
    }
    juce::ComponentBoundsConstrainer& getConstrainer() noexcept { return constrainer; }

private:
    juce::ComponentBoundsConstrainer constrainer;
    bool centreHorizontally = false, centreVertically = false;
};

class ArrayBox : public ComponentBox
{
public:
    ArrayBox() = default;
    void paintOutline (juce::Graphics&) override {}
    /** Cells of width / columns by height / rows, filled row by row; the margin is not used. */
    void layOut() override;
    int getColumns() const noexcept { return columns; }

private:
    int columns = 4;
};

/** A box that takes the clicks itself: a right click shows the previous
    child (or state), any other click the next. Its children take none. */
class NClickBox : public ComponentBox
{
public:
    NClickBox();
    void paintOutline (juce::Graphics&) override {}
    /** Makes the component ignore clicks first, so that they reach the box. */
    bool setSlotComponent (const juce::String& name, juce::Component* component) override;
    virtual void showNext() = 0;
    virtual void showPrevious() = 0;

    void childrenChanged() override;
    void mouseDown (const juce::MouseEvent& event) override;
};

/** Shows one child at a time, filling the box; the first when made. */
class ClickBox : public NClickBox
{
public:
    ClickBox() = default;
    void layOut() override;
    void showNext() override;
    void showPrevious() override;
    int getCurrentIndex() const noexcept { return index; }

private:
    int index = 0;
};

/** Two children over each other, each shown by one bit of the state: 1 the
    first, 2 the second, 3 both. Clicks go 1, 2, 3, 1 (or back); 0 is skipped. */
class OrClickBox : public NClickBox
{
public:
    OrClickBox() = default;
    void layOut() override;
    void showNext() override;
    void showPrevious() override;
    /** State (first ? 1 : 0) + (second ? 2 : 0), at most the largest; laid out again. */
    virtual void setShown (bool first, bool second);
    int getState() const noexcept { return state; }
    bool isShown (int child) const noexcept { return child >= 0 && child < count && (state >> child & 1) != 0; }

protected:
    void setState (int newState) noexcept { state = newState; }
    int largestState() const noexcept { return (1 << count) - 1; }

private:
    int count = 2;
    int state = 1;
};

/** An or-click box whose clicks show exactly one of the two children:
    they go 1, 2, 1 either way. setShown can still show both or none. */
class XorClickBox : public OrClickBox
{
public:
    XorClickBox() = default;
    void showNext() override;
    void showPrevious() override;
};
}
