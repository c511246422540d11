#include <stuff/stuff_RowsTable.h>

#include <algorithm>

#include <stuff/stuff_EmptyNode.h>

namespace stuff
{
namespace
{
core::Ref<Rows> makeEmptyRows()
{
    return core::Ref<Rows> (new EmptyNodeRows (&EmptyNode::getInstance()));
}
}

RowsTable::RowsTable() : current (makeEmptyRows()), notifier (std::make_unique<RowChangeAsyncNotifier> (*this))
{
    addPort (&rowsInput);
}

RowsTable::~RowsTable()
{
    listenTo (nullptr);
    removePort (&rowsInput);
    notifier.reset();
}

void RowsTable::listenTo (Rows* rows)
{
    if (listened != nullptr)
        listened->removeListener (this);
    listened = getNotifyingList (rows);
    listenedHold = listened;
    if (listened != nullptr)
        listened->addListener (this);
}

void RowsTable::membershipChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        membershipNotifier.cancelPendingUpdate();
        // A view of the list told of the change first (a pipeline's input):
        // the rows to show are taken again before the table hears.
        handleUpdateNowIfNeeded();
        notifyRowsChanged();
    }
    else
    {
        membershipNotifier.triggerAsyncUpdate();
    }
}

void RowsTable::portsChanged()
{
    auto rows = rowsInput.getReference();
    listenTo (rows.get());
    current = rows != nullptr ? rows : makeEmptyRows();
    notifyRowsChanged();
}

bool RowsTable::isRowAvailable (lube::Index) const
{
    return true;
}

bool RowsTable::isRowFlagged (lube::Index) const
{
    return false;
}

juce::Colour RowsTable::getRowBackgroundColour (lube::Index index, bool selected, bool focused, juce::LookAndFeel& lookAndFeel) const
{
    auto row = current->getRow (index);
    if (row == nullptr)
        return juce::Colours::transparentBlack;
    if (! row->isPlayed())
        return lube::Table::getRowBackgroundColour (index, selected, focused, lookAndFeel);
    if (selected)
        return lookAndFeel.findColour (focused ? playedActiveHighlight : playedPassiveHighlight);
    return lookAndFeel.findColour ((index.get() & 1) != 0 ? playedRowAlternateBackground : playedRowBackground);
}

juce::Colour RowsTable::getCellTextColour (lube::Index index, juce::LookAndFeel& lookAndFeel) const
{
    auto row = current->getRow (index);
    if (row != nullptr && row->isPlayed())
        return juce::Colour (0xFF808080u);
    return lookAndFeel.findColour (lube::labelTextColourId);
}

bool RowsTable::isCellEditable (lube::Index index, lube::Id column) const
{
    auto row = current->getRow (index);
    return row != nullptr && row->isColumnEditable (column);
}

bool RowsTable::setValue (lube::Index index, lube::Id column, const lube::Value& value)
{
    auto row = current->getRow (index);
    return row != nullptr && row->isColumnEditable (column) && row->setValue (column, value);
}

const lube::Value& RowsTable::getValue (lube::Index index, lube::Id column) const
{
    auto row = current->getRow (index);
    return row == nullptr ? Row::getEmptyValue() : row->getValue (column);
}

void RowsTable::getRowIds (const lube::IndexSelection& rows, lube::IdSelection& ids) const
{
    ids.clear();
    current->idsFromIndices (rows, ids);
}

void RowsTable::getRowSelection (const lube::IdSelection& ids, lube::IndexSelection& rows) const
{
    rows.clear();
    current->indicesFromIds (ids, rows);
}

void RowsTable::fromSourceIndices (const lube::IndexSelection& source, lube::IndexSelection& out) const
{
    current->fromSourceIndices (source, out);
}

void RowsTable::toSourceIndices (const lube::IndexSelection& selection, lube::IndexSelection& out) const
{
    current->toSourceIndices (selection, out);
}

