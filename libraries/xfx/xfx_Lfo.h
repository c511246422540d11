#pragma once

// Low-frequency oscillators clocked by a time in milliseconds that their
// owner advances. Changing the frequency never makes the waveform jump: the
// owner re-anchors the oscillator at the current time first. A time before
// the anchor also moves the phase forward (the distance counts).

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace xfx
{
class LfoBase
{
public:
    virtual ~LfoBase() = default;
};

/** 0 at phase 0, 1 at phase 0.5. */
class SineLfoGenerator : public LfoBase
{
public:
    template <typename T>
    T value (T p) noexcept
    {
        constexpr T pi = static_cast<T> (3.14159265358979323846);
        return (std::sin (2 * pi * p - pi / 2) + 1) / 2;
    }
};

class TriangleLfoGenerator : public LfoBase
{
public:
    template <typename T>
    T value (T p) noexcept { return p < static_cast<T> (0.5) ? 2 * p : 2 - 2 * p; }
};

class SawtoothLfoGenerator : public LfoBase
{
public:
    template <typename T>
    T value (T p) noexcept { return p; }
};

class SquareLfoGenerator : public LfoBase
{
public:
    template <typename T>
    T value (T p) noexcept { return p < static_cast<T> (0.5) ? T (0) : T (1); }
};

/** A new value in 0 .. 0.999 (steps of 0.001) once per cycle, drawn when the
    phase enters [0.5, 0.6) and held for the rest of the cycle. Each
    generator draws from a small generator of its own, seeded from the time
    and an instance count, so that no shared state is touched (and nothing
    locks) on the audio thread. */
class RandomLfoGenerator : public LfoBase
{
public:
    RandomLfoGenerator() noexcept;

    template <typename T>
    T value (T p) noexcept
    {
        if (static_cast<int> (std::floor (10 * p)) == 5)
        {
            if (! inWindow)
                held = static_cast<double> (next() % 1000u) / 1000.0;
            inWindow = true;
        }
        else
        {
            inWindow = false;
        }
        return static_cast<T> (held);
    }

    double getHeldValue() const noexcept { return held; }

private:
    std::uint32_t next() noexcept;

    bool inWindow = false;
    double held = 0.0;
    std::uint32_t state = 0;
};

template <typename T, typename Generator>
class Lfo : public Generator
{
public:
    T lastTime = 0; // ms at which phase was anchored
    T phase = 0;    // phase at lastTime, 0..1
    T offset = 0;
    T frequency = 0; // Hz; 0 freezes the phase

    /** The phase at time t; does not change the oscillator. */
    T phaseAt (T t) const noexcept
    {
        if (t == lastTime || frequency == 0)
            return phase;
        const T period = 1000 / frequency;
        if (! std::isfinite (period))
            return phase;
        const T distance = std::abs (t - lastTime);
        const T v = std::fmod (distance + period * (phase + offset), period) / period;
        if (! (v >= 0)) // NaN (a time that is not finite)
            return 0;
        return std::clamp (v, T (0), T (1));
    }

    /** Keeps the waveform continuous at t while taking the new frequency. */
    void reanchor (T t, T newFrequency) noexcept
    {
        phase = phaseAt (t);
        frequency = newFrequency;
        lastTime = t;
    }

    void restart (T t) noexcept
    {
        lastTime = t;
        phase = 0;
        offset = 0;
    }

    /** The waveform's value at time t. */
    T valueAt (T t) noexcept { return Generator::value (phaseAt (t)); }
};

using SineLfo = Lfo<double, SineLfoGenerator>;
using TriangleLfo = Lfo<double, TriangleLfoGenerator>;
using SawtoothLfo = Lfo<double, SawtoothLfoGenerator>;
using SquareLfo = Lfo<double, SquareLfoGenerator>;
using RandomLfo = Lfo<double, RandomLfoGenerator>;

/** One all-pass stage of the phaser: a coefficient and a state. */
struct AllpassStage
{
    float coefficient = 0.0f;
    float state = 0.0f;
};

/** The per-channel state of the phaser unit, with the defaults of an 80 to
    12000 Hz sweep at 0.5 Hz, feedback 0.5 and depth 0.5 at 44100 Hz. */
struct PhaserChannel
{
    static constexpr int stageCount = 6;

    AllpassStage stages[stageCount] {};
    float minimum = 80.0f / 22050.0f;
    float maximum = 12000.0f / 22050.0f;
    float range = 12000.0f / 22050.0f - 80.0f / 22050.0f;
    float feedback = 0.5f;
    float depth = 0.5f;
    float lastOutput = 0.0f;
    float increment = static_cast<float> (2.0 * 3.14159265358979323846 * 0.5 / 44100.0);
    float sweepPhase = 0.0f;
};
}
