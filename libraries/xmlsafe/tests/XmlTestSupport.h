#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

namespace xmlsafe::test
{
// Runs the work on a worker and gives up after a generous time, so that a
// parser that hangs fails the test instead of stopping the run (the worker
// is left behind).
template <typename Work>
std::optional<std::invoke_result_t<Work>> finishWithin (Work work, std::chrono::seconds limit = std::chrono::seconds (20))
{
    using Result = std::invoke_result_t<Work>;
    auto task = std::make_shared<std::packaged_task<Result()>> (std::move (work));
    auto future = task->get_future();
    std::thread ([task] { (*task)(); }).detach();
    if (future.wait_for (limit) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

/** Elements nested to the depth: "<a><a>...</a></a>". */
inline std::string nestedElements (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}
} // namespace xmlsafe::test
