#include <druvo/media/druvo_CachedAudioReader.h>

#include <druvo/base/druvo_EngineSlot.h>

#include <lunet/lunet_Primitives.h>

#include <algorithm>

namespace druvo
{
namespace
{
std::int32_t memoryLengthFor (const juce::AudioFormatReader* source)
{
    if (source == nullptr || source->lengthInSamples <= 0 || source->lengthInSamples > std::numeric_limits<std::int32_t>::max())
        return 0;
    return (std::int32_t) source->lengthInSamples;
}
} // namespace

// The stream a decoder reads, passed through: a read that gives fewer bytes
// than asked before the end of the file (its size at the first read) means
// the disk gave out. It sees the decoders that read through their reader's
// input (WAV, AIFF, FLAC); those that keep their own pointer to the stream
// (MP3, Ogg, M4A) read past it. The file's own stream notes every refused
// read, and a file cut short, in its health record whoever reads it.
class CachedAudioReader::WatchedStream : public juce::InputStream
{
public:
    explicit WatchedStream (juce::InputStream* wrapped) : in (wrapped) {}

    bool gaveOut() const noexcept { return failed.load (std::memory_order_acquire); }

    juce::int64 getTotalLength() override { return in->getTotalLength(); }
    bool isExhausted() override { return in->isExhausted(); }
    juce::int64 getPosition() override { return in->getPosition(); }
    bool setPosition (juce::int64 p) override { return in->setPosition (p); }

    int read (void* destination, int maxBytes) override
    {
        if (size < 0)
            size = in->getTotalLength();
        const auto at = in->getPosition();
        const int n = in->read (destination, maxBytes);
        if (maxBytes > 0 && n < maxBytes && at + juce::jmax (0, n) < size)
            failed.store (true, std::memory_order_release);
        return n;
    }

private:
    std::unique_ptr<juce::InputStream> in;
    juce::int64 size = -1;
    std::atomic<bool> failed { false };
};

CachedAudioReader::CachedAudioReader (juce::AudioFormatReader* sourceReader, std::shared_ptr<const core::StreamHealth> healthRecord)
    : juce::AudioFormatReader (nullptr, "Cached"),
      source (sourceReader),
      // Two rows, whatever the file holds: decks play the first two channels,
      // and a mono file's one fills both rows.
      memory (source != nullptr && source->numChannels > 0 ? 2 : 0, memoryLengthFor (sourceReader))
{
    health = std::move (healthRecord);
    sampleRate = 0;
    lengthInSamples = 0;
    numChannels = 0;
    if (source == nullptr || source->lengthInSamples <= 0 || memory.getLength() < source->lengthInSamples)
        return;

    sampleRate = source->sampleRate;
    lengthInSamples = source->lengthInSamples;
    numChannels = juce::jmin (2u, source->numChannels);
    metadataValues = source->metadataValues;
    bitsPerSample = 32;
    usesFloatingPointData = true;
    // The decoder's reads go through a watch that sees a disk giving out.
    if (source->input != nullptr)
    {
        watched = new WatchedStream (source->input);
        source->input = watched;
    }
    registered = true;
    SharedCachableLoadingThread::add (this);
}

CachedAudioReader::~CachedAudioReader()
{
    if (registered)
        SharedCachableLoadingThread::remove (this);
}

juce::AudioFormatReader* CachedAudioReader::releaseSource()
{
    if (registered)
        SharedCachableLoadingThread::remove (this);
    registered = false;
    return source.release();
}

bool CachedAudioReader::loadNextChunk()
{
    const auto loaded = samplesLoaded.load (std::memory_order_relaxed);
    if (source == nullptr || loaded >= lengthInSamples)
        return false;
    const auto n = (std::int32_t) juce::jmin ((juce::int64) chunkFrames, lengthInSamples - loaded);
    IBuffer::FillRequest request;
    request.sourceStart = loaded;
    request.destinationStart = (std::int32_t) loaded;
    request.count = n;
    // A failed decode leaves zeros in memory; the file still counts as loaded
    // so that readers are not held up for ever.
    const auto failuresBefore = health != nullptr ? health->getFailures() : 0u;
    memory.fillFromReader (*source, request);
    // The disk gave nothing more before the end of the file (a read that
    // failed, a stick pulled out): what was read stays, the rest is silence.
    if ((watched != nullptr && watched->gaveOut()) || (health != nullptr && health->getFailures() != failuresBefore))
    {
        unreadableError.store (health != nullptr && health->getFailures() != failuresBefore ? health->getError() : 0,
                               std::memory_order_release);
        unreadableFrom.store (loaded, std::memory_order_release);
        memory.releaseScratch();
        samplesLoaded.store (lengthInSamples, std::memory_order_release);
        return false;
    }
    if (loaded + n >= lengthInSamples)
        memory.releaseScratch();
    samplesLoaded.store (loaded + n, std::memory_order_release);
    return true;
}

const LoadedRange& CachedAudioReader::getLoadedRange()
{
    loadedRange.start = 0.0;
    loadedRange.length = source != nullptr && source->lengthInSamples > 0
                             ? (double) getSamplesLoaded() / (double) source->lengthInSamples
                             : 0.0;
    return loadedRange;
}

bool CachedAudioReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                     juce::int64 start, int count)
{
    if (count <= 0 || destChannels == nullptr)
        return true;
    const auto loaded = getSamplesLoaded();

    int* dest[7] = {};
    const int channels = juce::jlimit (0, 7, numDestChannels);
    for (int c = 0; c < channels; ++c)
        dest[c] = destChannels[c] != nullptr ? destChannels[c] + startOffsetInDestBuffer : nullptr;

    auto zero = [&] (int from, int n)
    {
        if (n > 0)
            for (int c = 0; c < channels; ++c)
                if (dest[c] != nullptr)
                    lunet::zeroInt32 (dest[c] + from, n);
    };

    // Past the end of a fully loaded file nothing is missing: zeros, and true
    // (a false answer would have the asynchronous reader retry for ever).
    const bool complete = loaded >= lengthInSamples;
    if (start > loaded)
    {
        zero (0, count);
        return complete;
    }

    int written = 0;
    if (start < 0)
    {
        const auto lead = (int) juce::jmin (-start, (juce::int64) count);
        zero (0, lead);
        written = lead;
        count -= lead;
        start = 0;
    }

    const auto n = (int) juce::jmin ((juce::int64) count, loaded - start);
    if (n < count)
        zero (written + juce::jmax (0, n), count - juce::jmax (0, n));
    if (count == 0)
        return true;
    if (n <= 0)
        return complete;

    for (int c = 0; c < channels; ++c)
    {
        if (dest[c] == nullptr)
            continue;
        auto* out = reinterpret_cast<float*> (dest[c] + written);
        if (c < memory.getNumChannels())
            lunet::convertInt16ToFloat (out, memory.getRow (c) + start, n);
        else
            lunet::zeroInt32 (out, n);
    }
    if (n < count && start + n < lengthInSamples)
        return false;
    return true;
}

