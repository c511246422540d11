#include "core_Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace core
{
struct Event::Cell
{
    std::mutex mutex;
    std::condition_variable condition;
    bool signalled = false;
};

Event::Event() : cell (std::make_unique<Cell>()) {}

Event::~Event() = default;

bool Event::wait (int milliseconds)
{
    std::unique_lock<std::mutex> lock (cell->mutex);
    auto isSignalled = [this] { return cell->signalled; };

    if (milliseconds < 0)
        cell->condition.wait (lock, isSignalled);
    else if (! cell->condition.wait_for (lock, std::chrono::milliseconds (milliseconds), isSignalled))
        return false;

    cell->signalled = false;
    return true;
}

void Event::set()
{
    {
        std::lock_guard<std::mutex> lock (cell->mutex);
        cell->signalled = true;
    }
    cell->condition.notify_one();
}

void Event::reset()
{
    std::lock_guard<std::mutex> lock (cell->mutex);
    cell->signalled = false;
}
} // namespace core
