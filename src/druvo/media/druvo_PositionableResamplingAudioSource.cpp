#include <druvo/media/druvo_PositionableResamplingAudioSource.h>

#include <cmath>

namespace druvo
{
double PositionableResamplingAudioSource::ratioOf (double sourceRate, double outputRate) noexcept
{
    return sourceRate > 0.0 && outputRate > 0.0 ? sourceRate / outputRate : 1.0;
}

PositionableResamplingAudioSource::PositionableResamplingAudioSource (juce::PositionableAudioSource* s, bool owns, double rate)
    : source (s), ownsSource (owns), sourceSampleRate (rate)
{
    ratio = ratioOf (sourceSampleRate, outputSampleRate);
    source->setNextReadPosition (0);
}

PositionableResamplingAudioSource::~PositionableResamplingAudioSource()
{
    if (ownsSource)
        delete source;
}

void PositionableResamplingAudioSource::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    ratio = ratioOf (sourceSampleRate, sampleRate);
    outputSampleRate = sampleRate;
    piece = juce::jmax (samplesPerBlockExpected, 1024);
    const int scaledBlockSize = juce::roundToInt (samplesPerBlockExpected * ratio);
    source->prepareToPlay (scaledBlockSize, sampleRate * ratio);
    // What a piece needs, its margin and the frames a piece may leave over.
    readAhead.setSize (resampledChannels, juce::roundToInt (piece * ratio) + 3 + 8 + 32 + 4);
    readAhead.clear();
    readPos = framesAhead = 0;
    subSampleOffset = 0.0;
    for (auto& state : filterStates)
        state = {};
    makeLowPass();
}

void PositionableResamplingAudioSource::releaseResources()
{
    source->releaseResources();
    readAhead.setSize (resampledChannels, 0);
}

void PositionableResamplingAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // At equal rates the frames pass through untouched.
    if (ratio == 1.0)
    {
        source->getNextAudioBlock (info);
        return;
    }
    if (readAhead.getNumSamples() == 0)
    {
        info.clearActiveBufferRegion();
        return;
    }
    for (int done = 0; done < info.numSamples;)
    {
        const int num = juce::jmin (piece, info.numSamples - done);
        resamplePiece (*info.buffer, info.startSample + done, num);
        done += num;
    }
}

void PositionableResamplingAudioSource::resamplePiece (juce::AudioBuffer<float>& destination, int start, int num) noexcept
{
    const int bufferSize = readAhead.getNumSamples();
    const int needed = juce::roundToInt (num * ratio) + 3;
    readPos %= bufferSize;
    int endPos = readPos + framesAhead;
    const int channels = juce::jmin ((int) resampledChannels, destination.getNumChannels());

    while (needed > framesAhead)
    {
        endPos %= bufferSize;
        const int count = juce::jmin (needed - framesAhead, bufferSize - endPos);
        source->getNextAudioBlock (juce::AudioSourceChannelInfo (&readAhead, endPos, count));
        if (ratio > 1.0001)
            for (int c = 0; c < channels; ++c) // going down: filtered before
                applyLowPass (readAhead.getWritePointer (c, endPos), count, filterStates[c]);
        framesAhead += count;
        endPos += count;
    }

    float* out[resampledChannels] {};
    const float* in[resampledChannels] {};
    for (int c = 0; c < channels; ++c)
    {
        out[c] = destination.getWritePointer (c, start);
        in[c] = readAhead.getReadPointer (c);
    }
    int nextPos = (readPos + 1) % bufferSize;
    for (int m = 0; m < num; ++m)
    {
        const auto alpha = (float) subSampleOffset;
        for (int c = 0; c < channels; ++c)
            *out[c]++ = in[c][readPos] + alpha * (in[c][nextPos] - in[c][readPos]);
        subSampleOffset += ratio;
        while (subSampleOffset >= 1.0)
        {
            if (++readPos >= bufferSize)
                readPos = 0;
            --framesAhead;
            nextPos = (readPos + 1) % bufferSize;
            subSampleOffset -= 1.0;
        }
    }

    if (ratio < 0.9999)
    {
        for (int c = 0; c < channels; ++c) // going up: filtered after
            applyLowPass (destination.getWritePointer (c, start), num, filterStates[c]);
    }
    else if (ratio <= 1.0001 && num > 0)
    {
        // Unfiltered: the filter keeps the last frames, so that it starts smoothly.
        for (int c = 0; c < channels; ++c)
        {
            const float* last = destination.getReadPointer (c, start + num - 1);
            auto& state = filterStates[c];
            if (num > 1)
                state.y2 = state.x2 = *(last - 1);
            else
            {
                state.y2 = state.y1;
                state.x2 = state.x1;
            }
            state.y1 = state.x1 = *last;
        }
    }
}

void PositionableResamplingAudioSource::makeLowPass() noexcept
{
    const double proportionalRate = ratio > 1.0 ? 0.5 / ratio : 0.5 * ratio;
    const double n = 1.0 / std::tan (juce::MathConstants<double>::pi * juce::jmax (0.001, proportionalRate));
    const double nSquared = n * n;
    const double c1 = 1.0 / (1.0 + juce::MathConstants<double>::sqrt2 * n + nSquared);
    coefficients[0] = c1;
    coefficients[1] = c1 * 2.0f;
    coefficients[2] = c1;
    coefficients[3] = 1.0;
    coefficients[4] = c1 * 2.0 * (1.0 - nSquared);
    coefficients[5] = c1 * (1.0 - juce::MathConstants<double>::sqrt2 * n + nSquared);
}

void PositionableResamplingAudioSource::applyLowPass (float* samples, int num, FilterState& state) const noexcept
{
    for (int i = 0; i < num; ++i)
    {
        const double x = samples[i];
        double y = coefficients[0] * x + coefficients[1] * state.x1 + coefficients[2] * state.x2 - coefficients[4] * state.y1
                   - coefficients[5] * state.y2;
#if JUCE_INTEL
        if (! (y < -1.0e-8 || y > 1.0e-8))
            y = 0; // no denormals
#endif
        state.x2 = state.x1;
        state.x1 = x;
        state.y2 = state.y1;
        state.y1 = y;
        samples[i] = (float) y;
    }
}

void PositionableResamplingAudioSource::setNextReadPosition (juce::int64 newPosition)
{
    source->setNextReadPosition ((juce::int64) ((double) newPosition * ratio + 0.5));
}

juce::int64 PositionableResamplingAudioSource::getNextReadPosition() const
{
    return (juce::int64) ((double) source->getNextReadPosition() / ratio + 0.5);
}

juce::int64 PositionableResamplingAudioSource::getTotalLength() const
{
    return (juce::int64) ((double) source->getTotalLength() / ratio + 0.5);
}

bool PositionableResamplingAudioSource::isLooping() const
{
    return source->isLooping();
}

double PositionableResamplingAudioSource::getNextReadPositionSeconds() const
{
    return outputSampleRate > 0.0 ? (double) getNextReadPosition() / outputSampleRate : 0.0;
}

juce::int64 PositionableResamplingAudioSource::sourceToOutputFrames (juce::int64 frames) const noexcept
{
    return (juce::int64) std::llround ((double) frames / ratio);
}
} // namespace druvo
