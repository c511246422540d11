#include <stuff/stuff_Machine.h>

#include <gtest/gtest.h>

TEST (Machine, ParsesTheAvailableMemoryLine)
{
    struct Case { const char* text; int64_t bytes; };
    const Case cases[] = {
        { "MemTotal:       24000000 kB\nMemFree:  100 kB\nMemAvailable:   16000000 kB\n", 16000000LL * 1024 },
        { "MemAvailable: 12 kB", 12 * 1024 },
        { "MemTotal:       24000000 kB\n", 0 },
        { "MemAvailable:   lots kB\n", 0 },
        { "MemAvailable:   12 MB\n", 0 },
        { "MemAvailable:   99999999999999999999 kB\n", 0 },
        { "", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (machine::parseAvailablePhysicalMemory (c.text), c.bytes);
    }
}

TEST (Machine, ReadsTheKernelsFigure)
{
    const auto bytes = machine::getAvailablePhysicalMemory();
    EXPECT_GT (bytes, 0);
    EXPECT_LE (bytes, (int64_t) juce::SystemStats::getMemorySizeInMegabytes() * 1048576 + 1048576);
}
