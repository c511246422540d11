#pragma once

// A wake-up for a thread that waits in poll: the thread polls fd() beside
// its own descriptors, and another thread calls wake() (after asking it to
// end) to end the wait at once. Closed when deleted, after the thread ended.

namespace druvo
{
class PollWake
{
public:
    PollWake();
    ~PollWake();
    PollWake (const PollWake&) = delete;
    PollWake& operator= (const PollWake&) = delete;

    /** False when no descriptor could be made. */
    bool isValid() const noexcept { return descriptor >= 0; }
    int fd() const noexcept { return descriptor; }
    /** Any thread; the descriptor stays readable from then on. */
    void wake() noexcept;

private:
    int descriptor = -1;
};
} // namespace druvo
