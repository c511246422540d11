#include <lube/table/lube_TableEditor.h>

#include "GuiTestSupport.h"
#include "TestSupport.h"

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace
{
/** Rows of two text columns (1 and 2), the second editable. */
struct TextTable : lube::Table
{
    explicit TextTable (int rows)
    {
        columns.add (1, lube::Value (juce::String()));
        columns.add (2, lube::Value (juce::String()));
        for (int r = 0; r < rows; ++r)
            cells.push_back ({ lube::Value ("row " + juce::String (r)), lube::Value ("note " + juce::String (r)) });
    }
    lube::Index getNumRows() const override { return lube::Index ((int64_t) cells.size()); }
    const lube::Columns& getColumns() const override { return columns; }
    bool isCellEditable (lube::Index, lube::Id column) const override { return column == lube::Id (2); }
    bool setValue (lube::Index row, lube::Id column, const lube::Value& value) override
    {
        if (! isCellEditable (row, column))
            return false;
        cells[(size_t) row.get()][1] = value;
        ++writes;
        notifyCellChanged (row, column);
        return true;
    }
    const lube::Value& getValue (lube::Index row, lube::Id column) const override
    {
        askedColumns.insert (column.get());
        if (row.get() < 0 || row.get() >= (int64_t) cells.size() || column.get() < 1 || column.get() > 2)
            return empty;
        return cells[(size_t) row.get()][column.get() - 1];
    }
    lube::Columns columns;
    std::vector<std::array<lube::Value, 2>> cells;
    lube::Value empty;
    int writes = 0;
    mutable std::set<uint64_t> askedColumns;
};

struct Editor : testing::Test
{
    void SetUp() override
    {
        editor.setSize (400, 300);
        editor.getHeader().addColumn ("Name", 1, 150);
        editor.getHeader().addColumn ("Note", 2, 150);
        window = std::make_unique<tandro::test::TestWindow> (editor);
        editor.grabKeyboardFocus();
    }

    void useRows (int rows)
    {
        table = new TextTable (rows);
        editor.setTable (table.get());
        editor.getHeader().addColumn ("Name", 1, 150);
        editor.getHeader().addColumn ("Note", 2, 150);
    }

    juce::Point<int> cellCentre (int row, int column = 1)
    {
        const auto header = editor.getHeader().getHeight();
        const auto x = column == 1 ? 75 : 225;
        return { x, header + row * editor.getRowHeight() + editor.getRowHeight() / 2 };
    }

    std::vector<int64_t> selected() const
    {
        std::vector<int64_t> rows;
        for (int64_t r = 0; r < editor.getSelection().getSize().get(); ++r)
            if (editor.getSelection().contains (r))
                rows.push_back (r);
        return rows;
    }

    /** A click with keyboard modifiers held (the framework reads them from
        the current modifier state, not from the mouse event). */
    void clickWith (tandro::test::PeerInput& input, juce::Point<int> position, juce::ModifierKeys keys)
    {
        juce::ModifierKeys::currentModifiers = keys;
        input.click (position);
        juce::ModifierKeys::currentModifiers = {};
    }

    bool press (int key, juce::ModifierKeys mods = {})
    {
        return editor.keyPressed (juce::KeyPress (key, mods, 0));
    }

    lube::TableEditor editor;
    core::Ref<TextTable> table;
    std::unique_ptr<tandro::test::TestWindow> window;
};

TEST_F (Editor, StartsInactiveWithRowHeight16AndHeader28)
{
    EXPECT_EQ (editor.getRowHeight(), 16);
    EXPECT_EQ (editor.getHeader().getHeight(), 28);
    EXPECT_EQ (editor.getTable(), nullptr);
    EXPECT_STREQ (editor.getState().getName(), "inactive");
    EXPECT_FALSE (editor.getCellEditor().isVisible());
    editor.adjustRowHeight (-2);
    EXPECT_EQ (editor.getHeader().getHeight(), 24);
    editor.adjustRowHeight (-100);
    EXPECT_EQ (editor.getRowHeight(), 10);
    EXPECT_EQ (editor.getHeader().getHeight(), 18);
}

TEST_F (Editor, ClicksSelectExtendAndToggleThroughTheEditorOnly)
{
    useRows (20);
    tandro::test::PeerInput input (editor);
    input.click (cellCentre (2));
    EXPECT_EQ (selected(), std::vector<int64_t> ({ 2 }));
    EXPECT_STREQ (editor.getState().getName(), "row selection");

    clickWith (input, cellCentre (5), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (selected(), std::vector<int64_t> ({ 2, 3, 4, 5 }));
    EXPECT_EQ (editor.getCurrentRow(), lube::Index (5));

    clickWith (input, cellCentre (3), juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (selected(), std::vector<int64_t> ({ 2, 4, 5 }));

    // The list box shows exactly the editor's selection.
    EXPECT_EQ (editor.getNumSelectedRows(), 3);
    EXPECT_TRUE (editor.isRowSelected (4));
    EXPECT_FALSE (static_cast<juce::ListBox&> (editor).isRowSelected (3));

    // A plain click on a selected row of a multi-row selection (reported on release).
    input.click (cellCentre (4));
    EXPECT_EQ (selected(), std::vector<int64_t> ({ 4 }));
    EXPECT_EQ (editor.getNumSelectedRows(), 1);
}

TEST_F (Editor, CtrlClickOnTheOnlySelectedRowLeavesTheEditorInactive)
{
    useRows (5);
    tandro::test::PeerInput input (editor);
    input.click (cellCentre (1));
    // Sent straight to the model: a second press this soon would be a double click.
    editor.sendCellClick (1, 1, juce::ModifierKeys::ctrlModifier, juce::Time::getMillisecondCounter());
    EXPECT_TRUE (selected().empty());
    EXPECT_STREQ (editor.getState().getName(), "inactive");
}

TEST_F (Editor, KeysMoveWrapExtendAndSelectAll)
{
    useRows (8);
    struct Case
    {
        const char* name;
        int startRow; // -1: no current row
        int key;
        juce::ModifierKeys mods;
        bool used;
        int expectedRow;
        std::vector<int64_t> expectedSelection;
    };
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    const Case cases[] = {
        { "Down on the last row wraps to 0", 7, juce::KeyPress::downKey, {}, true, 0, { 0 } },
        { "Shift+Down on the last row stays", 7, juce::KeyPress::downKey, shift, true, 7, { 7 } },
        { "Down without a current row gives row 1", -1, juce::KeyPress::downKey, {}, true, 1, { 1 } },
        { "Up without a current row gives row 0", -1, juce::KeyPress::upKey, {}, true, 0, { 0 } },
        { "Shift+Down from 5 selects 5 and 6", 5, juce::KeyPress::downKey, shift, true, 6, { 5, 6 } },
        { "Page Down moves 10, wrapping", 2, juce::KeyPress::pageDownKey, {}, true, 0, { 0 } },
        { "End goes to the last row", 2, juce::KeyPress::endKey, {}, true, 7, { 7 } },
        { "Shift+Home extends to the top", 2, juce::KeyPress::homeKey, shift, true, 0, { 0, 1, 2 } },
        { "Ctrl+A selects all", 2, 'a', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), true, 2, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { "Ctrl+B is passed on", 2, 'b', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), false, 2, { 2 } },
        { "Alt+Down is passed on", 2, juce::KeyPress::downKey, juce::ModifierKeys (juce::ModifierKeys::altModifier), false, 2, { 2 } },
        { "A plain letter is passed on", 2, 'x', {}, false, 2, { 2 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor.deactivate();
        editor.setCurrentCell ({});
        if (c.startRow >= 0)
        {
            lube::IndexSelection one (8);
            one.add (c.startRow);
            editor.setSelection (one);
            editor.goToState (lube::TableEditor::rowSelectionState());
        }
        EXPECT_EQ (press (c.key, c.mods), c.used);
        EXPECT_EQ (editor.getCurrentRow(), lube::Index (c.expectedRow));
        EXPECT_EQ (selected(), c.expectedSelection);
    }
}

TEST_F (Editor, SecondSlowClickEditsAndTheTextIsWrittenWhenTheEditEnds)
{
    useRows (4);
    struct Case
    {
        const char* name;
        juce::uint32 gap;
        int secondColumn;
        bool edits;
    };
    const Case cases[] = { { "1199 ms", 1199, 2, true }, { "1200 ms", 1200, 2, false }, { "another cell", 10, 1, false } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor.deactivate();
        const juce::uint32 t = 100000;
        editor.sendCellClick (1, 2, {}, t);
        editor.sendCellClick (1, lube::Id ((uint64_t) c.secondColumn), {}, t + c.gap);
        EXPECT_EQ (juce::String (editor.getState().getName()) == "cell edition", c.edits);
        EXPECT_EQ (editor.getCellEditor().isVisible(), c.edits);
        editor.sendBackgroundClick();
    }

    editor.deactivate();
    editor.sendCellClick (2, 2, {}, 5000);
    editor.sendCellClick (2, 2, {}, 5100);
    ASSERT_STREQ (editor.getState().getName(), "cell edition");
    // Shown over the list's rows, not behind them.
    auto* content = editor.getViewport()->getViewedComponent();
    EXPECT_EQ (content->getChildComponent (content->getNumChildComponents() - 1), &editor.getCellEditor());
    auto& text = editor.getCellEditor().getTextEditor();
    EXPECT_EQ (text.getText(), "note 2");
    // Typing writes nothing; Return writes the text once and ends the edit.
    text.setText ("fresh", true);
    text.setText ("fresher", true);
    EXPECT_EQ (table->writes, 0);
    EXPECT_EQ (table->cells[2][1].getPresentationText(), "note 2");
    text.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor.getCellEditor().isVisible(); }));
    EXPECT_EQ (table->cells[2][1].getPresentationText(), "fresher");
    EXPECT_EQ (table->writes, 1);
    EXPECT_STREQ (editor.getState().getName(), "row selection");
    EXPECT_FALSE (editor.getCellEditor().isVisible());

    // Escape puts the value's text back and writes nothing; the text left
    // unchanged writes nothing either.
    for (const auto& key : { juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey) })
    {
        editor.deactivate();
        editor.sendCellClick (2, 2, {}, 6000);
        editor.sendCellClick (2, 2, {}, 6100);
        ASSERT_STREQ (editor.getState().getName(), "cell edition");
        EXPECT_EQ (text.getText(), "fresher");
        if (key.getKeyCode() == juce::KeyPress::escapeKey)
            text.setText ("thrown away", true);
        text.keyPressed (key);
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor.getCellEditor().isVisible(); }));
        EXPECT_EQ (table->cells[2][1].getPresentationText(), "fresher");
        EXPECT_EQ (table->writes, 1);
        EXPECT_FALSE (editor.getCellEditor().isVisible());
    }

    // A click on another row ends the edit with the typed text.
    editor.deactivate();
    editor.sendCellClick (2, 2, {}, 6500);
    editor.sendCellClick (2, 2, {}, 6600);
    ASSERT_STREQ (editor.getState().getName(), "cell edition");
    text.setText ("clicked away", true);
    editor.sendCellClick (0, 1, {}, 6700);
    EXPECT_EQ (table->cells[2][1].getPresentationText(), "clicked away");
    EXPECT_EQ (table->writes, 2);
    EXPECT_FALSE (editor.getCellEditor().isVisible());

    // A background click while editing only ends the edit, with the typed text.
    editor.deactivate();
    editor.sendCellClick (3, 2, {}, 7000);
    editor.sendCellClick (3, 2, {}, 7100);
    ASSERT_STREQ (editor.getState().getName(), "cell edition");
    text.setText ("in the background", true);
    editor.sendBackgroundClick();
    EXPECT_EQ (table->cells[3][1].getPresentationText(), "in the background");
    EXPECT_STREQ (editor.getState().getName(), "row selection");
    EXPECT_FALSE (editor.getCellEditor().isVisible());
    editor.sendBackgroundClick();
    EXPECT_STREQ (editor.getState().getName(), "inactive");

    // A cell that is not editable does not edit on a double click.
    editor.sendCellClick (1, 1, {}, 9000);
    editor.sendCellClick (1, 1, {}, 9100);
    EXPECT_STREQ (editor.getState().getName(), "row selection");
}

