#pragma once

// List boxes of the widget library: the framework's vertical list box, and a
// horizontal strip whose items are columns laid out from left to right, with
// an optional header component before the first item.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace skarn
{
/** The keys of the library's lists, along one axis: previous and next
    item, a page of whole items, first and last, delete and backspace to
    the model, control+A; keys with alt, other control keys and return are
    left to others. */
struct ListKeyRules
{
    int previousKey, nextKey;
    /** Whole items in view (at least 1), the item count, the last selected item. */
    int page, total, last;
    bool multipleSelection;
    /** Selects the item alone, or the range from the last selected one. */
    std::function<void (int item, bool extend)> moveTo;
    std::function<void()> selectAll;
    std::function<void (int item)> deleteItem;

    bool apply (const juce::KeyPress& key) const;
};

/** The framework's vertical list box with the library's keys: up and down,
    page up and down by the whole rows in view, home and end, shift extends
    with multiple selection; return is not the list's. */
class VerticalScrollBox : public juce::ListBox
{
public:
    using juce::ListBox::ListBox;

    /** Kept here too: the keys need to know it. */
    void setMultipleSelectionEnabled (bool enabled) noexcept
    {
        multipleSelection = enabled;
        juce::ListBox::setMultipleSelectionEnabled (enabled);
    }
    bool isMultipleSelectionEnabled() const noexcept { return multipleSelection; }
    bool keyPressed (const juce::KeyPress& key) override;

private:
    bool multipleSelection = false;
};

class ScrollBox;

/** The scroll box's viewport: it recycles the box's column components as the
    view moves, and maps the mouse wheel onto the scroll bar that is shown. */
class ListViewport : public juce::Viewport
{
public:
    /** Holds the columns; a press lands on a column, never on the holder. */
    class OverlayedComponent : public juce::Component
    {
    public:
        OverlayedComponent() { setInterceptsMouseClicks (false, true); }
    };

    explicit ListViewport (ScrollBox& owner);
    ~ListViewport() override;

    void visibleAreaChanged (const juce::Rectangle<int>&) override;
    /** The box's background, which made it opaque, under the columns. */
    void paint (juce::Graphics& g) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** Where a wheel motion goes. */
    enum class WheelTarget
    {
        parent,          ///< the framework's default: the event goes up
        ignored,
        horizontalBar,   ///< as horizontal motion by amount
        verticalBar      ///< as vertical motion by amount
    };
    struct WheelRoute
    {
        WheelTarget target = WheelTarget::parent;
        float amount = 0.0f;
    };
    static WheelRoute routeWheel (bool horizontalBarShown, bool verticalBarShown, juce::ModifierKeys mods, float deltaX, float deltaY);

    /** The visible columns: the first one touched, the first and last whole
        ones. */
    int getFirstIndex() const noexcept;
    int getFirstWholeIndex() const noexcept;
    int getLastWholeIndex() const noexcept;

    OverlayedComponent& getOverlay() noexcept { return overlay; }

private:
    friend class ScrollBox;
    ScrollBox& box;
    OverlayedComponent overlay;
    bool attached = false;
};

/** A strip of items from left to right, painted by a list box model (its
    paintListBoxItem gets the item's inset area; refreshComponentForRow may
    give a component that fills the column). Clicks select: plain clicks one
    item, control-clicks flip one and shift-clicks add the range from the
    last selected item while multiple selection is on; a press on a
    selected item selects on release, so that
    the selection can be dragged out whole (the model's
    getDragSourceDescription). The model hears selectedRowsChanged after
    every change made by the user or by the selecting calls, not after
    setSelectedRows without notification.

    Columns 22 pixels wide, painted without insets, one selected at a time,
    no outline, until told otherwise. */
class ScrollBox : public juce::Component
{
public:
    ScrollBox (const juce::String& name, juce::ListBoxModel* model);
    ~ScrollBox() override;

    void setModel (juce::ListBoxModel* newModel);
    juce::ListBoxModel* getModel() const noexcept { return model; }
    void updateContent();

    void setItemWidth (int pixels);
    int getItemWidth() const noexcept { return itemWidth; }
    void setItemInsets (int horizontal, int vertical);
    std::pair<int, int> getItemInsets() const noexcept { return insets; }
    void setMultipleSelectionEnabled (bool enabled) noexcept { multipleSelection = enabled; }
    bool isMultipleSelectionEnabled() const noexcept { return multipleSelection; }
    /** For an owner that alone decides the selection: a selected item joins
        the others, presses only reach the model's listBoxItemClicked, and a
        shorter list keeps items selected past its end. Off by default. */
    void setSelectionByProgramOnly (bool programOnly) noexcept { selectionByProgramOnly = programOnly; }
    bool isSelectionByProgramOnly() const noexcept { return selectionByProgramOnly; }

    /** Moving the mouse over an item selects it alone (no scrolling, no
        click for the model). Off by default. */
    void setMouseMoveSelectsRows (bool selects) noexcept { mouseMoveSelects = selects; }
    bool getMouseMoveSelectsRows() const noexcept { return mouseMoveSelects; }
    /** An outline of that many pixels in the outline colour, drawn over
        the items; the viewport stands inside it. 0 (none) by default. */
    void setOutlineThickness (int pixels);
    int getOutlineThickness() const noexcept { return outlineThickness; }

    /** The component at the left edge, before the viewport (owned; its
        width kept, its height the box's); null removes and deletes it. */
    void setHeaderComponent (std::unique_ptr<juce::Component> header);
    juce::Component* getHeaderComponent() const noexcept { return header.get(); }

    juce::SparseSet<int> getSelectedRows() const { return selected; }
    /** Items outside the list are left out; the last selected item stays
        when it is still selected, else it is the first selected one. */
    void setSelectedRows (const juce::SparseSet<int>& rows, juce::NotificationType notify = juce::sendNotification);
    /** Selects the item, alone unless deselectOthersFirst is false while
        multiple selection (or selection by program only) is on, and brings
        it into view unless dontScroll: to the left edge from the left, to
        the right edge from the right, or to the left edge when it lies a
        screenful or more beyond the last selected item. An item outside the
        list selects nothing (and, deselecting the others, empties the
        selection). The model hears of a change. */
    void selectRow (int row, bool dontScroll = false, bool deselectOthersFirst = true);
    /** Adds the items from firstRow to lastRow (both clamped to the list)
        with multiple selection, then selects lastRow as selectRow does
        without deselecting the others (one item alone without multiple
        selection); lastRow becomes the last selected item. */
    void selectRangeOfRows (int firstRow, int lastRow, bool dontScrollToShowThisRange = false);
    /** Deselects a selected item, else adds it to the selection. */
    void flipRowSelection (int row);
    void deselectRow (int row);
    /** When anything is selected: empties the selection and tells the model with -1. */
    void deselectAllRows();
    /** The mouse's rules: with multiple selection the command key flips the
        item and shift adds the range from the last selected item; otherwise
        a pop-up menu press on a selected item changes nothing and any other
        press selects the item alone (on a press, not on the release, a
        selected item keeps the others with multiple selection). */
    void selectRowsBasedOnModifierKeys (int row, juce::ModifierKeys mods, bool isMouseUpEvent);
    /** The item selected last, -1 when it is not selected. */
    int getLastRowSelected() const;
    bool isRowSelected (int row) const { return selected.contains (row); }
    int getNumSelectedRows() const { return selected.size(); }
    /** The index'th selected item in order, -1 beyond the count. */
    int getSelectedRow (int index = 0) const;
    int getNumRows() const noexcept { return numRows; }

    /** The item's bounds inside the strip's content (before scrolling). */
    juce::Rectangle<int> getItemBounds (int row) const;
    int getRowAt (juce::Point<int> positionInBox) const;
    ListViewport& getViewport() noexcept { return viewport; }
    /** The column components: (visible width / item width) + 1 of them,
        recycled over the items in view as the strip scrolls. */
    int getNumColumnComponents() const noexcept { return (int) columns.size(); }
    /** The column component showing the item, or null when not in view. */
    juce::Component* getComponentForRow (int row) const;

    /** The visible selected columns drawn into an image of the box's size,
        60 % opaque; where it lies relative to the box. */
    juce::Image createSnapshotOfSelectedRows (int& x, int& y);

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void colourChanged() override;
    void lookAndFeelChanged() override { colourChanged(); }
    /** Left and right move (shift extends with multiple selection), page up
        and down by the whole columns in view, home and end, delete and
        backspace tell the model, control+A selects all; keys with alt, other
        control keys and return are left to others. */
    bool keyPressed (const juce::KeyPress& key) override;
    /** Passed on to the viewport, once: a wheel event coming back while it
        is being passed on goes to the box's parent. */
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    class Content;
    class Column;
    friend class ListViewport;
    void layout();
    void changed();
    /** jumpedFrom: the item a key or the program moved the selection from
        (-1: none); a jump of a screenful or more to the right shows the item
        at the left. */
    void scrollToShow (int row, std::optional<int> jumpedFrom = {});
    /** How a newly selected item comes into view: selectRow (keys, the
        program) may jump a screenful; clicks, ranges and flips only bring
        it to the nearer edge. */
    enum class Showing
    {
        mayJumpAScreenful,
        atTheNearerEdge
    };
    void selectRowInternal (int row, bool dontScroll, bool deselectOthersFirst, Showing showing);
    juce::Colour colourOf (int colourId) const;
    void updateColumns();

    juce::ListBoxModel* model;
    std::unique_ptr<ListViewport> viewportHolder;
    ListViewport& viewport;
    std::unique_ptr<Content> content;
    std::vector<std::unique_ptr<Column>> columns;
    std::unique_ptr<juce::Component> header;
    juce::SparseSet<int> selected;
    int numRows = 0, itemWidth = 22, lastRowSelected = -1, outlineThickness = 0, headerWidth = 0;
    std::pair<int, int> insets { 0, 0 };
    bool multipleSelection = false, selectionByProgramOnly = false, mouseMoveSelects = false, contentUpdated = false;
};

/** The same strip; it behaves like ScrollBox. */
class HorizontalScrollBox : public ScrollBox
{
public:
    using ScrollBox::ScrollBox;
};
}
