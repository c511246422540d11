#pragma once

// The end of a thread's run(), made visible to the thread that stops it.
// juce::Thread::stopThread() learns that a thread has ended by polling a flag
// in the framework, which race checkers do not see as ordering: without this,
// the owner's destructor looks as if it raced everything the loop did.

#include <juce_core/juce_core.h>

#include <atomic>

namespace core
{
class ThreadRunEnd
{
public:
    /** Put one at the top of run(): its end is the loop's last store. */
    class Scope
    {
    public:
        explicit Scope (ThreadRunEnd& e) noexcept : end (e) { end.ended.store (false, std::memory_order_relaxed); }
        ~Scope() { end.ended.store (true, std::memory_order_release); }

    private:
        ThreadRunEnd& end;
        JUCE_DECLARE_NON_COPYABLE (Scope)
    };

    /** After stopThread(): waits until run() has ended, when the thread was
        started, for at most the time-out (-1: no limit). True when it ended. */
    bool waitAfterStop (bool started, int timeoutMs = -1) const
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
        while (started && ! ended.load (std::memory_order_acquire))
        {
            if (timeoutMs >= 0 && juce::Time::getMillisecondCounter() >= until)
                return false;
            juce::Thread::yield();
        }
        return true;
    }

private:
    std::atomic<bool> ended { false };
};
} // namespace core
