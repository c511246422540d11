#pragma once

// Runs work on a worker and gives up after a generous time, so that a call
// that blocks for good (an open of a FIFO, a read of a device) fails the test
// instead of stopping the run. The worker is left behind when it hangs.

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>

namespace tandro::test
{
template <typename Work>
std::optional<std::invoke_result_t<Work>> finishWithin (Work work, std::chrono::milliseconds limit = std::chrono::seconds (20))
{
    using Result = std::invoke_result_t<Work>;
    auto task = std::make_shared<std::packaged_task<Result()>> (std::move (work));
    auto future = task->get_future();
    std::thread ([task] { (*task)(); }).detach();
    if (future.wait_for (limit) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}
} // namespace tandro::test
