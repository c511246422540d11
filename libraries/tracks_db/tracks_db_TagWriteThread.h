#pragma once

// The one thread the collection's tag writes run on: an edit's (a second
// after the file's last edit), the analysis's, the batch update's and those a
// start finds pending. Nothing waits for it: no deck, no window, no audio
// thread, so a disk that takes seconds a call or fails slows only the writes.
// Writes run one after another in the order given.
//
// A quit stops it within a bound: what waits is written while the bound
// allows, then no write begins any more, and the one under way stops before
// its file is touched (what it made beside the file goes with it) or, once
// it writes into the file, between two parts (its whole copy finishes the
// file at the next start); a write not made keeps its mark in the
// collection for the next start.

#include <functional>

namespace tracks_db
{
class TagWriteThread
{
public:
    using Job = std::function<void()>;

    /** Queues the job (any thread); after stop() it is dropped. */
    static void run (Job job);

    /** Queues the job to run once delayMs have passed (a write tried again);
        a stop drops it. Any thread. */
    static void runLater (int delayMs, Job job);

    /** Whether the caller is the thread's own. */
    static bool isThisThread() noexcept;

    /** Waits until no job waits or runs (tests; a job queued to run later
        does not count); false at the timeout. */
    static bool waitUntilIdle (int timeoutMs);

    /** The quit, within timeoutMs: what waits is written while two thirds
        of it allow; then no job begins any more, the write under way is
        asked to stop, and its end is waited for the rest. Returns how many
        jobs were not run (the running one included when it did not end in
        time). Any thread. */
    static int stop (int timeoutMs);

    /** Takes jobs again after stop (tests, the module started again); nothing
        when not stopped. */
    static void restart();

    /** Runs each job at once on the thread that gives it, not on the
        thread of its own (tests that set up state of their own thread: a
        mount namespace, dropped capabilities, a step hook). */
    static void setRunOnCallingThread (bool inline_) noexcept;

    /** The bound a quit waits for the write under way. */
    static constexpr int quitBoundMs = 3000;
};
}
