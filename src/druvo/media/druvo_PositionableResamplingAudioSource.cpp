#include <druvo/media/druvo_PositionableResamplingAudioSource.h>

namespace druvo
{
double PositionableResamplingAudioSource::ratioOf (double sourceRate, double outputRate) noexcept
{
    return sourceRate > 0.0 && outputRate > 0.0 ? sourceRate / outputRate : 1.0;
}

PositionableResamplingAudioSource::PositionableResamplingAudioSource (juce::PositionableAudioSource* s, bool owns, double rate)
    : source (s), ownsSource (owns), resampler (s, false, 2), sourceSampleRate (rate)
{
    ratio = ratioOf (sourceSampleRate, outputSampleRate);
    resampler.setResamplingRatio (ratio);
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
    resampler.setResamplingRatio (ratio);
    resampler.prepareToPlay (samplesPerBlockExpected, sampleRate);
    outputSampleRate = sampleRate;
}

void PositionableResamplingAudioSource::releaseResources()
{
    resampler.releaseResources();
}

void PositionableResamplingAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // At equal rates the frames pass through untouched, without the
    // framework resampler (and its callback lock) on the audio thread.
    if (ratio == 1.0)
        source->getNextAudioBlock (info);
    else
        resampler.getNextAudioBlock (info);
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
