#pragma once

// Band-limited interpolation for variable-speed readers: a Kaiser-windowed
// sinc (beta 8) with five zero crossings a side, tabulated at 640 points per
// crossing. Above speed 1 the kernel is stretched by the speed, so reading
// fast also low-passes below the output's Nyquist frequency.

#include <array>
#include <cstddef>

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
} // namespace audio
