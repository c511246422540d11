#include <rec/rec_MultiChannelFifo.h>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>
#include <unistd.h>

namespace
{
long residentPages()
{
    long size = 0, resident = 0;
    std::ifstream ("/proc/self/statm") >> size >> resident;
    return resident;
}

std::vector<float> ramp (int frames, float from)
{
    std::vector<float> values ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        values[(size_t) i] = from + (float) i;
    return values;
}
} // namespace

// Frames come out as they went in, across the ring's end, and a channel
// written as silence reads zeros.
TEST (MultiChannelFifo, FramesComeOutInOrderAcrossTheRingsEnd)
{
    rec::MultiChannelFifo fifo (2, 1000);
    juce::AudioBuffer<float> out;
    float next = 0.0f;
    for (int round = 0; round < 7; ++round)
    {
        SCOPED_TRACE (round);
        const auto left = ramp (300, next);
        const float* channels[] = { left.data(), nullptr };
        ASSERT_TRUE (fifo.write (channels, 2, 300));
        ASSERT_EQ (fifo.getReady(), 300);
        ASSERT_TRUE (fifo.read (out, 300));
        for (int i = 0; i < 300; ++i)
        {
            ASSERT_EQ (out.getSample (0, i), next + (float) i);
            ASSERT_EQ (out.getSample (1, i), 0.0f);
        }
        next += 300.0f;
    }
    EXPECT_FALSE (fifo.write (nullptr, 0, 1001)); // more than it holds
    EXPECT_FALSE (fifo.read (out, 1));
}

// More channels keep what the first ones hold and start silent; fewer keep
// the rest.
TEST (MultiChannelFifo, ChangingTheChannelsKeepsTheFirstOnesSamples)
{
    rec::MultiChannelFifo fifo (1, 64);
    const auto values = ramp (10, 1.0f);
    const float* one[] = { values.data() };
    ASSERT_TRUE (fifo.write (one, 1, 10));
    fifo.setNumChannels (3);
    EXPECT_EQ (fifo.getNumChannels(), 3);
    juce::AudioBuffer<float> out;
    ASSERT_TRUE (fifo.read (out, 10));
    ASSERT_EQ (out.getNumChannels(), 3);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (out.getSample (0, i), 1.0f + (float) i);
        EXPECT_EQ (out.getSample (1, i), 0.0f);
        EXPECT_EQ (out.getSample (2, i), 0.0f);
    }
    fifo.setNumChannels (1);
    EXPECT_EQ (fifo.getNumChannels(), 1);
}

// A recorder's ring of megabytes costs no resident memory until frames are
// written into it.
TEST (MultiChannelFifo, ALargeRingIsNotResidentUntilWritten)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators fill what they hand out";
#else
    const long pageBytes = sysconf (_SC_PAGESIZE);
    const long before = residentPages();
    rec::MultiChannelFifo fifo (12, 1 << 17); // 6 MiB
    const long after = residentPages();
    EXPECT_LT ((after - before) * pageBytes, 1 << 20);
    const auto values = ramp (4096, 0.0f);
    const float* channels[12] = { values.data() };
    ASSERT_TRUE (fifo.write (channels, 12, 4096));
    juce::AudioBuffer<float> out;
    ASSERT_TRUE (fifo.read (out, 4096));
    EXPECT_EQ (out.getSample (0, 4095), 4095.0f);
    EXPECT_EQ (out.getSample (11, 4095), 0.0f);
#endif
}
