#pragma once

// Level against playing speed, the way a turntable sounds when it slows down
// or speeds up: five speed-to-gain curves and the per-block gain ramp that
// follows the chosen one.

namespace audio
{
class ScratchGain
{
public:
    /** A curve from speed to gain; each is a stateless shared instance. */
    struct SpeedGainFunction
    {
        virtual ~SpeedGainFunction() = default;
        virtual float gain (double speed) const noexcept = 0;
    };

    static constexpr int functionCount = 5;

    /** 0 phono, 1 quick, 2 log, 3 low-speed-down, 4 hi-sqrt-log-low-lin; others give phono. */
    static const SpeedGainFunction& getFunction (int index) noexcept;

    void setFunction (const SpeedGainFunction& f) noexcept { function = &f; }
    const SpeedGainFunction& getFunction() const noexcept { return *function; }

    /** Ramps n interleaved frames of `channels` samples from the current gain to the
        gain of `speed`. A block whose gain stays at 1 is not touched. */
    void process (float* interleaved, int frames, int channels, double speed) noexcept;

    /** The same over separate channels. */
    void process (float* const* channelData, int channels, int frames, double speed) noexcept;

    float getCurrentGain() const noexcept { return currentGain; }
    double getSpeed() const noexcept { return speed; }
    double getPreviousSpeed() const noexcept { return previousSpeed; }
    void reset() noexcept;

private:
    // The target gain and the per-frame step; false when nothing is to be done.
    bool begin (int frames, double newSpeed, float& target, float& step) noexcept;
    void finish (float last) noexcept;

    const SpeedGainFunction* function = &getFunction (0);
    double previousSpeed = 1.0, speed = 1.0;
    float currentGain = 1.0f;
};

struct PhonoSpeedGainFunction final : ScratchGain::SpeedGainFunction
{
    float gain (double s) const noexcept override;
};

struct QuickSpeedGainFunction final : ScratchGain::SpeedGainFunction
{
    float gain (double s) const noexcept override;
};

struct LogSpeedGainFunction final : ScratchGain::SpeedGainFunction
{
    float gain (double s) const noexcept override;
};

struct LowSpeedDownGainFunction final : ScratchGain::SpeedGainFunction
{
    float gain (double s) const noexcept override;
};

struct HiSqrtLogLowLinSpeedGainFunction final : ScratchGain::SpeedGainFunction
{
    float gain (double s) const noexcept override;
};
} // namespace audio
