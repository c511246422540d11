#include <druvo/media/druvo_BidirectionalBufferingAudioSource.h>

#include <druvo/base/druvo_EngineSlot.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <thread>

namespace druvo
{
//==============================================================================
/** The thread that fills one source's window. */
class BidirectionalBufferingAudioSource::Filler final : public juce::Thread
{
public:
    explicit Filler (BidirectionalBufferingAudioSource& s) : juce::Thread ("BidirectionalAudioBuffering"), owner (s)
    {
        started = startThread (juce::Thread::Priority::high);
    }

    ~Filler() override
    {
        signalThreadShouldExit();
        owner.wakeFiller();
        stopThread (-1);
        runEnd.waitAfterStop (started);
    }

private:
    void run() override
    {
        const core::ThreadRunEnd::Scope ending (runEnd);
        while (! threadShouldExit())
        {
            if (owner.fillBuffer())
                continue;
            // A refused read is tried again soon: a disk that failed for a
            // moment is read on before the window runs dry.
            const int waitMs = owner.getReadError() != 0 ? retryMs : 500;
            timespec until {};
            clock_gettime (CLOCK_REALTIME, &until);
            until.tv_nsec += (long) waitMs * 1000 * 1000;
            while (until.tv_nsec >= 1000 * 1000 * 1000)
            {
                until.tv_nsec -= 1000 * 1000 * 1000;
                ++until.tv_sec;
            }
            while (sem_timedwait (&owner.wakeUp, &until) != 0 && errno == EINTR)
            {
            }
            if (owner.getReadError() != 0)
            {
                // Posts of every block must not turn the retries into a spin.
                while (! threadShouldExit() && sem_timedwait (&owner.wakeUp, &until) == 0)
                {
                }
            }
            // One pass serves all the posts made so far.
            while (sem_trywait (&owner.wakeUp) == 0)
            {
            }
        }
    }

    BidirectionalBufferingAudioSource& owner;
    bool started = false;
    core::ThreadRunEnd runEnd;
};

//==============================================================================
AudioRingBuffer::AudioRingBuffer (int channels, int capacity)
{
    resize (channels, capacity);
}

void AudioRingBuffer::resize (int channels, int capacity)
{
    size = juce::jmax (0, capacity) + 1;
    buffer.setSize (juce::jmax (1, channels), size, false, true, false);
    buffer.clear();
    reset();
}

void AudioRingBuffer::reset() noexcept
{
    readBegin = readEnd = writeBegin = writeEnd = 0;
}

void AudioRingBuffer::commit() noexcept
{
    readBegin = writeBegin;
    readEnd = writeEnd;
}

void AudioRingBuffer::rollback() noexcept
{
    writeBegin = readBegin;
    writeEnd = readEnd;
}

int AudioRingBuffer::makeRoomAtEnd (int n) noexcept
{
    const int free = capacity() - workingCount();
    if (n <= free)
        return 0;
    const int dropped = n - free;
    writeBegin = wrap ((juce::int64) writeBegin + dropped);
    readBegin = wrap ((juce::int64) readBegin + dropped);
    return dropped;
}

int AudioRingBuffer::makeRoomAtBeginning (int n) noexcept
{
    const int free = capacity() - workingCount();
    if (n <= free)
        return 0;
    const int dropped = n - free;
    writeEnd = wrap ((juce::int64) writeEnd - dropped);
    readEnd = wrap ((juce::int64) readEnd - dropped);
    return dropped;
}

void AudioRingBuffer::readInto (juce::PositionableAudioSource& source, juce::int64 position, int firstSlot, int n)
{
    if (n <= 0)
        return;
    if (source.getNextReadPosition() != position)
        source.setNextReadPosition (position);
    const int first = juce::jmin (n, size - firstSlot);
    source.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, firstSlot, first));
    if (first < n)
    {
        // The source has moved on by the frames of the first read.
        if (source.getNextReadPosition() != position + first)
            source.setNextReadPosition (position + first);
        source.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, n - first));
    }
}

void AudioRingBuffer::append (juce::PositionableAudioSource& source, juce::int64 position, int n)
{
    n = juce::jmin (n, capacity() - workingCount());
    readInto (source, position, writeEnd, n);
    writeEnd = wrap ((juce::int64) writeEnd + n);
}

void AudioRingBuffer::prepend (juce::PositionableAudioSource& source, juce::int64 position, int n)
{
    n = juce::jmin (n, capacity() - workingCount());
    const int first = wrap ((juce::int64) writeBegin - n);
    readInto (source, position, first, n);
    writeBegin = first;
}

