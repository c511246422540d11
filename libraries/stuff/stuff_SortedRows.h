#pragma once

// The view of a list ordered by the values of one column.

#include <stuff/stuff_FilteredRows.h>

#include <vector>

namespace stuff
{
/** The source rows ordered by one column, ascending or descending, with the
    column type's comparison. The order is taken at construction and again
    by sort(); the sort is unstable and has no tie-break. */
class SortedRows : public RowsView
{
public:
    SortedRows (Rows* source, lube::Id column, bool ascending);
    ~SortedRows() override;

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
    /** Sorts by keys read once a value; false, with the order untouched, when
        some value's type has no keys. */
    bool sortByKeys();

    lube::Id column;
    bool ascending;
    std::vector<int64_t> order;   // view place -> source position
    std::vector<int64_t> inverse; // source position -> view place
};
}
