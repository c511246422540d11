#pragma once

// The component that shows a Table in the framework's table list box: a
// selection of rows and a current cell moved by mouse and keys through a
// small state machine, and one cell edited in place.
//
// The framework's list box selects clicked rows by itself and has no mode to
// stop it. The editor's own selection is the only truth: whenever the list
// box changes its selection on its own, the editor puts its selection back at
// once (before anybody hears of it) and then interprets the click.

#include <lube/objects/lube_AnyValueEditor.h>
#include <lube/table/lube_Table.h>
#include <lube/table/lube_TableEditorHeader.h>

#include <skarn/skarn_Browsable.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace lube
{
class TableEditor;

/** A cell position: a row and a column id. */
struct CellCoordinates
{
    Index row { Index::invalid };
    Id column;

    bool isValid() const noexcept { return row.isValid() && column.isValid(); }
    bool operator== (const CellCoordinates& o) const noexcept { return row == o.row && column == o.column; }
    bool operator!= (const CellCoordinates& o) const noexcept { return ! operator== (o); }
};

class Cell;

class CellListener
{
public:
    virtual ~CellListener() = default;
    virtual void cellValueChanged (Cell* cell) = 0;
    virtual void cellPositionChanged (Cell*) {}
};

/** The current cell of a table editor: a table, a position and the value
    found there. */
class Cell : public Object, public TableListener
{
public:
    Cell();
    ~Cell() override;

    bool setTable (Table* newTable);
    void clearTable() { setTable (nullptr); }
    Table* getTable() const noexcept { return table.get(); }

    Index getRow() const noexcept { return position.row; }
    Id getColumn() const noexcept { return position.column; }
    /** Change one coordinate without any notification or refresh. */
    void setRow (Index row) noexcept { position.row = row; }
    void setColumn (Id column) noexcept { position.column = column; }
    const CellCoordinates& getPosition() const noexcept { return position; }

    void setPosition (const CellCoordinates& newPosition);
    void refresh();
    void revalidate();
    const Value& getValue() const noexcept { return *value; }
    /** Asks the table to store the value; keeps it when the table accepts. */
    bool commitValue (const Value& newValue);

    void addCellListener (CellListener* l) { listeners.addListener (l); }
    void removeCellListener (CellListener* l) { listeners.removeListener (l); }

    void rowsChanged (Table*) override { revalidate(); }
    void rowChanged (Table*, Index row) override;
    void cellChanged (Table*, Index row, Id column) override;

private:
    void notifyValueChanged();

    core::Ref<Table> table;
    core::Notifier<Cell, CellListener> listeners;
    core::Ref<Value> value;
    CellCoordinates position;
};

/** The in-place editor of the current cell: a text editor over the value's
    text form. The typed text is written to the table once, when the edit
    ends with Return or the focus leaves; Escape puts the value's text back
    and writes nothing. (A value written at each key would re-sort or
    re-filter rows under a half-typed text and end the edit.) */
class CellEditor : public juce::Component,
                   public CellListener,
                   private juce::TextEditor::Listener,
                   private ValueListener,
                   private ValueEditorListener
{
public:
    explicit CellEditor (TableEditor& owner);
    ~CellEditor() override;

    bool setCell (Cell* newCell);
    void beginEditing();
    juce::TextEditor& getTextEditor() noexcept { return text; }
    /** The editor of values whose type makes its own (a calendar for dates,
        No/Yes for yes/no values, stars for ratings): it edits the working
        value, and each change it makes is stored in the cell. */
    AnyValueEditor& getValueEditor() noexcept { return valueEditor; }
    /** Whether the cell's value is edited by its type's own editor rather
        than as text. */
    bool isUsingValueEditor() const noexcept { return usingValueEditor; }
    /** While editing as text: the text read as the cell's type and stored
        when it differs from the cell's value; a text the type does not read
        is put back. A type's own editor has stored each change already. */
    void commit();
    const Value& getWorkingValue() const noexcept { return *working; }

    void cellValueChanged (Cell*) override;
    void cellPositionChanged (Cell*) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void load();
    void updateStyle();
    bool isOddRow() const;
    void textEditorReturnKeyPressed (juce::TextEditor&) override { commit(); finish(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { load(); finish(); }
    void textEditorFocusLost (juce::TextEditor&) override;
    void valueTypeChanged (Value* v) override { valueChanged (v); }
    void valueChanged (Value*) override;
    void editFinished (ValueEditor*) override { finish(); }
    void finish();

    TableEditor& owner;
    juce::TextEditor text;
    AnyValueEditor valueEditor;
    core::Ref<Value> working;
    core::Ref<Cell> cell;
    bool loading = false;
    bool usingValueEditor = false;
};

class TableEditor : public juce::TableListBox, public TableListener, public IndexSelector, public skarn::BrowsableComponent
{
public:
    /** The state machine that turns clicks and keys into selections and edits. */
    struct State
    {
        enum CellEventKind { select = 0, extend = 1, toggle = 2, context = 3, edit = 4 };
        enum Direction { up = 2, down = 3 };

        virtual ~State() = default;
        virtual void cellEvent (TableEditor&, const CellCoordinates&, int) const {}
        virtual void moveEvent (TableEditor&, int, int64_t, bool) const {}
        virtual void dismissEvent (TableEditor&) const {}
        virtual void rowsChangedEvent (TableEditor&) const {}
        virtual void selectAllEvent (TableEditor&) const {}
        virtual void enter (TableEditor&) const {}
        virtual void exit (TableEditor&) const {}
        virtual const char* getName() const = 0;
    };

    static const State& inactiveState();
    static const State& rowSelectionState();
    static const State& cellEditionState();

    TableEditor();
    ~TableEditor() override;

    //==============================================================================
    virtual bool setTable (Table* newTable);
    virtual void clearTable() { setTable (nullptr); }
    Table* getTable() const noexcept { return table.get(); }

    /** The column id passed with a browsing container's action request. */
    virtual Id getBrowseColumnId() const { return {}; }

    // Browsed from a controller.
    /** Activated, it flashes and selects its current row. */
    void activeStateChanged (bool active) override;
    /** Moves the current row by the step, wrapping, and selects it alone. */
    void browse (int step) override;
    /** One line: the table's text for the current row (none without one). */
    void getItems (juce::StringArray& lines, int& index, int flags) override;
    /** Called after the selection was rebuilt because the rows changed. */
    virtual void selectionReset (IndexSelection&) {}
    /** Rows and cells are painted only while this answers true. */
    virtual bool isReady() const { return true; }
    /** A right click on a row. */
    virtual void contextMenuRequested (Index) {}
    /** The keyboard moved the current row without extending the selection. */
    virtual void cursorMoved (Index) {}
    /** The description of a drag of the selected rows. */
    virtual juce::String getDragDescription();
    /** Paints a cell's value in its own way (the colour is set); false leaves
        it to the default, its text in a font as high as the row. */
    virtual bool paintCellValue (juce::Graphics&, const Value&, Id /*column*/, int /*width*/, int /*height*/, juce::Colour) { return false; }

    //==============================================================================
    // Operations of the states.
    bool isRowSelected (Index row) const { return selection.contains (row); }
    void setCurrentCell (const CellCoordinates& position);
    void setCurrentRow (Index row);
    void extendSelectionTo (Index row);
    bool toggleRowSelection (Index row);
    void selectCurrentRow();
    void selectOnlyCurrentRow();
    void selectAll();
    void clearSelection();
    void moveCurrentCellUp (int64_t n, bool wrap);
    void moveCurrentCellDown (int64_t n, bool wrap);
    void deactivate();
    void scrollToRow (Index row);
    void goToState (const State& newState);

    const State& getState() const noexcept { return *state; }
    Index getCurrentRow() const noexcept { return cell->getRow(); }
    Id getCurrentColumn() const noexcept { return cell->getColumn(); }
    Id getCurrentRowId() const noexcept { return currentRowId; }
    Cell& getCell() const noexcept { return *cell; }
    CellEditor& getCellEditor() noexcept { return cellEditor; }
    juce::Colour getRowBackgroundColour (Index row);
    juce::Rectangle<int> getCurrentCellBounds() const;

    /** Row height 16 for 0, else the row height plus delta within 10 .. 64;
        the header is 1.75 times as high. */
    void adjustRowHeight (int delta);

    /** Sends the click to the state machine as the list model does. */
    void sendCellClick (Index row, Id column, const juce::ModifierKeys& mods, juce::uint32 timeMs);
    void sendBackgroundClick();
    void cellEditFinished();

    //==============================================================================
    const IndexSelection& getSelection() const override { return selection; }
    void setSelection (const IndexSelection& newSelection) override;

    void rowsChanged (Table*) override;
    void rowChanged (Table*, Index row) override;
    void cellChanged (Table*, Index row, Id column) override;

    bool keyPressed (const juce::KeyPress& key) override;
    /** With Shift or Ctrl held the wheel does nothing. */
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void focusOfChildComponentChanged (FocusChangeType) override { repaint(); }
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void lookAndFeelChanged() override;

    /** The list box's rows follow the editor's selection. */
    void updateListSelection();

protected:
    class Model;
    friend class Model;

private:
    void rememberCurrentRow();
    void resetSelection();
    void refindCurrentRow();
    void followCellEditor();
    void viewScrolled();

    /** The list's viewport scrolls before the editor hears of a wheel: the
        view is put back afterwards when Shift or Ctrl was held. */
    struct WheelBlock : juce::MouseListener
    {
        explicit WheelBlock (TableEditor& e) : owner (e) {}
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override;
        TableEditor& owner;
    };

    const State* state;
    std::unique_ptr<Model> model;
    IndexSelection selection;
    Id currentRowId;
    core::Ref<Cell> cell;
    core::Ref<Table> table;
    CellEditor cellEditor;
    bool updatingListSelection = false;
    WheelBlock wheelBlock { *this };
    juce::Point<int> viewPosition, viewBeforeWheel;
    int scrolledAtWheel = -1; // the desktop's wheel count at the first scroll it saw

    JUCE_DECLARE_NON_COPYABLE (TableEditor)
};
}
