#include <druvo/media/druvo_AsynchronousAudioFormatReader.h>

#include <druvo/base/druvo_EngineSlot.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace druvo
{
namespace
{
void insertSorted (std::vector<AsynchronousAudioFormatReader*>& list, AsynchronousAudioFormatReader* reader)
{
    auto at = std::lower_bound (list.begin(), list.end(), reader);
    if (at == list.end() || *at != reader)
        list.insert (at, reader);
}

bool contains (const std::vector<AsynchronousAudioFormatReader*>& list, AsynchronousAudioFormatReader* reader)
{
    return std::find (list.begin(), list.end(), reader) != list.end();
}
} // namespace

//==============================================================================
class AsynchronousReadingCore final : public juce::Thread
{
public:
    AsynchronousReadingCore() : juce::Thread ("AsynchronousAudioReader")
    {
        for (int i = 0; i < SharedAsynchronousAudioFormatReaderThread::initialBuffers; ++i)
        {
            pool.push_back (std::make_unique<juce::AudioBuffer<float>> (2, SharedAsynchronousAudioFormatReaderThread::bufferFrames));
            freeBuffers.push_back (pool.back().get());
        }
        started = startThread (juce::Thread::Priority::high);
    }

    // When the engine and every reader served have let go: no chunk is
    // under way (a reader being read waits in removeReader and holds this).
    ~AsynchronousReadingCore() override
    {
        stopThread (-1);
        runEnd.waitAfterStop (started);
    }

    void addReader (AsynchronousAudioFormatReader* reader)
    {
        {
            // A new reader may take the address of one just removed: it then
            // cancels that removal instead of being added and removed in one pass.
            const std::lock_guard<std::mutex> sl (listLock);
            const auto removed = std::find (toRemove.begin(), toRemove.end(), reader);
            if (removed != toRemove.end())
                toRemove.erase (removed);
            else
                toAdd.push_back (reader);
        }
        notify();
    }

    /** Waits for a request of this reader in progress only: another
        reader's chunk on a stalled disk holds nobody else's removal. */
    void removeReader (AsynchronousAudioFormatReader* reader)
    {
        {
            std::unique_lock<std::mutex> sl (listLock);
            auto added = std::find (toAdd.begin(), toAdd.end(), reader);
            if (added != toAdd.end())
                toAdd.erase (added);
            else
                toRemove.push_back (reader);
            chunkDone.wait (sl, [this, reader] { return busy != reader; });
        }
        notify();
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
    void run() override;

    std::vector<AsynchronousAudioFormatReader*> served, toAdd, toRemove;
    // The lists and the reader being read (busy), held only to look at them.
    std::mutex listLock;
    std::condition_variable chunkDone;
    AsynchronousAudioFormatReader* busy = nullptr;

    mutable juce::CriticalSection poolLock;
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> pool;
    std::vector<juce::AudioBuffer<float>*> freeBuffers;
    bool started = false;
    core::ThreadRunEnd runEnd;
};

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
        servedBy->notify();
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

bool AsynchronousAudioFormatReader::processNextRequest()
{
    const juce::ScopedLock sl (requestLock);
    if (pending.empty())
        return false;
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
            return false;
        }
    }
    delivered.splice (delivered.end(), pending, first);
    triggerAsyncUpdate();
    return true;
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
                thread->notify();
        }
    }
}

//==============================================================================
SharedAsynchronousAudioFormatReaderThread::SharedAsynchronousAudioFormatReaderThread() : core (std::make_shared<AsynchronousReadingCore>()) {}

SharedAsynchronousAudioFormatReaderThread::~SharedAsynchronousAudioFormatReaderThread()
{
    // Without waiting: a chunk under way on a stalled disk ends on its own,
    // and the thread with the last reader that holds it.
    core->signalThreadShouldExit();
    core->notify();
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

void SharedAsynchronousAudioFormatReaderThread::wake()
{
    core->notify();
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

void AsynchronousReadingCore::run()
{
    const core::ThreadRunEnd::Scope ending (runEnd);

    while (! threadShouldExit())
    {
        {
            const std::lock_guard<std::mutex> sl (listLock);
            for (auto* r : toRemove)
                served.erase (std::remove (served.begin(), served.end(), r), served.end());
            toRemove.clear();
            for (auto* r : toAdd)
                insertSorted (served, r);
            toAdd.clear();
        }
        bool any = false;
        for (size_t i = 0;; ++i)
        {
            if (threadShouldExit())
                return;
            AsynchronousAudioFormatReader* reader = nullptr;
            {
                const std::lock_guard<std::mutex> sl (listLock);
                if (i >= served.size())
                    break;
                if (! contains (toRemove, served[i]))
                    reader = busy = served[i];
            }
            if (reader == nullptr)
                continue;
            // Outside the lock: a reader removed meanwhile waits for this chunk.
            if (reader->processNextRequest())
                any = true;
            {
                const std::lock_guard<std::mutex> sl (listLock);
                busy = nullptr;
            }
            chunkDone.notify_all();
        }
        if (! any)
            wait (500);
    }
}
} // namespace druvo
