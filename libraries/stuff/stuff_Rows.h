#pragma once

// An ordered, indexable list of rows with change notifications, and the
// views over such lists.

#include <stuff/stuff_Row.h>

#include <lube/selections/lube_IdSelection.h>
#include <lube/selections/lube_IndexSelection.h>

#include <functional>

namespace stuff
{
class Node;
class Rows;

/** Hears about changes of a list of rows. rowsChanged always comes first. */
class RowsListener
{
public:
    virtual ~RowsListener() = default;
    virtual void rowsChanged (Rows* rows) = 0;
    virtual void rowsRemoved (Rows* rows, const lube::IdSelection& ids) = 0;
    virtual void rowsAdded (Rows*, const lube::IdSelection&) {}
    virtual void rowChanged (Rows*, Row*, lube::Id /*column*/) {}
};

/** What inserting a row did. */
struct RowsInsertResult
{
    bool accepted = false; // the row is in the list afterwards
    bool added = false;    // it was newly added
    lube::Id rowId;

    static RowsInsertResult refused() { return {}; }
    static RowsInsertResult wasAdded (lube::Id id) { return { true, true, id }; }
    static RowsInsertResult alreadyPresent (lube::Id id) { return { true, false, id }; }
};

/** A row handed to a list to insert or remove, with the moment of the
    operation. A list may keep the moment (the collection stores it as the
    date a track was added); an operation over many rows takes its time once
    or per row, as it sees fit. */
struct RowsNotification
{
    RowsNotification() = default;
    /** The row, stamped with the current time. */
    explicit RowsNotification (Row* rowToUse) : row (rowToUse) { setCurrentTime(); }
    RowsNotification (Row* rowToUse, juce::Time moment) : row (rowToUse), time (moment) {}

    void setCurrentTime() { time = juce::Time::getCurrentTime(); }

    Row* row = nullptr;
    juce::Time time;
};

/** An ordered list of rows: a node's own list, or a view over another list
    (filtered, sorted). Positions are lube::Index values. No lock: one thread
    at a time, normally the message thread. */
class Rows : public core::RefCounted
{
public:
    ~Rows() override;

    /** The same as getRowById. */
    virtual core::Ref<Row> findRow (lube::Id id) const { return getRowById (id); }

    /** The list at the bottom of a chain of views. */
    virtual const Rows* getSourceRows() const { return this; }
    /** The node of the list at the bottom; null when that list is no node's. */
    Node* getNode() const;

    virtual lube::Index getSize() const = 0;
    /** The words for the kind of item ("Tracks" and "Track"). */
    virtual void getTypeNames (juce::String& plural, juce::String& singular) const = 0;
    /** The row at a position, null when out of range. */
    virtual core::Ref<Row> getRow (lube::Index index) const = 0;
    /** The position of the row with the id, the invalid index when absent. */
    virtual lube::Index indexOfId (lube::Id id) const = 0;
    virtual core::Ref<Row> getRowById (lube::Id id) const = 0;
    /** Whether a row has the id. A node's own list answers on any thread;
        the default asks getRowById. */
    virtual bool containsId (lube::Id id) const { return getRowById (id) != nullptr; }
    /** Calls visit with each position in order and the value of the column
        there (the empty value where there is no row); a value lives only
        during its call. The default reads the rows with getRow; a list that
        holds its rows reads them in place, without taking references. */
    virtual void forEachValue (lube::Id column, const std::function<void (int64_t, const lube::Value&)>& visit) const;
    /** Calls visit with each position in order and the row there (null where
        there is none), the row read in place: it lives only during its call.
        False, and nothing visited, when the list does not hold its rows (the
        default): read those with forEachValue. */
    virtual bool forEachRow (const std::function<void (int64_t, const Row*)>& visit) const;
    /** The list's rows in order, where it holds them in one array of getSize()
        entries (null where there is none); valid until the list changes.
        Null for a list that does not (the default). */
    virtual const core::Ref<Row>* getHeldRows() const { return nullptr; }

    /** Positions of the bottom list into positions of this list. */
    virtual void fromSourceIndices (const lube::IndexSelection& source, lube::IndexSelection& out) const = 0;
    /** Positions of this list into positions of the bottom list. */
    virtual void toSourceIndices (const lube::IndexSelection& selection, lube::IndexSelection& out) const = 0;

    virtual void beginUpdate() {}
    virtual void endUpdate() {}
    /** Makes what the calling thread's open update wrote so far durable
        where that is slow (a sync of the disks its files are on), so that
        endUpdate, called after it on the update's own thread, has that much
        less to do. Any thread may call it while the update's thread writes
        nothing more into it. */
    virtual void settleUpdate() {}

    virtual const lube::Columns& getColumns() const = 0;
    /** Fills an empty column set with the list's columns. */
    virtual void fillColumns (lube::Columns& columns) const = 0;
    /** The column that holds a manual order; the null id when none. */
    virtual lube::Id getOrderColumn() const { return {}; }

    /** The ids of the selected rows that lie inside the list. */
    virtual void idsFromIndices (const lube::IndexSelection& selection, lube::IdSelection& out) const;
    /** The positions of the ids, over the list's size. */
    virtual void indicesFromIds (const lube::IdSelection& ids, lube::IndexSelection& out) const;

    /** The value of the row at the index; the empty value where there is
        no row (an index outside the list included). */
    lube::Value getRowValue (lube::Index index, lube::Id column) const;
    /** Sets the value of the row at the index, with the row's notifications;
        false, and nothing changed, where there is no row. */
    bool setRowValue (lube::Index index, lube::Id column, const lube::Value& value);

    /** Called by a row of this list after one of its values changed; a
        node's list tells its listeners. Nothing by default. */
    virtual void rowChanged (Row* row, lube::Id column);
};

/** Calls the function with every selected position, in ascending order. */
void forEachSelected (const lube::IndexSelection& selection, const std::function<void (lube::Index)>& function);
}
