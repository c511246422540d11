#include <druvo/media/druvo_BidirectionalBufferingAudioSource.h>

#include <druvo/base/druvo_EngineSlot.h>
#include <druvo/media/druvo_SmoothingAudioFormatReaderSource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <system_error>
#include <thread>

namespace druvo
{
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
    readRefused = false;
    if (n <= 0)
        return;
    const auto* telling = dynamic_cast<const SmoothingAudioFormatReaderSource*> (&source);
    if (source.getNextReadPosition() != position)
        source.setNextReadPosition (position);
    const int first = juce::jmin (n, size - firstSlot);
    source.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, firstSlot, first));
    readRefused = telling != nullptr && telling->wasLastReadRefused();
    if (first < n)
    {
        // The source has moved on by the frames of the first read.
        if (source.getNextReadPosition() != position + first)
            source.setNextReadPosition (position + first);
        source.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, n - first));
        readRefused = readRefused || (telling != nullptr && telling->wasLastReadRefused());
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

namespace
{
/** Runs the work on a thread of its own that nobody joins (false, the work
    dropped unrun, when no thread could be had). A plain thread: one that
    deletes itself as the framework's do may end before its start returns. */
template <typename Work>
bool runDetached (Work&& work)
{
    try
    {
        std::thread (std::forward<Work> (work)).detach();
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}
} // namespace

//==============================================================================
class SharedBidirectionalBufferingAudioSourceThread::Tally
{
public:
    void started()
    {
        const std::lock_guard<std::mutex> sl (lock);
        ++running;
    }

    void ended()
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            --running;
        }
        changed.notify_all();
    }

    int count() const
    {
        const std::lock_guard<std::mutex> sl (lock);
        return running;
    }

    /** True when none runs any more within the time. */
    bool waitForNone (int timeoutMs)
    {
        std::unique_lock<std::mutex> sl (lock);
        return changed.wait_for (sl, std::chrono::milliseconds (timeoutMs), [this] { return running == 0; });
    }

private:
    mutable std::mutex lock;
    std::condition_variable changed;
    int running = 0;
};

//==============================================================================
struct BidirectionalBufferingAudioSource::Window
{
    Window (juce::PositionableAudioSource* s, bool owns, int channels, int minimumCapacity)
        : source (s), ownsSource (owns), bufferSize (minimumCapacity), numChannels (channels), ring (channels, 0),
          tellsRefusals (dynamic_cast<const SmoothingAudioFormatReaderSource*> (s) != nullptr)
    {
        jassert (source != nullptr);
        sem_init (&wakeUp, 0, 0);
    }

    // On the thread whose step ended last (or the closer's): nothing reads
    // the source any more.
    ~Window()
    {
        if (releasePending.exchange (false))
            source->releaseResources();
        if (ownsSource)
            delete source;
        source = nullptr;
        if (onEnd)
            onEnd();
        sem_destroy (&wakeUp);
    }

    struct Plan
    {
        enum Kind
        {
            none,
            seed,
            append,
            prepend
        } kind = none;
        juce::int64 from = 0;
        int count = 0;
    };

    /** What the audio thread may read: file frames [start, end) from ring slot firstSlot on. */
    struct PublishedWindow
    {
        juce::int64 start = 0, end = 0;
        int firstSlot = 0;
    };

    Plan planStep() const;
    void publishWindow();
    /** One step, under the step lock; nothing when the filling was stopped. */
    bool fill (const std::atomic<bool>& stopped);
    /** The release asked for while a step was under way (under the step lock). */
    void releaseIfPending();
    /** Fills until stopped; the filling thread's loop. */
    void fillUntilStopped (const std::atomic<bool>& stopped);

    juce::PositionableAudioSource* source;
    const bool ownsSource;
    const int bufferSize;
    const int numChannels;
    AudioRingBuffer ring;
    // Whether the source answers for its own reads (a file's reader does).
    const bool tellsRefusals;
    // The window's bookkeeping (bufferedStart, bufferedEnd, the ring's windows).
    mutable std::mutex lock;
    // The source below and the ring's slots: held by a step (its read too),
    // a preparation and a release, never by the audio thread.
    std::mutex stepLock;
    std::atomic<bool> releasePending { false };
    juce::int64 bufferedStart = 0, bufferedEnd = 0;
    std::atomic<juce::int64> nextPlayPos { 0 };
    PublishedWindow published[2];
    std::atomic<int> publishedIndex { 0 };
    std::atomic<bool> audioCopying { false };
    core::TimeRange bufferedRange;
    std::shared_ptr<const core::StreamHealth> health;
    std::atomic<int> readError { 0 };
    std::atomic<bool> runDry { false };
    std::atomic<juce::int64> lastGoodFrame { 0 };
    sem_t wakeUp;
    std::function<void()> onEnd;

