#pragma once

// Facts about the machine the program runs on.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace machine
{
/** The physical memory that can be used at once without swapping, in bytes:
    the kernel's "MemAvailable" figure. 0 when it cannot be read. */
int64_t getAvailablePhysicalMemory();

/** The "MemAvailable" figure of a meminfo text, in bytes; 0 when the line is
    missing or malformed. */
int64_t parseAvailablePhysicalMemory (const juce::String& meminfo);
} // namespace machine
