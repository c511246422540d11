#include <stuff/stuff_NodeRows.h>

#include <stuff/stuff_Node.h>
#include <stuff/stuff_Query.h>
#include <stuff/stuff_RowValuesAhead.h>

#include <atomic>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace stuff
{
namespace
{
using RowsChanged = core::NullaryNotification<Rows, RowsListener, &RowsListener::rowsChanged>;
using RowsAdded = core::UnaryNotification<Rows, RowsListener, &RowsListener::rowsAdded, const lube::IdSelection&>;
using RowsRemoved = core::UnaryNotification<Rows, RowsListener, &RowsListener::rowsRemoved, const lube::IdSelection&>;
using RowChanged = core::BinaryNotification<Rows, RowsListener, &RowsListener::rowChanged, Row*, lube::Id>;

/** The rows of the list by id, with the count of indexed rows that share
    each id. The list's own thread finds, adds and removes; any thread may ask
    whether an id is present meanwhile (containsFromAnyThread). Open
    addressing over atomic keys with linear probing: a removed id leaves a
    tombstone, so a probe never ends early while the owning thread works. A
    table that fills up is copied into a larger one (tombstones dropped),
    published with one atomic store; the old one is freed once no reader of
    another thread is inside it. Ids 0 and ~0 are the two reserved keys and
    live beside the table. */
class IdTable
{
public:
    struct Entry
    {
        Row* row = nullptr; // the newest indexed row with the id
        int64_t count = 0;  // the indexed rows with the id
    };

    explicit IdTable (size_t expected) { rebuild (capacityFor (expected)); }

    /** Owning thread. */
    Entry* find (uint64_t id) noexcept
    {
        if (auto* edge = edgeFor (id))
            return edge->key.load (std::memory_order_relaxed) != emptyKey ? &edge->entry : nullptr;
        auto* slot = slotOf (*owned, id);
        return slot != nullptr ? &slot->entry : nullptr;
    }

    const Entry* find (uint64_t id) const noexcept { return const_cast<IdTable*> (this)->find (id); }

    /** Any thread, also while the owning thread changes the table. */
    bool containsFromAnyThread (uint64_t id) const noexcept
    {
        if (auto* edge = edgeFor (id))
            return edge->key.load (std::memory_order_acquire) != emptyKey;

        readers.fetch_add (1, std::memory_order_seq_cst);
        const auto* table = current.load (std::memory_order_seq_cst);
        const bool found = slotOf (*table, id) != nullptr;
        readers.fetch_sub (1, std::memory_order_release);
        return found;
    }

    /** Owning thread: the entry of the id, a new one (count 0) when absent. */
    Entry& insert (uint64_t id)
    {
        if (! retired.empty())
            freeRetired();

        if (auto* edge = edgeFor (id))
        {
            if (edge->key.load (std::memory_order_relaxed) == emptyKey)
            {
                edge->entry = {};
                edge->key.store (1, std::memory_order_release);
            }
            return edge->entry;
        }

        if (auto* slot = slotOf (*owned, id))
            return slot->entry;

        if ((used + 1) * 2 > owned->mask + 1)
            rebuild (capacityFor (live + 1));

        Slot* target = nullptr;
        for (auto i = owned->home (id);; i = (i + 1) & owned->mask)
        {
            auto& slot = owned->slots[i];
            const auto key = slot.key.load (std::memory_order_relaxed);
            if (key == removedKey && target == nullptr)
                target = &slot;
            if (key == emptyKey)
            {
                if (target == nullptr)
                {
                    target = &slot;
                    ++used;
                }
                break;
            }
        }
        ++live;
        target->entry = {};
        target->key.store (id, std::memory_order_release);
        return target->entry;
    }

    /** Owning thread. */
    void erase (uint64_t id) noexcept
    {
        if (auto* edge = edgeFor (id))
        {
            edge->key.store (emptyKey, std::memory_order_release);
            edge->entry = {};
            return;
        }
        if (auto* slot = slotOf (*owned, id))
        {
            slot->key.store (removedKey, std::memory_order_release);
            slot->entry = {};
            --live;
        }
    }

    /** Owning thread. */
    void clear()
    {
        for (auto& edge : edges)
        {
            edge.key.store (emptyKey, std::memory_order_release);
            edge.entry = {};
        }
        live = 0;
        rebuild (capacityFor (0), false);
    }

    /** Owning thread: room for the ids without another copy. */
    void reserve (size_t expected)
    {
        if (capacityFor (expected) > owned->mask + 1)
            rebuild (capacityFor (expected));
    }

private:
    static constexpr uint64_t emptyKey = 0;
    static constexpr uint64_t removedKey = ~(uint64_t) 0;

    struct Slot
    {
        std::atomic<uint64_t> key { emptyKey };
        Entry entry; // the owning thread's alone
    };

    struct Table
    {
        explicit Table (size_t capacity)
            : mask (capacity - 1), shift (64 - bitsOf (capacity)), slots (new Slot[capacity])
        {
        }

        static unsigned bitsOf (size_t capacity) noexcept
        {
            unsigned bits = 0;
            while (((size_t) 1 << bits) < capacity)
                ++bits;
            return bits;
        }

        size_t home (uint64_t id) const noexcept { return (size_t) ((id * 0x9E3779B97F4A7C15ull) >> shift); }

        const size_t mask;
        const unsigned shift;
        const std::unique_ptr<Slot[]> slots;
    };

    /** At most a third full after a copy, at most half full before the next. */
    static size_t capacityFor (size_t ids) noexcept
    {
        size_t capacity = 16;
        while (capacity < ids * 3)
            capacity *= 2;
        return capacity;
    }

    Slot* edgeFor (uint64_t id) const noexcept
    {
        if (id == emptyKey)
            return &edges[0];
        if (id == removedKey)
            return &edges[1];
        return nullptr;
    }

    /** The slot that holds the id, null when absent. */
    static Slot* slotOf (const Table& table, uint64_t id) noexcept
    {
        for (auto i = table.home (id);; i = (i + 1) & table.mask)
        {
            const auto key = table.slots[i].key.load (std::memory_order_acquire);
            if (key == id)
                return &table.slots[i];
            if (key == emptyKey)
                return nullptr;
        }
    }

    /** Publishes a new table of the capacity, with the present ids copied
        into it unless it is to start empty. */
    void rebuild (size_t capacity, bool copy = true)
    {
        auto table = std::make_unique<Table> (capacity);
        if (owned != nullptr && copy)
        {
            for (size_t i = 0; i <= owned->mask; ++i)
            {
                const auto& from = owned->slots[i];
                const auto key = from.key.load (std::memory_order_relaxed);
                if (key == emptyKey || key == removedKey)
                    continue;
                auto j = table->home (key);
                while (table->slots[j].key.load (std::memory_order_relaxed) != emptyKey)
                    j = (j + 1) & table->mask;
                table->slots[j].entry = from.entry;
                table->slots[j].key.store (key, std::memory_order_relaxed);
            }
        }
        used = live;

        // A reader that has not yet counted itself in loads the new table.
        current.store (table.get(), std::memory_order_seq_cst);
        if (owned != nullptr)
            retired.push_back (std::move (owned));
        owned = std::move (table);
        freeRetired();
    }

    void freeRetired() noexcept
    {
        if (readers.load (std::memory_order_seq_cst) == 0)
            retired.clear();
    }

    std::unique_ptr<Table> owned;
    std::atomic<const Table*> current { nullptr };
    std::vector<std::unique_ptr<Table>> retired;
    mutable std::atomic<int> readers { 0 };
    mutable Slot edges[2];
    size_t live = 0; // present ids in the table
    size_t used = 0; // present ids and tombstones
};
}

struct NodeRows::Store
{
    explicit Store (size_t capacity) : byId (capacity)
    {
        rows.reserve (capacity);
        idOfRow.reserve (capacity);
    }

    std::vector<core::Ref<Row>> rows;
    IdTable byId; // counts more than one row when ids are shared
    std::unordered_map<const Row*, lube::Id> idOfRow;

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

NodeRows* getNotifyingList (const Rows* rows)
{
    return rows == nullptr ? nullptr : dynamic_cast<NodeRows*> (const_cast<Rows*> (rows->getSourceRows()));
}

void hearListBeneath (RowsListener& listener, core::Ref<NodeRows>& heard, const Rows* rows)
{
    auto* list = getNotifyingList (rows);
    if (list == heard.get())
        return;
    if (heard != nullptr)
        heard->removeListener (&listener);
    heard = list;
    if (list != nullptr)
        list->addListener (&listener);
}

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
    const auto* entry = std::as_const (store->byId).find (id.get());
    if (entry == nullptr)
        return lube::Index();
    return lube::Index (positionOf (*store, entry->row));
}

core::Ref<Row> NodeRows::getRowById (lube::Id id) const
{
    const auto* entry = std::as_const (store->byId).find (id.get());
    return entry == nullptr ? core::Ref<Row>() : core::Ref<Row> (entry->row);
}

bool NodeRows::containsId (lube::Id id) const
{
    return store->byId.containsFromAnyThread (id.get());
}

void NodeRows::forEachValue (lube::Id column, const std::function<void (int64_t, const lube::Value&)>& visit) const
{
    // The store holds every row; a visit must not change the list. The rows,
    // their values and their texts lie apart in memory: the walk asks for
    // those of later positions while it hands out the earlier ones.
    RowValuesAhead ahead (*this, { column });
    ahead.forEach ([&] (int64_t i, const lube::Value* const* values) { visit (i, *values[0]); });
}

bool NodeRows::forEachRow (const std::function<void (int64_t, const Row*)>& visit) const
{
    // The rows lie apart in memory: the next ones are fetched while one is
    // visited.
    constexpr size_t ahead = 8;
    const auto& rows = store->rows;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (i + ahead < rows.size())
            __builtin_prefetch (rows[i + ahead].get());
        visit ((int64_t) i, rows[i].get());
    }
    return true;
}

