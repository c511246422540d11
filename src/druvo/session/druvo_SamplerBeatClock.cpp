#include <druvo/session/druvo_SamplerBeatClock.h>

#include <tracks/tracks_BeatGrid.h>

#include <cmath>

namespace druvo
{
namespace
{
bool clockValueDiffers (double a, double b) noexcept { return std::abs (a - b) > SamplerBeatClock::epsilon; }

/** The index of the beat at or around a place a in the cycle: the beat itself
    when a lies on one, else the one before (or after, for `ceiling`). */
double beatIndex (double a, double beat, int resolution, bool ceiling) noexcept
{
    if (resolution == tracks::BeatGridBase::sixteenBeats || tracks::isNearlyZero (a))
        return 0.0;

    const double q = a / beat;
    const double nearest = std::round (q);
    if (std::abs (q - nearest) <= 0.00001)
        return nearest;
    return ceiling ? std::ceil (q) : std::floor (q);
}
} // namespace

SamplerBeatClock::SamplerBeatClock()
{
    raiseFlag (positionChanged);
}

void SamplerBeatClock::raiseFlag (std::atomic<int>& flag) noexcept
{
    int expected = 0;
    flag.compare_exchange_strong (expected, 1);
}

bool SamplerBeatClock::takeFlag (std::atomic<int>& flag) noexcept
{
    int expected = 1;
    return flag.compare_exchange_strong (expected, 0);
}

void SamplerBeatClock::setSampleRate (double rate) noexcept
{
    sampleRate.store (rate, std::memory_order_relaxed);
    msPerSample.store (rate > 0.0 ? 1000.0 / rate : 0.0, std::memory_order_relaxed);
}

void SamplerBeatClock::setTempo (double bpm) noexcept
{
    if (clockValueDiffers (bpm, getTempo (false)))
    {
        tempo.store (bpm, std::memory_order_relaxed);
        raiseFlag (tempoChanged);
    }

    const double t = getTempo (false);
    if (t != 0.0)
    {
        const double oldCycle = getCycleLength();
        const double p = getPosition();
        const double fraction = oldCycle > 0.0 ? p / oldCycle : 0.0;
        const double newBeat = 60000.0 / t;
        const double newCycle = newBeat * beatsPerCycle;
        beat.store (newBeat, std::memory_order_relaxed);
        cycle.store (newCycle, std::memory_order_relaxed);
        if (p != fraction * newCycle)
        {
            setPosition (fraction * newCycle);
            raiseFlag (positionChanged);
        }
    }
    else
    {
        cycle.store (0.0, std::memory_order_relaxed);
        beat.store (0.0, std::memory_order_relaxed);
    }
}

void SamplerBeatClock::requestTempo (double bpm) noexcept
{
    requestedTempo.store (bpm, std::memory_order_relaxed);
    tempoRequested.store (true, std::memory_order_release);
}

bool SamplerBeatClock::applyTempoRequest() noexcept
{
    if (! tempoRequested.exchange (false, std::memory_order_acquire))
        return false;
    setTempo (requestedTempo.load (std::memory_order_relaxed));
    return true;
}

void SamplerBeatClock::start (double p) noexcept
{
    running.store (true, std::memory_order_relaxed);
    if (clockValueDiffers (p, getPosition()))
    {
        setPosition (p);
        raiseFlag (positionChanged);
        raiseFlag (jumped);
    }
    raiseFlag (tempoChanged);
}

void SamplerBeatClock::stop() noexcept
{
    running.store (false, std::memory_order_relaxed);
    if (clockValueDiffers (getPosition(), 0.0))
    {
        setPosition (0.0);
        raiseFlag (positionChanged);
    }
}

void SamplerBeatClock::advance (int numSamples) noexcept
{
    const double step = msPerSample.load (std::memory_order_relaxed);
    const double c = getCycleLength();
    if (! isRunning() || step <= 0.0 || c <= 0.0)
        return;

    const double p = std::fmod ((double) numSamples * 1000.0 / getSampleRate() + getPosition(), c);
    if (clockValueDiffers (p, getPosition()))
    {
        setPosition (p);
        raiseFlag (positionChanged);
    }
}

void SamplerBeatClock::dispatchPositionChange (int value)
{
    if (takeFlag (positionChanged))
        notifyChanged (value);
}

void SamplerBeatClock::dispatchTempoChange (double value)
{
    if (takeFlag (tempoChanged))
        notifyValue (value);
}

double SamplerBeatClock::msToPreviousBeat (int s, double x) const
{
    const double t = getTempo (false), b = getBeatLength(), c = getCycleLength();
    if (! isRunning() || t == 0.0 || c <= 0.0)
        return 0.0;

    const double a = std::fmod (getPosition(), c);
    double k = beatIndex (a, b, s, false);
    double u = b, d = 0.0;

    auto addLargestStep = [&] (double unit, int steps)
    {
        for (int m = steps; m >= 1; --m)
            if (m * unit < a - d)
            {
                d += m * unit;
                return;
            }
    };

    switch (s)
    {
        case 0: u = b / 8.0; d = k * b; addLargestStep (u, 7); break;
        case 1: u = b / 4.0; d = k * b; addLargestStep (u, 3); break;
        case 2: u = b / 2.0; d = k * b; addLargestStep (u, 1); break;
        case 4: k -= std::fmod (k, 2.0); u = 2.0 * b; d = k * b; break;
        case 5: k -= std::fmod (k, 4.0); u = 4.0 * b; d = k * b; break;
        case 6: u = 16.0 * b; d = 0.0; break;
        default: u = b; d = k * b; break;
    }

    d -= x;
    if (d > a)
        return std::fmod (d - u, c) - a;
    if (a - d > u)
        return std::fmod (d + u, c) - a;
    return d - a;
}

double SamplerBeatClock::msToNextBeat (int s, double x) const
{
    const double t = getTempo (false), b = getBeatLength(), c = getCycleLength();
    if (! isRunning() || t == 0.0 || c <= 0.0)
        return 0.0;

    const double a = std::fmod (getPosition(), c);
    double k = beatIndex (a, b, s, true);
    double u = b, d = 0.0;

    auto takeLargestStep = [&] (double unit, int steps)
    {
        for (int m = steps; m >= 1; --m)
            if (m * unit < d - a)
            {
                d -= m * unit;
                return;
            }
    };

    switch (s)
    {
        case 0: u = b / 8.0; d = k * b; takeLargestStep (u, 7); break;
        case 1: u = b / 4.0; d = k * b; takeLargestStep (u, 3); break;
        case 2: u = b / 2.0; d = k * b; takeLargestStep (u, 1); break;
        case 4: { const double r = std::fmod (k, 2.0); if (r != 0.0) k += 2.0 - r; u = 2.0 * b; d = k * b; break; }
        case 5: { const double r = std::fmod (k, 4.0); if (r != 0.0) k += 4.0 - r; u = 4.0 * b; d = k * b; break; }
        case 6: d = c; u = 16.0 * b; break;
        default: u = b; d = k * b; break;
    }

    d -= x;
    if (a > d)
        return u + d - a;
    if (d - a > u)
    {
        double v = d - u;
        while (v < 0.0)
            v += c;
        return v - a;
    }
    return d - a;
}

double SamplerBeatClock::msToNearestBeat (int resolution, double offset) const
{
    if (! isRunning())
        return 0.0;
    const double previous = msToPreviousBeat (resolution, offset);
    const double next = msToNextBeat (resolution, offset);
    return std::abs (next) > std::abs (previous) ? previous : next;
}

bool SamplerBeatClock::syncTo (BeatClock& other, bool tempoOnly, int resolution, bool tempoArgument, bool jump)
{
    if (! other.hasTempoChanged())
        return false;

    setTempo (other.getTempo (tempoArgument));
    if (tempoOnly)
        return false;

    if (! isRunning() && other.isRunning())
        start (0.0);
    if (isRunning() != other.isRunning())
        return false;

    const double b = getBeatLength();
    const double p = getPosition();
    double target = p;
    switch (resolution)
    {
        case tracks::BeatGridBase::sixteenBeats:
            target = -other.msToPreviousBeat (tracks::BeatGridBase::sixteenBeats, 0.0);
            break;
        case tracks::BeatGridBase::oneBar:
            target = -other.msToPreviousBeat (tracks::BeatGridBase::oneBar, 0.0)
                     + 4.0 * b * std::fmod (std::floor (p / (4.0 * b)), 4.0);
            break;
        case tracks::BeatGridBase::oneBeat:
            target = -other.msToPreviousBeat (tracks::BeatGridBase::oneBeat, 0.0)
                     + b * std::fmod (std::floor (p / b), 16.0);
            break;
        default:
            break;
    }

    if (! clockValueDiffers (target, p))
        return false;

    setPosition (target);
    raiseFlag (positionChanged);
    if (jump)
    {
        raiseFlag (jumped);
        return true;
    }
    return false;
}
} // namespace druvo
