#include <druvo/media/druvo_AsynchronousAudioFormatReader.h>

#include <druvo/base/druvo_EngineSlot.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace druvo
{

//==============================================================================
// The threads "AsyncAudioRead": a pool that reads one chunk of one
// reader at a time each. A reader is read by one thread at a time, so its
// chunks come in order; a thread waiting in a read (a disk that stalls, or
// never answers) holds that reader alone: before a thread starts a chunk,
// every other reader with work either has an idle thread woken for it or a
// new thread started. So the pool stays at one thread while one reader is
// read, grows by one for each reader whose read waits, and a thread idle for
// 5 s ends. Each thread keeps the core alive: the engine's end (stop) never
// waits for a chunk under way on a stalled disk, the thread ends after it.
class AsynchronousReadingCore final : public std::enable_shared_from_this<AsynchronousReadingCore>
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto idleLife = std::chrono::seconds (5);
    static constexpr auto retryAfter = std::chrono::milliseconds (500);
    static constexpr int maxThreads = 64;

    AsynchronousReadingCore()
    {
        for (int i = 0; i < SharedAsynchronousAudioFormatReaderThread::initialBuffers; ++i)
        {
            pool.push_back (std::make_unique<juce::AudioBuffer<float>> (2, SharedAsynchronousAudioFormatReaderThread::bufferFrames));
            freeBuffers.push_back (pool.back().get());
        }
    }

    void addReader (AsynchronousAudioFormatReader* reader)
    {
        const std::lock_guard<std::mutex> sl (listLock);
        if (find (reader) == served.end())
            served.push_back ({ reader });
    }

    /** Waits for a chunk of this reader in progress only: another reader's
        chunk on a stalled disk holds nobody else's removal. */
    void removeReader (AsynchronousAudioFormatReader* reader)
    {
        std::unique_lock<std::mutex> sl (listLock);
        auto at = find (reader);
        if (at == served.end())
            return;
        at->leaving = true;
        chunkDone.wait (sl, [this, reader] { return ! find (reader)->claimed; });
        served.erase (find (reader));
    }

    /** The reader has a request to read: a thread takes it (an idle one, or
        one started when every thread is at work, perhaps stalled). */
    void wake (AsynchronousAudioFormatReader* reader)
    {
        const std::lock_guard<std::mutex> sl (listLock);
        auto at = find (reader);
        if (at == served.end() || at->leaving)
            return;
        at->wanted = true;
        if (! at->claimed)
            provideThread();
    }

    /** The engine's end: every thread ends after its chunk under way. */
    void stop()
    {
        {
            const std::lock_guard<std::mutex> sl (listLock);
            exiting = true;
        }
        workWaiting.notify_all();
        // The buffers no chunk holds go now: an idle thread, which holds the
        // pool until it has woken and ended, may outlive a program that ends
        // at once, and would leave them behind it.
        const juce::ScopedLock pl (poolLock);
        pool.erase (std::remove_if (pool.begin(), pool.end(),
                                    [this] (const auto& b) { return std::find (freeBuffers.begin(), freeBuffers.end(), b.get()) != freeBuffers.end(); }),
                    pool.end());
        freeBuffers.clear();
    }

    int getNumThreads() const
    {
        const std::lock_guard<std::mutex> sl (listLock);
        return threads;
    }

    juce::AudioBuffer<float>* acquire()
    {
        const juce::ScopedLock sl (poolLock);
        if (freeBuffers.empty())
        {
            pool.push_back (std::make_unique<juce::AudioBuffer<float>> (2, SharedAsynchronousAudioFormatReaderThread::bufferFrames));
            return pool.back().get();
        }
        auto* buffer = freeBuffers.back();
        freeBuffers.pop_back();
        return buffer;
    }

    void release (juce::AudioBuffer<float>* buffer)
    {
        if (buffer == nullptr)
            return;
        const juce::ScopedLock sl (poolLock);
        if (std::find (freeBuffers.begin(), freeBuffers.end(), buffer) == freeBuffers.end())
            freeBuffers.push_back (buffer);
    }

    int getNumPoolBuffers() const
    {
        const juce::ScopedLock sl (poolLock);
        return (int) pool.size();
    }

private:
    struct Served
    {
        AsynchronousAudioFormatReader* reader = nullptr;
        bool wanted = false;   // has a request to read
        bool claimed = false;  // a thread reads its chunk now
        bool leaving = false;  // its removal waits for that chunk
        bool retrying = false; // its last chunk could not be read: again at retryAt
        Clock::time_point retryAt {};
    };

    // Under listLock.
    std::vector<Served>::iterator find (AsynchronousAudioFormatReader* reader)
    {
        return std::find_if (served.begin(), served.end(), [reader] (const Served& s) { return s.reader == reader; });
    }

    /** The next reader to read after the last one taken, or -1; at "later",
        one whose chunk will be tried again counts whenever that is due. */
    int nextWanted (Clock::time_point now, bool later = false) const
    {
        const int n = (int) served.size();
        for (int k = 0; k < n; ++k)
        {
            const int i = (cursor + k) % n;
            const auto& s = served[(size_t) i];
            if (! s.claimed && ! s.leaving && (s.wanted || (s.retrying && (later || s.retryAt <= now))))
                return i;
        }
        return -1;
    }

    std::optional<Clock::time_point> earliestRetry() const
    {
        std::optional<Clock::time_point> first;
        for (const auto& s : served)
            if (s.retrying && ! s.claimed && ! s.leaving && (! first || s.retryAt < *first))
                first = s.retryAt;
        return first;
    }

    void provideThread()
    {
        if (exiting)
            return;
        if (idle > 0)
        {
            workWaiting.notify_one();
            return;
        }
        if (threads >= maxThreads)
            return;
        // Idle from its start: it looks for work before it first waits.
        ++threads;
        ++idle;
        try
        {
            std::thread ([self = shared_from_this()] { self->work(); }).detach();
        }
        catch (const std::system_error&)
        {
            --threads; // none to be had: the threads at work take it in turn
            --idle;
        }
    }

    void work();

    mutable std::mutex listLock;
    std::condition_variable workWaiting, chunkDone;
    std::vector<Served> served;
    int cursor = 0;
    int threads = 0, idle = 0;
    bool exiting = false;

    mutable juce::CriticalSection poolLock;
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> pool;
    std::vector<juce::AudioBuffer<float>*> freeBuffers;
};

