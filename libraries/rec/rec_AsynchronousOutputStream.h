#pragma once

// File output that never waits for the disk. An AsynchronousOutputStream
// queues every write and seek and returns at once with its position already
// advanced; one process-wide thread, SharedAsynchronousOutputStreamThread,
// performs the queued requests of all streams on their real streams, one
// request per stream per pass. A stream's destruction (or flush) performs
// what is left on the calling thread.
//
// Threads: write, setPosition and getPosition on the writer's thread (they
// take only the queue lock, for a copy and an append; beyond the queue limit
// the writer waits for the disk); flush and the destructor on the thread that
// closes the file. Lock order: the shared thread's listLock (only to add a
// stream or to drop the removed ones), its removedLock, then a stream's
// performLock, then its queueLock; listLock is never held with a stream's locks.

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

namespace rec
{
/** Forwards an output stream to another one, owned or not. */
class OutputStreamDecorator : public juce::OutputStream
{
public:
    OutputStreamDecorator (juce::OutputStream* inner, bool ownsInner);
    /** Flushes the inner stream and deletes it when owned. */
    ~OutputStreamDecorator() override;

    void flush() override;
    bool setPosition (juce::int64 position) override;
    juce::int64 getPosition() override;
    bool write (const void* data, size_t count) override;

protected:
    juce::OutputStream* const inner;
    const bool ownsInner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputStreamDecorator)
};

class AsynchronousOutputStream : public OutputStreamDecorator
{
public:
    /** Beyond this many queued bytes, write waits until the disk catches up. */
    static constexpr size_t defaultQueueLimit = 32u << 20;

    /** Registers with the shared thread (making it if needed). */
    AsynchronousOutputStream (juce::OutputStream* inner, bool ownsInner, size_t queueLimit = defaultQueueLimit);
    /** Leaves the shared thread, then performs every queued request. */
    ~AsynchronousOutputStream() override;

    bool write (const void* data, size_t count) override;
    bool setPosition (juce::int64 position) override;
    juce::int64 getPosition() override;
    /** Performs every queued request here, then flushes the inner stream. */
    void flush() override;

    /** Performs the oldest request; false when none was queued (shared thread). */
    bool performOne();

    /** Whether a write or seek of the inner stream failed: what was written
        after that may be lost. Any thread. */
    bool hasFailed() const noexcept { return failed.load(); }
    size_t getQueuedBytes() const noexcept { return queuedBytes.load(); }

    struct WriteRequest
    {
        virtual ~WriteRequest() = default;
        virtual bool isData() const = 0;
        /** False when the stream refused it. */
        virtual bool perform (juce::OutputStream& stream) = 0;
    };
    struct PositionRequest;
    struct DataRequest;

private:
    juce::CriticalSection queueLock, performLock;
    std::deque<std::unique_ptr<WriteRequest>> requests;
    juce::int64 position = 0;
    const size_t queueLimit;
    std::atomic<size_t> queuedBytes { 0 };
    std::atomic<bool> failed { false };
    juce::WaitableEvent drained;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsynchronousOutputStream)
};

class SharedAsynchronousOutputStreamThread : public juce::Thread
{
public:
    /** Made and started on first use; none once deleted. */
    static SharedAsynchronousOutputStreamThread* getInstance();
    /** Stops and deletes the shared thread (it is not made again): the
        program's shut-down, once every recorder has gone. */
    static void deleteInstance();
    /** The shared thread, or none (without making it). */
    static SharedAsynchronousOutputStreamThread* getInstanceWithoutCreating();

    void addStream (AsynchronousOutputStream* stream);
    /** Takes the stream out of the list and returns once the shared thread
        no longer touches it. */
    void removeStream (AsynchronousOutputStream* stream);
    /** Registered streams (none that was removed). */
    int getNumStreams();

    void run() override;
    /** One pass over the streams; true when one of them did work. */
    bool performPass();

    ~SharedAsynchronousOutputStreamThread() override;

private:
    SharedAsynchronousOutputStreamThread();

    juce::CriticalSection listLock, removedLock;
    std::vector<AsynchronousOutputStream*> streams;
    std::vector<AsynchronousOutputStream*> removed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedAsynchronousOutputStreamThread)
};
} // namespace rec