    // The running filling: its stop switch (the message thread's side).
    mutable std::mutex fillerLock;
    std::shared_ptr<std::atomic<bool>> filling;
};

void BidirectionalBufferingAudioSource::Window::fillUntilStopped (const std::atomic<bool>& stopped)
{
    while (! stopped.load (std::memory_order_acquire))
    {
        if (fill (stopped))
            continue;
        // A refused read is tried again soon: a disk that failed for a
        // moment is read on before the window runs dry.
        const int waitMs = readError.load (std::memory_order_acquire) != 0 ? retryMs : 500;
        timespec until {};
        clock_gettime (CLOCK_REALTIME, &until);
        until.tv_nsec += (long) waitMs * 1000 * 1000;
        while (until.tv_nsec >= 1000 * 1000 * 1000)
        {
            until.tv_nsec -= 1000 * 1000 * 1000;
            ++until.tv_sec;
        }
        while (sem_timedwait (&wakeUp, &until) != 0 && errno == EINTR)
        {
        }
        if (readError.load (std::memory_order_acquire) != 0)
        {
            // Posts of every block must not turn the retries into a spin.
            while (! stopped.load (std::memory_order_acquire) && sem_timedwait (&wakeUp, &until) == 0)
            {
            }
        }
        // One pass serves all the posts made so far.
        while (sem_trywait (&wakeUp) == 0)
        {
        }
    }
    const std::lock_guard<std::mutex> step (stepLock);
    releaseIfPending();
}

void BidirectionalBufferingAudioSource::Window::releaseIfPending()
{
    if (! releasePending.exchange (false))
        return;
    {
        const std::lock_guard<std::mutex> sl (lock);
        bufferedStart = bufferedEnd = 0;
        publishWindow();
        ring.resize (2, 0);
    }
    source->releaseResources();
}

void BidirectionalBufferingAudioSource::Window::publishWindow()
{
    const int next = 1 - publishedIndex.load (std::memory_order_relaxed);
    published[next] = { bufferedStart, bufferedEnd, ring.publishedBegin() };
    publishedIndex.store (next, std::memory_order_seq_cst);
    // A block that took the old snapshot marked itself before taking it; one
    // that marks itself from now on takes the new one. The copy is short.
    while (audioCopying.load (std::memory_order_seq_cst))
        std::this_thread::yield();
}

BidirectionalBufferingAudioSource::Window::Plan BidirectionalBufferingAudioSource::Window::planStep() const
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

