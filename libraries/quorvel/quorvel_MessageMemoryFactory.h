#pragma once

// The process-wide allocator of message objects. While a factory is installed,
// every quorvel::PooledMessage is allocated and released through it; while none
// is installed, message objects use the ordinary heap.

#include <cstddef>
#include <memory>

namespace quorvel
{
class MessageMemoryFactory
{
public:
    virtual ~MessageMemoryFactory() = default;

    /** A block of at least the given size. Throws std::bad_alloc on failure;
        never returns null. */
    virtual void* allocate (size_t size) = 0;

    /** Gives back a block that allocate() returned. */
    virtual void release (void* block) = 0;

    /** Frees the memory that is held but not in use. */
    virtual void trim() = 0;
};

/** Makes the factory the process-wide one (owned from here on) and deletes the
    one installed before. Installing null removes the factory. The factory must
    outlive every message it allocated: remove it only after the message loop
    has shut down. */
void installMessageMemoryFactory (std::unique_ptr<MessageMemoryFactory> factory);

/** The installed factory, or null. */
MessageMemoryFactory* getMessageMemoryFactory() noexcept;

/** Deletes the installed factory (at the very end of the run). */
void deleteMessageMemoryFactory();

/** Memory for one message object: from the installed factory, else the heap.
    The block records where it came from, so that a message allocated before
    a factory was installed still goes back to the heap. */
void* allocateMessageMemory (size_t size);

/** Gives the memory of a message object back to where it came from. */
void releaseMessageMemory (void* memory) noexcept;
}
