#include <stuff/stuff_TableEditor.h>
#include <stuff/stuff_NodeCommands.h>

#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_ComposedQuery.h>
#include <stuff/stuff_SortedRows.h>

#include <lube/text/lube_TextSearch.h>
#include <lube/text/lube_ValueCriteria.h>

#include <algorithm>

namespace stuff
{
//==============================================================================
TableEditorHeader::TableEditorHeader (TableEditor& owner) : lube::TableEditorHeader (owner), editor (owner)
{
}

TableEditorHeader::~TableEditorHeader()
{
    renumberCommand.reset();
    columnsViewInput.disconnect();
}

void TableEditorHeader::addMenuItems (juce::PopupMenu& menu, int c)
{
    const auto sortColumn = getSortColumnId();
    if (sortColumn != 0 && sortColumn == c)
    {
        auto rows = editor.getRows();
        auto* list = editor.getSourceList();
        if (rows != nullptr && list != nullptr && rows->getOrderColumn().isValid())
        {
            renumberCommand = std::make_unique<RenumberRowsCommand> (list->getUri(), lube::Id ((uint64_t) (uint32_t) sortColumn),
                                                                     isSortedForwards());
            menu.addItem (renumberItem, TRANS ("Renumber Track Order"), true, false);
            menu.addSeparator();
        }
    }

    addAutoSizeItems (menu, c);
    menu.addItem (defaultItem, TRANS ("Default"), true, false);
    menu.addSeparator();
    menu.addSectionHeader (TRANS ("Visible Properties"));

    if (auto view = columnsViewInput.getReference())
    {
        const ColumnsViewRef ref (view);
        auto ids = view->getColumnIds();
        std::sort (ids.begin(), ids.end(), [&ref] (lube::Id a, lube::Id b) { return ref.compareMenuLabels (a, b); });
        for (auto id : ids)
        {
            const auto itemId = (int) (uint32_t) id.get();
            menu.addItem (itemId, ref.getMenuLabel (id), itemId != sortColumn, ref.isColumnVisible (id));
        }
    }
}

void TableEditorHeader::reactToMenuItem (int id, int c)
{
    switch (id)
    {
        case autoSizeColumnItem:
            getTable().autoSizeColumn (c);
            return;
        case autoSizeAllItem:
            getTable().autoSizeAllColumns();
            return;
        case renumberItem:
            if (renumberCommand != nullptr)
                renumberCommand->execute();
            return;
        case defaultItem:
            if (auto view = columnsViewInput.getReference())
                notifyResetToDefault (view.get());
            return;
        default:
            if (getIndexOfColumnId (id, false) >= 0)
                setColumnVisible (id, ! isColumnVisible (id));
            return;
    }
}

//==============================================================================
TableEditor::TableEditor()
{
    addSelectorListener (this);
    setHeader (std::make_unique<TableEditorHeader> (*this));
    setHeaderHeight (25);
}

TableEditor::~TableEditor()
{
    selectedRowsPort.setValue (lube::IndexSelection());
    cursorRowPort.setValue (lube::IndexSelection());
    removeSelectorListener (this);
}

RowsTable* TableEditor::getRowsTable() const
{
    return dynamic_cast<RowsTable*> (getTable());
}

core::Ref<Rows> TableEditor::getRows() const
{
    auto* rowsTable = getRowsTable();
    return rowsTable == nullptr ? nullptr : rowsTable->rowsInput.getReference();
}

NodeRows* TableEditor::getSourceList() const
{
    auto rows = getRows();
    return rows == nullptr ? nullptr : dynamic_cast<NodeRows*> (const_cast<Rows*> (rows->getSourceRows()));
}

Uri TableEditor::makeSelectionUri (const lube::IndexSelection& sourceIndices) const
{
    auto* list = getSourceList();
    if (list == nullptr)
        return {};
    return Uri (list->getUri(), new IndexSelectionQuery (sourceIndices));
}

Uri TableEditor::getUriOfIndices (const lube::IndexSelection& viewIndices) const
{
    lube::IndexSelection source (sourceSelection.getSize());
    if (auto* rowsTable = getRowsTable())
        rowsTable->toSourceIndices (viewIndices, source);
    return makeSelectionUri (source);
}

Uri TableEditor::getAllRowsUri() const
{
    lube::IndexSelection all (getSelection().getSize());
    all.selectAll();
    return getUriOfIndices (all);
}

lube::Id TableEditor::getSortColumn() const
{
    const auto id = getHeader().getSortColumnId();
    return id == 0 ? lube::Id() : lube::Id ((uint64_t) (uint32_t) id);
}

bool TableEditor::isReady() const
{
    auto* rowsTable = getRowsTable();
    if (rowsTable == nullptr)
        return true;
    auto rows = rowsTable->rowsInput.getReference();
    return rows != nullptr && rows.get() == &rowsTable->getRows();
}

void TableEditor::selectionReset (lube::IndexSelection& viewSelection)
{
    auto* rowsTable = getRowsTable();
    if (rowsTable == nullptr)
        return;

    lube::IndexSelection emptySource;
    rowsTable->toSourceIndices (lube::IndexSelection (viewSelection.getSize()), emptySource);
    const auto count = emptySource.getSize();

    if (count != sourceSelection.getSize())
    {
        lube::Index kept (lube::Index::invalid);
        if (! sourceSelection.isEmpty() && count.get() > 0)
            kept = juce::jmin<int64_t> (sourceSelection.getFirst().get(), count.get() - 1);
        sourceSelection.setSize (count);
        sourceSelection.clear();
        if (kept.isValid())
            sourceSelection.add (kept);
    }

    lube::IndexSelection view (viewSelection.getSize());
    rowsTable->fromSourceIndices (sourceSelection, view);
    view.setSize (viewSelection.getSize());
    viewSelection = view;
}

void TableEditor::cursorMoved (lube::Index row)
{
    auto* rowsTable = getRowsTable();
    if (rowsTable == nullptr)
        return;
    lube::IndexSelection one (getSelection().getSize());
    one.add (row);
    lube::IndexSelection source;
    rowsTable->toSourceIndices (one, source);
    cursorRowPort.setValue (source);
}

void TableEditor::selectionChanged (lube::IndexSelector*, const lube::IndexSelection& selectionToUse)
{
    auto* rowsTable = getRowsTable();
    lube::IndexSelection source;
    if (rowsTable != nullptr)
        rowsTable->toSourceIndices (selectionToUse, source);
    sourceSelection = source;
    selectedRowsPort.setValue (sourceSelection);
}

bool TableEditor::fillPopupMenu (lube::CommandPopupMenu& menu)
{
    auto provider = RowsCommandProvider::getInstance();
    auto rows = getRows();
    if (provider == nullptr || rows == nullptr || rows->getSize().get() == 0)
        return false;
    provider->addMenuCommands (menu, getSelectionUri());
    return true;
}

void TableEditor::contextMenuRequested (lube::Index)
{
    lube::CommandPopupMenu menu;
    if (fillPopupMenu (menu))
        menu.showAndExecute();
}

juce::String TableEditor::getDragDescription()
{
    dragSourceSelection = sourceSelection;
    dragViewSelection = getSelection();
    return DragAndDropDataPool::instance().add (valueOfUri (getSelectionUri()));
}

//==============================================================================
bool TableEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::tabKey && ! mods.isAnyModifierKeyDown())
        return false;

    if (lube::TableEditor::keyPressed (key))
        return true;

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        if (mods.isShiftDown() || mods.isAltDown())
            return false;
        if (sourceSelection.isEmpty())
            return true;
        if (auto provider = RowsCommandProvider::getInstance())
            if (auto command = provider->createRemoveCommand (getSelectionUri(), mods))
                command->execute();
        return true;
    }

    const auto sortColumn = getSortColumn();
    auto rows = getRows();
    if (sortColumn.isNull() || rows == nullptr)
        return false;
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown())
        return false;

    static const int excluded[] = { juce::KeyPress::spaceKey, juce::KeyPress::escapeKey, juce::KeyPress::returnKey,
                                    juce::KeyPress::tabKey, juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey,
                                    juce::KeyPress::insertKey, juce::KeyPress::upKey, juce::KeyPress::downKey,
                                    juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::pageUpKey,
                                    juce::KeyPress::pageDownKey, juce::KeyPress::homeKey, juce::KeyPress::endKey };
    // A Space inside a typed sequence belongs to the text (titles have
    // blanks); a Space that would begin one is passed on.
    const bool blankInText = code == juce::KeyPress::spaceKey && typedText.isNotEmpty();
    if (! blankInText && std::find (std::begin (excluded), std::end (excluded), code) != std::end (excluded))
        return false;
    if (code >= juce::KeyPress::F1Key && code <= juce::KeyPress::F16Key)
        return false;

    if (key.getTextCharacter() != 0)
        typedText << juce::String::charToString (key.getTextCharacter());
    if (typedText.isEmpty())
        return false;

    keySequenceTimer.startTimer (400);

    const lube::TextSearchValueCriterion criterion (lube::TextSearch (typedText, lube::TextSearch::startsWith, false, false));
    const auto count = rows->getSize().get();
    for (int64_t i = 0; i < count; ++i)
    {
        auto row = rows->getRow (i);
        if (row != nullptr && criterion.matches (row->getValue (sortColumn)))
        {
            lube::IndexSelection one (count);
            one.add (i);
            setSelection (one);
            break;
        }
    }
    return true;
}