bool BidirectionalBufferingAudioSource::Window::fill (const std::atomic<bool>& stopped)
{
    const std::lock_guard<std::mutex> step (stepLock);
    if (stopped.load (std::memory_order_acquire))
        return false;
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
    // A source that tells answers for its own read: the record is the file's,
    // and another reader of it (the waveform's, at the cut of a file cut
    // short) may have met a refusal where this step read frames held well.
    // Else a decoder that met a refused read may give zeros without reading
    // again: while the stream's last read was refused, nothing it gives is
    // trusted.
    const bool refused = health != nullptr && tellsRefusals ? ring.wasReadRefused()
                                       : health != nullptr && (health->getFailures() != failuresBefore || health->getError() != 0);
    if (refused)
    {
        // What the refused read gave (zeros) is never published: the window
        // stays what was read well, and the step is tried again later.
        ring.rollback();
        const auto error = health != nullptr ? health->getError() : 0;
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

//==============================================================================
BidirectionalBufferingAudioSource::BidirectionalBufferingAudioSource (juce::PositionableAudioSource* s, bool owns, int channels,
                                                                      int minimumCapacity)
    : window (std::make_shared<Window> (s, owns, channels, minimumCapacity))
{
}

BidirectionalBufferingAudioSource::~BidirectionalBufferingAudioSource()
{
    auto* registry = SharedBidirectionalBufferingAudioSourceThread::getInstance();
    if (registry != nullptr)
        registry->removeSource (this);
    stopFilling();
    if (! window->ownsSource)
    {
        // The source stays the caller's, who deletes it once this returns:
        // the step in progress ends first, and nothing reads it after.
        const std::lock_guard<std::mutex> step (window->stepLock);
        window->releaseIfPending();
    }
    if (registry == nullptr)
        return; // nothing fills: the window ends here
    // The window ends on another thread: on its filling thread when a step
    // is under way (that one lets go last), else on this closer, so that
    // giving the reader back never waits here for a read of its file.
    auto tally = registry->getTally();
    tally->started();
    if (! runDetached ([w = std::move (window), tally]() mutable
                       {
                           juce::Thread::setCurrentThreadName ("StreamCloser");
                           w.reset();
                           tally->ended();
                       }))
        tally->ended(); // no thread to be had: the window ended with the work not run
}

void BidirectionalBufferingAudioSource::startFilling()
{
    auto* registry = SharedBidirectionalBufferingAudioSourceThread::getInstance();
    auto tally = registry != nullptr ? registry->getTally() : std::make_shared<SharedBidirectionalBufferingAudioSourceThread::Tally>();
    const std::lock_guard<std::mutex> sl (window->fillerLock);
    if (window->filling != nullptr)
        return;
    auto stopped = std::make_shared<std::atomic<bool>> (false);
    tally->started();
    // The thread holds the window: a source that goes meanwhile leaves the
    // window (its source, the reader below) to it until the step ends.
    if (! runDetached ([w = window, stopped, tally]() mutable
                       {
                           juce::Thread::setCurrentThreadName ("StreamReadAhead");
                           w->fillUntilStopped (*stopped);
                           w.reset();
                           tally->ended();
                       }))
    {
        tally->ended();
        return;
    }
    window->filling = std::move (stopped);
}

void BidirectionalBufferingAudioSource::stopFilling()
{
    std::shared_ptr<std::atomic<bool>> ending;
    {
        const std::lock_guard<std::mutex> sl (window->fillerLock);
        ending = std::move (window->filling);
    }
    if (ending == nullptr)
        return;
    ending->store (true, std::memory_order_release);
    sem_post (&window->wakeUp);
}

bool BidirectionalBufferingAudioSource::isFilling() const
{
    const std::lock_guard<std::mutex> sl (window->fillerLock);
    return window->filling != nullptr;
}

void BidirectionalBufferingAudioSource::wakeFiller() noexcept
{
    sem_post (&window->wakeUp);
}

juce::PositionableAudioSource* BidirectionalBufferingAudioSource::getSource() const noexcept
{
    return window->source;
}

void BidirectionalBufferingAudioSource::setStreamHealth (std::shared_ptr<const core::StreamHealth> record)
{
    window->health = std::move (record);
}

void BidirectionalBufferingAudioSource::setOnEnd (std::function<void()> end)
{
    window->onEnd = std::move (end);
}

int BidirectionalBufferingAudioSource::getReadError() const noexcept
{
    return window->readError.load (std::memory_order_acquire);
}

bool BidirectionalBufferingAudioSource::hasRunDry() const noexcept
{
    return window->runDry.load (std::memory_order_acquire);
}

juce::int64 BidirectionalBufferingAudioSource::getLastGoodFrame() const noexcept
{
    return window->lastGoodFrame.load (std::memory_order_acquire);
}

void BidirectionalBufferingAudioSource::prepareToPlay (int samplesPerBlockExpected, double rate)
{
    auto& w = *window;
    auto* t = SharedBidirectionalBufferingAudioSourceThread::getInstance();
    if (t != nullptr)
        t->removeSource (this);
    stopFilling();
    {
        // A step of the filling just stopped ends first (a read of this file).
        const std::lock_guard<std::mutex> step (w.stepLock);
        w.releasePending.store (false);
        w.source->prepareToPlay (samplesPerBlockExpected, rate);
        const std::lock_guard<std::mutex> sl (w.lock);
        w.bufferedStart = w.bufferedEnd = 0;
        w.publishWindow();
        w.ring.resize (w.numChannels, juce::jmax (2 * samplesPerBlockExpected, w.bufferSize));
    }
    if (t == nullptr)
        return;
    t->addSource (this);

    w.readError.store (0, std::memory_order_release);
    w.runDry.store (false, std::memory_order_release);
    const int wanted = juce::jmin (getCapacity() / 2, (int) rate / 4);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) prepareTimeoutMs;
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> sl (w.lock);
            if (w.bufferedEnd - w.bufferedStart >= wanted)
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
    auto& w = *window;
    if (auto* t = SharedBidirectionalBufferingAudioSourceThread::getInstance())
        t->removeSource (this);
    stopFilling();
    // Now when no step is under way; else by that step's thread once its read returns.
    w.releasePending.store (true);
    if (w.stepLock.try_lock())
    {
        w.releaseIfPending();
        w.stepLock.unlock();
    }
}

int BidirectionalBufferingAudioSource::getCapacity() const
{
    const std::lock_guard<std::mutex> sl (window->lock);
    return window->ring.capacity();
}

void BidirectionalBufferingAudioSource::setNextReadPosition (juce::int64 newPosition)
{
    window->nextPlayPos.store (newPosition, std::memory_order_release);
    wakeFiller();
}

juce::int64 BidirectionalBufferingAudioSource::getNextReadPosition() const
{
    const auto p = window->nextPlayPos.load (std::memory_order_acquire);
    const auto total = window->source->getTotalLength();
    return window->source->isLooping() && p > 0 && total > 0 ? p % total : p;
}

juce::int64 BidirectionalBufferingAudioSource::getTotalLength() const
{
    return window->source->getTotalLength();
}

bool BidirectionalBufferingAudioSource::isLooping() const
{
    return window->source->isLooping();
}

void BidirectionalBufferingAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    auto& w = *window;
    const int n = info.numSamples;
    if (n <= 0)
        return;

    // Marked before the snapshot is chosen, so that the filler, which flips
    // the snapshot first and then looks at the mark, waits for this copy
    // before it overwrites anything the snapshot holds.
    w.audioCopying.store (true, std::memory_order_seq_cst);
    const Window::PublishedWindow published = w.published[w.publishedIndex.load (std::memory_order_seq_cst)];

    const auto p = w.nextPlayPos.load (std::memory_order_relaxed);
    const auto a = juce::jlimit (published.start, published.end, p);
    const auto b = juce::jlimit (published.start, published.end, p + n);
    const int from = (int) (a - p);
    const int to = (int) (b - p);
    // A block the window cannot fill while the file's reads fail: the deck
    // is told where the good frames end (reads that merely wait do not count).
    const bool dry = (from != 0 || to != n) && w.readError.load (std::memory_order_acquire) != 0;
    if (dry)
        w.lastGoodFrame.store (from == to ? p : (from > 0 ? a : b), std::memory_order_release);
    w.runDry.store (dry, std::memory_order_release);
    if (from == to)
        info.clearActiveBufferRegion();
    else
    {
        if (from > 0)
            info.buffer->clear (info.startSample, from);
        if (to < n)
            info.buffer->clear (info.startSample + to, n - to);
        w.ring.read (published.firstSlot, (int) (a - published.start), to - from, *info.buffer, info.startSample + from);
        w.nextPlayPos.store (p + n, std::memory_order_release);
    }
    w.audioCopying.store (false, std::memory_order_release);
    sem_post (&w.wakeUp);
}

