#include <stuff/stuff_RowsSortByColumnsFilter.h>

namespace stuff
{
RowsSortByColumnsFilter::RowsSortByColumnsFilter() = default;

RowsSortByColumnsFilter::~RowsSortByColumnsFilter()
{
    cancelPendingUpdate();
    listenTo (nullptr);
}

void RowsSortByColumnsFilter::listenTo (Rows* rows)
{
    // The list beneath all views is the one that tells its changes.
    auto* list = rows == nullptr ? nullptr : dynamic_cast<NodeRows*> (const_cast<Rows*> (rows->getSourceRows()));
    if (list == listened)
        return;
    if (listened != nullptr)
        listened->removeListener (this);
    listened = list;
    listenedHold = list;
    if (listened != nullptr)
        listened->addListener (this);
}

void RowsSortByColumnsFilter::setSource (Rows* rows)
{
    source = rows;
    listenTo (rows);
    cancelPendingUpdate();
    publish();
}

void RowsSortByColumnsFilter::setSort (bool shouldSort, lube::Id sortColumn, bool sortForwards)
{
    if (shouldSort == enabled && sortColumn == column && sortForwards == forwards)
        return;
    enabled = shouldSort;
    column = sortColumn;
    forwards = sortForwards;
    cancelPendingUpdate();
    publish();
}

void RowsSortByColumnsFilter::rowChanged (Rows*, Row*, lube::Id changed)
{
    // Any thread: only a change of the sorted column moves rows.
    if (isEnabled() && changed == column)
        triggerAsyncUpdate();
}

void RowsSortByColumnsFilter::handleAsyncUpdate()
{
    if (isEnabled() && source != nullptr)
        publish();
}

void RowsSortByColumnsFilter::publish()
{
    if (source == nullptr)
    {
        rowsOutput.setReference (nullptr);
        return;
    }
    if (! isEnabled())
    {
        rowsOutput.setReference (source);
        return;
    }
    core::Ref<Rows> sorted (new SortedRows (source.get(), column, forwards));
    rowsOutput.setReference (sorted);
}
}
