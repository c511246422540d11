#include "quorvel_MessageMemoryPoolFactory.h"

namespace quorvel
{
MessageMemoryPoolFactory::MessageMemoryPoolFactory()
{
    const juce::ScopedLock sl (lock);
    defaultBlockCount = 1024;
    prepare (28, 1024);
    prepare (32, 64);
}

MessageMemoryPoolFactory::~MessageMemoryPoolFactory()
{
    const juce::ScopedLock sl (lock);
    pools.clear();
    blockSizes.clear();
}

void MessageMemoryPoolFactory::prepare (size_t blockSize, size_t count)
{
    const juce::ScopedLock sl (lock);
    if (auto* pool = findPool (blockSize))
        pool->topUp (count);
    else
        addPool (blockSize, count);
}

void* MessageMemoryPoolFactory::allocate (size_t size)
{
    const juce::ScopedLock sl (lock);
    auto* pool = findPool (size);
    if (pool == nullptr)
        pool = &addPool (size, blocksPerNewPool);
    return pool->take();
}

void MessageMemoryPoolFactory::release (void* block)
{
    const juce::ScopedLock sl (lock);
    for (auto& pool : pools)
        if (pool->give (block))
            return;
}

void MessageMemoryPoolFactory::trim()
{
    const juce::ScopedLock sl (lock);
    for (auto& pool : pools)
        pool->trim();
}

MessageMemoryPoolFactory::Pool* MessageMemoryPoolFactory::findPool (size_t blockSize) const
{
    for (size_t i = 0; i < blockSizes.size(); ++i)
        if (blockSizes[i] == blockSize)
            return pools[i].get();
    return nullptr;
}

MessageMemoryPoolFactory::Pool& MessageMemoryPoolFactory::addPool (size_t blockSize, size_t count)
{
    auto pool = std::make_unique<Pool> (blockSize);
    pool->topUp (count);
    pools.push_back (std::move (pool));
    blockSizes.push_back (blockSize);
    return *pools.back();
}

int MessageMemoryPoolFactory::getNumPools() const
{
    const juce::ScopedLock sl (lock);
    return (int) pools.size();
}

size_t MessageMemoryPoolFactory::getPoolBlockSize (int index) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (index, (int) blockSizes.size()) ? blockSizes[(size_t) index] : 0;
}

size_t MessageMemoryPoolFactory::getNumUsedBlocks (size_t blockSize) const
{
    const juce::ScopedLock sl (lock);
    auto* pool = findPool (blockSize);
    return pool != nullptr ? pool->getNumUsed() : 0;
}

size_t MessageMemoryPoolFactory::getNumFreeBlocks (size_t blockSize) const
{
    const juce::ScopedLock sl (lock);
    auto* pool = findPool (blockSize);
    return pool != nullptr ? pool->getNumFree() : 0;
}

bool MessageMemoryPoolFactory::isBlockInUse (size_t blockSize, const void* block) const
{
    const juce::ScopedLock sl (lock);
    auto* pool = findPool (blockSize);
    return pool != nullptr && pool->isUsed (block);
}

bool MessageMemoryPoolFactory::isBlockFree (size_t blockSize, const void* block) const
{
    const juce::ScopedLock sl (lock);
    auto* pool = findPool (blockSize);
    return pool != nullptr && pool->isFree (block);
}
}
