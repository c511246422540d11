#include <druvo/base/druvo_BeatClock.h>

#include <core/core_MessageThread.h>

#include <algorithm>
#include <cmath>

namespace druvo
{
double BeatClock::beatFraction (int resolution) noexcept
{
    switch (resolution)
    {
        case tracks::BeatGridBase::eighthBeat: return 0.125;
        case tracks::BeatGridBase::quarterBeat: return 0.25;
        case tracks::BeatGridBase::halfBeat: return 0.5;
        case tracks::BeatGridBase::oneBeat: return 1.0;
        case tracks::BeatGridBase::twoBeats: return 2.0;
        case tracks::BeatGridBase::oneBar: return 4.0;
        case tracks::BeatGridBase::sixteenBeats: return 16.0;
        default: return 1.0;
    }
}

double BeatClock::beatLengthMs (int resolution) const
{
    return 60000.0 / getTempo (false) * beatFraction (resolution);
}

void BeatClock::addListener (BeatClockListener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void BeatClock::removeListener (BeatClockListener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void BeatClock::notifyChanged (int sourceId)
{
    for (size_t i = 0; i < listeners.size(); ++i)
        listeners[i]->beatClockChanged (*this, sourceId);
}

void BeatClock::notifyTick (int sourceId, double a, double b)
{
    for (size_t i = 0; i < listeners.size(); ++i)
        listeners[i]->beatClockTicked (*this, sourceId, a, b);
}

void BeatClock::notifyValue (double value)
{
    for (size_t i = 0; i < listeners.size(); ++i)
        listeners[i]->beatClockValue (*this, value);
}

//==============================================================================
void QuantizedWaitTimer::setRate (double rate) noexcept
{
    sampleRate = rate;
    remaining = 0.0;
    elapsedFrames = 0;
    tolerance = rate != 0.0 ? 1000.0 / rate : 0.0;
}

bool QuantizedWaitTimer::consume (double& durationMs) noexcept
{
    if (! isActive())
        return false;

    if (durationMs <= remaining && remaining - durationMs > tolerance)
    {
        remaining -= durationMs;
        elapsedFrames += (int) std::lround (durationMs * sampleRate / 1000.0);
        return false;
    }

    durationMs = std::min (remaining, durationMs);
    remaining = 0.0;
    elapsedFrames = 0;
    return true;
}

//==============================================================================
namespace
{
constexpr double changeEpsilon = 2.220446e-16;

bool differs (const QuantizedActionSlot::Request& a, const QuantizedActionSlot::Request& b) noexcept
{
    return a.resolution != b.resolution || std::abs (a.positionMs - b.positionMs) > changeEpsilon
           || std::abs (a.beatOffsetMs - b.beatOffsetMs) > changeEpsilon || a.alwaysWait != b.alwaysWait;
}
} // namespace

bool QuantizedActionSlot::queue (const Request& request)
{
    // The audio thread empties the slot when an action runs: compare against
    // an empty slot then, as that is what the audio thread holds.
    const int clearsNow = clears.load (std::memory_order_acquire);
    if (clearsNow != clearsSeen)
    {
        lastQueued = Request {};
        clearsSeen = clearsNow;
    }

    Request r = request;
    r.latenessMs = 0.0;
    r.restartWait = differs (r, lastQueued) || lastQueued.action != r.action || lastQueued.clock != r.clock;
    const bool changed = differs (r, lastQueued);
    lastQueued = r;
    publish (r);
    return changed;
}

void QuantizedActionSlot::publish (const Request& request) noexcept
{
    buffers[writeIndex] = request;
    const int previous = middle.exchange (writeIndex | freshBit, std::memory_order_acq_rel);
    writeIndex = previous & 3;
}

bool QuantizedActionSlot::queueJump (int resolution, double positionMs, double beatOffsetMs, BeatClock* clock)
{
    return queue ({ Action::jump, resolution, positionMs, beatOffsetMs, 0.0, false, false, clock });
}

bool QuantizedActionSlot::queueJumpAndStart (int resolution, double positionMs, double beatOffsetMs, BeatClock* clock)
{
    return queue ({ Action::jumpAndStart, resolution, positionMs, beatOffsetMs, 0.0, false, false, clock });
}

bool QuantizedActionSlot::queueLoopActivation (int resolution, double positionMs, double beatOffsetMs, BeatClock* clock)
{
    return queue ({ Action::loopActivation, resolution, positionMs, beatOffsetMs, 0.0, false, false, clock });
}

bool QuantizedActionSlot::queueReverse (bool reverse, int resolution, double positionMs, double beatOffsetMs, BeatClock* clock)
{
    return queue ({ Action::reverse, resolution, positionMs, beatOffsetMs, 0.0, true, reverse, clock });
}

void QuantizedActionSlot::cancelQueued()
{
    CORE_ASSERT_MESSAGE_THREAD;
    Request empty;
    lastQueued = empty;
    clearsSeen = clears.load (std::memory_order_acquire);
    publish (empty);
}

bool QuantizedActionSlot::takeQueued (QuantizedWaitTimer& timer) noexcept
{
    if ((middle.load (std::memory_order_acquire) & freshBit) == 0)
        return false;

    const int previous = middle.exchange (readIndex, std::memory_order_acq_rel);
    readIndex = previous & 3;
    const bool wasSet = isSet();
    active = buffers[readIndex];
    if (active.restartWait || ! wasSet)
        timer.reset();
    return true;
}

void QuantizedActionSlot::computeWait (BeatClock& clock, QuantizedWaitTimer& timer)
{
    if (active.resolution == resolutionNone || active.action == Action::none)
        return;

    double next = 0.0, since = 0.0;
    const bool running = clock.isRunning();
    if (running)
    {
        const double b = clock.beatLengthMs (active.resolution);
        if (! clock.isReverse())
        {
            next = clock.msToNextBeat (active.resolution, active.beatOffsetMs);
            since = -clock.msToPreviousBeat (active.resolution, active.beatOffsetMs);
        }
        else
        {
            next = -clock.msToPreviousBeat (active.resolution, active.beatOffsetMs);
            since = clock.msToNextBeat (active.resolution, active.beatOffsetMs);
        }

        if (active.alwaysWait || (since >= 10.0 && since >= b * 0.125))
        {
            timer.start (next);
            return;
        }
    }

    active.latenessMs = running ? since : 0.0;
    execute();
}

void QuantizedActionSlot::execute()
{
    const Request r = active;
    switch (r.action)
    {
        case Action::none: return;
        case Action::jump: target.executeJump (r.positionMs + r.latenessMs); break;
        case Action::jumpAndStart:
            target.executeJump (r.positionMs + r.latenessMs);
            target.executeStart();
            break;
        case Action::loopActivation: target.activateLoopAt (r.positionMs + r.latenessMs); break;
        case Action::reverse: target.applyReverse (r.reverseDirection); break;
    }
    clear();
}

void QuantizedActionSlot::executeJumpOnly()
{
    if (active.action == Action::jump || active.action == Action::jumpAndStart)
        target.executeJump (active.positionMs + active.latenessMs);
    clear();
}

void QuantizedActionSlot::clear() noexcept
{
    const bool wasSet = isSet();
    active = Request {};
    if (wasSet)
        clears.fetch_add (1, std::memory_order_release);
}

//==============================================================================
std::int64_t PlayerAudioCursor::advance (std::int64_t n)
{
    if (segments == nullptr || segments->get().empty())
        return 0;

    auto& list = segments->get();
    if (n <= 0)
        return list.front().start;

    std::int64_t sum = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const std::int64_t length = std::abs (list[i].count);
        if (sum + length >= n)
        {
            const std::int64_t used = n - sum;
            auto s = list[i];
            const bool backwards = s.count < 0;
            s.start += backwards ? -used : used;
            s.count = backwards ? s.count + used : s.count - used;
            list.erase (list.begin(), list.begin() + (std::ptrdiff_t) i);
            list.front() = s;
            return s.start;
        }
        sum += length;
    }

    const auto last = list.back();
    const std::int64_t end = last.start + last.count;
    segments->resetTo (end);
    return end;
}

void PlayerAudioCursor::reset (std::int64_t position)
{
    if (segments != nullptr)
        segments->resetTo (position);
}

std::int64_t PlayerAudioCursor::takeEnd()
{
    return segments != nullptr ? segments->takePlayedEnd() : 0;
}

bool PlayerAudioCursor::isEmpty() const
{
    return segments == nullptr || segments->get().empty();
}
} // namespace druvo
