#include <stuff/stuff_RowsRemover.h>

#include <stuff/stuff_ExportTasks.h>
#include <stuff/stuff_Node.h>

#include <limits>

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
    : rows (rowsToUse), selection (selectionToUse)
{
}

RowsRemover::~RowsRemover()
{
    cancelPendingUpdate();
}

void RowsRemover::removeAll()
{
    removed.clear();
    handled = 0;
    cancelled = false;
    status.clear();
    shownProgress = 0.0;
    moment = juce::Time::getCurrentTime();

    // The bracket opens and closes on the thread that removes: a list may
    // hold a lock of its store for the bracket's thread (a database
    // transaction).
    rows.beginRemove();

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (window == nullptr)
        {
            window = std::make_unique<skarn::SkarnThreadWithProgressWindow::ProgressWindow> (titleFor (rows, selection), juce::String(),
                                                                                            shownProgress, true);
            window->centreWithSize (400, 150);
        }
        // The first slice runs in the window's loop, after what is waiting.
        triggerAsyncUpdate();
        const int result = window->runModalLoop();
        cancelPendingUpdate();
        cancelled = result != 0;
        window->setVisible (false);
    }
    else
    {
        removeUntil (std::numeric_limits<double>::max());
    }

    rows.endRemove();

    if (! removed.isEmpty())
    {
        rows.notifyChanged();
        rows.notifyRowsRemoved (removed);
    }
}

void RowsRemover::handleAsyncUpdate()
{
    if (! windowIsOpen())
        return;

    const bool done = removeUntil (juce::Time::getMillisecondCounterHiRes() + sliceMs);

    const auto n = selection.getNumSelected().get();
    shownProgress = n > 0 ? (double) handled / (double) n : 1.0;
    window->setMessage (status);

    if (done)
        window->exitModalState (0);
    else if (windowIsOpen())
        triggerAsyncUpdate();
}

bool RowsRemover::removeUntil (double endMs)
{
    // From the last index to the first: the indices still to come keep
    // pointing at the same rows while rows are taken out behind them.
    const auto n = selection.getNumSelected().get();
    while (handled < n)
    {
        removeAt (selection.getSelected (lube::Index (n - 1 - handled)));
        ++handled;

        // A window left during the slice (a Cancel heard in a loop that a
        // removal turned) ends the removal at once.
        if ((window != nullptr && ! windowIsOpen()) || juce::Time::getMillisecondCounterHiRes() >= endMs)
            break;
    }
    return handled >= n;
}

void RowsRemover::removeAt (lube::Index index)
{
    auto row = rows.getRow (index);
    if (row == nullptr)
        return;

    status = shortRowLabel (row->getLabel());

    const auto id = row->getId();
    if (rows.canRemove (row.get()) && rows.removeRow (RowsNotification (row.get(), moment), false))
        removed.add (id);
}

bool RowsRemover::windowIsOpen() const
{
    return window != nullptr && window->isCurrentlyModal (false);
}
}
