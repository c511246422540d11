#pragma once

#include <FinishWithin.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

namespace xmlsafe::test
{
// A parser that hangs fails the test instead of stopping the run.
using tandro::test::finishWithin;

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
