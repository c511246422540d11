#pragma once

// The widget library's tree view: the framework's tree with the library's
// drop model (onto an item, or before or after it, each item saying which it
// takes, the indication drawn by the look-and-feel), wrap-around Up and Down,
// and no handling of modified keys or Return.

#include <skarn/skarn_SkarnBaseLookAndFeel.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace skarn
{
class SkarnTreeViewItem : public juce::TreeViewItem
{
public:
    using juce::TreeViewItem::filesDropped;
    using juce::TreeViewItem::isInterestedInDragSource;
    using juce::TreeViewItem::isInterestedInFileDrag;
    using juce::TreeViewItem::itemDropped;

    /** Whether a drag with the description may land in this drop mode
        (16 onto the item, 32 before it, 64 after it). */
    virtual bool isInterestedInDragSource (int dropMode, const juce::var& description, juce::Component* source);
    virtual bool isInterestedInFileDrag (int dropMode, const juce::StringArray& files);
    /** Delivered to the target: the item itself for 16 (index -1), its
        parent for 32 and 64 with the index among the parent's children. */
    virtual void filesDropped (const juce::StringArray& files, int dropMode, int insertIndex);
    virtual void itemDropped (const juce::var& description, juce::Component* source, int dropMode, int insertIndex);
};

class SkarnTreeView : public juce::TreeView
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

    explicit SkarnTreeView (const juce::String& name = {});
    ~SkarnTreeView() override;

    /** Where a drag at y (tree view coordinates) lands: a described drag
        when files is null, else the files. */
    DropTarget findDropTarget (int y, const juce::var& description, juce::Component* source, const juce::StringArray* files);
    const DropTarget& getDropState() const noexcept { return drop; }
    /** The item whose row spans y (tree view coordinates), whatever its indent. */
    juce::TreeViewItem* getItemAtHeight (int y) const;

    /** From the first selected row (0 without), by delta rows: modulo the
        rows with wrap, else clamped; onwards past rows that cannot be
        selected. A tree without rows does nothing. */
    void moveSelection (int delta, bool wrap);

    /** Opens and closes the items the state names by "id" ("OPEN" or
        "CLOSED"; unknown ids are passed over), selects the one item marked
        "selected" (the last restored where several are: children before
        their parent), and scrolls to "scrollPos" when given. */
    void restoreOpennessState (const juce::XmlElement& state, bool restoreStoredSelection = true);
    static void restoreItemOpennessState (juce::TreeViewItem& item, const juce::XmlElement& state, bool restoreSelection);

    /** The image a drag of items shows; null: the framework's snapshot. */
    virtual juce::Image createDragImage() { return {}; }

    bool keyPressed (const juce::KeyPress& key) override;
    void paintOverChildren (juce::Graphics& g) override;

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
    void showDrop (const DropTarget& target);
    void clearDrop();

    DropTarget drop;
};
}
