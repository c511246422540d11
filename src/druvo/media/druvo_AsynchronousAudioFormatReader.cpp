#include <druvo/media/druvo_AsynchronousAudioFormatReader.h>

#include <druvo/base/druvo_EngineSlot.h>

#include <algorithm>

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

AsynchronousAudioFormatReader::AsynchronousAudioFormatReader (juce::AudioFormatReader* wrapped, bool owns, bool lockFreeReads)
    : AudioFormatReaderDecorator (wrapped, owns), lockFree (lockFreeReads)
{
    if (auto* thread = SharedAsynchronousAudioFormatReaderThread::getInstance())
    {
        thread->addReader (this);
        registered = true;
    }
}

AsynchronousAudioFormatReader::~AsynchronousAudioFormatReader()
{
    if (registered)
        if (auto* thread = SharedAsynchronousAudioFormatReaderThread::getInstance())
            thread->removeReader (this);
    cancelPendingUpdate();
    const juce::ScopedLock sl (requestLock);
    auto* thread = SharedAsynchronousAudioFormatReaderThread::getInstance();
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
    if (auto* thread = SharedAsynchronousAudioFormatReaderThread::getInstance())
        thread->wake();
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
    auto* thread = SharedAsynchronousAudioFormatReaderThread::getInstance();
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
    auto* thread = SharedAsynchronousAudioFormatReaderThread::getInstance();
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
                thread->wake();
        }
    }
}

//==============================================================================
SharedAsynchronousAudioFormatReaderThread::SharedAsynchronousAudioFormatReaderThread() : juce::Thread ("AsynchronousAudioReader")
{
    for (int i = 0; i < initialBuffers; ++i)
    {
        pool.push_back (std::make_unique<juce::AudioBuffer<float>> (2, bufferFrames));
        freeBuffers.push_back (pool.back().get());
    }
    started = startThread (juce::Thread::Priority::high);
}

SharedAsynchronousAudioFormatReaderThread::~SharedAsynchronousAudioFormatReaderThread()
{
    stopThread (-1);
    runEnd.waitAfterStop (started);
}

SharedAsynchronousAudioFormatReaderThread* SharedAsynchronousAudioFormatReaderThread::getInstance() noexcept
{
    return EngineSlot<SharedAsynchronousAudioFormatReaderThread>::get();
}

void SharedAsynchronousAudioFormatReaderThread::addReader (AsynchronousAudioFormatReader* reader)
{
    {
        // A new reader may take the address of one just removed: it then
        // cancels that removal instead of being added and removed in one pass.
        const juce::ScopedLock sl (listLock);
        const auto removed = std::find (toRemove.begin(), toRemove.end(), reader);
        if (removed != toRemove.end())
            toRemove.erase (removed);
        else
            toAdd.push_back (reader);
    }
    notify();
}

void SharedAsynchronousAudioFormatReaderThread::removeReader (AsynchronousAudioFormatReader* reader)
{
    {
        // Waits for a request of this reader in progress.
        const juce::ScopedLock sl (listLock);
        auto added = std::find (toAdd.begin(), toAdd.end(), reader);
        if (added != toAdd.end())
            toAdd.erase (added);
        else
            toRemove.push_back (reader);
    }
    notify();
}

juce::AudioBuffer<float>* SharedAsynchronousAudioFormatReaderThread::acquire()
{
    const juce::ScopedLock sl (poolLock);
    if (freeBuffers.empty())
    {
        pool.push_back (std::make_unique<juce::AudioBuffer<float>> (2, bufferFrames));
        return pool.back().get();
    }
    auto* buffer = freeBuffers.back();
    freeBuffers.pop_back();
    return buffer;
}

void SharedAsynchronousAudioFormatReaderThread::release (juce::AudioBuffer<float>* buffer)
{
    if (buffer == nullptr)
        return;
    const juce::ScopedLock sl (poolLock);
    if (std::find (freeBuffers.begin(), freeBuffers.end(), buffer) == freeBuffers.end())
        freeBuffers.push_back (buffer);
}

int SharedAsynchronousAudioFormatReaderThread::getNumPoolBuffers() const
{
    const juce::ScopedLock sl (poolLock);
    return (int) pool.size();
}

void SharedAsynchronousAudioFormatReaderThread::run()
{
    const core::ThreadRunEnd::Scope ending (runEnd);

    while (! threadShouldExit())
    {
        {
            const juce::ScopedLock sl (listLock);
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
            const juce::ScopedLock sl (listLock);
            if (i >= served.size())
                break;
            auto* reader = served[i];
            if (! contains (toRemove, reader) && reader->processNextRequest())
                any = true;
        }
        if (! any)
            wait (500);
    }
}
} // namespace druvo