void TableEditor::paintOverChildren (juce::Graphics& g)
{
    if (! dropLineVisible)
        return;
    g.setColour (juce::Colour (0xFFD3D3D3u));
    g.drawLine (dropLine, 1.0f);
}

//==============================================================================
bool TableEditor::isInterestedInDragSource (const SourceDetails& details)
{
    auto rows = getRows();
    if (details.sourceComponent.get() == this)
    {
        if (rows == nullptr || rows->getOrderColumn().isNull())
            return false;
        const auto sortColumn = getSortColumn();
        return sortColumn.isNull() || sortColumn == rows->getOrderColumn();
    }

    auto provider = NodeCommandProvider::getInstance();
    auto* list = getSourceList();
    return provider != nullptr && rows != nullptr && list != nullptr
           && provider->canProvide (list->getNode(), details.description.toString(), dropActionCode);
}

lube::Index TableEditor::dropTargetRow (juce::Point<int> position) const
{
    const auto count = getTable() == nullptr ? 0 : (int) getTable()->getNumRows().get();
    if (count <= 0)
        return lube::Index (lube::Index::invalid);
    const auto row = getRowContainingPosition (position.x, position.y);
    if (row >= 0 && row < count)
        return row;
    const auto contentY = position.y - getHeader().getHeight() + getViewport()->getViewPositionY();
    return contentY < count * getRowHeight() ? 0 : count - 1;
}

