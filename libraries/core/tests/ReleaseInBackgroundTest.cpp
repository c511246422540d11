#include <core/core_ReleaseInBackground.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
struct Noted
{
    Noted (std::thread::id* whereTo, std::vector<int>* orderTo, int n) : where (whereTo), order (orderTo), number (n) {}
    ~Noted()
    {
        *where = std::this_thread::get_id();
        order->push_back (number);
    }
    std::thread::id* where;
    std::vector<int>* order;
    int number;
};
} // namespace

TEST (ReleaseInBackground, FreesWhatItIsGivenOnAnotherThreadInTheOrderGiven)
{
    std::thread::id first, second, third;
    std::vector<int> order;
    core::releaseInBackground (std::make_unique<Noted> (&first, &order, 1));
    core::releaseInBackground (std::make_unique<Noted> (&second, &order, 2));
    core::releaseInBackground ([&third, &order] { third = std::this_thread::get_id(); order.push_back (3); });
    core::waitForBackgroundReleases();
    EXPECT_EQ (order, (std::vector<int> { 1, 2, 3 }));
    EXPECT_NE (first, std::this_thread::get_id());
    EXPECT_NE (first, std::thread::id());
    EXPECT_EQ (second, first);
    EXPECT_EQ (third, first);
}

TEST (ReleaseInBackground, NothingGivenIsNothingToDo)
{
    core::releaseInBackground (std::unique_ptr<int>());
    core::releaseInBackground (std::function<void()>());
    core::waitForBackgroundReleases();
    SUCCEED();
}
