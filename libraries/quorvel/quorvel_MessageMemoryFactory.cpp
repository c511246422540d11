#include "quorvel_MessageMemoryFactory.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace quorvel
{
namespace
{
std::atomic<MessageMemoryFactory*> installedFactory { nullptr };

// Every message block starts with a header that says where it came from, kept
// at the alignment of the object that follows it.
constexpr size_t headerSize = alignof (std::max_align_t) > sizeof (std::uint32_t) ? alignof (std::max_align_t)
                                                                                  : sizeof (std::uint32_t);
constexpr std::uint32_t fromHeap = 0x48454150;    // "HEAP"
constexpr std::uint32_t fromFactory = 0x504f4f4c; // "POOL"
}

void installMessageMemoryFactory (std::unique_ptr<MessageMemoryFactory> factory)
{
    delete installedFactory.exchange (factory.release());
}

MessageMemoryFactory* getMessageMemoryFactory() noexcept
{
    return installedFactory.load();
}

void deleteMessageMemoryFactory()
{
    installMessageMemoryFactory (nullptr);
}

void* allocateMessageMemory (size_t size)
{
    void* block = nullptr;
    std::uint32_t origin = fromHeap;

    if (auto* factory = installedFactory.load())
    {
        block = factory->allocate (size + headerSize);
        origin = fromFactory;
    }
    else
    {
        block = std::malloc (size + headerSize);
    }

    if (block == nullptr)
        throw std::bad_alloc();

    *static_cast<std::uint32_t*> (block) = origin;
    return static_cast<char*> (block) + headerSize;
}

void releaseMessageMemory (void* memory) noexcept
{
    if (memory == nullptr)
        return;

    void* block = static_cast<char*> (memory) - headerSize;
    const auto origin = *static_cast<std::uint32_t*> (block);

    if (origin == fromFactory)
    {
        // The factory frees its blocks itself when it goes; without one there
        // is nothing to give back.
        if (auto* factory = installedFactory.load())
            factory->release (block);
    }
    else
    {
        jassert (origin == fromHeap);
        std::free (block);
    }
}
}
