#include <lube/table/lube_TableEditor.h>

#include <lube/types/lube_Style.h>

namespace lube
{
//==============================================================================
Cell::Cell() : value (new Value())
{
}

Cell::~Cell()
{
    if (table != nullptr)
        table->removeListener (this);
}

bool Cell::setTable (Table* newTable)
{
    if (table != nullptr)
        table->removeListener (this);
    table = newTable;
    if (table != nullptr)
        table->addListener (this);
    revalidate();
    return true;
}

void Cell::notifyValueChanged()
{
    listeners.notify (this, FunctionNotification<Cell, CellListener> ([] (Cell* c, CellListener* l) { l->cellValueChanged (c); }));
}

void Cell::setPosition (const CellCoordinates& newPosition)
{
    if (newPosition == position)
        return;
    position = newPosition;
    listeners.notify (this, FunctionNotification<Cell, CellListener> ([] (Cell* c, CellListener* l) { l->cellPositionChanged (c); }));
    refresh();
}

void Cell::refresh()
{
    if (position.isValid() && table != nullptr && table->hasCell (position.row, position.column))
    {
        *value = table->getValue (position.row, position.column);
        notifyValueChanged();
    }
    else
    {
        *value = Value();
    }
}

void Cell::revalidate()
{
    if (table == nullptr || table->getNumRows().get() == 0 || table->getNumColumns().get() == 0)
        setPosition ({});
    else if (! table->hasCell (position.row, position.column))
        setPosition ({ Index (0), table->getFirstColumnId() });
}

bool Cell::commitValue (const Value& newValue)
{
    if (table == nullptr || ! table->setValue (position.row, position.column, newValue))
        return false;
    *value = newValue;
    return true;
}

void Cell::rowChanged (Table*, Index row)
{
    if (row == position.row)
        refresh();
}

void Cell::cellChanged (Table*, Index row, Id column)
{
    if (row == position.row && column == position.column)
        refresh();
}

//==============================================================================
CellEditor::CellEditor (TableEditor& ownerEditor) : owner (ownerEditor), working (new Value())
{
    addAndMakeVisible (text);
    addChildComponent (valueEditor);
    setInterceptsMouseClicks (false, true);
    text.addListener (this);
    text.setBorder ({});
    working->addListener (this);
    valueEditor.addEditorListener (this);
}

CellEditor::~CellEditor()
{
    valueEditor.removeEditorListener (this);
    valueEditor.setValue (nullptr);
    working->removeListener (this);
    text.removeListener (this);
    if (cell != nullptr)
        cell->removeCellListener (this);
}

bool CellEditor::setCell (Cell* newCell)
{
    if (cell != nullptr)
        cell->removeCellListener (this);
    cell = newCell;
    if (cell == nullptr)
        return false;
    cell->addCellListener (this);
    load();
    return true;
}

void CellEditor::load()
{
    if (cell == nullptr)
        return;
    const juce::ScopedValueSetter<bool> guard (loading, true);
    *working = cell->getValue();
    updateStyle();
    // Types with an editor of their own get it; every other value is typed
    // as the text it shows.
    usingValueEditor = working->isEditable() && valueEditor.setValue (working);
    if (usingValueEditor)
        valueEditor.showValue (*working);
    else
        valueEditor.setValue (nullptr);
    text.setVisible (! usingValueEditor);
    valueEditor.setVisible (usingValueEditor);
    const auto shown = working->getPresentationText();
    if (text.getText() != shown)
        text.setText (shown, juce::dontSendNotification);
    updateStyle();
}

void CellEditor::valueChanged (Value*)
{
    // A change the value editor made is stored at once; the editor's own
    // loading is not a change.
    if (loading || cell == nullptr || ! usingValueEditor || *working == cell->getValue())
        return;
    const juce::ScopedValueSetter<bool> guard (loading, true);
    const core::Ref<Value> keep (working);
    cell->commitValue (*keep);
}

void CellEditor::cellValueChanged (Cell*)
{
    // The value the editor committed itself leaves the text being typed
    // alone (its own text form may differ: "2" typed shows as ".....").
    if (isVisible() && cell != nullptr && cell->getValue() == *working)
        return;
    load();
}

void CellEditor::cellPositionChanged (Cell* c)
{
    if (c->getPosition().isValid())
        load();
}

bool CellEditor::isOddRow() const
{
    return cell != nullptr && (cell->getRow().get() & 1) != 0;
}

void CellEditor::updateStyle()
{
    const auto height = juce::jmax (6, owner.getRowHeight() - 2);
    text.setFont (juce::Font ((float) height));
    const auto colour = findColour (isOddRow() ? TableColourIds::rowAlternateText : TableColourIds::rowText);
    text.setColour (juce::TextEditor::textColourId, colour);
    text.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    text.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    text.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    Style style (valueEditor.getStyle());
    style.setFont (juce::Font ((float) height));
    style.setTextColour (colour);
    valueEditor.setStyle (style);
}

void CellEditor::commit()
{
    if (loading || cell == nullptr || ! isVisible() || usingValueEditor)
        return;

    // The text is read as the value's own type; a text the type does not
    // read as it is gets a second chance in quotes (plain words of texts).
    Value edited (cell->getValue());
    const auto typed = text.getText();
    if (! edited.parseText (typed) && ! edited.parseText (typed.quoted()))
    {
        load();
        return;
    }
    if (edited == cell->getValue())
        return;

    *working = edited;
    const juce::ScopedValueSetter<bool> guard (loading, true);
    cell->commitValue (*working);
}

void CellEditor::beginEditing()
{
    // Above the list's row components, which the list adds after it.
    toFront (false);
    setVisible (true);
    updateStyle();
    if (usingValueEditor)
    {
        valueEditor.beginEditing();
        valueEditor.grabEditFocus();
        return;
    }
    text.grabKeyboardFocus();
    text.selectAll();
}

void CellEditor::textEditorFocusLost (juce::TextEditor&)
{
    // Another window taking the focus (another program, a desktop notice)
    // leaves the edit open: the framework gives the focus back to the text
    // when the window has it again. Only a move inside the window stores it.
    if (auto* peer = text.getPeer(); peer != nullptr && ! peer->isFocused())
        return;
    commit();
    finish();
}

void CellEditor::finish()
{
    if (! isVisible())
        return;
    setVisible (false);
    owner.cellEditFinished();
}

void CellEditor::paint (juce::Graphics& g)
{
    g.fillAll (findColour (isOddRow() ? TableColourIds::rowAlternateBackground : TableColourIds::rowBackground));
}

void CellEditor::resized()
{
    updateStyle();
    text.setBounds (getLocalBounds());
    valueEditor.setBounds (getLocalBounds());
}

//==============================================================================
namespace
{
void goTo (TableEditor& editor, const TableEditor::State& s) { editor.goToState (s); }

struct InactiveState : TableEditor::State
{
    const char* getName() const override { return "inactive"; }
    void enter (TableEditor& e) const override
    {
        e.getCellEditor().setVisible (false);
        e.clearSelection();
    }
    void cellEvent (TableEditor& e, const CellCoordinates& c, int kind) const override
    {
        if (kind == edit)
        {
            goTo (e, TableEditor::cellEditionState());
            e.getState().cellEvent (e, c, edit);
            return;
        }
        goTo (e, TableEditor::rowSelectionState());
        e.setCurrentCell (c);
        e.selectOnlyCurrentRow();
        e.scrollToRow (c.row);
        if (kind == context)
            e.getState().cellEvent (e, c, context);
    }
    void moveEvent (TableEditor& e, int direction, int64_t n, bool extendSelection) const override
    {
        goTo (e, TableEditor::rowSelectionState());
        e.getState().moveEvent (e, direction, n, extendSelection);
    }
    void selectAllEvent (TableEditor& e) const override
    {
        goTo (e, TableEditor::rowSelectionState());
        e.selectAll();
    }
};

struct RowSelectionState : TableEditor::State
{
    const char* getName() const override { return "row selection"; }
    void enter (TableEditor& e) const override
    {
        if (e.getCurrentRow().isValid())
            e.selectOnlyCurrentRow();
    }
    void exit (TableEditor& e) const override { e.clearSelection(); }

