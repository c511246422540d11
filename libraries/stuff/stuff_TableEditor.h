#pragma once

// The table that shows the rows of one repository node in the browser: the
// object system's table editor fed by a rows table, with the browser's
// header menu, type-to-find on the sorted column, removal with Delete,
// a context menu of row commands, dragging the selection out, reordering
// by dragging inside, and ports that publish the selection.
//
// Two index spaces: view indices are positions in the rows the table shows
// (a sorted or filtered view); source indices are positions in the list
// beneath all views. Everything that leaves the table is in source indices.

#include <stuff/stuff_RowsCommandProvider.h>
#include <stuff/stuff_RowsTable.h>

#include <lube/selections/lube_IdSelectionPort.h>
#include <lube/selections/lube_IndexSelectionPort.h>
#include <lube/table/lube_ColumnsView.h>
#include <lube/table/lube_TableEditor.h>

namespace stuff
{
class TableEditor;
class RenumberRowsCommand;

/** The browser table's header: renumbering, the auto-size items, "Default"
    and the "Visible Properties" of its columns view. */
class TableEditorHeader : public lube::TableEditorHeader, public lube::ColumnsViewNotifier
{
public:
    enum MenuItemIds
    {
        renumberItem = 0xF836745,
        defaultItem = 0xF836746
    };

    explicit TableEditorHeader (TableEditor& owner);
    ~TableEditorHeader() override;

    void addMenuItems (juce::PopupMenu& menu, int columnIdClicked) override;
    void reactToMenuItem (int menuReturnId, int columnIdClicked) override;

    /** Follows the view of the table header columns view. */
    pipes::Input<pipes::RefConnectionPort<lube::ColumnsView>> columnsViewInput;

    RenumberRowsCommand* getRenumberCommand() const noexcept { return renumberCommand.get(); }

private:
    TableEditor& editor;
    std::unique_ptr<RenumberRowsCommand> renumberCommand;
};

class TableEditor : public lube::TableEditor,
                    public lube::IndexSelectorListener,
                    public juce::DragAndDropTarget,
                    public juce::FileDragAndDropTarget
{
public:
    /** The drop action passed to the node command provider. */
    static constexpr int dropActionCode = 16;

    TableEditor();
    ~TableEditor() override;

    pipes::Input<lube::IdSelectionPort> firstIdSelectionPort;
    pipes::Input<lube::IdSelectionPort> secondIdSelectionPort;
    /** The selection, in source indices. */
    pipes::Input<lube::IndexSelectionPort> selectedRowsPort;
    /** The row the keyboard last moved to, in source indices. */
    pipes::Input<lube::IndexSelectionPort> cursorRowPort;

    TableEditorHeader& getEditorHeader() const { return static_cast<TableEditorHeader&> (getHeader()); }
    RowsTable* getRowsTable() const;
    /** The rows the rows table's input holds, possibly none. */
    core::Ref<Rows> getRows() const;
    /** The list beneath all views, as a node's list. */
    NodeRows* getSourceList() const;

    Uri makeSelectionUri (const lube::IndexSelection& sourceIndices) const;
    Uri getSelectionUri() const { return makeSelectionUri (sourceSelection); }
    Uri getUriOfIndices (const lube::IndexSelection& viewIndices) const;
    Uri getAllRowsUri() const;
    const lube::IndexSelection& getSourceSelection() const noexcept { return sourceSelection; }

    /** The sort column of the header as a column id; null when none. */
    lube::Id getSortColumn() const;
    const juce::String& getTypedText() const noexcept { return typedText; }

    /** Moves the rows (view indices) to the target row and renumbers the
        order column. */
    void moveRows (const lube::IndexSelection& movedViewRows, lube::Index target);
    /** Fills the context menu from the rows command provider; false when
        there is nothing to offer. */
    bool fillPopupMenu (lube::CommandPopupMenu& menu);

    //==============================================================================
    bool keyPressed (const juce::KeyPress& key) override;
    void paintOverChildren (juce::Graphics& g) override;

    lube::Id getBrowseColumnId() const override { return browseColumn; }
    /** The column that names a row (its title), passed with browsing. */
    void setBrowseColumnId (lube::Id column) noexcept { browseColumn = column; }
    void selectionReset (lube::IndexSelection& viewSelection) override;
    bool isReady() const override;
    void cursorMoved (lube::Index row) override;
    void contextMenuRequested (lube::Index row) override;
    juce::String getDragDescription() override;

    void selectionChanged (lube::IndexSelector* selector, const lube::IndexSelection& selection) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool isInterestedInFileDrag (const juce::StringArray&) override { return getTable() != nullptr; }
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isDropLineVisible() const noexcept { return dropLineVisible; }
    /** The view row a drop at the position goes to. */
    lube::Index dropTargetRow (juce::Point<int> position) const;

private:
    struct KeySequenceTimer : juce::Timer
    {
        explicit KeySequenceTimer (juce::String& text) : typed (text) {}
        void timerCallback() override
        {
            typed.clear();
            stopTimer();
        }
        juce::String& typed;
    };

    void hideDropLine();
    void repaintLineBand (const juce::Line<float>& line);

    bool dropLineVisible = false;
    juce::Line<float> dropLine;
    lube::Id browseColumn;
    juce::String typedText;
    KeySequenceTimer keySequenceTimer { typedText };
    lube::IndexSelection sourceSelection;
    lube::IndexSelection dragSourceSelection;
    lube::IndexSelection dragViewSelection;
};
}
