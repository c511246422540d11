#pragma once

// The widget library's own tree view: a scrollable hierarchy of items, one
// row per shown item, with indentation, connecting lines, open/close boxes,
// single or multiple selection and keyboard navigation. Beside the
// framework's tree view it has a drop model (onto an item, or before or after
// it, each item saying which it takes, the indication drawn by the
// look-and-feel), a row background painted before the lines and the box, a
// click that tells whether the item was selected before it, wrap-around Up
// and Down, no handling of modified keys or Return, an overridable drag image
// and the selection kept in the openness state.

#include <skarn/skarn_SkarnBaseLookAndFeel.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace skarn
{
class SkarnTreeView;

class SkarnTreeViewItem
{
public:
    enum class Openness
    {
        opennessDefault,
        opennessClosed,
        opennessOpen
    };

    SkarnTreeViewItem();
    /** Deletes the sub-items. */
    virtual ~SkarnTreeViewItem();

    virtual bool mightContainSubItems() = 0;
    /** Names the item in the openness state; empty leaves it out. */
    virtual juce::String getUniqueName() const { return {}; }
    virtual void itemOpennessChanged (bool isNowOpen) { juce::ignoreUnused (isNowOpen); }
    /** -1 fills the row to the right edge. */
    virtual int getItemWidth() const { return -1; }
    virtual int getItemHeight() const { return 20; }
    virtual bool canBeSelected() const { return true; }
    /** A component shown over the item's row while the row is in view
        (the tree owns it and deletes it once the row is out of view); none
        by default. */
    virtual std::unique_ptr<juce::Component> createItemComponent() { return nullptr; }
    virtual void paintItem (juce::Graphics& g, int width, int height) { juce::ignoreUnused (g, width, height); }
    /** Before the lines and the open/close box, with the origin at the row's
        left edge: the whole row is the item's. */
    virtual void paintRowBackground (juce::Graphics& g, int rowWidth, int height) { juce::ignoreUnused (g, rowWidth, height); }
    /** The look-and-feel's plus/minus box; plus while closed. */
    virtual void paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour background, bool isMouseOver);
    /** A press at or right of the item's left edge, after the selection
        changed, relative to the item. */
    virtual void itemClicked (const juce::MouseEvent& event, bool wasSelected) { juce::ignoreUnused (event, wasSelected); }
    /** Toggles the openness of an item that might contain sub-items. */
    virtual void itemDoubleClicked (const juce::MouseEvent& event);
    virtual void itemSelectionChanged (bool isNowSelected) { juce::ignoreUnused (isNowSelected); }
    virtual juce::String getTooltip() { return {}; }
    /** Empty: the item cannot be dragged. */
    virtual juce::var getDragSourceDescription() { return {}; }
    /** Whether a drag with the description may land in this drop mode
        (16 onto the item, 32 before it, 64 after it). */
    virtual bool isInterestedInDragSource (int dropMode, const juce::var& description, juce::Component* source);
    virtual bool isInterestedInFileDrag (int dropMode, const juce::StringArray& files);
    /** Delivered to the target: the item itself for 16 (index -1), its
        parent for 32 and 64 with the index among the parent's children. */
    virtual void filesDropped (const juce::StringArray& files, int dropMode, int insertIndex);
    virtual void itemDropped (const juce::var& description, juce::Component* source, int dropMode, int insertIndex);

    // Openness: explicitly open or closed, else the tree's default; an item
    // outside a tree counts as closed.
    bool isOpen() const noexcept;
    void setOpen (bool shouldBeOpen);
    Openness getOpenness() const noexcept { return openness; }
    void setOpenness (Openness newOpenness);

    bool isSelected() const noexcept { return selected; }
    void setSelected (bool shouldBeSelected, bool deselectOtherItemsFirst);
    void deselectAllRecursively (const SkarnTreeViewItem* except);

    /** -1 appends. The item is owned from then on. */
    void addSubItem (SkarnTreeViewItem* item, int insertPosition = -1);
    void removeSubItem (int index, bool deleteItem = true);
    void clearSubItems();
    int getNumSubItems() const noexcept { return (int) subItems.size(); }
    SkarnTreeViewItem* getSubItem (int index) const noexcept;
    int getIndexInParent() const noexcept;
    SkarnTreeViewItem* getParentItem() const noexcept { return parentItem; }
    SkarnTreeView* getOwnerView() const noexcept { return ownerView; }
    bool isLastOfSiblings() const noexcept;

    /** The row counted from the tree's first shown row. */
    int getRowNumberInTree() const noexcept;
    int getRowNumber() const noexcept { return getRowNumberInTree(); }
    /** The rows this item and its open descendants take. */
    int getNumRows() const noexcept;
    SkarnTreeViewItem* getItemOnRow (int index) noexcept;
    /** The item's area, its open descendants included, in the content
        (or relative to the visible area's top left). */
    juce::Rectangle<int> getItemPosition (bool relativeToTreeViewTopLeft) const noexcept;
    /** The x where the item's own drawing starts. */
    int getIndentX() const noexcept;
    /** Ancestors, less one when the root is hidden. */
    int getDepth() const noexcept;
    juce::uint32 getUid() const noexcept { return uid; }

    void treeHasChanged() const noexcept;
    void repaintItem() const;
    void setDrawsInLeftMargin (bool canDrawInLeftMargin) noexcept { drawsInLeftMargin = canDrawInLeftMargin; }
    void setLinesDrawnForSubItems (bool shouldDrawLines) noexcept { drawLinesInside = shouldDrawLines; }
    bool areLinesDrawnForSubItems() const noexcept { return drawLinesInside; }

    /** "OPEN" (with the sub-items' states) or "CLOSED", "id" and "selected";
        none when the unique name is empty. */
    std::unique_ptr<juce::XmlElement> getOpennessState() const;
    /** Opens and closes by "id" (unknown ids are passed over); a "selected"
        item ends the only one selected, a parent after its children. */
    void restoreOpennessState (const juce::XmlElement& state);

private:
    friend class SkarnTreeView;
    friend class SkarnTreeViewContentComponent;

    void setOwnerView (SkarnTreeView* view) noexcept;
    void updatePositions (int newY);
    int getRowWidth() const noexcept;
    void paintRecursively (juce::Graphics& g, int rowWidth, juce::uint32 hoveredButton);
    SkarnTreeViewItem* findItemAtY (int y) noexcept;
    SkarnTreeViewItem* findItemWithUid (juce::uint32 id) noexcept;
    SkarnTreeViewItem* getSelectedItemWithIndex (int& index) noexcept;
    int countSelectedItemsRecursively() const noexcept;
    void selectRowRange (int from, int to);

    SkarnTreeView* ownerView = nullptr;
    SkarnTreeViewItem* parentItem = nullptr;
    std::vector<std::unique_ptr<SkarnTreeViewItem>> subItems;
    int y = 0, itemHeight = 0, totalHeight = 0, itemWidth = 0, totalWidth = 0;
    juce::uint32 uid;
    bool selected = false, drawLinesInside = true, drawsInLeftMargin = false;
    Openness openness = Openness::opennessDefault;
};

