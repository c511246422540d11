#pragma once

// Band-limited interpolation for variable-speed readers: a Kaiser-windowed
// sinc (beta 8) with five zero crossings a side, tabulated at 640 points per
// crossing. Above speed 1 the kernel is stretched by the speed, so reading
// fast also low-passes below the output's Nyquist frequency.
//
// For one fixed ratio a longer filter pays: FixedRatioResampler tabulates
// its phases once and keeps a flat pass band almost up to Nyquist.

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace audio
{
struct SincTable
{
    static constexpr int pointsPerCrossing = 640;
    static constexpr int crossings = 5;
    static constexpr int lastPoint = pointsPerCrossing * crossings; // 3200
    static constexpr int size = lastPoint + 2;                      // ... and a closing 0

    std::array<float, size> value {};
    std::array<float, size> delta {}; // value[i + 1] - value[i]; 0 at the end

    /** The kernel at a fractional table position 0 <= p <= 3200, linear between points. */
    double at (double position) const noexcept
    {
        const int j = static_cast<int> (position);
        return static_cast<double> (value[(std::size_t) j]) + (position - j) * static_cast<double> (delta[(std::size_t) j]);
    }

    /** The one table, computed on first use (call it from prepare, not the audio thread). */
    static const SincTable& get();
};

/** Reads channels at a fractional position advancing by a step per output frame.
    Step 0 holds each channel's last output. Up to eight channels. */
class SincResampler
{
public:
    static constexpr int maxChannels = 8;

    SincResampler() noexcept;

    void reset() noexcept;
    void setChannels (int n) noexcept;
    void setStep (double speed) noexcept { step = speed; }
    double getStep() const noexcept { return step; }
    int getChannels() const noexcept { return channels; }
    float getLastOutput (int channel) const noexcept { return lastOutput[(std::size_t) channel]; }
    /** Makes one interleaved frame the output that step 0 holds, for a caller that
        copied frames itself instead of rendering them. */
    void hold (const float* interleavedFrame) noexcept;

    /** n frames per channel from planar source channels, the k-th read at position + k * step.
        The source must hold the frames the kernel touches around every position. */
    void render (float* const* destination, const float* const* source, int n, double position) noexcept;

    /** The same over interleaved frames of `channels` samples each. */
    void renderInterleaved (float* destination, const float* source, int n, double position) noexcept;

private:
    template <typename Reader, typename Writer>
    void renderFrames (Reader read, Writer write, int n, double position) noexcept;

    const SincTable& table;
    double step = 1.0;
    int channels = 0;
    std::array<float, maxChannels> lastOutput {};
};

/** A stream converted by one fixed ratio, `step` input frames per output frame
    (1/4 to 4), block by block: a Kaiser-windowed sinc (beta 9, 48 zero
    crossings a side at the lower of the two rates) whose stop band begins at
    the lower rate's Nyquist frequency, so that reading fast does not alias and
    reading slowly leaves no images. The filter is tabulated once per ratio at
    256 phases (shared by the resamplers of that ratio), linear between them,
    every phase summing to 1. Output frame k is the input read at k * step:
    the output starts with input frame 0, without delay. */
class FixedRatioResampler
{
public:
    static constexpr int phases = 256;
    static constexpr int crossings = 48;
    static constexpr double minStep = 0.25, maxStep = 4.0;

    FixedRatioResampler();
    ~FixedRatioResampler();

    /** Makes (or shares) the table and sizes the buffers for blocks of up to
        maxOutputFrames; allocates, so not on the audio thread. False (and
        nothing to process) for a step out of range or no channels. */
    bool prepare (double step, int channels, int maxOutputFrames);
    /** Forgets the history: the next input frame is the output's start again. */
    void reset() noexcept;

    /** The input frames the next process needs for this many output frames. */
    int getInputNeeded (int outputFrames) const noexcept;
    /** The most input frames one block of the prepared size can need. */
    int getMaxInputNeeded() const noexcept { return maxInput; }
    /** The filter's length in input frames. */
    int getTaps() const noexcept { return taps; }
    double getStep() const noexcept { return step; }

    /** Takes the input frames getInputNeeded announced (missing ones count as
        silence) and writes outputFrames frames (at most the prepared block). */
    void process (const float* const* input, int inputFrames, float* const* output, int outputFrames) noexcept;

private:
    struct Table;
    static std::shared_ptr<const Table> tableFor (double step);
    static std::shared_ptr<const Table> makeFixedTable (double step);

    std::shared_ptr<const Table> table;
    std::vector<std::vector<float>> history;
    std::vector<float> coefficients;
    double step = 1.0;
    double fraction = 0.0;
    int channels = 0, taps = 0, half = 0;
    int base = 0, filled = 0, capacity = 0, maxOutput = 0, maxInput = 0;
};
} // namespace audio
