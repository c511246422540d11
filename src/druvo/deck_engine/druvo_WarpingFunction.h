#pragma once

// How a requested speed is split between time-stretching (tempo, pitch kept)
// and resampling (pitch follows speed). tempo × resample is the speed.

namespace druvo
{
struct Warp
{
    bool reversed = false;
    float tempo = 1.0f;
    float pitch = 1.0f;
    float resample = 1.0f;
    float speed = 1.0f;

    float getTempo() const noexcept { return tempo; }
    float getPitch() const noexcept { return pitch; }
    float getResample() const noexcept { return resample; }
    float getSignedSpeed() const noexcept { return reversed ? -speed : speed; }
};

class WarpingFunction
{
public:
    virtual ~WarpingFunction() = default;
    /** For a speed of at least 0. */
    virtual Warp computeWarp (float speed) const = 0;
    /** A speed with its sign bit set (−0.0 too) plays backwards. */
    Warp warp (float speed) const;
};

class ResampleWarpingFunction final : public WarpingFunction
{
public:
    Warp computeWarp (float speed) const override;
};

class StretchWarpingFunction final : public WarpingFunction
{
public:
    StretchWarpingFunction (float minTempoToUse = 0.1f, float maxTempoToUse = 2.0f) noexcept : minTempo (minTempoToUse), maxTempo (maxTempoToUse) {}
    Warp computeWarp (float speed) const override;

private:
    float minTempo, maxTempo;
};

/** Pure resampling at slow and fast speeds, pure stretching around normal
    speed, and straight blends between. */
class HybridWarpingFunction final : public WarpingFunction
{
public:
    HybridWarpingFunction (double resampleBelow, double stretchFrom, double stretchTo, double resampleAbove) noexcept;
    Warp computeWarp (float speed) const override;

private:
    double resampleBelow, stretchFrom, stretchTo, resampleAbove;
    double risingSlope, risingOffset, fallingSlope, fallingOffset;
};

/** One of the shared functions, by warp mode: 0 resample, 1 stretch, 2 hybrid. */
class MultiWarpingFunction final : public WarpingFunction
{
public:
    MultiWarpingFunction() noexcept;
    void select (int mode) noexcept;
    Warp computeWarp (float speed) const override { return selected->warp (speed); }

    static const WarpingFunction& shared (int mode) noexcept;

private:
    const WarpingFunction* selected;
};
} // namespace druvo
