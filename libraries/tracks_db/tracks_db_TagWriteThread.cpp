#include <tracks_db/tracks_db_TagWriteThread.h>

#include <tracks/tracks_TagFileWrite.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace tracks_db
{
namespace
{
struct ThreadState
{
    std::mutex lock;
    std::condition_variable wake, idle;
    std::deque<TagWriteThread::Job> jobs;
    std::multimap<std::chrono::steady_clock::time_point, TagWriteThread::Job> later;
    bool running = false, stopped = false, threadMade = false;
    /** Counted up by each stop: a thread of an earlier count takes no job. */
    unsigned generation = 0;
    /** Counted up by each job queued for later: a waiting thread looks at
        its time. */
    unsigned laterAdded = 0;
    std::thread::id threadId;
    std::atomic<bool> onCallingThread { false };
};

/** Never destroyed: a thread a quit left running in a write (a disk that
    takes its time) still finds it while the process ends. */
ThreadState& threadState()
{
    static auto* instance = new ThreadState();
    return *instance;
}

void serveTagWrites (unsigned generation)
{
    auto& s = threadState();
    juce::Thread::setCurrentThreadName ("Tag writes");
    std::unique_lock<std::mutex> held (s.lock);
    for (;;)
    {
        const auto added = s.laterAdded;
        const auto ready = [&] { return ! s.jobs.empty() || s.generation != generation || s.laterAdded != added; };
        if (s.later.empty())
            s.wake.wait (held, ready);
        else
            s.wake.wait_until (held, s.later.begin()->first, ready);
        // Those whose time came join the queue.
        for (const auto now = std::chrono::steady_clock::now(); ! s.later.empty() && s.later.begin()->first <= now;)
        {
            s.jobs.push_back (std::move (s.later.begin()->second));
            s.later.erase (s.later.begin());
        }
        if (s.jobs.empty() && s.generation == generation)
            continue;
        if (s.generation != generation)
        {
            s.idle.notify_all();
            return;
        }
        auto job = std::move (s.jobs.front());
        s.jobs.pop_front();
        s.running = true;
        held.unlock();
        job();
        job = nullptr; // what it held goes here, off the lock
        held.lock();
        s.running = false;
        if (s.jobs.empty())
            s.idle.notify_all();
    }
}
}

namespace
{
void queueTagWrite (TagWriteThread::Job job, int delayMs)
{
    auto& s = threadState();
    const std::lock_guard<std::mutex> held (s.lock);
    if (s.stopped)
        return;
    if (delayMs > 0)
    {
        s.later.emplace (std::chrono::steady_clock::now() + std::chrono::milliseconds (delayMs), std::move (job));
        ++s.laterAdded;
    }
    else
        s.jobs.push_back (std::move (job));
    if (! s.threadMade)
    {
        s.threadMade = true;
        std::thread thread (serveTagWrites, s.generation);
        s.threadId = thread.get_id();
        thread.detach();
    }
    s.wake.notify_one();
}
}

void TagWriteThread::run (Job job)
{
    if (threadState().onCallingThread.load())
    {
        job();
        return;
    }
    queueTagWrite (std::move (job), 0);
}

void TagWriteThread::runLater (int delayMs, Job job)
{
    // Run on the calling thread (a test's), later is the message loop's.
    if (threadState().onCallingThread.load())
    {
        juce::Timer::callAfterDelay (std::max (1, delayMs), std::move (job));
        return;
    }
    queueTagWrite (std::move (job), std::max (1, delayMs));
}

bool TagWriteThread::isThisThread() noexcept
{
    auto& s = threadState();
    const std::lock_guard<std::mutex> held (s.lock);
    return s.threadMade && s.threadId == std::this_thread::get_id();
}

bool TagWriteThread::waitUntilIdle (int timeoutMs)
{
    auto& s = threadState();
    std::unique_lock<std::mutex> held (s.lock);
    return s.idle.wait_for (held, std::chrono::milliseconds (timeoutMs), [&] { return s.jobs.empty() && ! s.running; });
}

int TagWriteThread::stop (int timeoutMs)
{
    auto& s = threadState();
    std::unique_lock<std::mutex> held (s.lock);
    if (s.stopped)
        return 0;
    // What waits (the taggers' last edits) is written while two thirds of
    // the bound allow.
    const auto writing = timeoutMs * 2 / 3;
    s.idle.wait_for (held, std::chrono::milliseconds (writing), [&] { return s.jobs.empty() && ! s.running; });
    int left = (int) (s.jobs.size() + s.later.size());
    s.jobs.clear();
    s.later.clear();
    s.stopped = true;
    s.threadMade = false;
    ++s.generation;
    tracks::stopTagWrites (true);
    s.wake.notify_all();
    // The write under way ends at its next step; a disk that keeps one call
    // for longer than the bound leaves it to the process's end.
    if (! s.idle.wait_for (held, std::chrono::milliseconds (timeoutMs - writing), [&] { return ! s.running; }))
        ++left;
    return left;
}

void TagWriteThread::restart()
{
    auto& s = threadState();
    std::unique_lock<std::mutex> held (s.lock);
    if (! s.stopped)
        return;
    // A thread still in its last job serves no more: a new one takes over.
    s.idle.wait_for (held, std::chrono::seconds (30), [&] { return ! s.running; });
    s.stopped = false;
    tracks::stopTagWrites (false);
}

void TagWriteThread::setRunOnCallingThread (bool inline_) noexcept
{
    threadState().onCallingThread = inline_;
}
}