    static void rehome (TableEditor& e)
    {
        if (e.getSelection().isEmpty())
            goTo (e, TableEditor::inactiveState());
        else
            e.setCurrentCell ({ e.getSelection().getFirst(), e.getCurrentColumn() });
    }

    void cellEvent (TableEditor& e, const CellCoordinates& c, int kind) const override
    {
        switch (kind)
        {
            case select:
                e.setCurrentCell (c);
                e.selectOnlyCurrentRow();
                e.scrollToRow (c.row);
                break;
            case extend:
                e.extendSelectionTo (c.row);
                e.setCurrentCell (c);
                e.scrollToRow (c.row);
                break;
            case toggle:
            {
                const bool wasCurrent = c.row == e.getCurrentRow();
                if (e.toggleRowSelection (c.row))
                    e.setCurrentCell (c);
                else if (wasCurrent)
                {
                    rehome (e);
                    e.scrollToRow (c.row);
                }
                break;
            }
            case context:
                if (! e.isRowSelected (c.row))
                {
                    e.setCurrentCell (c);
                    e.selectOnlyCurrentRow();
                }
                e.contextMenuRequested (e.getCurrentRow());
                break;
            case edit:
                if (e.getTable() != nullptr && e.getTable()->isCellEditable (c.row, c.column))
                {
                    goTo (e, TableEditor::cellEditionState());
                    e.getState().cellEvent (e, c, edit);
                }
                break;
            default:
                break;
        }
    }

