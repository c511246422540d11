#include <rec/rec_AsynchronousOutputStream.h>

#include <gtest/gtest.h>

namespace
{
/** An output stream in memory that can be told to refuse, or to hold every
    write until it is released. */
struct ProbeStream : juce::MemoryOutputStream
{
    std::atomic<bool> refuse { false };
    juce::WaitableEvent release { true };
    std::atomic<size_t> written { 0 }; // read while the shared thread writes
    ProbeStream() { release.signal(); }
    bool write (const void* data, size_t count) override
    {
        release.wait (-1);
        if (refuse.load() || ! juce::MemoryOutputStream::write (data, count))
            return false;
        written += count;
        return true;
    }
};

/** The shared thread goes when the tests end, as the recorder's back end
    deletes it in the program. */
struct SharedThreadEnd final : ::testing::Environment
{
    void TearDown() override { rec::SharedAsynchronousOutputStreamThread::deleteInstance(); }
};
[[maybe_unused]] const auto* const sharedThreadEnd = ::testing::AddGlobalTestEnvironment (new SharedThreadEnd);

bool waitFor (std::function<bool()> condition)
{
    for (int i = 0; i < 1000 && ! condition(); ++i)
        juce::Thread::sleep (10);
    return condition();
}
} // namespace

TEST (AsynchronousOutputStream, ThePositionMovesAtOnceAndSeeksAreQueuedInOrder)
{
    ProbeStream inner;
    inner.release.reset(); // the shared thread writes nothing yet
    {
        rec::AsynchronousOutputStream stream (&inner, false);
        char bytes[100] {};
        for (int i = 0; i < 100; ++i)
            bytes[i] = (char) i;
        EXPECT_TRUE (stream.write (bytes, 100));
        EXPECT_EQ (stream.getPosition(), 100);
        EXPECT_TRUE (stream.setPosition (44));
        EXPECT_EQ (stream.getPosition(), 44);
        const char header[] = { 'H', 'D', 'R', '!' };
        stream.setPosition (4);
        stream.write (header, 4);
        EXPECT_EQ (stream.getPosition(), 8);
        inner.release.signal();
        // Destruction performs what is still queued before the inner stream goes.
    }
    ASSERT_EQ (inner.getDataSize(), 100u);
    const auto* data = static_cast<const char*> (inner.getData());
    EXPECT_EQ (juce::String (data + 4, 4), "HDR!");
    EXPECT_EQ (data[3], 3);
    EXPECT_EQ (data[99], 99);
}

TEST (AsynchronousOutputStream, TheSharedThreadWritesQueuedDataWithoutAFlush)
{
    ProbeStream inner;
    rec::AsynchronousOutputStream stream (&inner, false);
    const char bytes[] = "0123456789";
    for (int i = 0; i < 20; ++i)
        stream.write (bytes, 10);
    EXPECT_TRUE (waitFor ([&] { return inner.written.load() == 200; }));
    EXPECT_EQ (stream.getQueuedBytes(), 0u);
}

TEST (AsynchronousOutputStream, AFailedWriteIsKept)
{
    ProbeStream inner;
    inner.refuse = true;
    rec::AsynchronousOutputStream stream (&inner, false);
    stream.write ("abc", 3);
    stream.flush();
    EXPECT_TRUE (stream.hasFailed());
}

TEST (AsynchronousOutputStream, BeyondTheQueueLimitTheWriterWaitsForTheDisk)
{
    ProbeStream inner;
    inner.release.reset();
    rec::AsynchronousOutputStream stream (&inner, false, 1000);
    std::vector<char> chunk (600, 'x');
    std::atomic<int> done { 0 };
    juce::Thread::launch ([&] {
        for (int i = 0; i < 4; ++i)
        {
            stream.write (chunk.data(), chunk.size());
            ++done;
        }
    });
    juce::Thread::sleep (200);
    EXPECT_LT (done.load(), 4); // held: more than 1000 bytes wait in the queue
    inner.release.signal();
    EXPECT_TRUE (waitFor ([&] { return done.load() == 4; }));
    stream.flush();
    EXPECT_EQ (inner.getDataSize(), 2400u);
}

TEST (AsynchronousOutputStream, ARemovedStreamLeavesTheListAndIsNotTouched)
{
    auto* shared = rec::SharedAsynchronousOutputStreamThread::getInstance();
    ASSERT_NE (shared, nullptr);
    const int before = shared->getNumStreams();
    for (int round = 0; round < 50; ++round)
    {
        // Made and destroyed while the shared thread walks its list.
        auto inner = std::make_unique<juce::MemoryOutputStream>();
        auto stream = std::make_unique<rec::AsynchronousOutputStream> (inner.get(), false);
        for (int i = 0; i < 20; ++i)
            stream->write ("abcd", 4);
        stream.reset();
        EXPECT_EQ (inner->getDataSize(), 80u);
    }
    EXPECT_TRUE (waitFor ([&] { return shared->getNumStreams() == before; }));
}
