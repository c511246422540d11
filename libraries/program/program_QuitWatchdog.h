#pragma once

// A quit signal (SIGTERM, SIGINT) is honoured even when the message thread
// cannot take it: once the program runs, a signal that the message thread
// has not taken within the grace time (a long read, a library that hangs)
// ends the process as the signal would without a handler. A signal that
// comes during start-up is left to the ordinary quit, which follows the
// start-up.

#include <atomic>
#include <functional>
#include <thread>

namespace program
{
class QuitWatchdog
{
public:
    /** What ends the process: given the signal that came. */
    using Ending = std::function<void (int signal)>;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitized build runs several times slower than the program a DJ
    // gets, and its message thread stays in one step for longer: a signal
    // would otherwise end it where the quit had only to wait.
    static constexpr int defaultGraceMs = 20000;
#else
    static constexpr int defaultGraceMs = 2000;
#endif

    /** Starts the watching thread; without an ending the signal's own
        default action ends the process. */
    explicit QuitWatchdog (int graceMs = defaultGraceMs, Ending ending = {});
    ~QuitWatchdog();

    /** The message loop runs: from now on a signal left untaken ends the process. */
    void arm() noexcept { armed.store (true); }

    /** The message thread took the quit of every signal that came so far. */
    void taken() noexcept;

    /** How many signals the watching thread has finished with (taken in
        time, left to the start-up's quit, or ended by). */
    int getHandledCount() const noexcept { return handledCount.load(); }

    /** Called by the signal handler: safe in a signal handler. */
    static void signalled (int signal) noexcept;

    /** Prepares what signalled() uses; called before the handler is
        installed, in the first moments of the process. */
    static void prepare() noexcept;

private:
    void run();

    const int graceMs;
    Ending ending;
    std::atomic<bool> armed { false }, stopping { false };
    std::atomic<int> takenUpTo { 0 }, handledCount { 0 };
    std::thread thread;
};
} // namespace program
