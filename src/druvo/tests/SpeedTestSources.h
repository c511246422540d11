#pragma once

// Sources for the tests of the speed engine: a reversible source over a
// generated signal, which counts what is asked of it.

#include <druvo/base/druvo_BeatClock.h>
#include <druvo/media/druvo_ReversibleAudioSource.h>

#include <cmath>
#include <functional>

namespace druvo::test
{
/** Frame f of channel c is signal (f, c); frames outside 0 ... length − 1 are 0. */
class SignalSource : public ReversibleAudioSource
{
public:
    SignalSource (juce::int64 lengthFrames, std::function<float (juce::int64, int)> signalToUse)
        : length (lengthFrames), signal (std::move (signalToUse)) {}

    static SignalSource ramp (juce::int64 length)
    {
        return SignalSource (length, [] (juce::int64 f, int c) { return (float) (f % 1000) / 1000.0f * (c == 0 ? 1.0f : -1.0f); });
    }
    static SignalSource sine (juce::int64 length, double frequency, double rate)
    {
        return SignalSource (length, [frequency, rate] (juce::int64 f, int) {
            return (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) f / rate));
        });
    }

    void prepareToPlay (int block, double rate) override { ++prepares; preparedBlock = block; preparedRate = rate; }
    void releaseResources() override { ++releases; }
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        ++blocks;
        framesRead += info.numSamples;
        for (int i = 0; i < info.numSamples; ++i)
        {
            const juce::int64 f = reversed ? position - 1 - i : position + i;
            for (int c = 0; c < info.buffer->getNumChannels(); ++c)
                info.buffer->setSample (c, info.startSample + i, f >= 0 && f < length ? signal (f, c) : 0.0f);
        }
        segments.append (position, reversed ? -info.numSamples : info.numSamples);
        position += reversed ? -info.numSamples : info.numSamples;
    }
    void setNextReadPosition (juce::int64 p) override { position = p; }
    juce::int64 getNextReadPosition() const override { return position; }
    juce::int64 getTotalLength() const override { return length; }
    bool isLooping() const override { return false; }
    void setLooping (bool) override {}
    bool isReversed() const override { return reversed; }
    void setReversed (bool on) override { reversed = on; }

    float at (juce::int64 f, int c) const { return f >= 0 && f < length ? signal (f, c) : 0.0f; }

    juce::int64 position = 0;
    juce::int64 length;
    PlayedSegments segments; // what was read, for a cursor
    bool reversed = false;
    int prepares = 0, releases = 0, blocks = 0, preparedBlock = 0;
    double preparedRate = 0.0;
    long long framesRead = 0;

private:
    std::function<float (juce::int64, int)> signal;
};
} // namespace druvo::test