TEST_F (Editor, AnotherWindowTakingTheFocusLeavesTheEditOpen)
{
    useRows (4);
    editor.deactivate();
    editor.sendCellClick (1, 2, {}, 5000);
    editor.sendCellClick (1, 2, {}, 5100);
    ASSERT_STREQ (editor.getState().getName(), "cell edition");
    auto& text = editor.getCellEditor().getTextEditor();
    ASSERT_TRUE (tandro::test::giveKeyboardFocus (text));
    text.setText ("typed on", true);

    // Another program's window (here another window of this test) takes the
    // focus: nothing is stored and the edit goes on once the focus is back.
    {
        juce::TextEditor elsewhere;
        elsewhere.setSize (120, 24);
        tandro::test::TestWindow otherWindow (elsewhere);
        ASSERT_TRUE (tandro::test::giveKeyboardFocus (elsewhere));
        tandro::test::runPendingMessages (4);
        EXPECT_STREQ (editor.getState().getName(), "cell edition");
        EXPECT_EQ (table->writes, 0);
    }
    ASSERT_TRUE (tandro::test::giveKeyboardFocus (text));
    EXPECT_STREQ (editor.getState().getName(), "cell edition");
    EXPECT_EQ (text.getText(), "typed on");
    text.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor.getCellEditor().isVisible(); }));
    EXPECT_EQ (table->cells[1][1].getPresentationText(), "typed on");
    EXPECT_EQ (table->writes, 1);
}

