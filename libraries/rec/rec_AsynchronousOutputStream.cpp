#include <rec/rec_AsynchronousOutputStream.h>

#include <juce_events/juce_events.h>

#include <algorithm>

namespace rec
{
OutputStreamDecorator::OutputStreamDecorator (juce::OutputStream* i, bool owns) : inner (i), ownsInner (owns) {}

OutputStreamDecorator::~OutputStreamDecorator()
{
    if (inner != nullptr)
    {
        inner->flush();
        if (ownsInner)
            delete inner;
    }
}

void OutputStreamDecorator::flush() { inner->flush(); }
bool OutputStreamDecorator::setPosition (juce::int64 p) { return inner->setPosition (p); }
juce::int64 OutputStreamDecorator::getPosition() { return inner->getPosition(); }
bool OutputStreamDecorator::write (const void* data, size_t count) { return inner->write (data, count); }

//==============================================================================
struct AsynchronousOutputStream::PositionRequest final : WriteRequest
{
    explicit PositionRequest (juce::int64 p) : target (p) {}
    bool isData() const override { return false; }
    bool perform (juce::OutputStream& stream) override { return stream.setPosition (target); }
    juce::int64 target;
};

struct AsynchronousOutputStream::DataRequest final : WriteRequest
{
    DataRequest (const void* data, size_t count) : bytes ((const char*) data, (const char*) data + count) {}
    bool isData() const override { return true; }
    bool perform (juce::OutputStream& stream) override { return stream.write (bytes.data(), bytes.size()); }
    std::vector<char> bytes;
};

AsynchronousOutputStream::AsynchronousOutputStream (juce::OutputStream* i, bool owns, size_t limit)
    : OutputStreamDecorator (i, owns), position (i->getPosition()), queueLimit (limit)
{
    if (auto* shared = SharedAsynchronousOutputStreamThread::getInstance())
        shared->addStream (this);
}

AsynchronousOutputStream::~AsynchronousOutputStream()
{
    if (auto* shared = SharedAsynchronousOutputStreamThread::getInstanceWithoutCreating())
        shared->removeStream (this);
    flush();
    const juce::ScopedLock held (queueLock);
    requests.clear();
}

bool AsynchronousOutputStream::write (const void* data, size_t count)
{
    // The disk lags far behind: wait for it here rather than queue without end.
    while (queuedBytes.load() > queueLimit)
    {
        if (SharedAsynchronousOutputStreamThread::getInstanceWithoutCreating() == nullptr)
        {
            performOne();
            continue;
        }
        drained.wait (100);
    }

    auto request = std::make_unique<DataRequest> (data, count);
    const juce::ScopedLock held (queueLock);
    position += (juce::int64) count;
    requests.push_back (std::move (request));
    queuedBytes += count;
    return true;
}

bool AsynchronousOutputStream::setPosition (juce::int64 target)
{
    auto request = std::make_unique<PositionRequest> (target);
    const juce::ScopedLock held (queueLock);
    requests.push_back (std::move (request));
    position = target;
    return true;
}

juce::int64 AsynchronousOutputStream::getPosition()
{
    const juce::ScopedLock held (queueLock);
    return position;
}

void AsynchronousOutputStream::flush()
{
    while (performOne())
    {
    }
    const juce::ScopedLock held (performLock);
    inner->flush();
}

bool AsynchronousOutputStream::performOne()
{
    std::unique_ptr<WriteRequest> request;
    {
        const juce::ScopedLock performing (performLock);
        {
            const juce::ScopedLock held (queueLock);
            if (requests.empty())
                return false;
            request = std::move (requests.front());
            requests.pop_front();
        }
        if (! request->perform (*inner))
            failed = true;
    }
    if (request->isData())
        queuedBytes -= static_cast<DataRequest&> (*request).bytes.size();
    drained.signal();
    return true;
}

//==============================================================================
namespace
{
juce::CriticalSection& sharedThreadLock()
{
    static juce::CriticalSection lock;
    return lock;
}

SharedAsynchronousOutputStreamThread* sharedThread = nullptr;
bool sharedThreadDeleted = false;

// The program deletes the thread in its shut-down; a process that never does
// (a test program) lets it go with the framework's shut-down objects.
struct SharedThreadAtShutdown final : private juce::DeletedAtShutdown
{
    ~SharedThreadAtShutdown() override { SharedAsynchronousOutputStreamThread::deleteInstance(); }
};
} // namespace

SharedAsynchronousOutputStreamThread::SharedAsynchronousOutputStreamThread() : juce::Thread ("SharedAsynchronousOutputStreamThread") {}

SharedAsynchronousOutputStreamThread::~SharedAsynchronousOutputStreamThread()
{
    stopThread (-1);
}

SharedAsynchronousOutputStreamThread* SharedAsynchronousOutputStreamThread::getInstance()
{
    const juce::ScopedLock held (sharedThreadLock());
    if (sharedThread == nullptr && ! sharedThreadDeleted)
    {
        sharedThread = new SharedAsynchronousOutputStreamThread();
        sharedThread->startThread (juce::Thread::Priority::low);
        new SharedThreadAtShutdown();
    }
    return sharedThread;
}

SharedAsynchronousOutputStreamThread* SharedAsynchronousOutputStreamThread::getInstanceWithoutCreating()
{
    const juce::ScopedLock held (sharedThreadLock());
    return sharedThread;
}

void SharedAsynchronousOutputStreamThread::deleteInstance()
{
    const juce::ScopedLock held (sharedThreadLock());
    delete sharedThread;
    sharedThread = nullptr;
    sharedThreadDeleted = true;
}

void SharedAsynchronousOutputStreamThread::addStream (AsynchronousOutputStream* stream)
{
    const juce::ScopedLock held (listLock);
    {
        // A new stream at the address of one that went before the end of its
        // pass: the old one's mark goes now (its entry went at its removal).
        const juce::ScopedLock marks (removedLock);
        if (auto mark = std::find (removed.begin(), removed.end(), stream); mark != removed.end())
            removed.erase (mark);
    }
    streams.push_back (stream);
}

void SharedAsynchronousOutputStreamThread::removeStream (AsynchronousOutputStream* stream)
{
    // The entry leaves the list at once, so no later pass copies it and the
    // count is exact; the pass under way may hold it in its copy, so the mark
    // stays until that pass ends. The pass holds removedLock from the mark's
    // test until performOne has returned: once this has the lock, the stream
    // is never touched again. Same order of the locks as the pass's end.
    const juce::ScopedLock held (listLock);
    const juce::ScopedLock marks (removedLock);
    streams.erase (std::remove (streams.begin(), streams.end(), stream), streams.end());
    removed.push_back (stream);
}

int SharedAsynchronousOutputStreamThread::getNumStreams()
{
    const juce::ScopedLock held (listLock);
    return (int) streams.size();
}

bool SharedAsynchronousOutputStreamThread::performPass()
{
    std::vector<AsynchronousOutputStream*> pass;
    {
        const juce::ScopedLock held (listLock);
        pass = streams;
    }

    bool worked = false;
    for (auto* stream : pass)
    {
        const juce::ScopedLock held (removedLock);
        if (std::find (removed.begin(), removed.end(), stream) == removed.end())
            worked = stream->performOne() || worked;
    }

    {
        const juce::ScopedLock held (listLock);
        const juce::ScopedLock marks (removedLock);
        for (auto* stream : removed)
            streams.erase (std::remove (streams.begin(), streams.end(), stream), streams.end());
        removed.clear();
    }
    return worked;
}

void SharedAsynchronousOutputStreamThread::run()
{
    while (! threadShouldExit())
        if (! performPass())
            wait (500);
}
} // namespace rec
