#pragma once

// List boxes of the widget library: the framework's vertical list box, and a
// horizontal strip whose items are columns laid out from left to right, with
// an optional header component before the first item.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace skarn
{
/** The framework's vertical list box. */
class VerticalScrollBox : public juce::ListBox
{
public:
    using juce::ListBox::ListBox;
};

/** A strip of items from left to right, painted by a list box model (its
    paintListBoxItem gets the item's inset area). Clicks select: plain clicks
    one item, control-clicks toggle and shift-clicks extend while multiple
    selection is on. The model hears selectedRowsChanged after every change
    made by the user or by deselectAllRows, not after setSelectedRows without
    notification. */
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

    /** The component before the items (owned); null removes and deletes it. */
    void setHeaderComponent (std::unique_ptr<juce::Component> header);
    juce::Component* getHeaderComponent() const noexcept { return header.get(); }

    juce::SparseSet<int> getSelectedRows() const { return selected; }
    void setSelectedRows (const juce::SparseSet<int>& rows, juce::NotificationType notify = juce::sendNotification);
    void selectRow (int row, bool extend, bool toggle);
    void deselectAllRows();
    int getLastRowSelected() const;
    bool isRowSelected (int row) const { return selected.contains (row); }
    int getNumRows() const noexcept { return numRows; }

    /** The item's bounds inside the strip's content (before scrolling). */
    juce::Rectangle<int> getItemBounds (int row) const;
    int getRowAt (juce::Point<int> positionInBox) const;
    juce::Viewport& getViewport() noexcept { return viewport; }
    /** The column components: (visible width / item width) + 1 of them,
        recycled over the items in view as the strip scrolls. */
    int getNumColumnComponents() const noexcept { return (int) columns.size(); }
    /** The column component showing the item, or null when not in view. */
    juce::Component* getComponentForRow (int row) const;

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    class Content;
    class Column;
    class ListViewport : public juce::Viewport
    {
    public:
        explicit ListViewport (ScrollBox& b) : box (b) {}
        void visibleAreaChanged (const juce::Rectangle<int>&) override { box.updateColumns(); }

    private:
        ScrollBox& box;
    };
    void layout();
    void changed();
    void updateColumns();

    juce::ListBoxModel* model;
    ListViewport viewport { *this };
    std::unique_ptr<Content> content;
    std::vector<std::unique_ptr<Column>> columns;
    std::unique_ptr<juce::Component> header;
    juce::SparseSet<int> selected;
    int numRows = 0, itemWidth = 100, lastClicked = -1;
    std::pair<int, int> insets { 10, 10 };
    bool multipleSelection = true;
};

/** The same strip; it behaves like ScrollBox. */
class HorizontalScrollBox : public ScrollBox
{
public:
    using ScrollBox::ScrollBox;
};
}
