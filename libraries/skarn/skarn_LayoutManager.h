#pragma once

// Linear layouts: an ordered list of items (components, nested layouts and
// spacers known by a number) placed along one axis inside given bounds, with
// borders, gaps between items, fixed-size items and stretch items that share
// what the fixed ones leave. The owner runs layOut (typically from resized)
// and reads back the bounds of spacers where it paints things itself.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace skarn
{
class LayoutManager
{
public:
    /** The size that makes an item stretch. */
    static constexpr int stretch = -1;

    LayoutManager() = default;
    /** Deletes the nested layouts it holds; components are not owned. */
    virtual ~LayoutManager();

    /** borderX: left and right of the items (horizontal: before the first
        and after the last); borderY likewise along y. */
    void setBorders (int borderX, int borderY) noexcept;
    /** The gap between consecutive items along the layout's axis. */
    void setSpacing (int spacingX, int spacingY) noexcept;
    int getBorderX() const noexcept { return borderX; }
    int getBorderY() const noexcept { return borderY; }
    int getSpacingX() const noexcept { return spacingX; }
    int getSpacingY() const noexcept { return spacingY; }

    void addComponent (juce::Component* component, int size = stretch);
    void insertComponent (juce::Component* component, int index, int size = stretch);
    /** Takes ownership of the nested layout. */
    void addLayout (LayoutManager* layout, int size = stretch);
    void insertLayout (LayoutManager* layout, int index, int size = stretch);
    void addSpacer (int id, int size = stretch);
    void insertSpacer (int id, int index, int size = stretch);

    /** Removes the first item holding the component; the others keep their order. */
    void removeComponent (juce::Component* component);
    /** Removes the first item holding the layout without deleting it: the
        caller owns it again. */
    void removeLayout (LayoutManager* layout);
    /** Deletes the nested layouts and removes every item. */
    void clear();
    /** Deletes every nested layout (emptied by its own deleteAll first) and
        every component, then removes every item. */
    void deleteAll();

    int getNumItems() const noexcept { return (int) items.size(); }
    int getNumStretchItems() const noexcept;
    /** The bounds the last layout gave the item; empty for an index out of range. */
    juce::Rectangle<int> getItemBounds (int index) const;
    juce::Rectangle<int> getComponentBounds (const juce::Component* component) const;
    juce::Rectangle<int> getLayoutBounds (const LayoutManager* layout) const;
    /** The first spacer with the id at this level, else (when asked) in the
        nested layouts depth-first; else empty. */
    juce::Rectangle<int> getSpacerBounds (int id, bool searchNested) const;

    /** 2 × border + the fixed sizes + the gaps between items, along one axis. */
    int getMinimumExtent (bool horizontal) const noexcept;
    void getMinimumSize (int& width, int& height) const noexcept;

    /** Computes and applies every item's bounds inside the rectangle. */
    virtual void layOut (juce::Rectangle<int> bounds) = 0;

protected:
    struct Item
    {
        enum Kind
        {
            layout = 0,
            component = 1,
            spacer = 2
        };

        Kind kind;
        LayoutManager* nested = nullptr;
        juce::Component* target = nullptr;
        int id = 0;
        int size = stretch;
        juce::Rectangle<int> bounds;

        bool hasSize() const noexcept { return size != stretch; }
    };

    /** Stores the rectangle and passes it on: a nested layout lays itself
        out in it, a component takes it. */
    static void apply (Item& item, juce::Rectangle<int> bounds);
    /** Lays out along x (horizontal) or y with the stretch items sharing the rest. */
    void layOutLinear (juce::Rectangle<int> bounds, bool horizontal);

    std::vector<Item> items;

private:
    void insert (Item item, int index);

    int borderX = 0, borderY = 0, spacingX = 0, spacingY = 0;

    JUCE_DECLARE_NON_COPYABLE (LayoutManager)
};

/** Left to right. */
class HorizontalLayoutManager : public LayoutManager
{
public:
    void layOut (juce::Rectangle<int> bounds) override { layOutLinear (bounds, true); }
};

/** Top to bottom. */
class VerticalLayoutManager : public LayoutManager
{
public:
    void layOut (juce::Rectangle<int> bounds) override { layOutLinear (bounds, false); }
};

/** Left to right, the row centred in the bounds; nothing stretches (every
    item is given its size). */
class HorizontallyCentredLayoutManager : public LayoutManager
{
public:
    void layOut (juce::Rectangle<int> bounds) override;
};
} // namespace skarn
