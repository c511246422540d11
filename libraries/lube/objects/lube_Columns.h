#pragma once

// The set of columns that a source of rows offers, in column order and keyed
// by column id.

#include <lube/objects/lube_Column.h>

#include <memory>
#include <vector>

namespace lube
{
/** Columns in the order they were added, found by position and by id. A
    column id added twice is listed twice; lookups by id find the later one.
    No lock: used on one thread at a time. */
class Columns : public Object
{
public:
    Columns();
    ~Columns() override;

    /** Appends a new column with a copy of the prototype. */
    void add (Id id, const Value& prototype);

    int getNumColumns() const;

    /** The column at a position, null when the position is not below the count. */
    core::Ref<Column> getColumn (int index) const;

    /** The id of the column at a position; the null id out of range. */
    Id getColumnId (int index) const;

    /** Clears the vector, then appends every column id in order. */
    void getIds (std::vector<Id>& out) const;

    bool contains (Id id) const;

    /** The prototype value of the column with the id. An absent id answers a
        void value (callers check contains first). */
    const Value& getPrototype (Id id) const;

    /** Sets the flag of the column with the id; an absent id changes nothing. */
    void setColumnFlag (Id id, bool flag);

    /** Removes every column. */
    void clear();

    bool isEmpty() const { return getNumColumns() == 0; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (Columns)
};
}
