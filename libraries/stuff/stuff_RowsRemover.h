#pragma once

// Removes a selection of rows from a list on a worker thread while a modal
// progress window shows how far it got and lets the user stop.

#include <stuff/stuff_NodeRows.h>

#include <lube/selections/lube_IdSelection.h>
#include <lube/selections/lube_IndexSelection.h>
#include <skarn/skarn_SkarnThreadWithProgressWindow.h>

namespace stuff
{
/** Takes the selected rows out of a list, from the last selected index to
    the first, inside one removal bracket and without per-row notification;
    the list's listeners hear one change and one removal of every removed id
    when the thread has ended. Rows removed before a cancel stay removed.

    The list is referred to, not held: its owner keeps it alive while the
    remover exists. Made on the caller's stack for one removal. */
class RowsRemover : public skarn::SkarnThreadWithProgressWindow
{
public:
    RowsRemover (NodeRows& rows, const lube::IndexSelection& selection);
    ~RowsRemover() override;

    /** Runs the whole removal and returns when the thread has ended. On the
        message thread the modal window shows meanwhile; elsewhere the rows
        are removed on the calling thread. */
    void removeAll();

    int getNumRemoved() const { return removed.getNumIds(); }
    const lube::IdSelection& getRemovedIds() const noexcept { return removed; }

    void run() override;

private:
    /** Removes the row at the index with the moment; adds its id to the
        removed ones when the list took it out. */
    void removeAt (lube::Index index, juce::Time moment);

    NodeRows& rows;
    const lube::IndexSelection selection;
    lube::IdSelection removed;

    JUCE_DECLARE_NON_COPYABLE (RowsRemover)
};
}