    void moveEvent (TableEditor& e, int direction, int64_t n, bool extendSelection) const override
    {
        if (! extendSelection)
        {
            if (direction == up)
                e.moveCurrentCellUp (n, true);
            else
                e.moveCurrentCellDown (n, true);
            e.selectOnlyCurrentRow();
            e.cursorMoved (e.getCurrentRow());
            return;
        }

        const auto current = e.getCurrentRow().get();
        if (direction == up)
        {
            e.extendSelectionTo (Index (current - n));
            e.moveCurrentCellUp (n, false);
        }
        else
        {
            e.extendSelectionTo (Index (current + n));
            e.moveCurrentCellDown (n, false);
        }
    }

    void dismissEvent (TableEditor& e) const override { goTo (e, TableEditor::inactiveState()); }

    void rowsChangedEvent (TableEditor& e) const override
    {
        if (e.getCell().getPosition().isValid())
        {
            const auto before = e.getCurrentRow();
            if (e.isRowSelected (before))
                e.selectCurrentRow();
            else
                rehome (e);
            e.scrollToRow (before);
        }
        else
        {
            goTo (e, TableEditor::inactiveState());
        }
    }

    void selectAllEvent (TableEditor& e) const override { e.selectAll(); }
};

struct CellEditionState : TableEditor::State
{
    const char* getName() const override { return "cell edition"; }
    void enter (TableEditor& e) const override
    {
        e.selectOnlyCurrentRow();
        e.getCellEditor().setBounds (e.getCurrentCellBounds());
        e.getCellEditor().beginEditing();
    }
    void exit (TableEditor& e) const override { e.getCellEditor().setVisible (false); }
    void cellEvent (TableEditor& e, const CellCoordinates& c, int kind) const override
    {
        if (kind == edit)
        {
            e.setCurrentCell (c);
            return;
        }
        // A click elsewhere ends the edit with what was typed.
        e.getCellEditor().commit();
        goTo (e, TableEditor::rowSelectionState());
        if (kind == context)
        {
            if (! e.isRowSelected (c.row))
            {
                e.setCurrentCell (c);
                e.selectOnlyCurrentRow();
            }
            e.contextMenuRequested (e.getCurrentRow());
        }
    }
    void dismissEvent (TableEditor& e) const override
    {
        // A background click ends the edit with what was typed (the editor's
        // own end has written it already).
        e.getCellEditor().commit();
        goTo (e, TableEditor::rowSelectionState());
    }
    // The rows under the editor moved: what was typed is not written.
    void rowsChangedEvent (TableEditor& e) const override { goTo (e, TableEditor::rowSelectionState()); }
};
}

const TableEditor::State& TableEditor::inactiveState()
{
    static const InactiveState s;
    return s;
}

const TableEditor::State& TableEditor::rowSelectionState()
{
    static const RowSelectionState s;
    return s;
}

const TableEditor::State& TableEditor::cellEditionState()
{
    static const CellEditionState s;
    return s;
}

//==============================================================================
class TableEditor::Model : public juce::TableListBoxModel
{
public:
    explicit Model (TableEditor& ownerEditor) : owner (ownerEditor) {}

