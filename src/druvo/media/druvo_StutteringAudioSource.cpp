#include <druvo/media/druvo_StutteringAudioSource.h>

namespace druvo
{
StutteringAudioSource::StutteringAudioSource (ReversibleAudioSource* s, bool owns)
    : source (s), ownsSource (owns), stutterBuffer (2, stutterLength)
{
    stutterBuffer.clear();
}

StutteringAudioSource::~StutteringAudioSource()
{
    if (ownsSource)
        delete source;
}

void StutteringAudioSource::startStutter()
{
    stuttering = true;
    captureNeeded = true;
    requestedPosition = getNextReadPosition();
    rewindNeeded = requestedPosition != capturedPosition;
}

void StutteringAudioSource::resetStutterLength()
{
    stutterLength = juce::jmax (1, juce::roundToInt (sampleRate * stutterSeconds));
    stutterBuffer.setSize (2, stutterLength, false, true, false);
    stutterBuffer.clear();
    captureNeeded = true;
    rewindNeeded = true;
}

void StutteringAudioSource::prepareToPlay (int samplesPerBlockExpected, double newRate)
{
    if (source != nullptr)
        source->prepareToPlay (samplesPerBlockExpected, newRate);
    if (newRate > 0.0)
    {
        stutterLength = juce::jmax (1, (int) (stutterLength * newRate / sampleRate));
        stutterBuffer.setSize (2, stutterLength, true, true, false);
        sampleRate = newRate;
    }
    captureNeeded = true;
    rewindNeeded = true;
}

void StutteringAudioSource::releaseResources()
{
    if (source != nullptr)
        source->releaseResources();
}

void StutteringAudioSource::setNextReadPosition (juce::int64 newPosition)
{
    if (source == nullptr)
        return;
    source->setNextReadPosition (newPosition);
    requestedPosition = newPosition;
    captureNeeded = true;
}

juce::int64 StutteringAudioSource::getNextReadPosition() const
{
    if (stuttering)
        return requestedPosition;
    return source != nullptr ? source->getNextReadPosition() : 0;
}

juce::int64 StutteringAudioSource::getTotalLength() const
{
    return source != nullptr ? source->getTotalLength() : 0;
}

bool StutteringAudioSource::isLooping() const
{
    return stuttering || (source != nullptr && source->isLooping());
}

bool StutteringAudioSource::isReversed() const
{
    return source != nullptr && source->isReversed();
}

void StutteringAudioSource::setReversed (bool shouldPlayBackwards)
{
    if (source != nullptr)
        source->setReversed (shouldPlayBackwards);
}

void StutteringAudioSource::capture()
{
    capturedPosition = requestedPosition;
    const auto resumeAt = source->getNextReadPosition();
    source->setNextReadPosition (capturedPosition);
    source->getNextAudioBlock (juce::AudioSourceChannelInfo (&stutterBuffer, 0, stutterLength));
    const int fade = juce::jmin (stutterLength / 20, 256);
    if (fade > 0)
        for (int c = 0; c < stutterBuffer.getNumChannels(); ++c)
        {
            stutterBuffer.applyGainRamp (c, 0, fade, 0.0f, 1.0f);
            stutterBuffer.applyGainRamp (c, stutterLength - fade, fade, 1.0f, 0.0f);
        }
    source->setNextReadPosition (stuttering ? capturedPosition : resumeAt);
    captureNeeded = false;
}

void StutteringAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    if (source == nullptr)
    {
        info.clearActiveBufferRegion();
        return;
    }
    if (rewindNeeded)
    {
        readOffset = 0;
        rewindNeeded = false;
    }
    if (captureNeeded)
        capture();

    if (! stuttering)
    {
        source->getNextAudioBlock (info);
        return;
    }

    auto* buffer = info.buffer;
    const int channels = buffer->getNumChannels();
    int done = 0;
    while (done < info.numSamples)
    {
        readOffset %= stutterLength;
        const int count = juce::jmin (info.numSamples - done, stutterLength - readOffset);
        for (int c = 0; c < channels; ++c)
        {
            if (c < stutterBuffer.getNumChannels())
                buffer->copyFrom (c, info.startSample + done, stutterBuffer, c, readOffset, count);
            else
                buffer->clear (c, info.startSample + done, count);
        }
        readOffset += count;
        done += count;
    }
}
} // namespace druvo
