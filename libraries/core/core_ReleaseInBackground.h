#pragma once

// Letting go of a large model (a whole library read from another program's
// file, the maps an import kept) frees tens of thousands of objects: on a
// loaded machine that held the message thread for a good part of a second at
// the end of an import. What only its owner still holds, plain data with no
// listener and no window, is freed on a thread of its own instead. Any thread.

#include <functional>
#include <memory>

namespace core
{
/** Runs the function on the process's release thread, after those handed
    over before it; at the framework's shut-down (callAtShutdown) every one
    handed over has run. */
void releaseInBackground (std::function<void()> release);

/** Deletes the object on the release thread. */
template <typename Object>
void releaseInBackground (std::unique_ptr<Object> object)
{
    if (object != nullptr)
        releaseInBackground ([held = std::shared_ptr<Object> (std::move (object))]() mutable { held.reset(); });
}

/** Waits until every release handed over before the call has run (tests). */
void waitForBackgroundReleases();
} // namespace core