    int getNumRows() override
    {
        return owner.table == nullptr ? 0 : (int) juce::jmin<int64_t> (owner.table->getNumRows().get(), std::numeric_limits<int>::max());
    }

    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool) override
    {
        if (! owner.isReady())
            return;
        cachedTextRow = -1;
        g.setColour (owner.getRowBackgroundColour (row));
        g.fillRect (0, 0, width, height);
        const bool selected = owner.table != nullptr && owner.selection.contains (row);
        if (selected || (owner.table != nullptr && row == owner.table->getNumRows().get() - 1))
        {
            g.setColour (owner.findColour (TableColourIds::lines));
            g.fillRect (0, height - 1, width, 1);
        }
    }

    juce::Colour rowTextColour (int row)
    {
        if (row == cachedTextRow)
            return cachedTextColour;
        cachedTextRow = row;
        if (! owner.table->isRowAvailable (row))
            cachedTextColour = owner.findColour (TableColourIds::unavailableText);
        else if (owner.selection.contains (row))
            cachedTextColour = owner.findColour (TableColourIds::activeHighlightedText);
        else
            cachedTextColour = owner.findColour ((row & 1) != 0 ? TableColourIds::rowAlternateText : TableColourIds::rowText);
        return cachedTextColour;
    }

    bool isColumnShown (int columnId) const
    {
        auto& header = owner.getHeader();
        const auto index = header.getIndexOfColumnId (columnId, true);
        if (index < 0)
            return false;
        const auto position = header.getColumnPosition (index);
        const auto view = owner.getViewport()->getViewArea();
        return position.getX() <= view.getRight() && position.getRight() >= view.getX();
    }

    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool) override
    {
        if (! owner.isReady() || owner.table == nullptr || row >= owner.table->getNumRows().get() || ! isColumnShown (columnId))
            return;

        ++paintedCells;
        const auto& value = owner.table->getValue (row, Id ((uint64_t) (uint32_t) columnId));
        auto& lf = owner.getLookAndFeel();
        const auto cellColour = owner.table->getCellTextColour (row, lf);
        const auto ownColour = rowTextColour (row);
        // A table that gives its own colour (played rows) overrides the row's.
        const auto colour = cellColour == lf.findColour (labelTextColourId) ? ownColour : cellColour;
        const juce::Font font ((float) juce::jmax (1, height - 2));
        g.setColour (colour);
        // The table may draw the value its own way.
        const bool paintedByTable = owner.paintCellValue (g, value, Id ((uint64_t) (uint32_t) columnId), width, height, colour);
        if (! paintedByTable && value.isPresentable())
        {
            // Values with a picture of their own (ratings, status, covers) draw it.
            Style style;
            style.setFont (font);
            style.setTextColour (colour);
            style.setJustification (juce::Justification::centredLeft);
            style.setHighlighted (owner.selection.contains (row));
            style.setLookAndFeel (&lf);
            juce::Graphics::ScopedSaveState kept (g);
            g.reduceClipRegion (0, 0, width - 1, height);
            value.paint (g, { 2, 1, width - 4, height - 2 }, style);
        }
        else if (! paintedByTable)
        {
            g.setFont (font);
            g.drawText (value.getPresentationText(), 2, 1, width - 4, height - 2, juce::Justification::centredLeft, true);
        }
        g.setColour (owner.findColour (TableColourIds::lines));
        g.fillRect (width - 1, 0, 1, height);
    }

    void cellClicked (int row, int columnId, const juce::MouseEvent& e) override
    {
        owner.sendCellClick (row, Id ((uint64_t) (uint32_t) columnId), e.mods, juce::Time::getMillisecondCounter());
    }

    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override
    {
        resetClicks();
        if (owner.table == nullptr || row < 0 || row >= owner.table->getNumRows().get())
            return;
        owner.state->cellEvent (owner, { Index (row), Id ((uint64_t) (uint32_t) columnId) }, State::edit);
    }

    void backgroundClicked (const juce::MouseEvent&) override { owner.sendBackgroundClick(); }

    void selectedRowsChanged (int) override
    {
        // The list box changed its own selection (a click): put the editor's back.
        if (! owner.updatingListSelection)
            owner.updateListSelection();
    }

    void sortOrderChanged (int, bool) override { owner.updateContent(); }

    void listWasScrolled() override { owner.viewScrolled(); }

    int getColumnAutoSizeWidth (int columnId) override
    {
        if (owner.table == nullptr)
            return 0;
        // The values measured as the cells draw them: presentable types (stars,
        // check boxes) by their own widths, others by their text.
        Style style (Style::getDefault());
        style.setFont (juce::Font ((float) juce::jmax (1, owner.getRowHeight() - 2)));
        const auto widest = (int) owner.table->getPreferredColumnWidth (Id ((uint64_t) (uint32_t) columnId), style);
        const auto headerHeight = (float) owner.getHeader().getHeight();
        const juce::Font bold (headerHeight * 0.5f, juce::Font::bold);
        const auto nameWidth = bold.getStringWidth (owner.getHeader().getColumnName (columnId))
                               + juce::roundToInt (headerHeight * 0.35f * 1.25f + 16.0f);
        return juce::jmax (widest + 6, nameWidth);
    }

    juce::var getDragSourceDescription (const juce::SparseSet<int>&) override
    {
        const bool inContainer = dynamic_cast<juce::DragAndDropContainer*> (&owner) != nullptr
                                 || juce::DragAndDropContainer::findParentDragContainerFor (&owner) != nullptr;
        if (! inContainer || owner.table == nullptr)
            return juce::String();
        return owner.getDragDescription();
    }

    void click (Index row, Id column, const juce::ModifierKeys& mods, juce::uint32 time)
    {
        const CellCoordinates c { row, column };
        if (mods.isPopupMenu())
        {
            resetClicks();
            owner.state->cellEvent (owner, c, State::context);
            return;
        }
        if (mods.isShiftDown())
        {
            resetClicks();
            owner.state->cellEvent (owner, c, State::extend);
            return;
        }
        if (mods.isCommandDown())
        {
            resetClicks();
            owner.state->cellEvent (owner, c, State::toggle);
            return;
        }

        owner.state->cellEvent (owner, c, State::select);
        if (lastClicked.isValid() && lastClicked == c && (juce::uint32) (time - lastClickTime) < 1200)
        {
            resetClicks();
            owner.state->cellEvent (owner, c, State::edit);
        }
        else
        {
            lastClicked = c;
            lastClickTime = time;
        }
    }

    void resetClicks()
    {
        lastClicked = {};
        lastClickTime = 0;
    }

    int64_t paintedCells = 0;