void TableEditor::repaintLineBand (const juce::Line<float>& line)
{
    repaint (juce::Rectangle<float> (line.getStart(), line.getEnd()).expanded (0.0f, 1.0f).getSmallestIntegerContainer());
}

void TableEditor::itemDragMove (const SourceDetails& details)
{
    if (details.sourceComponent.get() != this)
        return;

    const auto oldLine = dropLine;
    const bool wasVisible = dropLineVisible;
    dropLineVisible = true;

    const auto target = dropTargetRow (details.localPosition);
    if (! target.isValid() || dragViewSelection.contains (target))
        dropLineVisible = false;

    const auto first = dragViewSelection.getFirst();
    const auto rowBounds = getRowPosition ((int) juce::jmax<int64_t> (0, target.get()), true);
    const auto y = (float) (first.isValid() && first.get() <= target.get() ? rowBounds.getBottom() : rowBounds.getY());
    const auto headerHeight = (float) getHeader().getHeight();
    if (y < headerHeight || y > headerHeight + (float) getViewport()->getViewHeight())
        dropLineVisible = false;

    dropLine = juce::Line<float> ((float) rowBounds.getX(), y, (float) rowBounds.getRight(), y);

    if ((dropLineVisible && dropLine != oldLine) || wasVisible != dropLineVisible)
    {
        repaintLineBand (oldLine);
        if (dropLineVisible)
            repaintLineBand (dropLine);
    }
}

