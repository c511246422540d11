#pragma once

// The brick-wall peak limiter of one stereo output pair: 64-sample look-ahead
// delay, peak hold over the same 64 samples, instant attack, exponential
// release, two box filters (38 and 27 samples) smoothing the gain, make-up
// gain to the ceiling, outputs clipped to ±1. Works in place, sample by
// sample, without allocation. Parameters are linear gains (threshold,
// ceiling) and seconds (release); they may be set from any thread.

#include <fx/fx_W1LimiterFx.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace druvo
{
class OutputLimiter
{
public:
    OutputLimiter();

    /** Stores the rate and resets the state. */
    void prepare (double sampleRate, int blockSize);
    /** Limits channels 0 and 1 in place; a buffer of fewer than two channels passes unchanged. */
    void process (juce::AudioBuffer<float>& stereo) noexcept;
    /** Nothing to release: the state is cleared by the next prepare. */
    void reset() noexcept {}
    /** Audio thread: starts afresh (an empty look-ahead, no gain reduction),
        as after prepare. */
    void clearState() noexcept { core.reset(); }

    void setParameters (double threshold, double ceiling, double releaseSeconds);
    /** The lowest smoothed gain of the last block (1 when nothing was limited). */
    float getLimitAmount() const noexcept { return limitAmount.load (std::memory_order_relaxed); }

private:
    void applyTargets() noexcept;

    std::atomic<double> threshold { 1.0 }, ceiling { 1.0 }, release { 0.2 };
    std::atomic<bool> targetsChanged { false };
    double sampleRate = 44100.0;
    std::atomic<float> limitAmount { 0.0f };
    fx::W1LimiterCore core; // the same limiter as the master effect's
};
} // namespace druvo
