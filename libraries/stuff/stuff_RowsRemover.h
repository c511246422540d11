#pragma once

// Removes a selection of rows from a list on the message thread, a slice at a
// time, while a modal progress window shows how far it got and lets the user
// stop.

#include <stuff/stuff_NodeRows.h>

#include <lube/selections/lube_IdSelection.h>
#include <lube/selections/lube_IndexSelection.h>
#include <skarn/skarn_SkarnThreadWithProgressWindow.h>

#include <juce_events/juce_events.h>

#include <memory>

namespace stuff
{
/** Takes the selected rows out of a list, from the last selected index to
    the first, inside one removal bracket and without per-row notification;
    the list's listeners hear one change and one removal of every removed id
    when the removal has ended. Rows removed before a cancel stay removed.

    On the message thread the rows go in slices of at most sliceMs, one slice
    per turn of the window's modal loop: the list is only ever changed on the
    thread that paints the tables showing it, and between two slices the
    tables paint, the window shows the progress and Cancel is heard.

    The list is referred to, not held: its owner keeps it alive while the
    remover exists. Made on the caller's stack for one removal. */
class RowsRemover : private juce::AsyncUpdater
{
public:
    /** The longest a slice goes on removing rows before the loop turns. */
    static constexpr double sliceMs = 15.0;

    RowsRemover (NodeRows& rows, const lube::IndexSelection& selection);
    ~RowsRemover() override;

    /** Runs the whole removal and returns when it has ended. On the message
        thread the modal window shows meanwhile; elsewhere (no window can
        show there) the rows are removed at once on the calling thread. */
    void removeAll();

    int getNumRemoved() const { return removed.getNumIds(); }
    const lube::IdSelection& getRemovedIds() const noexcept { return removed; }

    /** Whether the user cancelled the last removal. */
    bool wasCancelled() const noexcept { return cancelled; }
    /** The shortened label of the row removed last. */
    const juce::String& getStatusMessage() const noexcept { return status; }

    /** The window; null until a removal on the message thread made it. */
    skarn::SkarnThreadWithProgressWindow::ProgressWindow* getWindow() const noexcept { return window.get(); }

private:
    void handleAsyncUpdate() override;

    /** Removes rows until every selected index was handled, the window was
        left or the time (a millisecond counter) has passed; true when every
        selected index was handled. */
    bool removeUntil (double endMs);

    /** Removes the row at the index; adds its id to the removed ones when
        the list took it out. */
    void removeAt (lube::Index index);

    bool windowIsOpen() const;

    NodeRows& rows;
    const lube::IndexSelection selection;
    lube::IdSelection removed;
    juce::Time moment;       // one for the whole removal
    int64_t handled = 0;     // selected indices done, from the last
    bool cancelled = false;
    juce::String status;
    double shownProgress = 0.0; // the window's bar watches it
    std::unique_ptr<skarn::SkarnThreadWithProgressWindow::ProgressWindow> window;

    JUCE_DECLARE_NON_COPYABLE (RowsRemover)
};
}