private:
    TableEditor& owner;
    CellCoordinates lastClicked;
    juce::uint32 lastClickTime = 0;
    int cachedTextRow = -1;
    juce::Colour cachedTextColour;
};

//==============================================================================
TableEditor::TableEditor()
    : juce::TableListBox ("table", nullptr), skarn::BrowsableComponent (static_cast<juce::Component&> (*this)), state (&inactiveState()), cell (new Cell()), cellEditor (*this)
{
    addDefaultTableColours (getLookAndFeel());
    model = std::make_unique<Model> (*this);
    cellEditor.setCell (cell.get());
    getViewport()->getViewedComponent()->addChildComponent (cellEditor);
    setHeader (std::make_unique<TableEditorHeader> (*this));
    setModel (model.get());
    setMultipleSelectionEnabled (true);
    setWantsKeyboardFocus (true);
    adjustRowHeight (0);
    deactivate();
    addMouseListener (&wheelBlock, true);
}

TableEditor::~TableEditor()
{
    removeMouseListener (&wheelBlock);
    setModel (nullptr);
    cellEditor.setCell (nullptr);
    if (table != nullptr)
        table->removeListener (this);
    cell->clearTable();
}

void TableEditor::lookAndFeelChanged()
{
    addDefaultTableColours (getLookAndFeel());
    juce::TableListBox::lookAndFeelChanged();
}

