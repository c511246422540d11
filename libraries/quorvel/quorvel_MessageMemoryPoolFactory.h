#pragma once

// The program's message memory factory: one pool of equal-sized blocks per
// requested size, so that posting a message does not reach the heap once the
// pools are warm. Every operation takes one lock, so messages may be created
// on any thread.

#include <quorvel/quorvel_MemoryPool.h>
#include <quorvel/quorvel_MessageMemoryFactory.h>

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace quorvel
{
class MessageMemoryPoolFactory : public MessageMemoryFactory
{
public:
    using Pool = druvo::MemoryPool<juce::DummyCriticalSection>;

    /** Blocks prepared for a size that has no pool yet. */
    static constexpr size_t blocksPerNewPool = 1024;

    /** Prepares 1024 blocks of 28 bytes and 64 blocks of 32 bytes. */
    MessageMemoryPoolFactory();

    /** Frees every block of every pool, handed out or not. */
    ~MessageMemoryPoolFactory() override;

    /** A block from the pool of exactly that size; a new size gets a pool of
        1024 blocks. Throws std::bad_alloc when the heap is exhausted. */
    void* allocate (size_t size) override;

    /** Back to the free list of the pool that handed it out; a block that no
        pool handed out, or one released twice, changes nothing. */
    void release (void* block) override;

    /** Frees the free blocks of every pool; handed-out blocks stay. */
    void trim() override;

    /** Makes the pool of that block size own at least count blocks. */
    void prepare (size_t blockSize, size_t count);

    size_t getDefaultBlockCount() const noexcept { return defaultBlockCount; }
    int getNumPools() const;
    size_t getPoolBlockSize (int index) const;
    size_t getNumUsedBlocks (size_t blockSize) const;
    size_t getNumFreeBlocks (size_t blockSize) const;
    bool isBlockInUse (size_t blockSize, const void* block) const;
    bool isBlockFree (size_t blockSize, const void* block) const;

private:
    Pool* findPool (size_t blockSize) const;
    Pool& addPool (size_t blockSize, size_t count);

    size_t defaultBlockCount = 0;
    std::vector<std::unique_ptr<Pool>> pools;
    std::vector<size_t> blockSizes;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (MessageMemoryPoolFactory)
};
}