//==============================================================================
SharedChunkThread::SharedChunkThread (const juce::String& name) : juce::Thread (name) {}

SharedChunkThread::~SharedChunkThread() { stopForGood(); }

void SharedChunkThread::stopForGood()
{
    stopTimer();
    const juce::ScopedLock held (runLock);
    stopLoading();
}

void SharedChunkThread::stopLoading()
{
    const bool stopped = stopThread (10000);
    // The loop's last store, seen here, orders everything it did before the
    // members go or the thread starts again (the framework's join is not
    // visible to race checkers).
    while (stopped && started && ! runFinished.load (std::memory_order_acquire))
        juce::Thread::yield();
    started = false;
}

SharedCachableLoadingThread::SharedCachableLoadingThread() : SharedChunkThread ("SharedCachableLoadingThread") {}

SharedCachableLoadingThread::~SharedCachableLoadingThread() { stopForGood(); }

SharedCachableLoadingThread* SharedCachableLoadingThread::getInstance() noexcept
{
    return EngineSlot<SharedCachableLoadingThread>::get();
}

void SharedCachableLoadingThread::add (Cachable* item)
{
    if (item == nullptr)
        return;
    if (auto* thread = getInstance())
        thread->addItem (item);
}

void SharedCachableLoadingThread::remove (Cachable* item)
{
    if (auto* thread = getInstance())
        thread->removeItem (item);
}

int SharedChunkThread::getNumItems() const
{
    const std::lock_guard<std::mutex> sl (listLock);
    return (int) items.size();
}

void SharedChunkThread::addItem (Cachable* item)
{
    const juce::ScopedLock held (runLock);
    bool added = false;
    {
        const std::lock_guard<std::mutex> sl (listLock);
        if (std::find (items.begin(), items.end(), item) == items.end())
        {
            items.push_back (item);
            stopTimer();
            added = true;
        }
    }
    if (added && ! isThreadRunning())
    {
        runFinished.store (false);
        started = startThread (juce::Thread::Priority::low);
    }
    notify();
}

void SharedChunkThread::removeLocked (Cachable* item)
{
    const auto at = std::find (items.begin(), items.end(), item);
    if (at != items.end())
        items.erase (at);
    if (items.size() * 2 < items.capacity())
        items.shrink_to_fit();
    // The stop when idle is the message loop's job; a process without one
    // (a command-line tool) keeps the thread until the engine goes, as a
    // timer there would never call back.
    if (items.empty() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (idleMs);
}

void SharedChunkThread::removeItem (Cachable* item)
{
    std::unique_lock<std::mutex> sl (listLock);
    if (std::find (items.begin(), items.end(), item) != items.end())
        removeLocked (item);
    stepEnded.wait (sl, [&] { return stepping != item; });
}

void SharedChunkThread::run()
{
    struct Finished
    {
        std::atomic<bool>& flag;
        ~Finished() { flag.store (true, std::memory_order_release); }
    } finished { runFinished };

    while (! threadShouldExit())
    {
        bool didWork = false;
        for (int i = getNumItems() - 1; i >= 0; --i)
        {
            if (threadShouldExit())
                return;
            Cachable* item = nullptr;
            {
                const std::lock_guard<std::mutex> sl (listLock);
                if (i >= (int) items.size())
                    continue;
                item = items[(size_t) i];
                stepping = item;
            }
            // The step reads its file with the list free: another object's
            // add or removal goes on meanwhile, its own removal waits.
            const bool more = step (*item);
            {
                const std::lock_guard<std::mutex> sl (listLock);
                stepping = nullptr;
                if (more)
                    didWork = true;
                else
                    removeLocked (item);
            }
            stepEnded.notify_all();
        }
        if (didWork)
            juce::Thread::sleep (1);
        else
            wait (idleMs);
    }
}

void SharedChunkThread::timerCallback()
{
    stopTimer();
    const juce::ScopedLock held (runLock);
    if (getNumItems() > 0)
        return;
    stopLoading();
}
} // namespace druvo
