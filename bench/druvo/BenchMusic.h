#pragma once

// A test signal for the engine benchmarks: two sines per channel, and a long
// media source over a precomputed loop of it, forward or backward.

#include <druvo/druvo_ReversibleAudioSource.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace tandro::bench
{
inline float musicAt (juce::int64 f, int c, double sampleRate = 44100.0)
{
    const double t = (double) f / sampleRate;
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    return (float) (0.4 * std::sin (twoPi * 220.0 * t) + 0.2 * std::sin (twoPi * (c == 0 ? 1234.0 : 987.0) * t));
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
} // namespace tandro::bench
