#include <druvo/media/druvo_BidirectionalBufferingAudioSource.h>

#include <druvo/base/druvo_EngineSlot.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <thread>

namespace druvo
{
namespace
{
/** Wakes the read-ahead thread when it runs (audio thread safe). */
void wakeReadAhead() noexcept
{
    if (auto* t = SharedBidirectionalBufferingAudioSourceThread::getInstance())
        t->wake();
}
} // namespace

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
}

BidirectionalBufferingAudioSource::~BidirectionalBufferingAudioSource()
{
    if (auto* t = SharedBidirectionalBufferingAudioSourceThread::getInstance())
        t->removeSource (this);
    if (ownsSource)
        delete source;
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

    const int wanted = juce::jmin (getCapacity() / 2, (int) rate / 4);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) prepareTimeoutMs;
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            if (bufferedEnd - bufferedStart >= wanted)
                break;
        }
        if (isWindowSettled() || juce::Time::getMillisecondCounter() >= deadline)
            break;
        t->wake();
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
    wakeReadAhead();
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
    wakeReadAhead();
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
    if (plan.kind == Plan::prepend)
        ring.prepend (*source, plan.from, plan.count);
    else
        ring.append (*source, plan.from, plan.count);

    const std::lock_guard<std::mutex> sl (lock);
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

SharedBidirectionalBufferingAudioSourceThread::SharedBidirectionalBufferingAudioSourceThread()
    : juce::Thread ("BidirectionalAudioBuffering")
{
    sem_init (&wakeUp, 0, 0);
    started = startThread (juce::Thread::Priority::high);
}

SharedBidirectionalBufferingAudioSourceThread::~SharedBidirectionalBufferingAudioSourceThread()
{
    signalThreadShouldExit();
    sem_post (&wakeUp);
    stopThread (-1);
    runEnd.waitAfterStop (started);
    sem_destroy (&wakeUp);
}

void SharedBidirectionalBufferingAudioSourceThread::wake() noexcept
{
    sem_post (&wakeUp);
}

void SharedBidirectionalBufferingAudioSourceThread::addSource (BidirectionalBufferingAudioSource* s)
{
    {
        const std::lock_guard<std::mutex> sl (threadLock);
        requests.push_back ({ s, true });
    }
    wake();
}

void SharedBidirectionalBufferingAudioSourceThread::removeSource (BidirectionalBufferingAudioSource* s)
{
    {
        const std::lock_guard<std::mutex> sl (threadLock);
        requests.push_back ({ s, false });
    }
    wake();
}

int SharedBidirectionalBufferingAudioSourceThread::getNumSources() const
{
    const std::lock_guard<std::mutex> sl (threadLock);
    return (int) sources.size();
}

void SharedBidirectionalBufferingAudioSourceThread::run()
{
    const core::ThreadRunEnd::Scope ending (runEnd);

    while (! threadShouldExit())
    {
        bool readSomething = false;
        {
            const std::lock_guard<std::mutex> sl (threadLock);
            while (! requests.empty())
            {
                const auto request = requests.front();
                requests.pop_front();
                const auto at = std::lower_bound (sources.begin(), sources.end(), request.source);
                const bool present = at != sources.end() && *at == request.source;
                if (request.add && ! present)
                    sources.insert (at, request.source);
                else if (! request.add && present)
                    sources.erase (at);
                if (threadShouldExit())
                    return;
            }
            for (auto* s : sources)
            {
                if (threadShouldExit())
                    return;
                readSomething = s->fillBuffer() || readSomething;
            }
        }
        if (readSomething)
            continue;

        timespec until {};
        clock_gettime (CLOCK_REALTIME, &until);
        until.tv_nsec += 500 * 1000 * 1000;
        if (until.tv_nsec >= 1000 * 1000 * 1000)
        {
            until.tv_nsec -= 1000 * 1000 * 1000;
            ++until.tv_sec;
        }
        while (sem_timedwait (&wakeUp, &until) != 0 && errno == EINTR)
        {
        }
        // One pass serves all the posts made so far.
        while (sem_trywait (&wakeUp) == 0)
        {
        }
    }
}
} // namespace druvo
