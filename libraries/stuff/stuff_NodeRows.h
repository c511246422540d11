#pragma once

// The list of rows that belongs to one node, with its index of rows by id.

#include <stuff/stuff_Rows.h>
#include <stuff/stuff_Uri.h>

#include <memory>

namespace stuff
{
class Node;

/** The rows of one node. The node holds the reference to its list; the list
    keeps a plain pointer back to the node. Derived lists fill the row store
    with indexRow / unindexRow / clearIndex when they load, add or drop rows.

    Lookups by id are hash lookups; containsId also answers on other threads
    while the list changes. Positions are cached per row, so repeated
    indexOfId calls on an unchanged list cost one lookup. Any removal drops
    the cache; the next position request rebuilds it in one pass. */
class NodeRows : public Rows
{
public:
    using Listeners = core::Notifier<Rows, RowsListener>;

    explicit NodeRows (Node* node);
    ~NodeRows() override;

    // Rows
    lube::Index getSize() const override;
    core::Ref<Row> getRow (lube::Index index) const override;
    lube::Index indexOfId (lube::Id id) const override;
    core::Ref<Row> getRowById (lube::Id id) const override;
    /** Any thread, also while the list's own thread changes it. */
    bool containsId (lube::Id id) const override;
    void forEachValue (lube::Id column, const std::function<void (int64_t, const lube::Value&)>& visit) const override;
    bool forEachRow (const std::function<void (int64_t, const Row*)>& visit) const override;
    const core::Ref<Row>* getHeldRows() const override;
    void fromSourceIndices (const lube::IndexSelection& source, lube::IndexSelection& out) const override;
    void toSourceIndices (const lube::IndexSelection& selection, lube::IndexSelection& out) const override;
    /** Fills the column set on the first call and answers it. */
    const lube::Columns& getColumns() const override;
    void indicesFromIds (const lube::IdSelection& ids, lube::IndexSelection& out) const override;
    /** Tells the listeners rowChanged when this list holds the row (by id). */
    void rowChanged (Row* row, lube::Id column) override;

    virtual bool canInsertRows() const { return false; }
    virtual bool canRemoveRows() const { return false; }
    virtual bool canInsert (const Row*) const { return canInsertRows(); }
    virtual bool canRemove (const Row*) const { return canRemoveRows(); }
    virtual void beginInsert() {}
    virtual void endInsert() {}
    /** Puts the notification's row into the storage behind the list;
        refuses by default. */
    virtual RowsInsertResult insertAnyRow (const RowsNotification& notification);
    virtual void beginRemove() {}
    virtual void endRemove() {}
    /** Takes the row out of the storage behind the list; false by default. */
    virtual bool removeAnyRow (Row* row);

    /** Brackets a change of the storage behind the list and of what shares
        that storage (other lists, nodes) into one transaction on the calling
        thread: it all goes in at endAtomicChange (true), or none of it.
        Answers whether the bracket began; true by default (no storage). */
    virtual bool beginAtomicChange() { return true; }
    /** Keeps the bracket's writes when asked to and no write failed in it,
        else takes them back; answers whether they were kept. */
    virtual bool endAtomicChange (bool keep) { return keep; }
    /** The user's words for a write that the storage refused (a full disk, a
        file that cannot be written, an I/O error) since the calling thread's
        last insertion, update or atomic change began; empty when none did. */
    virtual juce::String getWriteFailure() const { return {}; }

    Node* getNode() const noexcept { return node; }
    /** The node's Uri, without a query. */
    Uri getUri() const;
    /** The node's Uri with a query that selects exactly the ids. */
    Uri makeSelectionUri (const lube::IdSelection& ids) const;

    void addListener (RowsListener* listener) { listeners.addListener (listener); }
    void removeListener (RowsListener* listener) { listeners.removeListener (listener); }

    /** Refused unless canInsert; after a new row and with notify, tells
        rowsChanged and then rowsAdded. */
    RowsInsertResult insertRow (const RowsNotification& notification, bool notify);
    /** insertRow with the row stamped with the current time. */
    RowsInsertResult insertRow (Row* row, bool notify) { return insertRow (RowsNotification (row), notify); }

    /** removeAnyRow; when removed and with notify, tells rowsChanged and then
        rowsRemoved. canRemove is the caller's to ask. */
    bool removeRow (const RowsNotification& notification, bool notify);
    bool removeRow (Row* row, bool notify) { return removeRow (RowsNotification (row), notify); }

    /** Appends the row (taking a reference) and answers its position. A row
        whose id is already indexed is appended too; lookups by id then find
        the newer row. */
    lube::Index indexRow (Row* row);
    /** Takes the row out of the store. When another row shares its id, that
        row is found by the id afterwards. */
    void unindexRow (Row* row);
    void clearIndex();

    void notifyChanged();
    void notifyRowsAdded (const lube::IdSelection& ids);
    void notifyRowsRemoved (const lube::IdSelection& ids);

private:
    struct Store;
    static int64_t positionOf (const Store& store, const Row* row);

    Node* const node;
    std::unique_ptr<Store> store;
    mutable lube::Columns columns;
    Listeners listeners;

    JUCE_DECLARE_NON_COPYABLE (NodeRows)
};

/** The list beneath every view of the rows: the one that tells their
    changes. Null without rows or when that list is no node's list. */
NodeRows* getNotifyingList (const Rows* rows);

/** Moves the listener from the list it hears (held in heard) to the list
    beneath the rows (none: it hears nothing). */
void hearListBeneath (RowsListener& listener, core::Ref<NodeRows>& heard, const Rows* rows);

/** The rows of a node without rows: "Tracks" / "Track", no columns. */
class EmptyNodeRows : public NodeRows
{
public:
    explicit EmptyNodeRows (Node* rowsNode) : NodeRows (rowsNode) {}
    void getTypeNames (juce::String& plural, juce::String& singular) const override;
    void fillColumns (lube::Columns&) const override {}
};
}
