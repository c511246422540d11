#include <core/core_Singleton.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
struct Counted
{
    static inline std::atomic<int> made { 0 };
    static inline std::atomic<int> alive { 0 };

    Counted() { ++made; ++alive; }
    ~Counted() { --alive; }
};

using Holder = core::Singleton<Counted>;

struct SingletonTest : ::testing::Test
{
    void SetUp() override
    {
        Counted::made = 0;
        Counted::alive = 0;
    }
};
} // namespace

TEST_F (SingletonTest, MadeOnceOnFirstUseAndDeleted)
{
    Holder holder (Holder::AfterDeletion::createAgain);
    EXPECT_EQ (holder.getWithoutCreating(), nullptr);

    auto* first = holder.get ([] { return new Counted(); });
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (holder.get ([] { return new Counted(); }), first);
    EXPECT_EQ (holder.getWithoutCreating(), first);
    EXPECT_EQ (Counted::made, 1);

    holder.deleteInstance();
    EXPECT_EQ (Counted::alive, 0);
    EXPECT_EQ (holder.getWithoutCreating(), nullptr);
}

TEST_F (SingletonTest, AfterDeletionCreatesAgainOrRefuses)
{
    Holder again (Holder::AfterDeletion::createAgain);
    again.get ([] { return new Counted(); });
    again.deleteInstance();
    auto* second = again.get ([] { return new Counted(); });
    EXPECT_NE (second, nullptr);
    again.deleteInstance();

    Holder refusing (Holder::AfterDeletion::refuse);
    refusing.get ([] { return new Counted(); });
    delete refusing.release();
    EXPECT_EQ (refusing.get ([] { return new Counted(); }), nullptr);
    EXPECT_EQ (Counted::made, 3);
    EXPECT_EQ (Counted::alive, 0);
}

TEST_F (SingletonTest, NullForTheConstructingThreadWhileCreating)
{
    Holder holder (Holder::AfterDeletion::createAgain);
    Counted* seenInside = reinterpret_cast<Counted*> (1);

    auto* made = holder.get ([&] {
        seenInside = holder.get ([] { return new Counted(); });
        return new Counted();
    });

    EXPECT_EQ (seenInside, nullptr);
    EXPECT_NE (made, nullptr);
    EXPECT_EQ (Counted::made, 1);
    holder.deleteInstance();
}

TEST_F (SingletonTest, ForgetClearsOnlyTheHeldInstance)
{
    Holder holder (Holder::AfterDeletion::createAgain);
    auto* held = holder.get ([] { return new Counted(); });

    Counted other;
    holder.forget (&other);
    EXPECT_EQ (holder.getWithoutCreating(), held);

    holder.forget (held);
    EXPECT_EQ (holder.getWithoutCreating(), nullptr);
    delete held;
}

TEST_F (SingletonTest, ThreadsShareOneInstance)
{
    Holder holder (Holder::AfterDeletion::createAgain);
    std::vector<Counted*> seen (8, nullptr);
    std::vector<std::thread> threads;

    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&, i] { seen[i] = holder.get ([] { return new Counted(); }); });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (Counted::made, 1);
    for (auto* s : seen)
        EXPECT_EQ (s, seen.front());

    holder.deleteInstance();
}