class SkarnTreeViewContentComponent;

class SkarnTreeView : public juce::Component,
                      public juce::SettableTooltipClient,
                      public juce::FileDragAndDropTarget,
                      public juce::DragAndDropTarget
{
public:
    enum DropModes
    {
        dropNone = SkarnBaseLookAndFeel::dropNone,
        dropOnto = SkarnBaseLookAndFeel::dropOnto,
        dropBefore = SkarnBaseLookAndFeel::dropBefore,
        dropAfter = SkarnBaseLookAndFeel::dropAfter
    };

    struct DropTarget
    {
        SkarnTreeViewItem* item = nullptr;
        int mode = dropNone;
        int insertIndex = -1;
        /** The row for onto, the line's start and width for before and after. */
        juce::Rectangle<int> indication;
    };

    /** The framework's viewport, holding the content component. */
    class SkarnTreeViewport : public juce::Viewport
    {
    public:
        explicit SkarnTreeViewport (SkarnTreeView& t) : tree (t) {}
        void visibleAreaChanged (const juce::Rectangle<int>&) override;

    private:
        SkarnTreeView& tree;
    };

    explicit SkarnTreeView (const juce::String& name = {});
    /** Detaches the root item, which it does not own. */
    ~SkarnTreeView() override;

    void setRootItem (SkarnTreeViewItem* newRootItem);
    SkarnTreeViewItem* getRootItem() const noexcept { return rootItem; }
    void deleteRootItem();
    void setRootItemVisible (bool shouldBeVisible);
    bool isRootItemVisible() const noexcept { return rootItemVisible; }
    void setIndentSize (int pixels);
    int getIndentSize() const noexcept { return indentSize; }
    void setDefaultOpenness (bool isOpenByDefault);
    bool areItemsOpenByDefault() const noexcept { return defaultOpenness; }
    void setMultiSelectEnabled (bool canMultiSelect) noexcept { multiSelectEnabled = canMultiSelect; }
    bool isMultiSelectEnabled() const noexcept { return multiSelectEnabled; }
    void setOpenCloseButtonsVisible (bool shouldBeVisible);
    bool areOpenCloseButtonsVisible() const noexcept { return openCloseButtonsVisible; }

    /** The root's rows, less one for a hidden root; 0 without root. */
    int getNumRowsInTree() const;
    int getNumRowsShown() const { return getNumRowsInTree(); }
    /** Counted from the first shown row; null outside. */
    SkarnTreeViewItem* getItemOnRow (int index) const;
    SkarnTreeViewItem* getItemAtRow (int index) const { return getItemOnRow (index); }
    /** The n-th selected item in tree order. */
    SkarnTreeViewItem* getSelectedItem (int index) const noexcept;
    int getNumSelectedItems() const noexcept;
    void clearSelectedItems();
    void scrollToKeepItemVisible (SkarnTreeViewItem* item);
    SkarnTreeViewport* getViewport() const noexcept { return viewport.get(); }
    juce::Component* getContentComponent() const noexcept;
    /** The component the item made for its row while it is in view, or null. */
    juce::Component* getItemComponent (const SkarnTreeViewItem& item) const;
    int getNumItemComponents() const noexcept;

    /** Where a drag at y (tree view coordinates) lands: a described drag
        when files is null, else the files. */
    DropTarget findDropTarget (int y, const juce::var& description, juce::Component* source, const juce::StringArray* files);
    const DropTarget& getDropState() const noexcept { return drop; }
    /** The item whose row spans y (tree view coordinates), whatever its indent. */
    SkarnTreeViewItem* getItemAtHeight (int y) const;

    /** From the first selected row (0 without), by delta rows: modulo the
        rows with wrap, else clamped; onwards past rows that cannot be
        selected. A tree without rows does nothing. */
    void moveSelection (int delta, bool wrap);

    /** The root's state, "scrollPos" added when asked. */
    std::unique_ptr<juce::XmlElement> getOpennessState (bool alsoIncludeScrollPosition) const;
    /** Restores the root's state (see the item's) and scrolls to "scrollPos"
        when given; restoreStoredSelection false keeps today's selection. */
    void restoreOpennessState (const juce::XmlElement& state, bool restoreStoredSelection = true);

    /** The image a drag of items shows; null: a snapshot of the row at 60 %. */
    virtual juce::Image createDragImage() { return {}; }

    /** Marks the layout for recalculation on the message loop. */
    void itemsChanged() noexcept;
    /** Lays the rows out now when something changed. */
    void recalculateIfNeeded();

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void enablementChanged() override { repaint(); }
    bool keyPressed (const juce::KeyPress& key) override;

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails& details) override { itemDragMove (details); }
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails&) override { clearDrop(); }
    void itemDropped (const SourceDetails& details) override;
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray& files, int x, int y) override { fileDragMove (files, x, y); }
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray&) override { clearDrop(); }
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    friend class SkarnTreeViewItem;
    friend class SkarnTreeViewContentComponent;

    // A member rather than a base: trees are often port holders too, which
    // update asynchronously themselves.
    struct Updater : juce::AsyncUpdater
    {
        explicit Updater (SkarnTreeView& t) : tree (t) {}
        void handleAsyncUpdate() override { tree.updateVisibleItems(); }
        SkarnTreeView& tree;
    };
    /** Lays out when needed and brings the item components in line with
        the rows in view. */
    void updateVisibleItems();
    void showDrop (const DropTarget& target);
    void clearDrop();
    void reopenRoot();

    SkarnTreeViewItem* rootItem = nullptr;
    std::unique_ptr<SkarnTreeViewport> viewport;
    std::unique_ptr<SkarnTreeViewContentComponent> content;
    juce::CriticalSection nodeAlterationLock;
    int indentSize = 24;
    bool defaultOpenness = false, needsRecalculating = true, rootItemVisible = true, multiSelectEnabled = false,
         openCloseButtonsVisible = true;
    DropTarget drop;
    Updater updater { *this };
};
}
