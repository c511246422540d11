#include <core/core_Singleton.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
struct Tracked
{
    static inline std::atomic<int> made { 0 };
    static inline std::atomic<int> alive { 0 };

    Tracked() { ++made; ++alive; }
    ~Tracked() { --alive; }
};

using Holder = core::Singleton<Tracked>;

struct SingletonTest : ::testing::Test
{
    void SetUp() override
    {
        Tracked::made = 0;
        Tracked::alive = 0;
    }
};
} // namespace

TEST_F (SingletonTest, MadeOnceOnFirstUseAndDeleted)
{
    Holder holder (Holder::AfterDeletion::createAgain);
    EXPECT_EQ (holder.getWithoutCreating(), nullptr);

    auto* first = holder.get ([] { return new Tracked(); });
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (holder.get ([] { return new Tracked(); }), first);
    EXPECT_EQ (holder.getWithoutCreating(), first);
    EXPECT_EQ (Tracked::made, 1);

    holder.deleteInstance();
    EXPECT_EQ (Tracked::alive, 0);
    EXPECT_EQ (holder.getWithoutCreating(), nullptr);
}

TEST_F (SingletonTest, AfterDeletionCreatesAgainOrRefuses)
{
    Holder again (Holder::AfterDeletion::createAgain);
    again.get ([] { return new Tracked(); });
    again.deleteInstance();
    auto* second = again.get ([] { return new Tracked(); });
    EXPECT_NE (second, nullptr);
    again.deleteInstance();

    Holder refusing (Holder::AfterDeletion::refuse);
    refusing.get ([] { return new Tracked(); });
    delete refusing.release();
    EXPECT_EQ (refusing.get ([] { return new Tracked(); }), nullptr);
    EXPECT_EQ (Tracked::made, 3);
    EXPECT_EQ (Tracked::alive, 0);
}

TEST_F (SingletonTest, NullForTheConstructingThreadWhileCreating)
{
    Holder holder (Holder::AfterDeletion::createAgain);
    Tracked* seenInside = reinterpret_cast<Tracked*> (1);

    auto* made = holder.get ([&] {
        seenInside = holder.get ([] { return new Tracked(); });
        return new Tracked();
    });

    EXPECT_EQ (seenInside, nullptr);
    EXPECT_NE (made, nullptr);
    EXPECT_EQ (Tracked::made, 1);
    holder.deleteInstance();
}

TEST_F (SingletonTest, ForgetClearsOnlyTheHeldInstance)
{
    Holder holder (Holder::AfterDeletion::createAgain);
    auto* held = holder.get ([] { return new Tracked(); });

    Tracked other;
    holder.forget (&other);
    EXPECT_EQ (holder.getWithoutCreating(), held);

    holder.forget (held);
    EXPECT_EQ (holder.getWithoutCreating(), nullptr);
    delete held;
}

TEST_F (SingletonTest, ThreadsShareOneInstance)
{
    Holder holder (Holder::AfterDeletion::createAgain);
    std::vector<Tracked*> seen (8, nullptr);
    std::vector<std::thread> threads;

    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&, i] { seen[i] = holder.get ([] { return new Tracked(); }); });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (Tracked::made, 1);
    for (auto* s : seen)
        EXPECT_EQ (s, seen.front());

    holder.deleteInstance();
}
