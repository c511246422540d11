#include <stuff/stuff_NodeRows.h>

#include <stuff/stuff_Node.h>
#include <stuff/stuff_Query.h>

#include <unordered_map>
#include <vector>

namespace stuff
{
namespace
{
using RowsChanged = core::NullaryNotification<Rows, RowsListener, &RowsListener::rowsChanged>;
using RowsAdded = core::UnaryNotification<Rows, RowsListener, &RowsListener::rowsAdded, const lube::IdSelection&>;
using RowsRemoved = core::UnaryNotification<Rows, RowsListener, &RowsListener::rowsRemoved, const lube::IdSelection&>;
using RowChanged = core::BinaryNotification<Rows, RowsListener, &RowsListener::rowChanged, Row*, lube::Id>;
}

struct NodeRows::Store
{
    explicit Store (size_t capacity)
    {
        rows.reserve (capacity);
        byId.reserve (capacity);
        idOfRow.reserve (capacity);
    }

    std::vector<core::Ref<Row>> rows;
    std::unordered_map<lube::Id, Row*> byId;
    std::unordered_map<const Row*, lube::Id> idOfRow;
    std::unordered_map<lube::Id, int> rowsWithId; // more than one when ids are shared

    // Positions live in the rows themselves, stamped with the generation
    // they belong to; a new generation drops every cached position at once.
    mutable uint64_t generation = 1;
    mutable bool positionsComplete = true;