void AudioRingBuffer::read (int firstSlot, int offset, int n, juce::AudioBuffer<float>& destination,
                            int destinationStart) const noexcept
{
    if (n <= 0)
        return;
    const int from = wrap ((juce::int64) firstSlot + offset);
    const int first = juce::jmin (n, size - from);
    for (int c = 0; c < destination.getNumChannels(); ++c)
    {
        if (c >= buffer.getNumChannels())
        {
            destination.clear (c, destinationStart, n);
            continue;
        }
        // Raw reads: the buffer's "is clear" flag belongs to the filling thread.
        auto* out = destination.getWritePointer (c, destinationStart);
        juce::FloatVectorOperations::copy (out, buffer.getReadPointer (c, from), first);
        if (first < n)
            juce::FloatVectorOperations::copy (out + first, buffer.getReadPointer (c, 0), n - first);
    }
}

//==============================================================================
BidirectionalBufferingAudioSource::BidirectionalBufferingAudioSource (juce::PositionableAudioSource* s, bool owns, int channels,
                                                                      int minimumCapacity)
    : source (s), ownsSource (owns), bufferSize (minimumCapacity), numChannels (channels), ring (channels, 0)
{
    jassert (source != nullptr);
    sem_init (&wakeUp, 0, 0);
}

BidirectionalBufferingAudioSource::~BidirectionalBufferingAudioSource()
{
    if (auto* t = SharedBidirectionalBufferingAudioSourceThread::getInstance())
        t->removeSource (this);
    stopFilling();
    if (ownsSource)
        delete source;
    sem_destroy (&wakeUp);
}

void BidirectionalBufferingAudioSource::startFilling()
{
    const std::lock_guard<std::mutex> sl (fillerLock);
    if (filler == nullptr)
        filler = std::make_unique<Filler> (*this);
}

void BidirectionalBufferingAudioSource::stopFilling()
{
    std::unique_ptr<Filler> ending;
    {
        const std::lock_guard<std::mutex> sl (fillerLock);
        ending = std::move (filler);
    }
    ending.reset();
}

bool BidirectionalBufferingAudioSource::isFilling() const
{
    const std::lock_guard<std::mutex> sl (fillerLock);
    return filler != nullptr;
}

void BidirectionalBufferingAudioSource::wakeFiller() noexcept
{
    sem_post (&wakeUp);
}

void BidirectionalBufferingAudioSource::prepareToPlay (int samplesPerBlockExpected, double rate)
{
    auto* t = SharedBidirectionalBufferingAudioSourceThread::getInstance();
    if (t != nullptr)
        t->removeSource (this);
    source->prepareToPlay (samplesPerBlockExpected, rate);
    sampleRate = rate;
    {
        const std::lock_guard<std::mutex> sl (lock);
        bufferedStart = bufferedEnd = 0;
        publishWindow();
        ring.resize (numChannels, juce::jmax (2 * samplesPerBlockExpected, bufferSize));
    }
    if (t == nullptr)
        return;
    t->addSource (this);

    readError.store (0, std::memory_order_release);
    runDry.store (false, std::memory_order_release);
    const int wanted = juce::jmin (getCapacity() / 2, (int) rate / 4);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) prepareTimeoutMs;
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            if (bufferedEnd - bufferedStart >= wanted)
                break;
        }
        if (isWindowSettled() || getReadError() != 0 || juce::Time::getMillisecondCounter() >= deadline)
            break;
        wakeFiller();
        juce::Thread::sleep (5);
    }
}

void BidirectionalBufferingAudioSource::releaseResources()
{
    if (auto* t = SharedBidirectionalBufferingAudioSourceThread::getInstance())
        t->removeSource (this);
    {
        const std::lock_guard<std::mutex> sl (lock);
        bufferedStart = bufferedEnd = 0;
        publishWindow();
        ring.resize (2, 0);
    }
    source->releaseResources();
}

int BidirectionalBufferingAudioSource::getCapacity() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return ring.capacity();
}

void BidirectionalBufferingAudioSource::setNextReadPosition (juce::int64 newPosition)
{
    nextPlayPos.store (newPosition, std::memory_order_release);
    wakeFiller();
}

juce::int64 BidirectionalBufferingAudioSource::getNextReadPosition() const
{
    const auto p = nextPlayPos.load (std::memory_order_acquire);
    const auto total = source->getTotalLength();
    return source->isLooping() && p > 0 && total > 0 ? p % total : p;
}

