#include <quorvel/quorvel_MessageMemoryPoolFactory.h>
#include <quorvel/quorvel_PooledMessage.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <atomic>
#include <thread>
#include <vector>

using quorvel::MessageMemoryPoolFactory;

TEST (MessageMemoryPool, StartsWithTwoPreparedPools)
{
    MessageMemoryPoolFactory factory;
    EXPECT_EQ (factory.getDefaultBlockCount(), 1024u);
    ASSERT_EQ (factory.getNumPools(), 2);
    EXPECT_EQ (factory.getPoolBlockSize (0), 28u);
    EXPECT_EQ (factory.getPoolBlockSize (1), 32u);
    EXPECT_EQ (factory.getNumFreeBlocks (28), 1024u);
    EXPECT_EQ (factory.getNumFreeBlocks (32), 64u);
    EXPECT_EQ (factory.getNumUsedBlocks (28), 0u);
}

TEST (MessageMemoryPool, ServesPreparedBlocksThenTheHeap)
{
    MessageMemoryPoolFactory factory;
    std::vector<void*> blocks;
    for (int i = 0; i < 1024; ++i)
    {
        auto* block = factory.allocate (28);
        ASSERT_NE (block, nullptr);
        blocks.push_back (block);
    }
    EXPECT_EQ (factory.getNumFreeBlocks (28), 0u);
    EXPECT_EQ (factory.getNumUsedBlocks (28), 1024u);

    auto* extra = factory.allocate (28);
    ASSERT_NE (extra, nullptr);
    EXPECT_TRUE (factory.isBlockInUse (28, extra));
    EXPECT_EQ (factory.getNumUsedBlocks (28), 1025u);
    EXPECT_EQ (factory.getNumPools(), 2);

    // The blocks are distinct and usable for their full size.
    blocks.push_back (extra);
    std::sort (blocks.begin(), blocks.end());
    EXPECT_EQ (std::adjacent_find (blocks.begin(), blocks.end()), blocks.end());
    for (auto* b : blocks)
        std::memset (b, 0xab, 28);

    for (auto* b : blocks)
        factory.release (b);
    EXPECT_EQ (factory.getNumUsedBlocks (28), 0u);
    EXPECT_EQ (factory.getNumFreeBlocks (28), 1025u);
}

TEST (MessageMemoryPool, TakesTheHighestFreeAddressFirst)
{
    MessageMemoryPoolFactory factory;
    auto* first = factory.allocate (32);
    auto* second = factory.allocate (32);
    EXPECT_GT (first, second);
}

TEST (MessageMemoryPool, NewSizeGetsItsOwnPoolOf1024Blocks)
{
    MessageMemoryPoolFactory factory;
    auto* block = factory.allocate (100);
    ASSERT_NE (block, nullptr);
    ASSERT_EQ (factory.getNumPools(), 3);
    EXPECT_EQ (factory.getPoolBlockSize (2), 100u);
    EXPECT_EQ (factory.getNumUsedBlocks (100), 1u);
    EXPECT_EQ (factory.getNumFreeBlocks (100), 1023u);
    EXPECT_TRUE (factory.isBlockInUse (100, block));
}

TEST (MessageMemoryPool, ReleasedBlockIsReused)
{
    MessageMemoryPoolFactory factory;
    auto* block = factory.allocate (32);
    factory.release (block);
    EXPECT_TRUE (factory.isBlockFree (32, block));
    EXPECT_FALSE (factory.isBlockInUse (32, block));
    // The released block has the highest address among the free ones again.
    EXPECT_EQ (factory.allocate (32), block);
}

TEST (MessageMemoryPool, ForeignAndDoubleReleasesChangeNothing)
{
    MessageMemoryPoolFactory factory;
    auto* block = factory.allocate (28);
    int local = 0;
    factory.release (&local);
    factory.release (nullptr);
    EXPECT_EQ (factory.getNumUsedBlocks (28), 1u);
    EXPECT_EQ (factory.getNumFreeBlocks (28), 1023u);

    factory.release (block);
    factory.release (block);
    EXPECT_EQ (factory.getNumUsedBlocks (28), 0u);
    EXPECT_EQ (factory.getNumFreeBlocks (28), 1024u);
}

TEST (MessageMemoryPool, TrimKeepsOnlyBlocksInUse)
{
    MessageMemoryPoolFactory factory;
    auto* kept = factory.allocate (28);
    auto* released = factory.allocate (28);
    factory.release (released);
    factory.trim();

    EXPECT_EQ (factory.getNumFreeBlocks (28), 0u);
    EXPECT_EQ (factory.getNumFreeBlocks (32), 0u);
    EXPECT_EQ (factory.getNumUsedBlocks (28), 1u);
    EXPECT_TRUE (factory.isBlockInUse (28, kept));

    auto* fresh = factory.allocate (28);
    EXPECT_TRUE (factory.isBlockInUse (28, fresh));
    EXPECT_EQ (factory.getNumFreeBlocks (28), 0u);
    EXPECT_EQ (factory.getNumUsedBlocks (28), 2u);
}