const core::Ref<Row>* NodeRows::getHeldRows() const
{
    return store->rows.data();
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

RowsInsertResult NodeRows::insertAnyRow (const RowsNotification&)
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

RowsInsertResult NodeRows::insertRow (const RowsNotification& notification, bool notify)
{
    auto* row = notification.row;
    if (row == nullptr || ! canInsert (row))
        return RowsInsertResult::refused();

    const core::Ref<Row> keep (row);
    const auto result = insertAnyRow (notification);

    if (result.added && notify)
    {
        lube::IdSelection ids;
        ids.add (result.rowId);
        notifyChanged();
        notifyRowsAdded (ids);
    }
    return result;
}

bool NodeRows::removeRow (const RowsNotification& notification, bool notify)
{
    auto* row = notification.row;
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
    auto& entry = store->byId.insert (id.get());
    entry.row = row;
    ++entry.count;
    store->idOfRow[row] = id;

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

    auto* entry = store->byId.find (id.get());
    if (entry == nullptr || --entry->count <= 0)
    {
        store->byId.erase (id.get());
    }
    else if (entry->row == row)
    {
        // Another row shares the id: the newest of them answers for it now.
        for (auto it = store->rows.rbegin(); it != store->rows.rend(); ++it)
        {
            auto other = store->idOfRow.find (it->get());
            if (other != store->idOfRow.end() && other->second == id)
            {
                entry->row = it->get();
                break;
            }
        }
    }
}

void NodeRows::clearIndex()
{
    store->byId.clear();
    store->idOfRow.clear();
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
