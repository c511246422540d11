#pragma once

// The sort stage of a table's rows: the rows of its source ordered by the
// column that the table's header sorts, kept in order while the list changes.

#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_SortedRows.h>

#include <pipes/pipes_RefConnectionPort.h>

#include <juce_events/juce_events.h>

namespace stuff
{
/** Publishes in rowsOutput the source rows, or, while enabled with a column,
    a SortedRows over them. The order is taken again (and published again, so
    that the table shows it) when the list beneath the source tells that rows
    came, went or changed, and when a row's value of the sort column changes;
    those reports may come on any thread and are handled together on the
    message thread. */
class RowsSortByColumnsFilter : public RowsListener, private juce::AsyncUpdater
{
public:
    RowsSortByColumnsFilter();
    ~RowsSortByColumnsFilter() override;

    /** The rows to show; null publishes null. */
    void setSource (Rows* rows);
    /** Sorts by the column, ascending when forwards; no column (or not
        enabled) shows the source order. */
    void setSort (bool enabled, lube::Id column, bool forwards);

    bool isEnabled() const noexcept { return enabled && column.isValid(); }
    lube::Id getColumn() const noexcept { return column; }
    bool isForwards() const noexcept { return forwards; }

    /** The rows shown: the source, or its sorted view. */
    pipes::RefConnectionPort<Rows> rowsOutput;

    /** Takes the order again now when a change waits (message thread). */
    void flushPendingSort() { handleUpdateNowIfNeeded(); }

    void rowsChanged (Rows*) override { triggerAsyncUpdate(); }
    void rowsRemoved (Rows*, const lube::IdSelection&) override { triggerAsyncUpdate(); }
    void rowsAdded (Rows*, const lube::IdSelection&) override { triggerAsyncUpdate(); }
    void rowChanged (Rows*, Row*, lube::Id changed) override;

private:
    void handleAsyncUpdate() override;
    /** Builds the output from the source and the sort, and publishes it. */
    void publish();
    void listenTo (Rows* rows);

    core::Ref<Rows> source;
    NodeRows* listened = nullptr;
    core::Ref<Rows> listenedHold;
    bool enabled = false;
    lube::Id column;
    bool forwards = true;

    JUCE_DECLARE_NON_COPYABLE (RowsSortByColumnsFilter)
};
}