    void dropPositions()
    {
        ++generation;
        positionsComplete = rows.empty();
    }
};

int64_t NodeRows::positionOf (const Store& s, const Row* row)
{
    if (row->positionOwner == &s && row->positionStamp == s.generation)
        return row->cachedPosition;

    if (s.positionsComplete)
        return -1;

    // One pass fills the cache for every row.
    for (size_t i = 0; i < s.rows.size(); ++i)
    {
        const auto* r = s.rows[i].get();
        r->positionOwner = &s;
        r->positionStamp = s.generation;
        r->cachedPosition = (int64_t) i;
    }
    s.positionsComplete = true;

    return row->positionOwner == &s && row->positionStamp == s.generation ? row->cachedPosition : -1;
}

NodeRows::NodeRows (Node* n) : node (n), store (std::make_unique<Store> (64)) {}

NodeRows::~NodeRows() = default;

lube::Index NodeRows::getSize() const
{
    return lube::Index ((int64_t) store->rows.size());
}

core::Ref<Row> NodeRows::getRow (lube::Index index) const
{
    if (index.get() < 0 || index.get() >= (int64_t) store->rows.size())
        return {};
    return store->rows[(size_t) index.get()];
}

lube::Index NodeRows::indexOfId (lube::Id id) const
{
    auto it = store->byId.find (id);
    if (it == store->byId.end())
        return lube::Index();
    return lube::Index (positionOf (*store, it->second));
}

core::Ref<Row> NodeRows::getRowById (lube::Id id) const
{
    auto it = store->byId.find (id);
    return it == store->byId.end() ? core::Ref<Row>() : core::Ref<Row> (it->second);
}

void NodeRows::forEachValue (lube::Id column, const std::function<void (int64_t, const lube::Value&)>& visit) const
{
    // The store holds every row; a visit must not change the list.
    const auto& rows = store->rows;
    for (size_t i = 0; i < rows.size(); ++i)
        visit ((int64_t) i, rows[i] != nullptr ? rows[i]->getValue (column) : Row::getEmptyValue());
}

void NodeRows::fromSourceIndices (const lube::IndexSelection& source, lube::IndexSelection& out) const
{
    out = source;
    out.setSize (getSize());
}

void NodeRows::toSourceIndices (const lube::IndexSelection& selection, lube::IndexSelection& out) const
{
    out = selection;
    out.setSize (getSize());
}

const lube::Columns& NodeRows::getColumns() const
{
    if (columns.isEmpty())
        fillColumns (columns);
    return columns;
}

void NodeRows::indicesFromIds (const lube::IdSelection& ids, lube::IndexSelection& out) const
{
    out.clear();
    out.setSize (getSize());
    for (size_t i = 0; i < store->rows.size(); ++i)
        if (ids.contains (store->rows[i]->getId()))
            out.add ((int64_t) i);
}

void NodeRows::rowChanged (Row* row, lube::Id column)
{
    if (row == nullptr)
        return;

    const auto id = row->getId();
    if (id.isNull() || store->idOfRow.find (row) == store->idOfRow.end())
        return;

    listeners.notify (this, RowChanged (row, column));
}

RowsInsertResult NodeRows::insertAnyRow (Row*)
{
    return RowsInsertResult::refused();
}

bool NodeRows::removeAnyRow (Row*)
{
    return false;
}

Uri NodeRows::getUri() const
{
    return node != nullptr ? node->getUri() : Uri();
}

Uri NodeRows::makeSelectionUri (const lube::IdSelection& ids) const
{
    return Uri (getUri(), new IdSelectionQuery (ids));
}

RowsInsertResult NodeRows::insertRow (Row* row, bool notify)
{
    if (! canInsert (row))
        return RowsInsertResult::refused();

    const core::Ref<Row> keep (row);
    const auto result = insertAnyRow (row);

    if (result.added && notify)
    {
        lube::IdSelection ids;
        ids.add (result.rowId);
        notifyChanged();
        notifyRowsAdded (ids);
    }
    return result;
}

bool NodeRows::removeRow (Row* row, bool notify)
{
    if (row == nullptr)
        return false;

    const core::Ref<Row> keep (row);
    const auto id = row->getId();
    const bool removed = removeAnyRow (row);

    if (removed && notify)
    {
        lube::IdSelection ids;
        ids.add (id);
        notifyChanged();
        notifyRowsRemoved (ids);
    }
    return removed;
}

lube::Index NodeRows::indexRow (Row* row)
{
    const auto id = row->getId();
    const auto position = (int64_t) store->rows.size();

    store->rows.emplace_back (row);
    store->byId[id] = row;
    store->idOfRow[row] = id;
    ++store->rowsWithId[id];

    // Appending shifts nobody: the cache stays good.
    if (store->positionsComplete)
    {
        row->positionOwner = store.get();
        row->positionStamp = store->generation;
        row->cachedPosition = position;
    }

    return lube::Index (position);
}

void NodeRows::unindexRow (Row* row)
{
    auto idIt = store->idOfRow.find (row);
    if (idIt == store->idOfRow.end())
        return;

    const core::Ref<Row> keep (row);
    const auto id = idIt->second;
    store->idOfRow.erase (idIt);

    const auto position = positionOf (*store, row);
    if (position >= 0)
        store->rows.erase (store->rows.begin() + position);
    store->dropPositions();

    auto countIt = store->rowsWithId.find (id);
    const int remaining = countIt != store->rowsWithId.end() ? --countIt->second : 0;
    if (remaining <= 0)
    {
        if (countIt != store->rowsWithId.end())
            store->rowsWithId.erase (countIt);
        store->byId.erase (id);
    }
    else if (auto byIdIt = store->byId.find (id); byIdIt != store->byId.end() && byIdIt->second == row)
    {
        // Another row shares the id: the newest of them answers for it now.
        for (auto it = store->rows.rbegin(); it != store->rows.rend(); ++it)
        {
            auto other = store->idOfRow.find (it->get());
            if (other != store->idOfRow.end() && other->second == id)
            {
                byIdIt->second = it->get();
                break;
            }
        }
    }
}

void NodeRows::clearIndex()
{
    store->byId.clear();
    store->idOfRow.clear();
    store->rowsWithId.clear();
    ++store->generation;
    store->positionsComplete = true;
    store->rows.clear();
}

void NodeRows::notifyChanged()
{
    listeners.notify (this, RowsChanged());
}

void NodeRows::notifyRowsAdded (const lube::IdSelection& ids)
{
    listeners.notify (this, RowsAdded (ids));
}

void NodeRows::notifyRowsRemoved (const lube::IdSelection& ids)
{
    listeners.notify (this, RowsRemoved (ids));
}

void EmptyNodeRows::getTypeNames (juce::String& plural, juce::String& singular) const
{
    plural = "Tracks";
    singular = "Track";
}
}