juce::int64 BidirectionalBufferingAudioSource::getTotalLength() const
{
    return source->getTotalLength();
}

bool BidirectionalBufferingAudioSource::isLooping() const
{
    return source->isLooping();
}

void BidirectionalBufferingAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const int n = info.numSamples;
    if (n <= 0)
        return;

    // Marked before the snapshot is chosen, so that the filler, which flips
    // the snapshot first and then looks at the mark, waits for this copy
    // before it overwrites anything the snapshot holds.
    audioCopying.store (true, std::memory_order_seq_cst);
    const PublishedWindow window = published[publishedIndex.load (std::memory_order_seq_cst)];

    const auto p = nextPlayPos.load (std::memory_order_relaxed);
    const auto a = juce::jlimit (window.start, window.end, p);
    const auto b = juce::jlimit (window.start, window.end, p + n);
    const int from = (int) (a - p);
    const int to = (int) (b - p);
    // A block the window cannot fill while the file's reads fail: the deck
    // is told where the good frames end (reads that merely wait do not count).
    const bool dry = (from != 0 || to != n) && readError.load (std::memory_order_acquire) != 0;
    if (dry)
        lastGoodFrame.store (from == to ? p : (from > 0 ? a : b), std::memory_order_release);
    runDry.store (dry, std::memory_order_release);
    if (from == to)
        info.clearActiveBufferRegion();
    else
    {
        if (from > 0)
            info.buffer->clear (info.startSample, from);
        if (to < n)
            info.buffer->clear (info.startSample + to, n - to);
        ring.read (window.firstSlot, (int) (a - window.start), to - from, *info.buffer, info.startSample + from);
        nextPlayPos.store (p + n, std::memory_order_release);
    }
    audioCopying.store (false, std::memory_order_release);
    wakeFiller();
}

void BidirectionalBufferingAudioSource::publishWindow()
{
    const int next = 1 - publishedIndex.load (std::memory_order_relaxed);
    published[next] = { bufferedStart, bufferedEnd, ring.publishedBegin() };
    publishedIndex.store (next, std::memory_order_seq_cst);
    // A block that took the old snapshot marked itself before taking it; one
    // that marks itself from now on takes the new one. The copy is short.
    while (audioCopying.load (std::memory_order_seq_cst))
        std::this_thread::yield();
}

BidirectionalBufferingAudioSource::Plan BidirectionalBufferingAudioSource::planStep() const
{
    Plan plan;
    const auto total = source->getTotalLength();
    const int capacity = ring.capacity();
    if (total <= 0 || capacity <= 0)
        return plan;
    const int half = capacity / 2;
    const auto p = juce::jlimit ((juce::int64) 0, total - 1, nextPlayPos.load (std::memory_order_acquire));
    const auto s = bufferedStart, b = bufferedEnd;

    if (p < s || p >= b)
    {
        const auto behind = juce::jmin (p, (juce::int64) seedBehind);
        const auto ahead = juce::jmin ((juce::int64) juce::jmin (maxStep, capacity) - behind, total - p);
        plan.kind = Plan::seed;
        plan.from = p - behind;
        plan.count = (int) (behind + ahead);
        return plan;
    }

    const auto wantAhead = juce::jlimit ((juce::int64) 0, total - b, (juce::int64) (capacity - half) - (b - p));
    const auto wantBehind = juce::jlimit ((juce::int64) 0, s, (juce::int64) half - (p - s));
    const bool aheadQualifies = wantAhead >= minStep || (wantAhead > 0 && wantAhead == total - b);
    const bool behindQualifies = wantBehind >= minStep || (wantBehind > 0 && wantBehind == s);
    if (! aheadQualifies && ! behindQualifies)
        return plan;

    if (wantAhead > wantBehind)
    {
        plan.kind = Plan::append;
        plan.count = (int) juce::jmin (wantAhead, (juce::int64) maxStep);
        plan.from = b;
    }
    else
    {
        plan.kind = Plan::prepend;
        plan.count = (int) juce::jmin (wantBehind, (juce::int64) maxStep);
        plan.from = s - plan.count;
    }
    return plan;
}

bool BidirectionalBufferingAudioSource::isWindowSettled() const
{
    const std::lock_guard<std::mutex> sl (lock);
    const auto plan = planStep();
    return plan.kind == Plan::none || plan.count <= 0;
}