TEST_F (Editor, TheCurrentRowIsRefoundByIdWhenRowsChange)
{
    // Rows whose ids are their first letters' codes: reordering keeps ids.
    struct Reordered : TextTable
    {
        Reordered() : TextTable (5) {}
        void getRowIds (const lube::IndexSelection& rows, lube::IdSelection& ids) const override
        {
            ids.clear();
            for (int64_t r = 0; r < getNumRows().get(); ++r)
                if (rows.contains (r))
                    ids.add (lube::Id ((uint64_t) order[(size_t) r]));
        }
        void getRowSelection (const lube::IdSelection& ids, lube::IndexSelection& rows) const override
        {
            rows.clear();
            for (int64_t r = 0; r < getNumRows().get(); ++r)
                if (ids.contains (lube::Id ((uint64_t) order[(size_t) r])))
                    rows.add (r);
        }
        std::vector<int> order { 10, 11, 12, 13, 14 };
    };
    core::Ref<Reordered> reordered (new Reordered());
    editor.setTable (reordered.get());
    editor.getHeader().addColumn ("Name", 1, 150);
    lube::IndexSelection two (5);
    two.add (3);
    editor.setSelection (two);
    editor.goToState (lube::TableEditor::rowSelectionState());
    EXPECT_EQ (editor.getCurrentRowId(), lube::Id (13));

    std::reverse (reordered->order.begin(), reordered->order.end());
    reordered->notifyRowsChanged();
    EXPECT_EQ (editor.getCurrentRow(), lube::Index (1));
    EXPECT_TRUE (selected().empty()); // the selection is rebuilt empty over the new count
}