void TableEditor::hideDropLine()
{
    dropLineVisible = false;
    repaintLineBand (dropLine);
    dropLine = {};
}

void TableEditor::itemDragExit (const SourceDetails& details)
{
    if (details.sourceComponent.get() == this)
        hideDropLine();
}

void TableEditor::itemDropped (const SourceDetails& details)
{
    auto rows = getRows();
    if (rows == nullptr)
        return;

    if (details.sourceComponent.get() == this)
    {
        const auto target = dropTargetRow (details.localPosition);
        hideDropLine();
        if (! target.isValid())
            return;
        moveRows (dragViewSelection, target);
        lube::IndexSelection view (getSelection().getSize());
        if (auto* rowsTable = getRowsTable())
            rowsTable->fromSourceIndices (dragSourceSelection, view);
        setSelection (view);
        return;
    }

    auto provider = NodeCommandProvider::getInstance();
    auto* list = getSourceList();
    if (provider == nullptr || list == nullptr)
        return;
    if (auto command = provider->getDropCommand (list->getNode(), details.description.toString(), dropActionCode, -1))
        command->execute();
}

void TableEditor::filesDropped (const juce::StringArray& files, int, int)
{
    auto provider = NodeCommandProvider::getInstance();
    auto* list = getSourceList();
    if (getRows() == nullptr || provider == nullptr || list == nullptr)
        return;
    if (auto command = provider->getFilesDropCommand (list->getUri(), files))
    {
        command->execute();
        reportRefusedFiles (*command);
    }
}

void TableEditor::moveRows (const lube::IndexSelection& moved, lube::Index target)
{
    auto rows = getRows();
    if (rows == nullptr)
        return;
    const auto orderColumn = rows->getOrderColumn();
    if (orderColumn.isNull())
        return;

    const auto n = rows->getSize().get();
    std::vector<int64_t> order ((size_t) n);
    for (int64_t i = 0; i < n; ++i)
        order[(size_t) i] = i;

    std::vector<int64_t> movedRows;
    forEachSelected (moved, [&] (lube::Index i) {
        if (i.get() < n)
            movedRows.push_back (i.get());
    });

    if (! movedRows.empty())
    {
        auto t = target.get();
        for (auto it = movedRows.rbegin(); it != movedRows.rend(); ++it)
        {
            order.erase (order.begin() + *it);
            if (*it <= t)
                --t;
        }
        if (movedRows.front() <= target.get())
            ++t;
        t = juce::jlimit<int64_t> (0, (int64_t) order.size(), t);
        order.insert (order.begin() + t, movedRows.begin(), movedRows.end());
    }

    if (getSortColumn().isNull())
        getHeader().setSortColumnId ((int) (uint32_t) orderColumn.get(), true);
    const bool forwards = getHeader().isSortedForwards();

    std::vector<core::Ref<Row>> inOrder;
    for (auto index : order)
        inOrder.push_back (rows->getRow (index));

    rows->beginUpdate();
    for (int64_t i = 0; i < n; ++i)
        if (inOrder[(size_t) i] != nullptr)
            inOrder[(size_t) i]->setValue (orderColumn, lube::Value ((int) (forwards ? i + 1 : n - i)));
    rows->endUpdate();

    if (auto* list = getSourceList())
        list->notifyChanged();
    getHeader().reSortTable();
}
}
