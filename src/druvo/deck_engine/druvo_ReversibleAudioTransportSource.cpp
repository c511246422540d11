#include <druvo/deck_engine/druvo_ReversibleAudioTransportSource.h>

namespace druvo
{
ReversibleAudioTransportSource::ReversibleAudioTransportSource (ReversibleAudioSource* s, double rate)
{
    setSource (s, rate);
}

ReversibleAudioTransportSource::~ReversibleAudioTransportSource()
{
    cancelPendingUpdate();
    if (reader != nullptr)
        reader->releaseResources();
    resampler.reset();
}

void ReversibleAudioTransportSource::setSource (ReversibleAudioSource* s, double rate)
{
    sourceSampleRate = rate;
    source = s;
    if (source != nullptr)
        source->setNextReadPosition (0);
    if (rate != 0.0 && source != nullptr)
        resampler = std::make_unique<juce::ResamplingAudioSource> (source, false, 2);
    reader = resampler != nullptr ? static_cast<juce::AudioSource*> (resampler.get()) : source;
}

void ReversibleAudioTransportSource::prepareToPlay (int samplesPerBlockExpected, double rate)
{
    if (resampler != nullptr && sourceSampleRate != 0.0)
    {
        resampler->setResamplingRatio (sourceSampleRate / rate);
        resampler->prepareToPlay (samplesPerBlockExpected, rate);
    }
    else if (source != nullptr)
    {
        source->prepareToPlay (samplesPerBlockExpected, rate);
    }
    sampleRate = rate;
}

void ReversibleAudioTransportSource::releaseResources()
{
    if (reader != nullptr)
        reader->releaseResources();
}

double ReversibleAudioTransportSource::toOutput() const noexcept
{
    return sampleRate > 0.0 && sourceSampleRate > 0.0 ? sampleRate / sourceSampleRate : 1.0;
}

void ReversibleAudioTransportSource::setNextReadPosition (juce::int64 p)
{
    if (source == nullptr)
        return;
    if (sampleRate > 0.0 && sourceSampleRate > 0.0)
        source->setNextReadPosition ((juce::int64) (sourceSampleRate * (double) p / sampleRate + 0.5));
    else
        source->setNextReadPosition (p);
}

juce::int64 ReversibleAudioTransportSource::getNextReadPosition() const
{
    return source != nullptr ? (juce::int64) ((double) source->getNextReadPosition() * toOutput() + 0.5) : 0;
}

juce::int64 ReversibleAudioTransportSource::getTotalLength() const
{
    return source != nullptr ? (juce::int64) ((double) source->getTotalLength() * toOutput() + 0.5) : 0;
}

void ReversibleAudioTransportSource::setReversed (bool on)
{
    if (source != nullptr)
        source->setReversed (on);
    reversed = on;
}

double ReversibleAudioTransportSource::getPositionMs() const
{
    return sampleRate > 0.0 ? (double) getNextReadPosition() * 1000.0 / sampleRate : 0.0;
}

void ReversibleAudioTransportSource::setPositionMs (double ms)
{
    if (sampleRate > 0.0)
        setNextReadPosition ((juce::int64) (sampleRate * ms / 1000.0 + 0.5));
}

void ReversibleAudioTransportSource::applyGain (const juce::AudioSourceChannelInfo& block) noexcept
{
    const float g = gain;
    if (g == 1.0f && lastGain == 1.0f)
        return;
    for (int c = 0; c < block.buffer->getNumChannels(); ++c)
        block.buffer->applyGainRamp (c, block.startSample, block.numSamples, lastGain, g);
}

void ReversibleAudioTransportSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    const bool play = playing;
    if (reader == nullptr)
    {
        block.clearActiveBufferRegion();
        if (! stopped)
        {
            stopped = true;
            triggerAsyncUpdate();
        }
        lastGain = gain;
        return;
    }

    if (! stopped)
    {
        if (play)
        {
            reader->getNextAudioBlock (block);
        }
        else
        {
            block.clearActiveBufferRegion();
            if (fadeOutOnStop)
            {
                const int c = std::min (block.numSamples, fadeFrames);
                const juce::int64 before = source != nullptr ? source->getNextReadPosition() : 0;
                reader->getNextAudioBlock (juce::AudioSourceChannelInfo (block.buffer, block.startSample, c));
                if (source != nullptr)
                    source->setNextReadPosition (before);
                for (int ch = 0; ch < block.buffer->getNumChannels(); ++ch)
                    block.buffer->applyGainRamp (ch, block.startSample, c, 1.0f, 0.0f);
            }
        }
        if (stopped != ! play)
        {
            stopped = ! play;
            triggerAsyncUpdate();
        }
        applyGain (block);
    }
    else if (play)
    {
        reader->getNextAudioBlock (block);
        if (fadeInOnStart)
        {
            const int c = std::min (block.numSamples, fadeFrames);
            for (int ch = 0; ch < block.buffer->getNumChannels(); ++ch)
                block.buffer->applyGainRamp (ch, block.startSample, c, 0.0f, 1.0f);
        }
        stopped = false;
        triggerAsyncUpdate();
        applyGain (block);
    }
    else
    {
        block.clearActiveBufferRegion();
    }
    lastGain = gain;
}
} // namespace druvo
