#include <core/core_ReleaseInBackground.h>

#include <core/core_AtShutdown.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace core
{
namespace
{
class ReleaseThread
{
public:
    /** Made on first use, kept to the end of the process (its thread is
        joined at the framework's shut-down). */
    static ReleaseThread& get()
    {
        static ReleaseThread* const instance = []
        {
            auto* made = new ReleaseThread();
            callAtShutdown ([] { get().finish(); });
            return made;
        }();
        return *instance;
    }

    void add (std::function<void()> release)
    {
        {
            const std::scoped_lock held (lock);
            if (! finished)
            {
                queue.push_back (std::move (release));
                ++handed;
                if (! worker.joinable())
                    worker = std::thread ([this] { run(); });
                changed.notify_all();
                return;
            }
        }
        // After the shut-down the caller frees it itself.
        release();
    }

    void waitUntilDone()
    {
        std::unique_lock held (lock);
        const auto target = handed;
        changed.wait (held, [&] { return done >= target; });
    }

private:
    void run()
    {
        std::unique_lock held (lock);
        for (;;)
        {
            changed.wait (held, [&] { return ! queue.empty() || finished; });
            if (queue.empty())
                return;
            auto release = std::move (queue.front());
            queue.pop_front();
            held.unlock();
            release();
            release = nullptr;
            held.lock();
            ++done;
            changed.notify_all();
        }
    }

    void finish()
    {
        {
            const std::scoped_lock held (lock);
            finished = true;
            changed.notify_all();
        }
        if (worker.joinable())
            worker.join();
    }

    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> queue;
    std::thread worker;
    long handed = 0, done = 0;
    bool finished = false;
};
} // namespace

void releaseInBackground (std::function<void()> release)
{
    if (release != nullptr)
        ReleaseThread::get().add (std::move (release));
}

void waitForBackgroundReleases() { ReleaseThread::get().waitUntilDone(); }
} // namespace core
