#pragma once

// The sort stage of a pipeline: the rows ordered by one or more named
// columns, all in one direction.

#include <stuff/stuff_RowsFilter.h>

namespace stuff
{
/** Sorts its input rows by the named columns (the column-name port gives
    one): the first column decides, equal values pass to the next. A name
    no property bears sorts by void values, leaving the order to the sort.
    Switched off, or without rows, it passes its input on. Each update
    writes its one order again; the views it handed out keep their own
    copy. */
class RowsSortByColumnsFilter : public ConcreteRowsFilter
{
public:
    /** Row a before row b by the first column whose values differ, a's
        less (ascending) or greater (descending) than b's. */
    struct SortKeys
    {
        std::vector<lube::Id> ids;
        size_t numIds = 0;
        bool ascending = true;
        core::Ref<FastRowAccess> access;

        bool operator() (int64_t a, int64_t b) const { return compareRows (*this, a, b); }
    };

    RowsSortByColumnsFilter();
    ~RowsSortByColumnsFilter() override;

    juce::String getFilterName() const override { return "RowsSortByColumnsFilter"; }
    void process() override;

    /** Appends the names of the sort columns. */
    virtual void collectSortColumns (juce::StringArray& names);

    static bool compareRows (const SortKeys& keys, int64_t a, int64_t b);

    /** Resets the order to the identity over the rows and sorts it by the
        columns, the first deciding: each column is sorted once on its own
        (by keys where its values have them) into ranks, equal values sharing
        one, and the rows are then ordered by their ranks. */
    static void sortOrder (const Rows& rows, const std::vector<lube::Id>& ids, bool ascending, RowOrder& order);

    pipes::Input<pipes::BoolPort> enabled { *this, true };
    pipes::Input<pipes::BoolPort> ascending { *this, true };
    pipes::Input<pipes::StringPort> columnName { *this };

    const RowOrder& getOrder() const noexcept { return order; }

private:
    RowOrder order;
};
}