bool TableEditor::setTable (Table* newTable)
{
    if (table != nullptr)
        table->removeListener (this);
    cell->clearTable();
    selection.setSize (0);
    selection.clear();
    getHeader().removeAllColumns();

    table = newTable;
    if (table != nullptr)
    {
        table->addListener (this);
        selection.setSize (table->getNumRows());
    }

    updateContent();
    followCellEditor();
    rememberCurrentRow();
    deactivate();
    return cell->setTable (table.get());
}

juce::String TableEditor::getDragDescription()
{
    return selection.serialize();
}

void TableEditor::goToState (const State& newState)
{
    state->exit (*this);
    state = &newState;
    state->enter (*this);
}

void TableEditor::setCurrentCell (const CellCoordinates& position)
{
    cell->setPosition (position);
    rememberCurrentRow();
    followCellEditor();
}

void TableEditor::setCurrentRow (Index row)
{
    if (table == nullptr)
        return;
    const auto count = table->getNumRows().get();
    const auto clamped = juce::jlimit<int64_t> (0, juce::jmax<int64_t> (0, count - 1), row.get());
    auto column = cell->getColumn();
    if (column.isNull())
        column = table->getFirstColumnId();
    cell->setPosition ({ Index (clamped), column });
    rememberCurrentRow();
    followCellEditor();
    scrollToRow (Index (clamped));
}

void TableEditor::extendSelectionTo (Index row)
{
    const auto count = selection.getSize().get();
    if (count <= 0)
        return;
    auto a = juce::jlimit<int64_t> (0, count - 1, getCurrentRow().get());
    auto b = juce::jlimit<int64_t> (0, count - 1, row.get());
    if (a > b)
        std::swap (a, b);
    selection.addRange (Index (a), Index (b));
    updateListSelection();
    notifySelectionChanged (selection);
}

bool TableEditor::toggleRowSelection (Index row)
{
    const bool now = selection.toggle (row);
    updateListSelection();
    notifySelectionChanged (selection);
    return now;
}

void TableEditor::selectCurrentRow()
{
    const auto row = getCurrentRow();
    if (! row.isValid() || row.get() >= selection.getSize().get() || selection.contains (row))
        return;
    selection.add (row);
    updateListSelection();
    notifySelectionChanged (selection);
}

void TableEditor::selectOnlyCurrentRow()
{
    selection.clear();
    const auto row = getCurrentRow();
    if (row.isValid() && row.get() < selection.getSize().get())
        selection.add (row);
    updateListSelection();
    notifySelectionChanged (selection);
}

void TableEditor::selectAll()
{
    selection.selectAll();
    updateListSelection();
    notifySelectionChanged (selection);
}

void TableEditor::clearSelection()
{
    selection.clear();
    updateListSelection();
    notifySelectionChanged (selection);
}

void TableEditor::moveCurrentCellUp (int64_t n, bool wrap)
{
    const auto count = table == nullptr ? 0 : table->getNumRows().get();
    if (count <= 0)
        return;
    const auto start = juce::jlimit<int64_t> (0, count - 1, getCurrentRow().isValid() ? getCurrentRow().get() : 0);
    if (! cell->getPosition().isValid())
        --n;
    auto target = [&] (int64_t steps) {
        auto r = start - steps;
        return r < 0 ? (wrap ? count - 1 : 0) : r;
    };
    auto column = cell->getColumn().isValid() ? cell->getColumn() : table->getFirstColumnId();
    const auto newRow = target (n);
    cell->setPosition ({ Index (newRow), column });
    rememberCurrentRow();
    followCellEditor();
    scrollToRow (Index (wrap ? newRow : target (n + 1)));
}