void RowsTable::fillBrowseItems (std::vector<BrowseItem>& items, int& position, lube::Index currentIndex, lube::Id column, bool titleMode)
{
    const auto n = (int64_t) items.size();
    const auto rowCount = current->getSize().get();
    auto start = juce::jmax<int64_t> (0, currentIndex.get() - position);
    const auto end = juce::jmin<int64_t> (rowCount - 1, start + n) + 1;
    if (end - start < n)
        start = juce::jmax<int64_t> (0, end - n);

    if (titleMode)
    {
        if (auto node = nodeInput.getReference(); node != nullptr && n > 0)
        {
            items[0].text = node->getDisplayName();
            items[0].flags = (int) node->getTypeFlags();
        }
        if (auto row = current->getRow (currentIndex); row != nullptr && n > 1)
        {
            items[1].text = row->getValue (column).getPresentationText();
            items[1].flags = (int) row->getFlags();
        }
    }
    else
    {
        int filled = 0;
        for (auto r = start; filled < n && r < rowCount; ++r, ++filled)
        {
            auto row = current->getRow (r);
            items[(size_t) filled].text = row->getValue (column).getPresentationText();
            items[(size_t) filled].flags = (int) row->getFlags();
            if (r == currentIndex.get())
                position = filled;
        }
    }

    if (! currentIndex.isValid())
        position = -1;
}

void RowsTable::rowChanged (Rows* rows, Row* row, lube::Id)
{
    if (rows == nullptr || row == nullptr)
        return;
    // Any thread: the id lookup of a node's list is safe beside its changes.
    if (const auto id = row->getId(); rows->containsId (id))
        notifier->add (id.get());
}

void RowsTable::flushRowChanges()
{
    notifier->handleUpdateNowIfNeeded();
}

void RowsTable::RowChangeAsyncNotifier::compact (std::vector<uint64_t>& ids, size_t sorted, std::vector<uint64_t>& merged)
{
    const auto middle = ids.begin() + (std::ptrdiff_t) sorted;
    std::sort (middle, ids.end());
    if (sorted > 0)
    {
        merged.resize (ids.size());
        std::merge (ids.begin(), middle, middle, ids.end(), merged.begin());
        ids.swap (merged);
    }
    ids.erase (std::unique (ids.begin(), ids.end()), ids.end());
}

void RowsTable::RowChangeAsyncNotifier::add (uint64_t id)
{
    {
        const juce::ScopedLock sl (lock);
        pending.push_back (id);
        // Many changes of few rows while the message thread is busy: the
        // list is made unique in place, so it grows with the rows changed.
        // Only the ids since the last time are sorted, then merged.
        if (pending.size() >= compactAt)
        {
            compact (pending, pendingSorted, pendingMerged);
            pendingSorted = pending.size();
            compactAt = std::max<size_t> (4096, pending.size() * 2);
        }
    }
    // A plain load while an update is pending: the update takes this id, as
    // it clears the pending state before it takes the ids.
    if (! isUpdatePending())
        triggerAsyncUpdate();
}

void RowsTable::RowChangeAsyncNotifier::handleAsyncUpdate()
{
    taken.clear();
    size_t sorted = 0;
    {
        const juce::ScopedLock sl (lock);
        taken.swap (pending);
        sorted = std::exchange (pendingSorted, 0);
        compactAt = 4096;
    }
    compact (taken, sorted, takenMerged);

    // The indices are looked up in one pass before anybody is told: lookups
    // that do not wait for each other overlap their memory reads. Should a
    // listener put other rows on the table, the rest are looked up there.
    const auto* rows = table.current.get();
    indices.resize (taken.size());
    for (size_t i = 0; i < taken.size(); ++i)
        indices[i] = rows->indexOfId (lube::Id (taken[i])).get();
    for (size_t i = 0; i < taken.size(); ++i)
    {
        if (table.current.get() != rows)
            indices[i] = table.current->indexOfId (lube::Id (taken[i])).get();
        table.notifyRowChanged (lube::Index (indices[i]));
    }
}
}
