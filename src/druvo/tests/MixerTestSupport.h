#pragma once

// Small helpers of the mixer tests: signals, peak measurements and the filter
// formulas the equaliser's bands are checked against.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>

namespace druvo::test
{
inline void fillSine (juce::AudioSampleBuffer& b, int channel, double frequency, double rate, float amplitude, int startFrame = 0)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        b.setSample (channel, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) (startFrame + i) / rate));
}

inline float peakOf (const juce::AudioSampleBuffer& b, int channel, int start, int count)
{
    return b.getMagnitude (channel, start, count);
}

/** The magnitude of a biquad b0 b1 b2 / a0 a1 a2 at a frequency. */
inline double biquadMagnitude (const double (&c)[6], double frequency, double rate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency / rate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs (c[0] + c[1] * z1 + c[2] * z2) / std::abs (c[3] + c[4] * z1 + c[5] * z2);
}

/** The cookbook's peaking and shelving biquads, A being the linear gain. */
inline void cookbook (int kind, double rate, double f0, double q, double A, double (&c)[6])
{
    const double w = 2.0 * juce::MathConstants<double>::pi * f0 / rate;
    const double cw = std::cos (w), sw = std::sin (w);
    if (kind == 3)
    {
        const double alpha = sw / (2.0 * q);
        const double v[6] = { 1 + alpha * A, -2 * cw, 1 - alpha * A, 1 + alpha / A, -2 * cw, 1 - alpha / A };
        std::copy (v, v + 6, c);
        return;
    }
    const double g = std::sqrt (A) * sw / q;
    if (kind == 4)
    {
        const double v[6] = { A * ((A + 1) - (A - 1) * cw + g), 2 * A * ((A - 1) - (A + 1) * cw), A * ((A + 1) - (A - 1) * cw - g),
                              (A + 1) + (A - 1) * cw + g, -2 * ((A - 1) + (A + 1) * cw), (A + 1) + (A - 1) * cw - g };
        std::copy (v, v + 6, c);
        return;
    }
    const double v[6] = { A * ((A + 1) + (A - 1) * cw + g), -2 * A * ((A - 1) + (A + 1) * cw), A * ((A + 1) + (A - 1) * cw - g),
                          (A + 1) - (A - 1) * cw + g, 2 * ((A - 1) - (A + 1) * cw), (A + 1) - (A - 1) * cw - g };
    std::copy (v, v + 6, c);
}

inline double toDb (double x) { return 20.0 * std::log10 (x); }
} // namespace druvo::test