bool BidirectionalBufferingAudioSource::fillBuffer()
{
    Plan plan;
    juce::int64 newStart = 0, newEnd = 0;
    {
        const std::lock_guard<std::mutex> sl (lock);
        plan = planStep();
        switch (plan.kind)
        {
            case Plan::none: return false;
            case Plan::seed:
                ring.reset();
                bufferedStart = bufferedEnd = 0;
                newStart = plan.from;
                newEnd = plan.from + plan.count;
                break;
            case Plan::append:
                bufferedStart += ring.makeRoomAtEnd (plan.count);
                newStart = bufferedStart;
                newEnd = plan.from + plan.count;
                break;
            case Plan::prepend:
                bufferedEnd -= ring.makeRoomAtBeginning (plan.count);
                newStart = plan.from;
                newEnd = bufferedEnd;
                break;
        }
        // The frames the step drops leave the audio thread's window before
        // their slots are written.
        publishWindow();
    }
    if (plan.count <= 0)
        return false;

    // The file is read outside the lock: the audio thread plays on from the published window.
    const auto failuresBefore = health != nullptr ? health->getFailures() : 0u;
    if (plan.kind == Plan::prepend)
        ring.prepend (*source, plan.from, plan.count);
    else
        ring.append (*source, plan.from, plan.count);

    const std::lock_guard<std::mutex> sl (lock);
    // A decoder that met a refused read may give zeros without reading again:
    // while the stream's last read was refused, nothing it gives is trusted.
    if (health != nullptr && (health->getFailures() != failuresBefore || health->getError() != 0))
    {
        // What the refused read gave (zeros) is never published: the window
        // stays what was read well, and the step is tried again later.
        ring.rollback();
        const auto error = health->getError();
        readError.store (error != 0 ? error : core::StreamHealth::endedEarly, std::memory_order_release);
        return false;
    }
    // The disk gives again: a stopped deck that plays on is not stopped by
    // what its last block found.
    readError.store (0, std::memory_order_release);
    runDry.store (false, std::memory_order_release);
    ring.commit();
    bufferedStart = newStart;
    bufferedEnd = newEnd;
    publishWindow();
    return true;
}

juce::Range<juce::int64> BidirectionalBufferingAudioSource::getBufferedFrames() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return { bufferedStart, bufferedEnd };
}

core::TimeRange BidirectionalBufferingAudioSource::getBufferedRange()
{
    const auto frames = getBufferedFrames();
    const auto total = (double) source->getTotalLength();
    if (total <= 0.0)
        bufferedRange = {};
    else
    {
        const double start = (double) frames.getStart() / total;
        bufferedRange = { start, juce::jmax (0.0, (double) frames.getEnd() / total - start) };
    }
    return bufferedRange;
}

//==============================================================================
SharedBidirectionalBufferingAudioSourceThread* SharedBidirectionalBufferingAudioSourceThread::getInstance() noexcept
{
    return EngineSlot<SharedBidirectionalBufferingAudioSourceThread>::get();
}

SharedBidirectionalBufferingAudioSourceThread::~SharedBidirectionalBufferingAudioSourceThread()
{
    // Sources that outlive the engine are no longer filled.
    const std::lock_guard<std::mutex> sl (threadLock);
    for (auto* s : sources)
        s->stopFilling();
    sources.clear();
}

void SharedBidirectionalBufferingAudioSourceThread::wake() noexcept
{
    const std::lock_guard<std::mutex> sl (threadLock);
    for (auto* s : sources)
        s->wakeFiller();
}

void SharedBidirectionalBufferingAudioSourceThread::addSource (BidirectionalBufferingAudioSource* s)
{
    if (s == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> sl (threadLock);
        const auto at = std::lower_bound (sources.begin(), sources.end(), s);
        if (at == sources.end() || *at != s)
            sources.insert (at, s);
    }
    s->startFilling();
}

void SharedBidirectionalBufferingAudioSourceThread::removeSource (BidirectionalBufferingAudioSource* s)
{
    if (s == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> sl (threadLock);
        const auto at = std::lower_bound (sources.begin(), sources.end(), s);
        if (at != sources.end() && *at == s)
            sources.erase (at);
    }
    // Outside the registry's lock: another source's step never waits for this one.
    s->stopFilling();
}

int SharedBidirectionalBufferingAudioSourceThread::getNumSources() const
{
    const std::lock_guard<std::mutex> sl (threadLock);
    return (int) sources.size();
}
} // namespace druvo