void AsynchronousReadingCore::work()
{
    // At most 15 characters: the system's limit on a thread's name.
    juce::Thread::setCurrentThreadName ("AsyncAudioRead");
    std::unique_lock<std::mutex> sl (listLock);
    for (;; ++idle)
    {
        int at = -1;
        const auto idleSince = Clock::now();
        while (! exiting)
        {
            const auto now = Clock::now();
            at = nextWanted (now);
            if (at >= 0)
                break;
            const auto retry = earliestRetry();
            // One idle thread stays for a chunk to try again.
            if (now - idleSince >= idleLife && (! retry || idle > 1))
                break;
            auto until = idleSince + idleLife;
            if (retry && *retry < until)
                until = *retry;
            workWaiting.wait_until (sl, until);
        }
        --idle;
        if (at < 0)
            break;

        auto* reader = served[(size_t) at].reader;
        auto& taken = served[(size_t) at];
        taken.claimed = true;
        taken.wanted = false;
        taken.retrying = false;
        cursor = at + 1;
        // This chunk may wait for its disk: the other readers' work is not
        // left to this thread.
        if (nextWanted (Clock::now(), true) >= 0)
            provideThread();

        sl.unlock();
        const auto step = reader->processNextRequest();
        sl.lock();

        auto s = find (reader); // its removal waits for this chunk
        s->claimed = false;
        if (step == AsynchronousAudioFormatReader::RequestStep::read)
            s->wanted = true;
        else if (step == AsynchronousAudioFormatReader::RequestStep::failed)
        {
            s->retrying = true;
            s->retryAt = Clock::now() + retryAfter;
        }
        chunkDone.notify_all();
    }
    --threads;
}

//==============================================================================
AsynchronousAudioFormatReader::AsynchronousAudioFormatReader (juce::AudioFormatReader* wrapped, bool owns, bool lockFreeReads)
    : AudioFormatReaderDecorator (wrapped, owns), lockFree (lockFreeReads)
{
    if (auto* thread = SharedAsynchronousAudioFormatReaderThread::getInstance())
    {
        servedBy = thread->getCore();
        servedBy->addReader (this);
    }
}

AsynchronousAudioFormatReader::~AsynchronousAudioFormatReader()
{
    // A streamed file's reader may go on the thread that read it last: no
    // delivery of it may be under way on the message thread from here on.
    endDeliveries();
    if (servedBy != nullptr)
        servedBy->removeReader (this);
    const juce::ScopedLock sl (requestLock);
    auto* thread = servedBy.get();
    for (auto* list : { &pending, &delivered })
        for (auto& r : *list)
            if (r.buffer != nullptr && thread != nullptr)
                thread->release (r.buffer);
    pending.clear();
    delivered.clear();
}

bool AsynchronousAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                                 juce::int64 startSampleInFile, int numSamples)
{
    if (reader == nullptr)
        return false;
    if (lockFree)
        return reader->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
    const juce::ScopedLock sl (readLock);
    return reader->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
}

void AsynchronousAudioFormatReader::addRequest (AsyncReadCallback* callback, juce::int64 startSample, int numSamples)
{
    if (callback == nullptr || numSamples <= 0)
        return;
    {
        const juce::ScopedLock sl (requestLock);
        Request r;
        r.start = startSample;
        r.length = numSamples;
        r.callback = callback;
        pending.push_back (r);
    }
    if (servedBy != nullptr)
        servedBy->wake (this);
}