void TableEditor::activeStateChanged (bool active)
{
    skarn::BrowsableComponent::activeStateChanged (active);
    if (active)
        selectCurrentRow();
}

void TableEditor::browse (int step)
{
    if (table == nullptr || table->getNumRows().get() <= 0)
        return;
    if (step < 0)
        moveCurrentCellUp (-(int64_t) step, true);
    else
        moveCurrentCellDown (step, true);
    selectOnlyCurrentRow();
}

void TableEditor::getItems (juce::StringArray& lines, int& index, int)
{
    lines.clear();
    index = 0;
    if (table != nullptr && getCurrentRow().isValid())
        lines.add (table->getRowText (getCurrentRow(), getBrowseColumnId()));
}

void TableEditor::moveCurrentCellDown (int64_t n, bool wrap)
{
    const auto count = table == nullptr ? 0 : table->getNumRows().get();
    if (count <= 0)
        return;
    const auto start = juce::jlimit<int64_t> (0, count - 1, getCurrentRow().isValid() ? getCurrentRow().get() : 0);
    auto target = [&] (int64_t steps) {
        auto r = start + steps;
        return r >= count ? (wrap ? 0 : count - 1) : r;
    };
    auto column = cell->getColumn().isValid() ? cell->getColumn() : table->getFirstColumnId();
    const auto newRow = target (n);
    cell->setPosition ({ Index (newRow), column });
    rememberCurrentRow();
    followCellEditor();
    scrollToRow (Index (wrap ? newRow : target (n + 1)));
}

void TableEditor::deactivate()
{
    state->exit (*this);
    state = &inactiveState();
    cellEditor.setVisible (false);
    clearSelection();
}

void TableEditor::scrollToRow (Index row)
{
    if (row.isValid() && row.get() < getNumRows())
        scrollToEnsureRowIsOnscreen ((int) row.get());
}

juce::Colour TableEditor::getRowBackgroundColour (Index row)
{
    if (table == nullptr)
        return juce::Colours::transparentBlack;
    const bool rowSelected = table->getNumRows().get() > 0 && ! selection.isEmpty() && selection.contains (row);
    return table->getRowBackgroundColour (row, rowSelected, hasKeyboardFocus (true), getLookAndFeel());
}

juce::Rectangle<int> TableEditor::getCurrentCellBounds() const
{
    const auto row = getCurrentRow();
    if (row.get() < 0 || getHeader().getIndexOfColumnId ((int) getCurrentColumn().get(), true) < 0)
        return {};
    return getCellPosition ((int) getCurrentColumn().get(), (int) row.get(), false).translated (0, -getHeader().getHeight());
}

void TableEditor::followCellEditor()
{
    if (cellEditor.isVisible())
    {
        cellEditor.setBounds (getCurrentCellBounds());
        cellEditor.toFront (false);
    }
}

void TableEditor::adjustRowHeight (int delta)
{
    const auto height = delta == 0 ? 16 : juce::jlimit (10, 64, getRowHeight() + delta);
    setRowHeight (height);
    // 1.75 times the row height, a half going to the even neighbour.
    setHeaderHeight ((int) std::nearbyint (height * 1.75));
    if (getCurrentRow().isValid())
        scrollToRow (getCurrentRow());
    followCellEditor();
}

void TableEditor::sendCellClick (Index row, Id column, const juce::ModifierKeys& mods, juce::uint32 timeMs)
{
    model->click (row, column, mods, timeMs);
}

void TableEditor::sendBackgroundClick()
{
    state->dismissEvent (*this);
}

void TableEditor::cellEditFinished()
{
    state->dismissEvent (*this);
}

void TableEditor::setSelection (const IndexSelection& newSelection)
{
    selection = newSelection;
    updateListSelection();
    if (selection.getNumSelected().get() == 1)
        setCurrentRow (selection.getFirst());
    notifySelectionChanged (selection);
}