TEST (MessageMemoryPool, PrepareTopsUpAnExistingPool)
{
    MessageMemoryPoolFactory factory;
    factory.prepare (32, 100);
    EXPECT_EQ (factory.getNumPools(), 2);
    EXPECT_EQ (factory.getNumFreeBlocks (32), 100u);
    factory.prepare (32, 10); // already more than that
    EXPECT_EQ (factory.getNumFreeBlocks (32), 100u);
}

TEST (MessageMemoryPool, SafeFromManyThreads)
{
    MessageMemoryPoolFactory factory;
    std::vector<std::thread> threads;
    std::atomic<int> failures { 0 };
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&, t]
        {
            const size_t size = t % 2 == 0 ? 28 : 48;
            for (int round = 0; round < 200; ++round)
            {
                std::vector<void*> mine;
                for (int i = 0; i < 16; ++i)
                {
                    auto* block = static_cast<unsigned char*> (factory.allocate (size));
                    block[0] = (unsigned char) t;
                    block[size - 1] = (unsigned char) t;
                    mine.push_back (block);
                }
                for (auto* b : mine)
                {
                    auto* bytes = static_cast<unsigned char*> (b);
                    if (bytes[0] != t || bytes[size - 1] != t)
                        ++failures;
                    factory.release (b);
                }
            }
        });
    for (auto& th : threads)
        th.join();

    EXPECT_EQ (failures.load(), 0);
    EXPECT_EQ (factory.getNumUsedBlocks (28), 0u);
    EXPECT_EQ (factory.getNumUsedBlocks (48), 0u);
}

namespace
{
struct CountingMessage : quorvel::PooledMessage
{
    explicit CountingMessage (std::atomic<int>& c) : counter (c) {}
    void messageCallback() override { ++counter; }
    std::atomic<int>& counter;
    char payload[20] {};
};

struct PooledMessageTest : ::testing::Test
{
    void TearDown() override { quorvel::deleteMessageMemoryFactory(); }
};
}

TEST_F (PooledMessageTest, UsesTheHeapWhileNoFactoryIsInstalled)
{
    ASSERT_EQ (quorvel::getMessageMemoryFactory(), nullptr);
    std::atomic<int> delivered { 0 };
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE ((new CountingMessage (delivered))->post());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return delivered == 10; }));
}

TEST_F (PooledMessageTest, MessagesPostedFromThreadsGoThroughThePool)
{
    auto owned = std::make_unique<MessageMemoryPoolFactory>();
    auto* factory = owned.get();
    quorvel::installMessageMemoryFactory (std::move (owned));
    ASSERT_EQ (quorvel::getMessageMemoryFactory(), factory);

    const int poolsBefore = factory->getNumPools();
    std::atomic<int> delivered { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back ([&] {
            for (int i = 0; i < 50; ++i)
                (new CountingMessage (delivered))->post();
        });
    for (auto& th : threads)
        th.join();

    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return delivered == 150; }));
    // Let the message queue drop its last references.
    ASSERT_TRUE (tandro::test::runPendingMessages());

    // All messages had one size: one pool serves them, and every block is back.
    EXPECT_EQ (factory->getNumPools(), poolsBefore + 1);
    const auto size = factory->getPoolBlockSize (poolsBefore);
    EXPECT_GE (size, sizeof (CountingMessage));
    EXPECT_EQ (factory->getNumUsedBlocks (size), 0u);
    EXPECT_EQ (factory->getNumFreeBlocks (size), 1024u);
}

TEST_F (PooledMessageTest, HeapMessageDeletedAfterInstallGoesBackToTheHeap)
{
    std::atomic<int> delivered { 0 };
    juce::MessageManager::MessageBase::Ptr early (new CountingMessage (delivered));

    auto owned = std::make_unique<MessageMemoryPoolFactory>();
    auto* factory = owned.get();
    quorvel::installMessageMemoryFactory (std::move (owned));

    juce::MessageManager::MessageBase::Ptr late (new CountingMessage (delivered));
    ASSERT_EQ (factory->getNumPools(), 3);
    const auto size = factory->getPoolBlockSize (2);
    EXPECT_EQ (factory->getNumUsedBlocks (size), 1u);

    early = nullptr; // freed on the heap, the pool is not touched
    EXPECT_EQ (factory->getNumUsedBlocks (size), 1u);
    late = nullptr;
    EXPECT_EQ (factory->getNumUsedBlocks (size), 0u);
}

TEST (MessageMemoryPool, HeapExhaustionIsReportedNotHandedOut)
{
    constexpr size_t impossible = (size_t) 1 << 62;
    druvo::MemoryPool<juce::DummyCriticalSection> pool (impossible);
    pool.topUp (4);
    EXPECT_EQ (pool.getNumFree(), 0u);
    EXPECT_THROW (pool.take(), std::bad_alloc);
    EXPECT_EQ (pool.getNumUsed(), 0u);

    MessageMemoryPoolFactory factory;
    EXPECT_THROW (factory.allocate (impossible), std::bad_alloc);
    EXPECT_EQ (factory.getNumUsedBlocks (impossible), 0u);
}