bool BidirectionalBufferingAudioSource::isWindowSettled() const
{
    const std::lock_guard<std::mutex> sl (window->lock);
    const auto plan = window->planStep();
    return plan.kind == Window::Plan::none || plan.count <= 0;
}

bool BidirectionalBufferingAudioSource::fillBuffer()
{
    static const std::atomic<bool> running { false };
    return window->fill (running);
}

juce::Range<juce::int64> BidirectionalBufferingAudioSource::getBufferedFrames() const
{
    const std::lock_guard<std::mutex> sl (window->lock);
    return { window->bufferedStart, window->bufferedEnd };
}

core::TimeRange BidirectionalBufferingAudioSource::getBufferedRange()
{
    const auto frames = getBufferedFrames();
    const auto total = (double) window->source->getTotalLength();
    if (total <= 0.0)
        window->bufferedRange = {};
    else
    {
        const double start = (double) frames.getStart() / total;
        window->bufferedRange = { start, juce::jmax (0.0, (double) frames.getEnd() / total - start) };
    }
    return window->bufferedRange;
}

//==============================================================================
SharedBidirectionalBufferingAudioSourceThread* SharedBidirectionalBufferingAudioSourceThread::getInstance() noexcept
{
    return EngineSlot<SharedBidirectionalBufferingAudioSourceThread>::get();
}

SharedBidirectionalBufferingAudioSourceThread::SharedBidirectionalBufferingAudioSourceThread() : tally (std::make_shared<Tally>()) {}

SharedBidirectionalBufferingAudioSourceThread::~SharedBidirectionalBufferingAudioSourceThread()
{
    // Sources that outlive the engine are no longer filled.
    std::vector<BidirectionalBufferingAudioSource*> left;
    {
        const std::lock_guard<std::mutex> sl (threadLock);
        left.swap (sources);
    }
    for (auto* s : left)
        s->stopFilling();
    // A thread whose read waits for a stalled disk is left to end on its
    // own: it holds its window, the window's source and the reader below.
    if (! tally->waitForNone (endWaitMs))
        juce::Logger::writeToLog ("Streamed files: " + juce::String (tally->count())
                                  + " read-ahead threads still wait for their disk; they end when their read returns");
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
    s->stopFilling();
}

int SharedBidirectionalBufferingAudioSourceThread::getNumSources() const
{
    const std::lock_guard<std::mutex> sl (threadLock);
    return (int) sources.size();
}

int SharedBidirectionalBufferingAudioSourceThread::getNumRunningThreads() const
{
    return tally->count();
}
} // namespace druvo
