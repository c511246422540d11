#pragma once

// The tasks that copy rows and whole node trees from one repository into
// another, with progress and cancellation, and the ways the commands run
// them: the task pool held meanwhile, on the calling thread or on the worker
// thread of a modal progress window.

#include <stuff/stuff_Node.h>
#include <stuff/stuff_Query.h>
#include <stuff/stuff_Uri.h>

#include <task/task_TaskSequence.h>

#include <lube/selections/lube_IdSelection.h>

#include <memory>

namespace task
{
class TaskManager;
}

namespace stuff
{
class NodeRows;

/** The keys under which the row tasks publish their row total and the index
    of the row being copied (32-bit integers). */
task::PropertyId getRowTotalProperty();
task::PropertyId getCurrentRowProperty();

/** The status text of a row: its label, cut to 47 characters and "..." when
    longer than 50. */
juce::String shortRowLabel (const juce::String& label);

/** "ExportRows": copies the source rows (those the query selects, all without
    one) into the destination's rows, in the source's order column when it
    has one, inside one insertion bracket and without per-row notification.
    The source's and the destination's rows are looked up when the task is
    made (on the calling thread); the copy may then run on another thread. */
class ExportRowsTask : public task::Task
{
public:
    ExportRowsTask (Node* source, const Uri& destination, const Query* query);
    ~ExportRowsTask() override;

    /** True when every row was gone through or there was nothing to do;
        false when it stopped on cancellation. */
    bool run() override;

    /** Every id the destination holds of the copied rows (added or found). */
    const lube::IdSelection& getPresentIds() const noexcept { return presentIds; }
    /** The ids of the rows the last run added. */
    const lube::IdSelection& getInsertedIds() const noexcept { return insertedIds; }
    int getTotal() const noexcept { return total; }

protected:
    /** Copies the rows into the list; false when cancelled. A write the
        list's storage refused stops the copy (see getWriteFailure). */
    bool copyRows (NodeRows& list);
    void keepOnlyPresent (NodeRows& list);

    core::Ref<Node> source;
    std::unique_ptr<Query> query;
    Uri destination;
    core::Ref<Rows> sourceRows, destinationRows;
    int total = 0, current = 0;
    lube::IdSelection presentIds, insertedIds;
};

/** Copies the rows into an intermediate node first, then puts the rows that
    arrived there into the final destination. */
class RoutedExportRowsTask : public ExportRowsTask
{
public:
    RoutedExportRowsTask (Node* source, const Uri& intermediate, const Uri& finalDestination, const Query* query);

    bool run() override;
    const lube::IdSelection& getRoutedIds() const noexcept { return routedIds; }

private:
    Uri finalDestination;
    core::Ref<Rows> finalRows;
    lube::IdSelection routedIds;
};

/** "ExportNode": recreates a node tree at a destination (creating, replacing
    or merging lists and folders after asking) and copies the rows of each
    list in a row task of its own, one after another. */
class ExportNodeTask : public task::TaskSequence
{
public:
    ExportNodeTask();
    ~ExportNodeTask() override;

    /** On the message thread: asks about name clashes and list limits, makes
        the nodes and queues the row tasks. False when the destination is
        refused or the user cancels. A non-zero low byte of the flags makes
        the questions speak of importing. */
    bool prepare (Node& source, const Uri& destination, int64_t position, int flags);

    /** The ids the row tasks added, over all lists. */
    lube::IdSelection getInsertedIds() const;
    int getPlannedRows() const noexcept { return plannedRows; }

    void taskFinished (task::Task* sub) override;
    void taskPropertyChanged (task::Task* sub, task::PropertyId id) override;

    /** 0 cancel, 1 replace (or no clash), 2 merge, 3 rename. */
    int resolveNameClash (Node& source, Node& destination, int flags);
    /** False when a list holds more rows than the limit and the user cancels. */
    bool confirmPlaylistLimit (Node& source, int64_t limit);

protected:
    /** Queues a row task wrapped to run inside the sequence. */
    virtual void addRowsTask (Node* source, const Uri& destination, const Query* query);

    void buildTasks (Node& node, const Uri& destination, int64_t position);

    std::vector<core::Ref<ExportRowsTask>> rowTasks;

private:
    int clashAnswer = 1;
    int doneRows = 0;
    int plannedRows = 0;
};

/** The node export whose rows pass through an intermediate node. */
class RoutedExportNodeTask : public ExportNodeTask
{
public:
    explicit RoutedExportNodeTask (const Uri& intermediateNode) : intermediate (intermediateNode) {}

    /** The ids that arrived in the intermediate node, over all lists. */
    const lube::IdSelection& getRoutedIds() const noexcept { return routedIds; }
    void taskFinished (task::Task* sub) override;

protected:
    void addRowsTask (Node* source, const Uri& destination, const Query* query) override;

private:
    Uri intermediate;
    lube::IdSelection routedIds;
};

/** On the message thread, lets the message loop deliver up to 1000 waiting
    messages; elsewhere nothing. */
void dispatchPendingMessages();

/** Holds the program's task pool for its lifetime: running jobs are
    suspended (with the bounded wait; a job that does not pause is logged and
    runs on) and new jobs are held back; at the end the held-back jobs are
    queued and the pool resumes. */
class TaskPoolHold
{
public:
    explicit TaskPoolHold (const juce::String& reason);
    ~TaskPoolHold();

private:
    task::TaskManager* manager;
    JUCE_DECLARE_NON_COPYABLE (TaskPoolHold)
};

/** Runs the task on the calling thread through the program's task manager;
    what its run answered. */
bool runTaskHere (task::Task* task);

/** Runs the task on the worker thread of a modal, cancellable progress
    window and waits for that thread without limit. Off the message thread
    (or without one) it runs here instead. What the run answered; false
    when cancelled. */
bool runTaskInWindow (task::Task* task);
}
