#pragma once

// The view of a list ordered by the values of one column.

#include <stuff/stuff_FilteredRows.h>

#include <algorithm>
#include <vector>

namespace stuff
{
/** A permutation of row positions: view place -> source position and back.
    Owned by whoever sorts; a sorted view made from it keeps its own copy, so
    a view handed out earlier never reads a later sort's order. */
class RowOrder
{
public:
    RowOrder() = default;

    void clear();
    /** Sizes both tables to n and sets them to the identity. */
    void resize (int64_t n);
    /** Sets both tables to the identity. */
    void reset();
    /** sourceToView[viewToSource[i]] = i for every i. */
    void rebuildInverse();

    int64_t size() const noexcept { return (int64_t) forward.size(); }
    int64_t viewToSource (int64_t place) const noexcept { return forward[(size_t) place]; }
    int64_t sourceToView (int64_t position) const noexcept { return backward[(size_t) position]; }

    /** Sorts the view-to-source table with the comparison of source
        positions (unstable), then rebuilds the inverse. */
    template <class Comparator>
    void sortBy (const Comparator& comparator)
    {
        std::sort (forward.begin(), forward.end(), comparator);
        rebuildInverse();
    }

    std::vector<int64_t>& getViewToSource() noexcept { return forward; }
    const std::vector<int64_t>& getViewToSource() const noexcept { return forward; }
    const std::vector<int64_t>& getSourceToView() const noexcept { return backward; }

private:
    std::vector<int64_t> forward, backward;
};

/** The row objects of every position of a list, taken once, so that a sort
    compares rows without going down a chain of views. */
class FastRowAccess : public core::RefCounted
{
public:
    explicit FastRowAccess (const Rows& rows);

    int64_t size() const noexcept { return (int64_t) rows.size(); }
    /** The row at the position; null where the list had none. */
    const Row* get (int64_t position) const noexcept
    {
        return position >= 0 && position < (int64_t) rows.size() ? rows[(size_t) position].get() : nullptr;
    }
    /** The row's value of the column; the empty value where there is no row. */
    const lube::Value& valueAt (int64_t position, lube::Id column) const
    {
        const auto* row = get (position);
        return row != nullptr ? row->getValue (column) : Row::getEmptyValue();
    }
    const Rows* getRows() const noexcept { return madeFor; }

private:
    const Rows* madeFor;
    std::vector<core::Ref<Row>> rows;
};

/** The source rows ordered by one column, ascending or descending, with the
    column type's comparison. The order is taken at construction and again
    by sort(). Where the column's values have keys (texts, whole numbers),
    rows whose values are equal keep their source order ascending and come
    in reverse order descending; values of other types sort unstably,
    without a tie-break. */
class SortedRows : public RowsView
{
public:
    /** Row a before row b when a's value is less than b's (ascending), or
        b's less than a's. */
    struct ColumnComparator
    {
        lube::Id column;
        bool ascending = true;
        core::Ref<FastRowAccess> access;

        bool operator() (int64_t a, int64_t b) const
        {
            const auto& va = access->valueAt (a, column);
            const auto& vb = access->valueAt (b, column);
            return ascending ? va < vb : vb < va;
        }
    };

    SortedRows (Rows* source, lube::Id column, bool ascending);
    /** The source in the order's current permutation, copied now. An order
        of another size than the source (or none) shows the source's order. */
    SortedRows (Rows* source, const RowOrder* order);
    ~SortedRows() override;

    /** Resets the order to the identity over the rows and sorts it by the
        column: by keys read once a value where the column's values have
        them, else with a ColumnComparator. */
    static void sortOrder (const Rows& rows, lube::Id column, bool ascending, RowOrder& order);

    /** ranks[position]: the place of the row's value of the column among the
        column's distinct values, from 0 for the least; values that compare
        equal share one. */
    static void rankValues (const Rows& rows, lube::Id column, std::vector<uint32_t>& ranks);
    /** ranks[k][position] for each of the columns, the rows read once. */
    static void rankValues (const Rows& rows, const std::vector<lube::Id>& columns, std::vector<std::vector<uint32_t>>& ranks);

    /** The source position shown at a view place; -1 outside the view. */
    int64_t sourcePositionOf (int64_t place) const noexcept
    {
        return place >= 0 && place < (int64_t) order.size() ? order[(size_t) place] : -1;
    }

    /** Orders the source's current rows again. */
    void sort();

    lube::Id getColumn() const noexcept { return column; }
    bool isAscending() const noexcept { return ascending; }

    lube::Index getSize() const override { return lube::Index ((int64_t) order.size()); }
    core::Ref<Row> getRow (lube::Index index) const override;
    lube::Index indexOfId (lube::Id id) const override;
    void fromSourceIndices (const lube::IndexSelection& selection, lube::IndexSelection& out) const override;
    void toSourceIndices (const lube::IndexSelection& selection, lube::IndexSelection& out) const override;

private:
    /** Sorts the positions by keys read once a value, equal ones in position
        order (descending: the ascending order backwards); false, with the
        order untouched, when some value's type has no keys. */
    static bool sortByKeys (const Rows& rows, lube::Id column, bool ascending, std::vector<int64_t>& order);
    /** The ranks of a column's values from their own comparison. */
    static void rankByComparison (const Rows& rows, lube::Id column, std::vector<uint32_t>& ranks);

    lube::Id column;
    bool ascending;
    std::vector<int64_t> order;   // view place -> source position
    std::vector<int64_t> inverse; // source position -> view place
};
}
