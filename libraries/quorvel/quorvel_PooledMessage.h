#pragma once

// Base of the program's message objects: they are allocated through the
// installed message memory factory (see quorvel_MessageMemoryFactory.h), or
// the ordinary heap when none is installed.

#include <quorvel/quorvel_MessageMemoryFactory.h>

#include <juce_events/juce_events.h>

namespace quorvel
{
class PooledMessage : public juce::MessageManager::MessageBase
{
public:
    static void* operator new (size_t size) { return allocateMessageMemory (size); }
    static void operator delete (void* memory) noexcept { releaseMessageMemory (memory); }

    // Placement forms stay available for code that builds messages in place.
    static void* operator new (size_t, void* where) noexcept { return where; }
    static void operator delete (void*, void*) noexcept {}
};
}
