#pragma once

// A pool of equal-sized memory blocks taken from the heap one by one. The pool
// remembers the blocks it handed out (the used set) and the blocks it owns but
// has not handed out (the free list), both sorted by address. Blocks go back
// to the heap only through trim() or the pool's destruction.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

namespace druvo
{
template <class LockType>
class MemoryPool
{
public:
    explicit MemoryPool (size_t blockSizeInBytes) noexcept : blockSize (blockSizeInBytes) {}

    /** Frees every block, handed out or not. */
    ~MemoryPool()
    {
        const typename LockType::ScopedLockType sl (lock);
        for (auto* block : used)
            std::free (block);
        for (auto* block : freeList)
            std::free (block);
        used.clear();
        freeList.clear();
    }

    size_t getBlockSize() const noexcept { return blockSize; }

    /** Makes the pool own at least count blocks (handed out or free), taking
        the missing ones from the heap. When the heap has no more memory the
        pool stops short of the count; it never keeps a null block. */
    void topUp (size_t count)
    {
        const typename LockType::ScopedLockType sl (lock);
        used.reserve (count);
        freeList.reserve (count);

        for (size_t total = used.size() + freeList.size(); total < count; ++total)
        {
            auto* block = std::malloc (blockSize);
            if (block == nullptr)
                break;
            insertSorted (freeList, block);
        }
    }

    /** A block of the pool's size: the free block with the highest address, or
        a new one from the heap when none is free. Throws std::bad_alloc when the
        heap has no memory left. */
    void* take()
    {
        const typename LockType::ScopedLockType sl (lock);
        void* block = nullptr;

        if (freeList.empty())
        {
            block = std::malloc (blockSize);
            if (block == nullptr)
                throw std::bad_alloc();
        }
        else
        {
            block = freeList.back();
            freeList.pop_back();
        }

        insertSorted (used, block);
        return block;
    }

    /** Gives a block back to the free list. False, and nothing changes, when
        the block is not one the pool has handed out. */
    bool give (void* block)
    {
        const typename LockType::ScopedLockType sl (lock);
        auto it = std::lower_bound (used.begin(), used.end(), block, std::less<void*>());
        if (it == used.end() || *it != block)
            return false;

        used.erase (it);
        insertSorted (freeList, block);
        return true;
    }

    /** Frees every block that is not handed out. */
    void trim()
    {
        const typename LockType::ScopedLockType sl (lock);
        for (auto* block : freeList)
            std::free (block);
        freeList.clear();
        freeList.shrink_to_fit();
    }

    bool isUsed (const void* block) const
    {
        const typename LockType::ScopedLockType sl (lock);
        return std::binary_search (used.begin(), used.end(), const_cast<void*> (block), std::less<void*>());
    }

    bool isFree (const void* block) const
    {
        const typename LockType::ScopedLockType sl (lock);
        return std::binary_search (freeList.begin(), freeList.end(), const_cast<void*> (block), std::less<void*>());
    }

    size_t getNumUsed() const
    {
        const typename LockType::ScopedLockType sl (lock);
        return used.size();
    }

    size_t getNumFree() const
    {
        const typename LockType::ScopedLockType sl (lock);
        return freeList.size();
    }

private:
    static void insertSorted (std::vector<void*>& list, void* block)
    {
        list.insert (std::upper_bound (list.begin(), list.end(), block, std::less<void*>()), block);
    }

    const size_t blockSize;
    std::vector<void*> used;
    std::vector<void*> freeList;
    mutable LockType lock;

    JUCE_DECLARE_NON_COPYABLE (MemoryPool)
};
}