void TableEditor::rowsChanged (Table*)
{
    resetSelection();
    refindCurrentRow();
    state->rowsChangedEvent (*this);
    updateContent();
    repaint();
    if (getCurrentRow().isValid())
        scrollToRow (getCurrentRow());
}

void TableEditor::rowChanged (Table*, Index row)
{
    if (row.isValid() && row.get() < std::numeric_limits<int>::max())
        repaintRow ((int) row.get());
}

void TableEditor::cellChanged (Table* t, Index row, Id)
{
    rowChanged (t, row);
}

void TableEditor::updateListSelection()
{
    const juce::ScopedValueSetter<bool> guard (updatingListSelection, true);
    juce::SparseSet<int> rows;
    selection.toSparseSet (rows);
    setSelectedRows (rows, juce::dontSendNotification);
}

void TableEditor::rememberCurrentRow()
{
    Id id;
    if (getCurrentRow().isValid() && table != nullptr)
        id = table->getRowId (getCurrentRow());
    if (id != currentRowId)
    {
        currentRowId = id;
        followCellEditor();
        updateListSelection();
    }
}

void TableEditor::resetSelection()
{
    selection.clear();
    selection.setSize (0);
    if (table != nullptr)
        selection.setSize (table->getNumRows());
    selectionReset (selection);
    updateListSelection();
    notifySelectionChanged (selection);
}

void TableEditor::refindCurrentRow()
{
    if (table != nullptr && table->getNumRows().get() > 0 && table->getNumColumns().get() > 0 && currentRowId.isValid())
    {
        auto row = table->findRow (currentRowId);
        if (! row.isValid() && ! selection.isEmpty())
            row = selection.getFirst();
        cell->setRow (row);
    }
    else
    {
        cell->setRow (Index (Index::invalid));
    }
    rememberCurrentRow();
}

bool TableEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isAltDown())
        return false;

    const auto code = key.getKeyCode();
    if (mods.isCtrlDown() || mods.isCommandDown())
    {
        if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code) == 'A')
        {
            state->selectAllEvent (*this);
            return true;
        }
        return false;
    }

    const bool extendSelection = mods.isShiftDown() && getCurrentRow().isValid();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::pageUpKey
        || code == juce::KeyPress::pageDownKey)
    {
        const bool upwards = code == juce::KeyPress::upKey || code == juce::KeyPress::pageUpKey;
        const int64_t count = (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey) ? 10 : 1;
        state->moveEvent (*this, upwards ? State::up : State::down, count, extendSelection);
        return true;
    }

    if (code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
    {
        if (table == nullptr)
            return false;
        const auto row = code == juce::KeyPress::homeKey ? 0 : (int64_t) getNumRows() - 1;
        state->cellEvent (*this, { Index (row), table->getFirstColumnId() }, extendSelection ? State::extend : State::select);
        return true;
    }

    return false;
}

namespace
{
bool wheelIsBlocked (const juce::ModifierKeys& mods)
{
    return mods.isShiftDown() || mods.isCtrlDown();
}
}

void TableEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! wheelIsBlocked (e.mods))
        juce::TableListBox::mouseWheelMove (e, wheel);
}

void TableEditor::viewScrolled()
{
    // The desktop counts every wheel before it is delivered: the first scroll
    // under a new count is the one that wheel may have made.
    const auto wheels = juce::Desktop::getInstance().getMouseWheelMoveCounter();
    if (wheels != scrolledAtWheel)
    {
        scrolledAtWheel = wheels;
        viewBeforeWheel = viewPosition;
    }
    viewPosition = getViewport()->getViewPosition();
}

void TableEditor::WheelBlock::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&)
{
    if (wheelIsBlocked (e.mods) && owner.scrolledAtWheel == juce::Desktop::getInstance().getMouseWheelMoveCounter())
        owner.getViewport()->setViewPosition (owner.viewBeforeWheel);
}

void TableEditor::paint (juce::Graphics& g)
{
    g.fillAll (findColour (TableColourIds::background));
}

void TableEditor::resized()
{
    juce::TableListBox::resized();
    followCellEditor();
}
}
