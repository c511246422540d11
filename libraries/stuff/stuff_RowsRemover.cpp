#include <stuff/stuff_RowsRemover.h>

#include <stuff/stuff_ExportTasks.h>
#include <stuff/stuff_Node.h>

#include <juce_events/juce_events.h>

namespace stuff
{
namespace
{
juce::String titleFor (const NodeRows& rows, const lube::IndexSelection& selection)
{
    const auto* node = rows.getNode();
    return juce::translate ("Removing Tracks") + " - " + (node != nullptr ? node->getName() : juce::String())
           + " (" + juce::String (selection.getNumSelected().get()) + ")";
}
}

RowsRemover::RowsRemover (NodeRows& rowsToUse, const lube::IndexSelection& selectionToUse)
    : skarn::SkarnThreadWithProgressWindow (titleFor (rowsToUse, selectionToUse), true, -1),
      rows (rowsToUse), selection (selectionToUse)
{
}

RowsRemover::~RowsRemover()
{
    stopWorker (-1);
}

void RowsRemover::removeAll()
{
    removed.clear();

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
        runThread (juce::Thread::Priority::normal);
    else
        run();

    if (! removed.isEmpty())
    {
        rows.notifyChanged();
        rows.notifyRowsRemoved (removed);
    }
}

void RowsRemover::run()
{
    // One moment for the whole removal.
    const auto moment = juce::Time::getCurrentTime();
    const auto n = selection.getNumSelected().get();

    // The bracket opens and closes on the thread that removes: a list may
    // hold a lock of its store for the bracket's thread (a database
    // transaction), which the removals on another thread would wait for
    // while that thread waits for them.
    rows.beginRemove();

    // From the last index to the first: the indices still to come keep
    // pointing at the same rows while rows are taken out behind them.
    for (int64_t k = 0; k < n && ! threadShouldExit(); ++k)
    {
        setProgress ((double) k / (double) n);
        removeAt (selection.getSelected (lube::Index (n - 1 - k)), moment);
    }

    rows.endRemove();
}

void RowsRemover::removeAt (lube::Index index, juce::Time moment)
{
    auto row = rows.getRow (index);
    if (row == nullptr)
        return;

    setStatusMessage (shortRowLabel (row->getLabel()));

    const auto id = row->getId();
    if (rows.canRemove (row.get()) && rows.removeRow (RowsNotification (row.get(), moment), false))
        removed.add (id);
}
}
