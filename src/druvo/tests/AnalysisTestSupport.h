#pragma once

// Generated fixtures of the analysis tests: click and kick patterns at a
// known tempo written as WAV files, and a collection in a temporary folder.

#include <AudioFiles.h>
#include <TestSupport.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <random>

namespace druvo::test
{
struct PatternSpec
{
    double bpm = 120.0;
    double seconds = 30.0;
    double rate = 44100.0;
    int channels = 2;
    bool swing = false;
    double noise = 0.0;     // level of white noise under the pattern
    double gapEvery = 0.0;  // seconds between silent gaps (0: none)
    double level = 0.5;
    uint32_t seed = 1;
};

/** A kick on every beat (60 Hz decaying over 80 ms) with a click on top,
    and a softer hi-hat between the beats (late on swung ones). */
inline juce::AudioBuffer<float> makePattern (const PatternSpec& spec)
{
    const int frames = (int) std::lround (spec.seconds * spec.rate);
    juce::AudioBuffer<float> buffer (spec.channels, juce::jmax (frames, 1));
    buffer.clear();
    std::mt19937 random (spec.seed);
    std::uniform_real_distribution<float> white (-1.0f, 1.0f);
    const double beat = 60.0 / spec.bpm;
    const double pi = juce::MathConstants<double>::pi;

    auto addHit = [&] (double at, double gain, bool kick)
    {
        const int start = (int) std::lround (at * spec.rate);
        const int length = (int) (0.08 * spec.rate);
        for (int i = 0; i < length && start + i < frames; ++i)
        {
            const double t = i / spec.rate;
            const double envelope = std::exp (-t * (kick ? 40.0 : 120.0));
            double v = kick ? std::sin (2.0 * pi * (60.0 + 80.0 * std::exp (-t * 30.0)) * t) : 0.0;
            if (i < (int) (0.004 * spec.rate))
                v += 0.6 * white (random);
            else if (! kick)
                v += 0.3 * white (random);
            for (int c = 0; c < spec.channels; ++c)
                buffer.addSample (c, start + i, (float) (v * envelope * gain * spec.level));
        }
    };

    for (int k = 0; k * beat < spec.seconds; ++k)
    {
        addHit (k * beat, 1.0, true);
        addHit (k * beat + beat * (spec.swing ? 0.66 : 0.5), 0.35, false);
    }
    if (spec.noise > 0.0)
        for (int c = 0; c < spec.channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.addSample (c, i, (float) (spec.noise * white (random)));
    if (spec.gapEvery > 0.0)
        for (double g = spec.gapEvery; g < spec.seconds; g += spec.gapEvery)
            buffer.clear ((int) (g * spec.rate), juce::jmin (frames - (int) (g * spec.rate), (int) (2.0 * spec.rate)));
    return buffer;
}

inline bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate)
{
    return tandro::test::writeWav (file, buffer, rate);
}

/** A stereo sine of the given frequency and level at 44.1 kHz written as a
    WAV file; the file, or none when it cannot be written. */
inline juce::File writeSineWav (const juce::File& file, double seconds, double hz, float level)
{
    const int frames = (int) (seconds * 44100.0);
    juce::AudioBuffer<float> buffer (2, frames);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 44100.0));
    return writeWav (file, buffer, 44100.0) ? file : juce::File();
}

inline bool writePattern (const juce::File& file, const PatternSpec& spec)
{
    return writeWav (file, makePattern (spec), spec.rate);
}
} // namespace druvo::test
