#pragma once

// A test signal for the engine benchmarks: two sines per channel, and a long
// media source over a precomputed loop of it, forward or backward.

#include <druvo/media/druvo_ReversibleAudioSource.h>

#include <lunet/lunet_Primitives.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tandro::bench
{
inline float musicAt (juce::int64 f, int c, double rate = 44100.0)
{
    const double t = (double) f / rate;
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    return (float) (0.4 * std::sin (twoPi * 220.0 * t) + 0.2 * std::sin (twoPi * (c == 0 ? 1234.0 : 987.0) * t));
}

/** Music-like material at 124 BPM, as a DJ's track sounds: a kick on every
    beat, a hat of noise on the off-beat, a bass line in eighths and a chord
    that changes every four bars, a little wider on the right. */
inline float songAt (juce::int64 f, int c, double rate = 44100.0)
{
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    const double beat = rate * 60.0 / 124.0;
    const auto bar = (juce::int64) ((double) f / (4.0 * beat));
    static constexpr double roots[] = { 110.0, 87.31, 130.81, 98.0 };
    const double root = roots[(bar / 4) % 4];
    const double t = (double) f / rate;
    const double inBeat = std::fmod ((double) f, beat) / rate;
    const double inHalf = std::fmod ((double) f, beat / 2.0) / rate;
    const double afterOff = std::fmod ((double) f + beat / 2.0, beat) / rate;

    double v = 0.0;
    if (inBeat < 0.15)
        v += 0.6 * std::sin (twoPi * (50.0 + 80.0 * std::exp (-inBeat * 40.0)) * inBeat) * std::exp (-inBeat * 25.0);
    if (afterOff < 0.04)
    {
        // A fixed noise: the same hat on every off-beat.
        const auto k = (std::uint32_t) (afterOff * rate) * 2654435761u;
        v += (c == 0 ? 0.07 : 0.1) * ((double) (k >> 8) / 8388608.0 - 1.0) * std::exp (-afterOff * 120.0);
    }
    const double bass = ((juce::int64) ((double) f / (beat / 2.0)) % 2) == 0 ? root / 2.0 : root * 0.75;
    v += 0.22 * std::sin (twoPi * bass * inHalf) * std::min (1.0, inHalf * 200.0) * std::exp (-inHalf * 6.0);
    for (double step : { 2.0, 2.0 * 1.1892, 2.0 * 1.4983 })
        v += (c == 0 ? 0.03 : 0.027) * std::sin (twoPi * root * step * t);
    return (float) v;
}

/** A long media source over a precomputed loop of music, forward or backward. */
struct Media : druvo::ReversibleAudioSource
{
    Media() : table (2, 1 << 16)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < table.getNumSamples(); ++i)
                table.setSample (c, i, musicAt (i, c));
    }
    void prepareToPlay (int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        const int mask = table.getNumSamples() - 1;
        for (int c = 0; c < info.buffer->getNumChannels(); ++c)
        {
            float* out = info.buffer->getWritePointer (c, info.startSample);
            const float* in = table.getReadPointer (c);
            for (int i = 0; i < info.numSamples; ++i)
                out[i] = in[(int) ((reversed ? position - 1 - i : position + i) & mask)];
        }
        position += reversed ? -info.numSamples : info.numSamples;
    }
    void setNextReadPosition (juce::int64 p) override { position = p; }
    juce::int64 getNextReadPosition() const override { return position; }
    juce::int64 getTotalLength() const override { return 1LL << 40; }
    bool isLooping() const override { return false; }
    void setLooping (bool) override {}
    bool isReversed() const override { return reversed; }
    void setReversed (bool on) override { reversed = on; }

    juce::AudioSampleBuffer table;
    juce::int64 position = 1 << 20;
    bool reversed = false;
};

/** The music scaled by `gain` and held in 16 bits, as a deck's
    memory-resident track holds it (the same conversions both ways). The
    kernels must be chosen (lunet::Library::initialise). */
inline void holdIn16Bits (Media& media, float gain = 1.0f)
{
    const int n = media.table.getNumSamples();
    std::vector<std::int16_t> samples ((size_t) n);
    for (int c = 0; c < media.table.getNumChannels(); ++c)
    {
        media.table.applyGain (c, 0, n, gain);
        lunet::convertFloatToInt16 (samples.data(), media.table.getReadPointer (c), n);
        lunet::convertInt16ToFloat (media.table.getWritePointer (c), samples.data(), n);
    }
}

/** One block of the stretcher alone: feeds it from the source (through `in`,
    2048 frames) until `out` holds `frames` frames. The reference that the
    engine's key-locked paths are measured against. */
inline void pullStretchedBlock (RubberBand::RubberBandStretcher& stretcher, juce::AudioSource& source,
                                juce::AudioSampleBuffer& in, juce::AudioSampleBuffer& out, int frames)
{
    int have = 0;
    while (have < frames)
    {
        const int available = stretcher.available();
        if (available > 0)
        {
            float* ptrs[2] { out.getWritePointer (0, have), out.getWritePointer (1, have) };
            have += (int) stretcher.retrieve (ptrs, (size_t) std::min (available, frames - have));
            continue;
        }
        const int n = std::min (in.getNumSamples(), std::max (1, (int) stretcher.getSamplesRequired()));
        source.getNextAudioBlock (juce::AudioSourceChannelInfo (&in, 0, n));
        const float* ptrs[2] { in.getReadPointer (0), in.getReadPointer (1) };
        stretcher.process (ptrs, (size_t) n, false);
    }
}
} // namespace tandro::bench