TEST_F (Editor, PaintsCellsOnlyOfVisibleColumns)
{
    useRows (30);
    editor.getHeader().setColumnWidth (1, 380);
    editor.getHeader().setColumnWidth (2, 200);
    editor.setSize (300, 300);
    table->askedColumns.clear();
    tandro::test::paintToImage (editor);
    EXPECT_EQ (table->askedColumns, std::set<uint64_t> ({ 1 }));

    editor.setSize (500, 300);
    table->askedColumns.clear();
    tandro::test::paintToImage (editor);
    EXPECT_EQ (table->askedColumns, std::set<uint64_t> ({ 1, 2 }));
}

TEST_F (Editor, TheWheelScrollsOnlyWithoutShiftOrCtrl)
{
    useRows (200);
    tandro::test::PeerInput input (editor);
    auto* viewport = editor.getViewport();
    struct Case
    {
        juce::ModifierKeys keys;
        bool scrolls;
    };
    for (auto c : { Case { juce::ModifierKeys::shiftModifier, false }, Case { juce::ModifierKeys::ctrlModifier, false },
                    Case { {}, true }, Case { juce::ModifierKeys::shiftModifier, false },
                    Case { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, false }, Case { {}, true } })
    {
        const auto before = viewport->getViewPositionY();
        juce::ModifierKeys::currentModifiers = c.keys;
        input.wheel (cellCentre (3), -0.5f);
        juce::ModifierKeys::currentModifiers = {};
        EXPECT_EQ (viewport->getViewPositionY() > before, c.scrolls) << c.keys.getRawFlags();
        if (! c.scrolls)
        {
            EXPECT_EQ (viewport->getViewPositionY(), before);
        }
    }
}
}

namespace
{
struct NamedRowsTable final : TextTable
{
    using TextTable::TextTable;
    juce::String getRowText (lube::Index row, lube::Id) const override { return "row " + juce::String (row.get()); }
};
}

TEST_F (Editor, BrowsingMovesTheCurrentRowWithWrapAndReportsItsText)
{
    juce::StringArray lines { "left over" };
    int index = 5;
    editor.browse (1);
    editor.getItems (lines, index, 0);
    EXPECT_TRUE (lines.isEmpty()) << "no table: nothing";

    table = new NamedRowsTable (3);
    editor.setTable (table.get());
    const struct
    {
        const char* name;
        int step, row;
    } cases[] = { { "down from no current row", 1, 1 }, { "down past the last wraps", 2, 0 },
                  { "up past the first wraps", -1, 2 }, { "by 0 stays", 0, 2 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        editor.browse (c.step);
        EXPECT_EQ (editor.getCurrentRow(), lube::Index (c.row));
        EXPECT_EQ (selected(), std::vector<int64_t> { c.row }) << "the row alone";
    }
    editor.getItems (lines, index, 0);
    EXPECT_EQ (lines, juce::StringArray ("row 2"));
    EXPECT_EQ (index, 0);
    EXPECT_TRUE (editor.canBeActivated()) << "showing in its window";
}
