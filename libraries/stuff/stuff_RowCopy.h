#pragma once

// Copies the column values of one row into another.

namespace stuff
{
class Row;

/** For every column of the source row's list, in column order, that the
    target row's list has too: the target's value set (with its
    notifications) to the source's. Other columns are skipped. */
class RowCopy
{
public:
    virtual ~RowCopy() = default;
    virtual void copy (Row& target, const Row& source);
};
}