void AsynchronousAudioFormatReader::cancelRequests (AsyncReadCallback* callback)
{
    const juce::ScopedLock sl (requestLock);
    for (auto* list : { &pending, &delivered })
        for (auto& r : *list)
            if (r.callback == callback)
                r.cancelled = true;
}

int AsynchronousAudioFormatReader::getNumPendingRequests() const
{
    const juce::ScopedLock sl (requestLock);
    return (int) (pending.size() + delivered.size());
}

bool AsynchronousAudioFormatReader::readNextChunk (Request& request)
{
    auto* thread = servedBy.get();
    if (thread == nullptr)
        return false;
    auto* buffer = thread->acquire();
    const int n = juce::jmin (SharedAsynchronousAudioFormatReaderThread::bufferFrames, request.length - request.samplesRead);
    buffer->clear();
    if (readIntoFloats (*this, *buffer, 0, request.start + request.samplesRead, n))
    {
        request.samplesRead += n;
        request.buffer = buffer;
        return true;
    }
    thread->release (buffer);
    return false;
}

AsynchronousAudioFormatReader::RequestStep AsynchronousAudioFormatReader::processNextRequest()
{
    const juce::ScopedLock sl (requestLock);
    if (pending.empty())
        return RequestStep::none;
    auto first = pending.begin();
    if (! first->cancelled)
    {
        // The request stays in the list while its chunk is read outside the
        // lock; list operations never move or free other elements.
        Request* request = &*first;
        bool ok = false;
        {
            const juce::ScopedUnlock su (requestLock);
            ok = readNextChunk (*request);
        }
        if (! ok)
        {
            triggerAsyncUpdate();
            return RequestStep::failed;
        }
    }
    delivered.splice (delivered.end(), pending, first);
    triggerAsyncUpdate();
    return RequestStep::read;
}

void AsynchronousAudioFormatReader::handleAsyncUpdate()
{
    auto* thread = servedBy.get();
    const juce::ScopedLock sl (requestLock);
    while (! delivered.empty())
    {
        auto first = delivered.begin();
        if (first->cancelled)
        {
            if (first->buffer != nullptr && thread != nullptr)
                thread->release (first->buffer);
            delivered.erase (first);
            continue;
        }
        Request copy = *first;
        const int count = copy.samplesRead - copy.samplesDelivered;
        if (copy.buffer != nullptr && count > 0)
        {
            const juce::ScopedUnlock su (requestLock);
            copy.callback->samplesRead (*copy.buffer, 0, copy.samplesDelivered, count, copy.start, copy.length);
        }
        // The callback may have cancelled requests (of this one too); the
        // element itself stays where it is.
        first->samplesDelivered += juce::jmax (0, count);
        if (first->buffer != nullptr && thread != nullptr)
            thread->release (first->buffer);
        first->buffer = nullptr;
        if (first->samplesDelivered >= first->length && ! first->cancelled)
        {
            {
                const juce::ScopedUnlock su (requestLock);
                copy.callback->readFinished (copy.start, copy.length);
            }
            delivered.erase (first);
        }
        else if (first->cancelled)
            delivered.erase (first);
        else
        {
            pending.splice (pending.end(), delivered, first);
            if (thread != nullptr)
                thread->wake (this);
        }
    }
}

//==============================================================================
SharedAsynchronousAudioFormatReaderThread::SharedAsynchronousAudioFormatReaderThread() : core (std::make_shared<AsynchronousReadingCore>()) {}

SharedAsynchronousAudioFormatReaderThread::~SharedAsynchronousAudioFormatReaderThread()
{
    // Without waiting: a chunk under way on a stalled disk ends on its own,
    // and the thread with the last reader that holds it.
    core->stop();
}

SharedAsynchronousAudioFormatReaderThread* SharedAsynchronousAudioFormatReaderThread::getInstance() noexcept
{
    return EngineSlot<SharedAsynchronousAudioFormatReaderThread>::get();
}

void SharedAsynchronousAudioFormatReaderThread::addReader (AsynchronousAudioFormatReader* reader)
{
    core->addReader (reader);
}

void SharedAsynchronousAudioFormatReaderThread::removeReader (AsynchronousAudioFormatReader* reader)
{
    core->removeReader (reader);
}

void SharedAsynchronousAudioFormatReaderThread::wake (AsynchronousAudioFormatReader* reader)
{
    core->wake (reader);
}

int SharedAsynchronousAudioFormatReaderThread::getNumReadingThreads() const
{
    return core->getNumThreads();
}

juce::AudioBuffer<float>* SharedAsynchronousAudioFormatReaderThread::acquire()
{
    return core->acquire();
}

void SharedAsynchronousAudioFormatReaderThread::release (juce::AudioBuffer<float>* buffer)
{
    core->release (buffer);
}

int SharedAsynchronousAudioFormatReaderThread::getNumPoolBuffers() const
{
    return core->getNumPoolBuffers();
}

} // namespace druvo
